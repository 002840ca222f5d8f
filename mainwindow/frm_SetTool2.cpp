/*
 * Runs a small alternative window around one automatic-template frame: a printer list, a caption
 * and a popup menu. InitAltWindow creates the frame, then prepares the program-wide state, then
 * the language, then the printer list, and ends by applying the first model. The model chosen in
 * the list goes to the shared globals and decides whether the frame shows its close switch. The
 * program-wide set-up is shared with the full window through gGlobalsReady, so whichever window
 * starts first does it.
 */
#include "mainwindow/frm_SetTool2.h"

#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/ProgramTexts.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/FrameDownAutoTempFile.h"

#include "ui_frm_SetTool2.h"

#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// While this is empty, InitAltWindow builds an AutoTempFrameHost instead.
AutoTempFrameFactory gAutoTempFactory;

// The automatic-template frame of the transfers in the window's slot.
class AutoTempFrameHost : public TAutoTempFrame {
public:
    // The host is the Qt parent of the inner frame, so deleting the host also deletes m_frame; the
    // overrides just forward to it.
    explicit AutoTempFrameHost(QWidget* parent)
        : TAutoTempFrame(parent), m_frame(new TfraDownAutoTempFile(this)) {
        m_frame->setObjectName(QStringLiteral("fraDownAutoTempFile"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_frame);
    }
    void InitLanguage() override { m_frame->InitLanguage(); }
    void SetCloseSwitchVisible(bool visible) override { m_frame->SetCloseSwitchVisible(visible); }
    QRect TemplateListGeometry() const override { return m_frame->TemplateListGeometry(); }

private:
    TfraDownAutoTempFile* m_frame;
};

// Falls back to one default profile shared by all callers, so a reference can be returned before
// the globals exist.
TOemClass& editionProfile() {
    static TOemClass plain;
    return (gGlobalVar && gGlobalVar->OemProfile) ? *gGlobalVar->OemProfile : plain;
}

bool inDebugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

} // namespace

// Takes effect only if set before the first InitAltWindow, since an existing frame is kept.
void SetAutoTempFrameFactory(AutoTempFrameFactory factory) {
    gAutoTempFactory = std::move(factory);
}

const QStringList& AltWindowTransferKeys() {
    static const QStringList keys = {"msgDFU", "msgDL",  "msgCC",  "msgPNR", "msgUS", "msgUF",
                                     "msgRP",  "msgSRP", "msgARP", "msgSF",  "msgSI", "msgSM",
                                     "msgDS",  "mNoSP",  "msgSSC", "_E_MRS"};
    return keys;
}

// Styles 1 and 2 add a third part to the word and version; other styles add none. With style 1 and
// suffix "Pro" that part is "(Pro)". In debug mode, tool type "T" and edition "X" append " (T X)"
// after the joined caption.
QString AltWindowCaption(int captionStyle, const QString& oemCo, const QString& suffix, const QString& word,
                         const QString& version, const QString& partComp, bool debug,
                         const QString& toolType) {
    QStringList parts = {word, version};
    if (captionStyle == 2) {
        parts << partComp;
    } else if (captionStyle == 1) {
        const bool noSuffix =
            oemCo == QLatin1String("Zelto_Kelvor") || oemCo == QLatin1String("Zelto_OSTREL");
        // An empty suffix would only leave "()" behind.
        if (!noSuffix && !suffix.isEmpty()) parts << "(" + suffix + ")";
    }
    QString title = TOemClass::JoinCaption(parts);
    if (debug) title += " (" + toolType + " " + oemCo + ")";
    return title;
}

TfrmSetTool2::TfrmSetTool2(QWidget* parent, bool mainForm)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmSetTool2>()), m_mainForm(mainForm) {
    ui->setupUi(this);
    PMenuMain = new QMenu(this);
    PMenuMain->setObjectName(QStringLiteral("PMenuMain"));
    connect(ui->cmbPrts, &QComboBox::currentIndexChanged, this,
            [this](int) { SlotGuard("20240612_110101", [this] { cmbPrtsChange(); }); });
    connect(ui->btnMain, &QPushButton::clicked, this,
            [this] { SlotGuard("20240612_110102", [this] { btnMainClick(); }); });
    FormCreate();
}

// The frame goes first, while the shared objects still exist. Only a window created as the main
// form shuts the program down.
TfrmSetTool2::~TfrmSetTool2() {
    FormDestroy();
    if (!m_mainForm) return;
    // An exception leaving a destructor would terminate the program, so a failing shutdown is
    // reported in a box instead.
    try {
        RunProgramShutdown();
    } catch (...) {
        ShowBox(MsgIcon::Error, gErrTitle,
                TaggedText(CurrentExceptionText(std::current_exception()), "20240612_110103"));
    }
}

// Deleting the frame here also removes it from its Qt parent, so it is not deleted twice; the null
// pointer makes a second call harmless.
void TfrmSetTool2::FormDestroy() {
    delete autoTemplateFrame;
    autoTemplateFrame = nullptr;
}

void TfrmSetTool2::InitAltWindow() {
    // 1.
    if (!autoTemplateFrame) {
        autoTemplateFrame = gAutoTempFactory ? gAutoTempFactory(ui->pnlDownAutoTempFile)
                                             : new AutoTempFrameHost(ui->pnlDownAutoTempFile);
        autoTemplateFrame->setObjectName(QStringLiteral("autoTemplateFrame"));
        ui->pnlDownAutoTempFile->layout()->addWidget(autoTemplateFrame);
    }
    // 2, 3.
    InitGlobals();
    InitLanguage();
    // 4.
    {
        // Clearing and filling the list changes its current index, which would run cmbPrtsChange
        // halfway through. Signals stay blocked until the end of this scope.
        const QSignalBlocker block(ui->cmbPrts);
        ui->cmbPrts->clear();
        if (gQarnVar) {
            QStringList names;
            QString langList, editionList;
            gQarnVar->GetPrinterList(names, langList, editionList);
            for (const QString& n : names)
                if (!n.isEmpty()) ui->cmbPrts->addItem(n);
        }
    }
    // 5.
    const QRect list = autoTemplateFrame->TemplateListGeometry();
    // The lowest edge of the template list plus the top bar and 80 pixels: a bar of 40 and a list
    // at 100 that is 300 high give 520.
    minHeight = ui->scrollbT->height() + list.top() + list.height() + 80;
    minWidth = 648;
    setMinimumSize(minWidth, minHeight);
    // 6.
    ui->pagecA->setCurrentWidget(ui->tabsA);
    ui->pagecA->setTabVisible(ui->pagecA->indexOf(ui->tabsB), false);
    ui->scrollbCl->hide();
    // 7.
    {
        const QSignalBlocker block(ui->cmbPrts);
        ui->cmbPrts->setCurrentIndex(ui->cmbPrts->count() > 0 ? 0 : -1);
    }
    // The selection above was made with signals blocked, so the model is applied by hand, once. An
    // empty list passes an empty model name.
    cmbPrtsChange();
}

void TfrmSetTool2::InitGlobals() {
    if (gGlobalsReady) return;
    SetProgramFoldersAndEdition();
    if (gQarnVar) gQarnVar->OemCo = gOemCo;
    if (gConstLangV) gLangId = gConstLangV->ChooseLanguage(&gLangName);
    // A handle left from earlier is released before a new one is made.
    LoadCommonMessages();
    // The printer handle, as the full window makes it.
    if (gPrinterHandle.load()) PrtLibDestroy();
    const int created = PrtLibCreate(QString::fromLatin1(kPrinterTaskLockName));
    gLastPortError = created;
    if (gQarnVar && gQarnVar->DevPrt) {
        gQarnVar->DevPrt->Handle = gPrinterHandle.load();
        gQarnVar->DevPrt->LibReady = created == 0 ? 1 : 0;
    }
    // A failure is shown but does not stop the set-up: gGlobalsReady is still set below, so
    // creation is not tried again by a later call.
    if (created != 0)
        ShowBox(MsgIcon::Error, gErrTitle, gErrTexts.CreatePrinter + ":" + QString::number(created));
    gPortOpen = 0;
    gGlobalsReady = true;
}

// Needs the language file name and id that InitGlobals sets up.
void TfrmSetTool2::InitLanguage() {
    // 1.
    LoadCommonMessages();
    if (autoTemplateFrame) autoTemplateFrame->InitLanguage();
    // 2, 3.
    TOemClass& p = editionProfile();
    const QString version = p.ShownVersion(IniFile::read(gLangDir + gLangFileName, "Global", "_Version"));
    setWindowTitle(AltWindowCaption(p.CaptionStyle, gOemCo, p.CaptionSuffix,
                                    CurrentLangText("Lang_Word_PrtSetTool"), version,
                                    CurrentLangText("Lang_CaptionPartComp"), inDebugMode(), gToolType));
    // 4.
    ui->pagecA->setTabText(ui->pagecA->indexOf(ui->tabsA), CurrentLangText("gpbDLFiles"));
    // 5.
    for (const QString& key : AltWindowTransferKeys())
        SetProgramText(key, GetLangText(gLangFileName, gLangId, key));
    ApplyLanguageFont(this);
}

void TfrmSetTool2::cmbPrtsChange() {
    const QString model = ui->cmbPrts->currentText();
    if (gQarnVar) gQarnVar->SetPrtModelName(model);
    gFtnModel.set(model);
    if (autoTemplateFrame)
        autoTemplateFrame->SetCloseSwitchVisible(
            FtnIsSupportedByModel(FTNNo_AutoTemp_CloseSwitchType1, model));
}

void TfrmSetTool2::btnMainClick() {
    PMenuMain->popup(QCursor::pos() + QPoint(0, 10));
}

// A window of 600 by 700 with minimums 648 and 520 is resized to 648 by 700. That resize brings a
// second event, which finds nothing to correct and ends the recursion.
void TfrmSetTool2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = qMax(height(), minHeight), w = qMax(width(), minWidth);
    if (h != height() || w != width()) resize(w, h);
}
