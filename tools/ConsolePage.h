#pragma once
// The command console page of the main window: five scratch pages shown as
// text or hexadecimal bytes, sent once or repeatedly to the current port,
// with an optional answer read after each send and a read on demand.
#include "tools/ConsoleEngine.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTimer;
struct MainWindowContext;

struct ConsolePageControls {
    QTabWidget* tabCommandPages = nullptr;
    std::array<QTextEdit*, 5> RE{};          // RE1..RE5
    std::array<QRadioButton*, 5> textView{}; // rb11, rb21, ..., rb51
    std::array<QRadioButton*, 5> hexView{};  // rb12, rb22, ..., rb52
    QPushButton* btnLoadFile = nullptr;
    QLineEdit* txtLoadFileName = nullptr;
    QComboBox* cmbFileLoadMethod = nullptr;
    QLineEdit* edtlbl_FileLoadMethod = nullptr;
    QCheckBox* chkRecycle = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* txtSleepTime = nullptr;
    QCheckBox* chkReconnectAfterDct = nullptr;
    QLabel* lblRecycleTimes = nullptr;
    QCheckBox* chkSendAndRead = nullptr;
    QLineEdit* txtReadLen = nullptr;
    QPushButton* btnSend = nullptr;
    QLabel* lblSendTip = nullptr;
    QPushButton* btnReadData = nullptr;
    QTextEdit* txtReadData = nullptr;
    QPushButton* btnClearCurTab = nullptr;
    QPushButton* btnClearAllTab = nullptr;
    QTimer* timSend = nullptr;
    QTimer* timHintTip = nullptr;
    // The controls and timers of the window by their names; throws when one is missing.
    static ConsolePageControls Of(const MainWindowContext& window);
};

class ConsolePage : public QObject {
    Q_OBJECT
public:
    ConsolePage(const MainWindowContext& window, QObject* owner);
    ~ConsolePage() override;

    // Captures the current page: its text and whether it shows hexadecimal bytes.
    void tabCommandPagesChange();
    // A view radio of page `page` (0..4) was checked: the page's text is converted.
    void CommandChange(int page);
    void btnLoadFileClick();
    // The bytes of the captured page in hexadecimal view into ConsoleSendBytes.
    bool CreateSendByteArray();
    void btnSendClick();
    void btnReadDataClick();
    void chkRecycleClick();
    void txtSleepTimeExit();
    void timHintTipTimer();
    void btnClearCurTabClick();
    void btnClearAllTabClick();
    // The console's part of the language pass: send, stop and count words,
    // the load methods, the tip.
    void ApplyLanguage();

    // State of the console.
    QString ConsolePageText; // as the printer gets it: lines end in CR LF
    bool ConsoleHexView = false;
    QByteArray ConsoleSendBytes;
    int ConsoleReadLength = 0;
    int ConsoleSendCount() const { return m_engine->sendCount(); }
    int ConsoleReconnectFailures() const { return m_engine->reconnectFailures(); }
    bool running() const { return m_engine->running(); }
    // A send, a read or a run is under way on the console's worker.
    bool busy() const { return m_engine->busy(); }

    // The file chooser of Load (tests replace it); empty: cancelled.
    std::function<QString()> chooseFile;

private:
    int currentPage() const;
    int loadMethod() const;
    void appendRead(const QString& text);
    std::optional<int> stopCount() const;

    ConsolePageControls c;
    const QHash<QString, QString>* m_texts;
    ConsoleEngine* m_engine;
    QString m_sendCaption, m_stopCaption, m_countWord;
};
