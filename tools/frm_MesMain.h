#pragma once
// The production-line test station: the operator's limits (kept in the limits
// file), one start button and the result log. The run goes on a worker
// thread; the window answers its questions and can stop it.
#include "tools/MesRun.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>

class IniFile;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ToolJob;
class MesAnswerSlot;

namespace Ui {
class TfrmMesMain;
}

class TfrmMesMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMesMain(QWidget* owner = nullptr);
    ~TfrmMesMain() override; // FormDestroy

    void FormCreate();
    void FormDestroy();
    void LoadLanguage();
    // A limit that is not a whole number from 0 to 4294967295 (a key that is
    // missing takes its default), or a file refused as a whole (FileRefusal),
    // refuses the file: its box names the file and the line, no run starts,
    // and the file is not written at close.
    void LoadLimits();
    bool SaveLimits(); // false (with its box) when the file could not be written
    const QString& limitsRefusal() const { return m_limitsRefusal; }
    // Why an existing limits file is not used as a whole: it cannot be read,
    // a line is none of section, key and comment, or it holds no limit of the
    // station's section. Empty when it can be used (or there is none).
    static QString FileRefusal(const IniFile& ini);
    // The pairs whose minimum lies above their maximum, one text each: every
    // value fails them.
    static QStringList ReversedLimits(const QHash<QString, QString>& limits);
    void btn_Mes_StartTestClick();
    void btn_Mes_CancelClick();

    // Typed characters of a limit edit: digits, backspace (8) and delete (127).
    static bool EditKeyPress_Value(QChar key);
    // A limit edit's text after a change, and where its caret goes.
    struct EditValue {
        QString text;
        int caret = 0;
    };
    static EditValue EditChangeRule(const QString& text, int caret);
    void EditChange_Value(QLineEdit* edit);

    QLineEdit* LimitEdit(const QString& key) const; // "Mes_Vol_Min" -> edt_Mes_Vol_Min
    QPlainTextEdit* Memo1() const;
    QPushButton* StartButton() const;
    QPushButton* CancelButton() const;
    ToolJob& job() { return *m_job; }
    MesRun::Outcome lastOutcome() const { return m_outcome; }

    // Worker side: shows a question dialog and returns its result.
    int AskOnUi(bool operatorItem, const QString& text);
    void AppendLine(const QString& line);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRunning(bool running);
    void stopRun();

    std::unique_ptr<Ui::TfrmMesMain> ui;
    ToolJob* m_job;
    std::shared_ptr<MesAnswerSlot> m_slot;
    MesRun::Outcome m_outcome = MesRun::Outcome::NotOpened;
    QString m_limitsRefusal; // why the limits file was refused; empty when it was taken
    bool m_destroyed = false;
};
