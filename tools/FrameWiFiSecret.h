#pragma once
// Wi-Fi 802.1X (EAP): puts the client certificate, the client key and the
// root certificate into the printer, from one PKCS#12 file split with the
// openssl command or from three PEM files, and reads and writes the EAP
// identity, user name and password.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPushButton;
class QTemporaryDir;

namespace Ui {
class FrameWiFiSecret;
} // namespace Ui

class TForm28 : public QDialog {
    Q_OBJECT
public:
    explicit TForm28(QWidget* owner = nullptr);
    ~TForm28() override;

    // 1: the identity only; 2: user name and password. Set by the opener
    // before the dialog shows (other values are ignored).
    Q_INVOKABLE void SetServerMode(int mode);
    int ServerMode = 1;
    bool StepOk = false;         // result of the last download step
    QString CertificateCopyPath; // the PKCS#12 copy in the split folder

    void FormCreate();
    void FormShow();
    void ApplyLanguage();
    void LayoutForMode();
    void cmbDownloadTypeChange();
    void btnSelect1();
    void btnSelect2(QPushButton* sender);
    void btnDownloadClick();
    void btnDownloadPem(QPushButton* sender);
    void HttpSet();
    void btnCloseClick();

    void SplitPkcs12();
    // The three split files, on the dialog's worker; then runs when it has
    // ended (StepOk tells how). False when it did not start.
    bool DownloadSplitPems(std::function<void()> then = {});
    // One PEM file on the open port, in the worker: the whole file or its
    // first block; false after its box.
    static bool DownloadPemFile(const QString& file, const char* word, bool whole);
    void ReadServerSettings();

    // The first PEM block of a file when it is the block the markers name: from
    // the begin marker through the end marker; empty otherwise.
    static QByteArray ExtractPemBlock(const QByteArray& bytes, const QByteArray& beginMarker,
                                      const QByteArray& endMarker);
    // Copies a file into a new file of mode 0600; false with a text on failure.
    static bool CopyFileTo(const QString& source, const QString& target, QString& error);

    // One run of a program with an argument list (no shell), in a folder, its
    // standard input fed from `input` and closed, bounded in time.
    struct RunResult {
        bool started = false;
        bool timedOut = false;
        bool crashed = false;
        int exitCode = -1;
        QString error; // why it did not start
        QByteArray stderrText;
        bool ok() const { return started && !timedOut && !crashed && exitCode == 0; }
    };
    static RunResult RunAndWait(const QString& program, const QStringList& arguments, const QString& folder,
                                const QByteArray& input, int timeoutMs);

    // Bounds of the certificate exchanges.
    static constexpr int kOpensslTimeoutMs = 30000;
    static constexpr int kAnswerWaitMs = 2000; // each of the three reads of "OK"

    std::unique_ptr<Ui::FrameWiFiSecret> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool textModel() const;
    bool checkSendable(const QString& text, const QString& caption, bool byKey);
    static QByteArray readCertificateAnswer();
    void updateDownloadButtons();

    std::unique_ptr<QTemporaryDir> m_splitFolder;
    QString m_tip1, m_tip3, m_usernameEmpty, m_passwordEmpty, m_domainEmpty;
    bool m_shown = false;
};
