// The main window's menu and the buttons that open dialogs.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool2.h"

#include "mainwindow/CaptionFit.h"

#include "app/DplControlCodes.h"
#include "app/PortGate.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/DialogFactory.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "mainwindow/FilesSteps.h"
#include "mainwindow/PortDialogs.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/SettingsSteps.h"
#include "platform/TrimMemory.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlPrtPort.h"
#include "settings/FormSysPara.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"
#include "tools/ConsolePage.h"
#include "tools/DplConsoleButtons.h"
#include "tools/FactoryIdentity.h"
#include "tools/FirmwareCheckGroup.h"
#include "tools/FormCommandTest.h"
#include "tools/MoreMenu.h"
#include "tools/PrinterInfoPanel.h"
#include "tools/TfraIntelligentVar.h"
#include "tools/TfraRfidTest.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolForms.h"
#include "tools/WirelessDialogs.h"
#include "transfer/DownloadDialogs.h"
#include "transfer/DownloadPages.h"
#include "transfer/FirmwarePage.h"
#include "transfer/FormScreen.h"
#include "transfer/InnerFontPanel.h"
#include "transfer/ScreenFilePage.h"
#include "transfer/ScreenFileServices.h"
#include "transfer/TfraDownFirmware.h"
#include "transfer/TfraDownFontLib.h"
#include "transfer/TransferState.h"

#include "ui_PageCT.h"
#include "ui_PageConfig.h"
#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_PageFont.h"
#include "ui_PageInnerFont.h"
#include "ui_PagePDF.h"
#include "ui_PageRFID.h"
#include "ui_PageSystem.h"
#include "ui_PageTemplate.h"
#include "ui_PageTest.h"
#include "ui_frm_SetTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Builds the window's two popup menus and answers their items and the buttons that open dialogs.
// Menu items get an object name as they are made, and handlers are attached afterwards by looking
// that name up. It has to run before btnMoreClick, which pops up the menu made here. The dialog
// buttons pass a text key to RunRegisteredDialog, while the page items put a page in place and
// then mark its toolbar button. A typed model name goes through the model combo and
// Combobox5Change, so the busy check there applies to it too.
void TfrmSetTool::buildMenu() {
    PMenuMore = new QMenu(this);
    PMenuMore->setObjectName("PMenuMore");
    // The menu owns the action it adds. The object name is the key the findChild calls below
    // search by, so a renamed item loses its handler unless the lookup changes with it.
    auto item = [](QMenu* menu, const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // A submenu is two objects, the menu and the action that opens it, and each gets its own name:
    // "mitemTest" names the action and "mitemTest_Menu" the menu. The plain name thus stays with
    // the action, as for a simple item.
    auto sub = [](QMenu* menu, const char* name, const QString& text) {
        QMenu* m = menu->addMenu(text);
        m->setObjectName(QString(name) + "_Menu");
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // A separator stays unnamed unless a name is passed, as "mitemSpTest" is below; a null name
    // must not reach fromLatin1 as if it were one.
    auto separator = [](QMenu* menu, const char* name = nullptr) {
        QAction* a = menu->addSeparator();
        if (name) a->setObjectName(QString::fromLatin1(name));
    };
    // Items the developers keep without an action stay visible but not live.
    auto idle = [&](QMenu* menu, const char* name, const QString& text) {
        item(menu, name, text)->setEnabled(false);
    };

    item(PMenuMore, "mitemResetPrinter", QString::fromUtf8("x重启打印机"));
    separator(PMenuMore);
    QMenu* bt = sub(PMenuMore, "mitembtParameters", "Bluetooth Parameters");
    item(bt, "mitemBt_enter_ota", "Enter OTA");
    item(bt, "mitemBt_get_version", "Get Version");
    item(bt, "mitemBt_para_reset", "Reset Parameters");
    item(bt, "mitembt_svcmask", "Service Mask");
    item(bt, "mitemSet_bt_svcmask", "Set Service Mask");
    QMenu* factory = sub(PMenuMore, "mitemFactory", "Factory");
    item(factory, "mitemDownPaperRollKey", "Download Paper-Roll Key");
    item(factory, "mitemDownCarbonBeltKey", "Download Ribbon Key");
    separator(PMenuMore, "mitemSpTest");
    QMenu* test = sub(PMenuMore, "mitemTest", "Test");
    item(test, "mitemFrmTestMain", "Test Window");
    separator(test);
    item(test, "mitemGetPrtBasName", "Get PrtBasName");
    item(test, "mitemChangeCurPrtName", "Change Current Model");
    item(test, "mitemSetDefPrt", "Set Default Model");
    separator(test);
    QMenu* my = sub(test, "mitemMyA", "MY");
    QMenu* cmds = sub(my, "mitemCmds", "Cmds");
    idle(cmds, "mitemCmd_StrKey", "StrKey");
    item(test, "mitemFrmByte2Str", "Byte2Str");
    item(test, "mitemFs_fatfs_format_disk", "fs_fatfs_format_disk");
    item(test, "mitemMFWidth", "Main Window Width");
    item(test, "mitemTestInputData", "Test Input Data");
    item(test, "mitemShowFrmSetTool2", "SetTool2");
    separator(test);
    item(test, "mitemPortClose", "PortClose");
    item(test, "mitemPortOpen", "PortOpen");
    item(test, "mitemClearReadBuffer_1", "Clear Read Buffer");
    idle(test, "mitem_MY_GetVal_PARA_use_capacity", "GetVal use_capacity");
    separator(test);
    item(test, "mitemPaperWidth", "Paper Width");
    QMenu* eth = sub(test, "mitemEthernet", "Ethernet");
    item(eth, "mitemNetSwitchGet", "Switch Get");
    item(eth, "mitemNetSwitchSetOn", "Switch Set On");
    item(eth, "mitemNetSwitchSetOff", "Switch Set Off");
    QMenu* wifi = sub(test, "mitemWifi", "Wifi");
    item(wifi, "mitemWSwitchGet", "Switch Get");
    idle(wifi, "mitemWSwitchSet", "Switch Set");
    item(wifi, "mitemWKeyRequireGet", "Key Require Get");
    idle(wifi, "mitemWKeyRequireSet", "Key Require Set");
    separator(test);
    item(test, "mitemDownFonts", "Download Fonts");
    separator(test);
    // These repeat captions used elsewhere in the menus. The suffix keeps the object names
    // distinct, since findChild returns a single match and could not tell two equal names apart.
    item(test, "mitemDownPaperRollKey_2", "Download Paper-Roll Key");
    item(test, "mitemDownCarbonBeltKey_2", "Download Ribbon Key");
    item(test, "mitemDownFonts_2", "Download Fonts");
    separator(test);
    item(test, "mitemRwFlagSelAllToY", QString::fromUtf8("测试-全选"));
    item(test, "mitemRwFlagSelAllToN", QString::fromUtf8("测试-全不选"));

    // The toolbar's popup menu: nothing pops it up, its item still works.
    PMenuToolBtns = new QMenu(this);
    PMenuToolBtns->setObjectName("PMenuToolBtns");
    QAction* system = item(PMenuToolBtns, "mitemTSystem", "System");
    connect(system, &QAction::triggered, this,
            [this] { SlotGuard("20201104_120201", [this] { mitemTSystemClick(); }); });
    // findChild searches children at any depth, so it reaches an item inside the Test submenu from
    // the window. That works because PMenuMore has the window as its parent, and only after the
    // items above have been added.
    connect(findChild<QAction*>("mitemChangeCurPrtName"), &QAction::triggered, this,
            [this] { SlotGuard("20201104_120202", [this] { mitemChangeCurPrtNameClick(); }); });
    connect(findChild<QAction*>("mitemShowFrmSetTool2"), &QAction::triggered, this,
            [this] { SlotGuard("20201104_120203", [this] { mitemShowFrmSetTool2Click(); }); });
}

void TfrmSetTool::btnCCClick() {
    RunRegisteredDialog(QStringLiteral("T_frmCommandTest"));
}

// The leading :: selects the free function of the same name; without it the method would call
// itself without end.
void TfrmSetTool::cmbPPLChange() {
    ::cmbPPLChange();
}

// Without the frame neither the page nor the toolbar mark changes. Otherwise the frame fills the
// client area right of the printer panel: with a panel at x 0, 216 wide, in a client 842 wide, it
// starts at 216 and is 626 wide. Its height reaches the client's bottom, while LayoutPages keeps
// the frame's own height.
void TfrmSetTool::mitemDownFontLibClick() {
    if (!fontLibFrame) return;
    QWidget* printer = ui->pnlPrinter;
    const int left = printer->x() + printer->width();
    const int top = printer->y();
    const QWidget* client = ui->centralwidget;
    // The lower bound of 0 keeps the size from going negative when the client area is smaller than
    // the panel's right edge or top.
    fontLibFrame->setGeometry(left, top, std::max(0, client->width() - left),
                              std::max(0, client->height() - top));
    placePage(fontLibFrame);
    // SetTBBS compares against the toolbar buttons, so it needs the toolbar's button here; it
    // marks the matching side bar button itself.
    SetTBBS(ui->btnT_DownFontLib);
}

void TfrmSetTool::btnAboutClick() {
    RunRegisteredDialog("TfrmAbout");
}

void TfrmSetTool::btnAdvancedSettingsClick() {
    RunRegisteredDialog("TfrmAdvancedSettings");
}

void TfrmSetTool::btnRTCClick() {
    RunRegisteredDialog("Tfrm_RTC");
}

void TfrmSetTool::btnScreenClick() {
    RunRegisteredDialog("Tfrm_Screen");
}

void TfrmSetTool::btnSysParaClick() {
    RunRegisteredDialog("TfrmSysPara");
}

void TfrmSetTool::btnHelpClick() {
    // The file name is appended directly, so gAppDir has to end with a separator. A missing help
    // file makes the click do nothing.
    const QString help = gAppDir + "Help.chm";
    if (!QFileInfo::exists(help)) return;
    // fromLocalFile matters for paths with a drive letter, which a plain QUrl would read as a
    // scheme.
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TfrmSetTool::btnMoreClick() {
    // popup returns at once instead of waiting for a choice; the chosen item's handler runs later
    // through its connection. The menu opens 10 pixels below the pointer.
    PMenuMore->popup(QCursor::pos() + QPoint(0, 10));
}

void TfrmSetTool::mitemChangeCurPrtNameClick() {
    QString typed;
    // The box starts with the first model of the list, or with an empty text when the list has
    // none, as value(0) allows. A cancelled box leaves the selection alone.
    if (!DebugWindows::AskText(QStringLiteral("Please Input ModelName"), QStringLiteral("ModelName:"),
                               ListModels(LocalModelList(QStringLiteral("TestMenuDefaultModel"))).value(0),
                               typed))
        return;
    QComboBox* models = ui->Combobox5;
    for (int i = 0; i < models->count(); ++i) {
        QString display, base;
        GetModelItemNames(i, display, base);
        // The comparison is exact, so case and spaces count, and the first of several equal names
        // wins. Only the display name is compared, not the base name.
        if (display != typed) continue;
        // The index is set first because Combobox5Change works from the combo's current entry. If
        // a job holds the port or a model change is still running, that call puts the previously
        // applied index back.
        models->setCurrentIndex(i);
        Combobox5Change();
        return;
    }
    // Reached when no entry matched, which includes an empty combo. The plain message box stands
    // in while gGlobalVar is not set.
    if (gGlobalVar)
        gGlobalVar->ShowInfo(QString::fromUtf8("无此机型"));
    else
        ShowBox(MsgIcon::Information, gMsgTitle, QString::fromUtf8("无此机型"));
}

void TfrmSetTool::mitemShowFrmSetTool2Click() {
    // The alternative window picks its own model; this window's model is the
    // current one again once it closes.
    const QString model = gQarnVar ? gQarnVar->GetPrtModelName() : QString();
    // applyModelNames keeps the model in two places, gQarnVar and gFtnModel, so both are saved
    // before the other window is created.
    const QString ftnModel = gFtnModel.get();
    // The destructor puts the names back on every way out, exceptions included. It is declared
    // before the dialog and therefore destroyed after it, so nothing the closing window does can
    // overwrite the restored names.
    struct Restore {
        QString model, ftnModel;
        ~Restore() {
            if (gQarnVar) gQarnVar->SetPrtModelName(model);
            gFtnModel.set(ftnModel);
        }
    } restore{model, ftnModel};
    // The alternative window, hosted by a dialog so that it runs modally.
    QDialog host(this);
    host.setWindowTitle(QStringLiteral("SetTool2"));
    auto* layout = new QVBoxLayout(&host);
    // With no margins the dialog's inner area equals the hosted window's size, which the resize
    // below relies on.
    layout->setContentsMargins(0, 0, 0, 0);
    // The host is its parent and deletes it, so it must not be deleted here.
    auto* alt = new TfrmSetTool2(&host, false);
    layout->addWidget(alt);
    host.resize(alt->size());
    notifier().execDialog(host);
}

void TfrmSetTool::mitemTSystemClick() {
    // No geometry is set here, since LayoutPages already sizes this page along with the others.
    placePage(pnlSystem);
    SetTBBS(ui->btnT_System);
}
