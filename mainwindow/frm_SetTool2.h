#pragma once
// The reduced main window of the edition that asks for it: a model choice and
// the automatic-template page of the file transfers.
#include <QFrame>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmSetTool2;
}
class QMenu;

// What the window needs of the automatic-template frame (the transfers' frame
// by default; tests install a factory of their own).
class TAutoTempFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
    virtual void InitLanguage() {}
    // The close-switch button (FTNNo_AutoTemp_CloseSwitchType1).
    virtual void SetCloseSwitchVisible(bool) {}
    // Place of the template list lsbAutoTmp inside the frame.
    virtual QRect TemplateListGeometry() const { return {}; }
};
using AutoTempFrameFactory = std::function<TAutoTempFrame*(QWidget* parent)>;
void SetAutoTempFrameFactory(AutoTempFrameFactory factory); // nullptr restores the default

class TfrmSetTool2 : public QWidget {
    Q_OBJECT
public:
    // mainForm: the program's main window, whose destruction ends the program's objects.
    explicit TfrmSetTool2(QWidget* parent = nullptr, bool mainForm = true);
    ~TfrmSetTool2() override;

    std::unique_ptr<Ui::TfrmSetTool2> ui;
    QMenu* PMenuMain = nullptr;
    TAutoTempFrame* autoTemplateFrame = nullptr;
    int minHeight = 0;
    int minWidth = 648;

    void FormCreate() { InitAltWindow(); }
    void FormDestroy();
    void InitAltWindow();
    void InitGlobals();
    void InitLanguage();
    void cmbPrtsChange();
    void btnMainClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_mainForm;
};

// The alternative window's title; the suffix is left out for two editions.
QString AltWindowCaption(int captionStyle, const QString& oemCo, const QString& suffix, const QString& word,
                         const QString& version, const QString& partComp, bool debug,
                         const QString& toolType);

// The sixteen message texts of the transfers that this window keeps.
const QStringList& AltWindowTransferKeys();
