#pragma once
// The debug Test window: a time-stamped log that other parts of the program
// write to, and a few printer probes behind its More menu.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmTestMain;
}
class QMenu;

class TfrmTestMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTestMain(QWidget* parent = nullptr);
    ~TfrmTestMain() override;

    // In debug mode only: a line "yyyy-MM-dd hh:mm:ss.zzz:" + text; a log of
    // more than 1000 lines is emptied first.
    void AddLog(const QString& text);

    void FormCreate();
    void btnMoreClick();
    void btnTmp_DelCurClick();
    void btnReadDataEOF_1Click();
    void mitemCmd_StrKey_GetClick();
    void mitemCmd_StrKey_SetClick();
    void mitemCmd_ShowGFrmCommandsClick();
    void mitemMsgBoxClick();
    void mitemOpenPortTestClick();

    Ui::TfrmTestMain* ui() const { return m_ui.get(); }
    QMenu* PMenuMore = nullptr;

private:
    std::unique_ptr<Ui::TfrmTestMain> m_ui;
};
