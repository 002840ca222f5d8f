#pragma once
// The stand-alone raw command dialog: five command pages in one view (text or
// hexadecimal), sent once or repeatedly to the current port, with the answer
// read back as hexadecimal text. The console page's engine does the work.
#include "tools/ConsoleEngine.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class T_frmCommandTest;
}
class QTextEdit;
class QTimer;

class T_frmCommandTest : public QDialog {
    Q_OBJECT
public:
    explicit T_frmCommandTest(QWidget* parent = nullptr);
    ~T_frmCommandTest() override;

    void FormShow();
    void tabCommandPagesChange();
    void CommandChange();
    void btnLoadFileClick();
    // The bytes of the captured page in hexadecimal view; false after "Command Error!".
    bool CreateSendByteArray();
    void btnSendClick();
    void btnReadDataClick();
    void btnClearCurTabClick();
    void btnClearAllTabClick();
    void btnCloseClick();
    void timHintTipTimer();

    Ui::T_frmCommandTest* ui() const { return m_ui.get(); }
    QTimer* timSend = nullptr;
    QTimer* timHintTip = nullptr;
    bool running() const { return m_engine->running(); }
    bool busy() const { return m_engine->busy(); }
    int sendCount() const { return m_engine->sendCount(); }
    // The file chooser of Load (tests replace it); empty: cancelled.
    std::function<QString()> chooseFile;

    // The captured page: its text as the printer gets it and its bytes in
    // the system code page; the bytes of the last send.
    QString PageText;
    QByteArray PageAnsi;
    QByteArray SendBytes;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QTextEdit* currentPage() const;
    QString pageCaption() const; // the tab caption of the current page
    void appendRead(const QString& text);

    std::unique_ptr<Ui::T_frmCommandTest> m_ui;
    ConsoleEngine* m_engine;
    QString m_sendCaption, m_stopCaption, m_countWord;
};
