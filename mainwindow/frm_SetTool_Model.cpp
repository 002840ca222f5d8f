// The main window's model selection: the model change and the application of
// the chosen model, in their order.
#include "app/CommandsDll.h"
#include "app/DplControlCodes.h"
#include "app/ProtocolGeneration.h"
#include "app/TValueLists.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/BusyPanel.h"
#include "mainwindow/ModelApplySteps.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "settings/Emulation.h"
#include "ui_PageConfig.h"
#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_PageSystem.h"
#include "ui_PageTest.h"
#include "ui_frm_SetTool.h"

#include <QSignalBlocker>
#include <QTimer>
#include <vector>

std::atomic<int32_t> gSecondListModel{0};
bool gFirstModelChangeDone = false;
QString gSecondModelList;

namespace {
std::unique_ptr<TModelApplySteps> gSteps;

QString langText(const char* key) {
    return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
}
bool modelIn(const QString& model, const char* role) {
    return ModelOccursIn(model, LocalModelList(QString::fromLatin1(role)));
}

// The port types a model offers, in the combo's order.
QStringList portTypesOf(const QString& base) {
    std::vector<int> ids{kPortTypeUsb, kPortTypeCom, kPortTypeLpt, kPortTypeEth};
    if (!base.isEmpty() && FtnIsSupportedByModel(FTNNo_PortType1, base))
        ids = {kPortTypeUsb};
    else if (modelIn(base, "ThreePort"))
        ids = {kPortTypeUsb, kPortTypeCom, kPortTypeEth};
    QStringList types;
    for (int id : ids)
        types << ::PortTypeText(id);
    return types;
}

// Whether the model belongs to the second printer list: the edition's own
// list where it keeps one, else the model lists.
bool isSecondListModel(const QString& display, const QString& base) {
    const TOemClass* profile = gGlobalVar ? gGlobalVar->OemProfile : nullptr;
    if (profile && profile->UseOwnSecondModelList == 1)
        return !display.isEmpty() && gSecondModelList.contains(display);
    return modelIn(base, "SecondFamily");
}

// The screen-file kinds the firmware page offers for the model.
void fillScreenFileKinds(QComboBox* kinds, const QString& base) {
    kinds->clear();
    kinds->addItem(langText("FormScreen_pct1"));
    if (ProtocolGen == 2) {
        if (!modelIn(base, "BlueToolbarModel")) kinds->addItem(langText("FormScreen_pct2"));
    } else if (ProtocolGen == 1 && modelIn(base, "ScreenLogo")) {
        kinds->addItem(langText("FormScreen_pct2"));
        kinds->addItem(langText("msgDL") + "RFID");
    }
}

// The customer codes and their names from Number.ini beside the program.
void fillCustomerCodes(TModelApplySteps& steps) {
    TQarnVar* q = gQarnVar;
    if (!q) return;
    const QString file = GetAppFolder() + "Number.ini";
    const QStringList codes = SplitToList(ReadIniText(file, "Number", "NumberCode"), ",");
    const QStringList names = SplitToList(ReadIniText(file, "Number", "NumberName"), ",");
    QStringList* list = q->Values.List(TValueLists::CustomerCode);
    list->clear();
    if (!codes.isEmpty() && !names.isEmpty() && codes.size() == names.size()) {
        for (int i = 0; i < codes.size(); ++i) {
            // Four NUL characters, kept as characters of the text.
            const QString code = codes[i] == QLatin1String("#0#0#0#0") ? QString(4, QChar(0)) : codes[i];
            *list << code + "=" + names[i];
        }
    }
    steps.Run("FillCustomerCodeCombo");
    q->Values.FillRepeatLastLabelList(q->Values.List(TValueLists::RepeatLastLabel));
}

// The printer firmware check, where the user may run it and the model answers it.
void applyFirmwareCheck(TModelApplySteps& steps, const QString& base) {
    const bool permitted = gGlobalVar && gGlobalVar->GetPermissionByNo("2477373862") == 1;
    steps.Run(permitted ? QStringLiteral("FirmwareCheckPermitted") : QStringLiteral("FirmwareCheckRefused"));
    if (ProtocolGen == 1 || modelIn(base, "VersionCheckLess")) steps.Run("HideFirmwareCheck");
}

// The character set the model prints text in: double-byte where it has the fonts, else UTF-8.
void selectCharSet(QComboBox* charSet, const QString& base) {
    TQarnVar* q = gQarnVar;
    if (!q) return;
    const bool doubleByte = FtnIsSupportedByModel(FTNNo_DownloadFonts_0_PrtTestTxtCi1, base);
    QString caption;
    if (doubleByte)
        q->Values.GetDoubleByteCaption(caption);
    else
        q->Values.GetUtf8Caption(caption);
    TValueLists::SelectComboText(charSet, caption);
    charSet->setCurrentIndex(charSet->count() > 0 ? 0 : -1);
}
} // namespace

TModelApplySteps& ModelApplySteps() {
    return gSteps ? *gSteps : DefaultModelApplySteps();
}

void SetModelApplySteps(std::unique_ptr<TModelApplySteps> steps) {
    gSteps = std::move(steps);
}

std::unique_ptr<TModelApplySteps> TakeModelApplySteps() {
    return std::move(gSteps);
}

// ---------------------------------------------------------------- names

void TfrmSetTool::GetCurModelNames(QString& displayName, QString& baseName) const {
    displayName = ui->Combobox5->currentText();
    baseName = modelIn(displayName, "UnmappedModel") ? displayName : NormalizeModelName(displayName, 1);
}

void TfrmSetTool::GetModelItemNames(int index, QString& displayName, QString& baseName) const {
    displayName = ui->Combobox5->itemText(index);
    baseName = modelIn(displayName, "UnmappedModel") ? displayName : NormalizeModelName(displayName, 2);
}

// ---------------------------------------------------------------- model change

void TfrmSetTool::Combobox5Change() {
    // The model shown is the model applied: a choice while a job holds the
    // port is refused at once and the combo shows the applied model again.
    if (PortHolder::instance().held() || m_modelChanging) {
        ShowPortBusy();
        QComboBox* models = ui->Combobox5;
        const QSignalBlocker block(models);
        if (prevModelIndex >= 0 && prevModelIndex < models->count()) models->setCurrentIndex(prevModelIndex);
        return;
    }
    if (gOemCo == QLatin1String("Zelto_GORSEL")) gPrinterTaskLockMode = true;
    if (gOemCo == QLatin1String("Zelto_Grevil")) gAltFirmwareFlow = true;
    m_modelChanging = true;
    try {
        ApplySelectedModel(nullptr, [this] {
            try {
                afterModelApplied();
            } catch (...) {
                modelChangeEnded();
                throw;
            }
        });
    } catch (...) {
        modelChangeEnded();
        throw;
    }
}

void TfrmSetTool::afterModelApplied() {
    delete oneShotTimer.data();
    oneShotTimer = new QTimer(this);
    oneShotTimer->setSingleShot(true);
    oneShotTimer->setInterval(10);
    connect(oneShotTimer.data(), &QTimer::timeout, this,
            [] { SlotGuard("20240611_100201", [] { ModelApplySteps().Run("CreateIpInputHelpers"); }); });
    oneShotTimer->start();

    {
        BusyPanel busy(this, ui->pnlWaiting, langText("Lang_Word_WaitReadPrtBasicInfo"));
        RefreshConnectionInfo();
    }
    ModelApplySteps().Run("UpdateFileTypeControls");

    if (!gFirstModelChangeDone) {
        gFirstModelChangeDone = true;
        return modelChangeEnded();
    }
    if (!ModelOccursIn(CurrentPrtModel(), LocalModelList("PrinterLanguageQuery"))) return modelChangeEnded();
    // The printer language of the Files page, read on a worker: the language
    // and the DPL control codes that go with it.
    if (!modelJob->begin()) return modelChangeEnded();
    if (gGlobalVar)
        gGlobalVar->ShowBusyPanel(this, ui->pnlWaiting, 430, langText("Lang_Word_WaitReadPrtBasicInfo"),
                                  false);
    struct Run {
        QString error;
        bool opened = false;
        std::optional<QString> language;
        TDplControlCodes codes;
    };
    auto run = std::make_shared<Run>();
    run->codes = DplControlCodes();
    modelJob->run(
        QStringLiteral("20240801_460301"),
        [run, ctx = settingsPages->Context(), current = gPrinterLanguage,
         model = CurrentPrtModel()](const PortStage&) {
            if (!OpenCurrentPortEx(run->error, false)) return;
            run->opened = true;
            run->language = ReadPrinterLanguage(ctx, current);
            ReadDplControlCodeSet(run->codes, run->language.value_or(current), model);
            CloseCurrentPort();
        },
        [this, run] {
            struct Ended {
                TfrmSetTool* w;
                ~Ended() { w->modelChangeEnded(); }
            } ended{this};
            modelJob->end();
            if (gGlobalVar) gGlobalVar->HideBusyPanel();
            if (!run->opened) return ShowBox(MsgIcon::Error, gErrTitle, run->error);
            // The page's own reads are answered from what the worker read.
            applyPrinterLanguageRead(run->language, run->codes);
            ModelApplySteps().Run("InitTemplateEnable");
        });
}

void TfrmSetTool::modelChangeEnded() {
    m_modelChanging = false;
    const auto waiting = std::move(m_afterModelChange);
    m_afterModelChange.clear();
    for (const auto& f : waiting)
        SlotGuard(QStringLiteral("20240801_460302"), f);
}

void TfrmSetTool::WhenModelChangeEnds(std::function<void()> f) {
    if (m_modelChanging)
        m_afterModelChange.push_back(std::move(f));
    else
        SlotGuard(QStringLiteral("20240801_460302"), f);
}

bool TfrmSetTool::ModelChangeRunning() const {
    return m_modelChanging || (modelJob && modelJob->active());
}

void TfrmSetTool::ApplySelectedModel() {
    ApplySelectedModel(nullptr, {});
}

void TfrmSetTool::ApplySelectedModel(PortJob* within, std::function<void()> done) {
    TModelApplySteps& steps = ModelApplySteps();
    // The capacity labels of one edition.
    if (gToolType == QLatin1String("Zelto") && gOemCo == QLatin1String("Zelto_RAVELL")) {
        uiDFU->lblSpace->hide();
        steps.Run("HideCapacityLabels");
    }
    // The index applied; nothing more while the application is switched off.
    prevModelIndex = ui->Combobox5->currentIndex();
    if (!modelApplyEnabled) {
        if (done) done();
        return;
    }
    steps.Run("DisableSetButton");
    QString display, base;
    applyModelNames(display, base);
    steps.Passed("ModelNames");

    // The port-type combo's own change handler stays quiet while it is refilled.
    portChangeArmed = false;
    applyModelPorts(display, base);
    portChangeArmed = true;
    steps.Passed("PortTypes");

    // Protocol generation: the first application decides from the lists alone; every later one
    // asks the printer on a worker, and the rest follows on the window's thread.
    if (!firstApplyDone) {
        FirstApplyProtocolGen(base);
        firstApplyDone = true;
        steps.Passed("ProtocolGen");
        applyModelRest(display, base);
        if (done) done();
        return;
    }
    queryProtocolGen(within, display, base, std::move(done));
}

// The chosen model's names, for the application state and the feature table.
void TfrmSetTool::applyModelNames(QString& display, QString& base) {
    GetCurModelNames(display, base);
    if (modelIn(display, "NoMapping")) base = display;
    if (TQarnVar* q = gQarnVar) {
        q->SetPrtModelName(base);
        q->SetPrtDisplayName(display);
        q->SetPrtDisplayNameCopy(display);
    }
    gFtnModel.set(base);
}

// The model's port types, and the port remembered for it.
void TfrmSetTool::applyModelPorts(const QString& display, const QString& base) {
    ui->cbbPortType->clear();
    ui->cbbPortType->addItems(portTypesOf(base));
    ui->cbbPortType->setCurrentIndex(-1);

    PortMemory m;
    const QString held =
        QStringLiteral(",Zelto_ORVANES,Zelto_ORVANE,Zelto_WENDAL,Zelto_WENDALS,Zelto_CARVEL,Zelto_CARVELS");
    if (!gOemCo.isEmpty() && held.contains(gOemCo) && !portMemoryHeld)
        portMemoryHeld = true; // the first model after start-up keeps the default port
    else {
        m = ReadPortMemory(display);
        RestoreConfirmedPorts(display);
    }

    const int id = m.typeId.size() == 1 ? m.typeId.toInt() : 0;
    if (id >= kPortTypeUsb && id <= kPortTypeEth) {
        SelectPortTypeByText(::PortTypeText(id));
        // A remembered port of another type (a file an earlier version wrote
        // when the type changed) is not opened under this type's name.
        const bool fits = PortTypeOfString(m.port) == id;
        const QString port = fits ? m.port : KeptPortString(id);
        SetCurrentPortString(port);
        if (id != kPortTypeUsb) SetKeptPortString(id, port);
    }
    if (ui->cbbPortType->currentIndex() < 0) {
        ui->cbbPortType->setCurrentIndex(0);
        SetCurrentPortString(gUsbPortString);
    }
    SavePortSettingForModel(display, PortTypeIndexOfText(ui->cbbPortType->currentText()));
    PortTypeChanged();
}

// The printer's protocol generation and resolution, asked on a worker; the
// rest of the application follows on the window's thread, also when the
// printer could not be asked.
void TfrmSetTool::queryProtocolGen(PortJob* within, const QString& display, const QString& base,
                                   std::function<void()> done) {
    auto rest = [this, display, base, done] {
        gPortOpen = 0; // also when the open failed
        ModelApplySteps().Passed("ProtocolGen");
        SlotGuard(QStringLiteral("20240801_460303"), [&] { applyModelRest(display, base); });
        if (done) done();
    };
    // A port another job holds is treated as one that does not open: its
    // box, the generation as it was, the rest of the application. The query
    // of a job that asks for it (Get, a group's Read) is a stage of that job.
    PortJob* job = within ? within : modelJob;
    if (!within && !modelJob->begin()) return rest();
    // A job the query is a stage of shows its own panel.
    const bool panel = !within && gGlobalVar;
    if (panel)
        gGlobalVar->ShowBusyPanel(this, ui->pnlWaiting, 430, langText("Lang_Word_WaitReadPrtBasicInfo"),
                                  false);
    struct Query {
        QString error, dpiText;
        bool opened = false;
    };
    auto query = std::make_shared<Query>();
    const bool started = job->run(
        QStringLiteral("20240801_460304"),
        [query](const PortStage&) {
            if (!OpenCurrentPortEx(query->error, false)) return;
            query->opened = true;
            QueryProtocolGenAndDpi(query->dpiText);
            CloseCurrentPort();
        },
        [this, job, within, query, panel, rest] {
            // The open box waits until the port is given back, at the end of the job asking.
            if (!query->opened)
                job->later([error = query->error] { ShowBox(MsgIcon::Error, gErrTitle, error); });
            if (!within) modelJob->end();
            if (panel) gGlobalVar->HideBusyPanel();
            if (query->opened) ShowDpiText(query->dpiText);
            rest();
        });
    if (started) return;
    if (!within) modelJob->end();
    if (panel) gGlobalVar->HideBusyPanel();
    rest();
}

void TfrmSetTool::ShowParityItemsInTheLanguage() {
    // The form's order (none, odd, even) stays, as the parameter files keep the
    // index; the items are the parity list's captions, which map them back.
    if (!gQarnVar) return;
    QStringList* list = gQarnVar->Values.List(TValueLists::Parity);
    gQarnVar->Values.FillParityList(list);
    QStringList items;
    for (const char* value : {"0", "2", "1"}) {
        QString caption;
        int found = 0;
        TValueLists::CaptionOfValue(QString::fromLatin1(value), list, caption, 0, found);
        if (!found) return;
        items << caption;
    }
    QComboBox* parity = uiConfig->cbbParity;
    const int at = parity->currentIndex();
    parity->clear();
    parity->addItems(items);
    parity->setCurrentIndex(at < parity->count() ? at : -1);
}

void TfrmSetTool::applyModelRest(const QString& display, const QString& base) {
    TModelApplySteps& steps = ModelApplySteps();
    TQarnVar* q = gQarnVar;
    steps.Run("FillReprintAfterErrorCombo");
    if (q) {
        q->LastSelPrtName = display;
        q->WriteSysPmValue(q->SysPmSection, q->SysPmKeyLastSelPrtName, display);
    }
    steps.Passed("LastSelPrtName");
    // The command library and the print modes.
    if (gGlobalVar) {
        gGlobalVar->SetPrinterDefName(display);
        gGlobalVar->SetPrinterBasName(base);
    }
    InitNumericModePermission();
    if (q) q->Values.BuildBlTypeLists();
    steps.Passed("CommandLibraryAndPrintModes");
    steps.Run("FillPaperSensorCombo");
    steps.Run("FillSensorSelectCombo");

    applyModelPageRules(display, base);
    fillScreenFileKinds(uiDFU->ComboBox1, base);
    steps.Passed("ScreenFileKinds");
    loadFactoryDefaults(display);
    steps.Run("SerialFieldsAndValueLists");
    fillCustomerCodes(steps);
    steps.Passed("CustomerCodes");
    applyModelLayoutRules(base);
    selectCharSet(uiConfig->cmbCharSet, base);
    steps.Run("FillCodePageList");
    LayoutMainWindow();
    steps.Passed("LayoutMainWindow");
}

// The model's control rules up to the ribbon and printer-language lists, with
// the serial parity, the second printer list and the test buttons between them.
void TfrmSetTool::applyModelPageRules(const QString& display, const QString& base) {
    TModelApplySteps& steps = ModelApplySteps();
    steps.ControlRules(1, 2);
    steps.Run("BuildBasicSettings2Page");
    steps.ControlRules(3, 3);
    if (modelIn(base, "ExtendedSerial") || ProtocolGen == 1)
        steps.Run("FillParityCombo");
    else
        ShowParityItemsInTheLanguage();
    gSecondListModel = isSecondListModel(display, base) ? 1 : 0;
    steps.Passed("SecondListModel");
    steps.ControlRules(4, 12);
    steps.ControlRules(13, 18);
    testPage->LayoutTestButtons();
    steps.Passed("LayoutTestButtons");
    steps.ControlRules(19, 21);
    steps.Run("FillRibbonAndProtocolLists");
}

// The default settings of the model in factory mode; in debug mode only when
// the user takes them (asked once).
void TfrmSetTool::loadFactoryDefaults(const QString& display) {
    if (uiConfig->Button9->isHidden()) return;
    TModelApplySteps& steps = ModelApplySteps();
    if (!IsDebugMode()) {
        steps.LoadDefaultSettings(display);
        return;
    }
    if (!defaultsAsked) {
        defaultsAsked = true;
        defaultsAccepted = gGlobalVar && gGlobalVar->AskMessageFormOkCancel(
                                             QStringLiteral("是否载入上次读取的信息？"), 113, 396) == 1;
    }
    if (defaultsAccepted) steps.LoadDefaultSettings(display);
}

// The model's layout and the control rules after it: page buttons, menus,
// communication pages, remaining tabs, the firmware check and the about panel.
void TfrmSetTool::applyModelLayoutRules(const QString& base) {
    TModelApplySteps& steps = ModelApplySteps();
    steps.Run("ApplyModelLayout");
    UpdateDplConsoleButtons();
    steps.ControlRules(23, 30);
    steps.Run("FillPrintSpeedList");
    steps.ControlRules(31, 38);
    steps.ControlRules(39, 56);
    steps.ControlRules(57, 57);
    steps.Run("IntelligentVarCaptions");
    steps.ControlRules(58, 62);
    steps.Run("ShowOtherSettingsTab");
    applyFirmwareCheck(steps, base);
    steps.Passed("FirmwareCheck");
    // The about panel by edition.
    steps.ControlRules(63, 66);
    uiSystem->btnSysPara->hide();
    steps.Run("FillMediaPowerUpCombo");
    steps.Run("FillHeadCloseCombo");
    steps.Run("FillDhcpCombo");
}
