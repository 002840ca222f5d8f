/*
 * Shows the program's own options in a dialog and stores them on OK. The constructor runs
 * FormCreate, whose order matters: CreateLists makes the lists and row managers, BuildRows lays
 * out the rows and sets m_autoSupport, ApplyLanguage fills the value lists and the combos, and
 * ShowValues selects the stored values through those lists. btnOkClick goes the other way, from
 * the chosen caption back to its value, and writes through gQarnVar. m_autoSupport gates both the
 * reading and the writing of the automatic command-set choice.
 */
#include "settings/FormSysPara.h"

#include "app/CommandsDll.h"
#include "app/UnsavedFile.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"

#include "ui_FormSysPara.h"

namespace {

constexpr char kFeatureAutoSupport[] = "FTNNo_ProtocolType_Auto_Support__01_IsY";
constexpr char kFirmwareLookupSwitch[] = "2477373862";
constexpr char kAutoSupportGroup[] = "ProtocolType_Auto_Support";
constexpr char kAutoSupportItem[] = "ProtocolType_Auto_Support_Para1";

// An empty result from gConstLangV counts as not found and falls through to GetLangText, which
// also serves when gConstLangV is not set.
QString text(const char* key) {
    const QString k = QString::fromLatin1(key);
    if (gConstLangV) {
        const QString t = gConstLangV->Text(k);
        if (!t.isEmpty()) return t;
    }
    return GetLangText(gLangFileName, gLangId, k);
}

// The fallback keeps the edit closed to typing when gGlobalFunc does not exist.
void readOnlyLabel(QLineEdit* e) {
    if (gGlobalFunc)
        gGlobalFunc->MakeReadOnlyEdit(e);
    else
        e->setReadOnly(true);
}

} // namespace

TfrmSysPara::TfrmSysPara(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmSysPara>()) {
    ui->setupUi(this);
    connect(ui->btnOk, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200718_221101"), [&] { btnOkClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200718_221102"), [&] { btnCancelClick(); }); });
    FormCreate();
}

// Defined here and not in the header because the header only forward-declares the Ui and
// row-manager classes, and unique_ptr needs the complete types to delete them.
TfrmSysPara::~TfrmSysPara() {
    FormDestroy();
}

void TfrmSysPara::FormCreate() {
    TQarnVar::SetDialogBorder(this);
    CreateLists();
    BuildRows();
    ApplyLanguage();
    ShowValues();
}

// reset() on an empty pointer does nothing, so the destructor may follow an explicit call.
// Afterwards ApplyLanguage must not run until CreateLists has made new lists.
void TfrmSysPara::FormDestroy() {
    m_checkRows.reset();
    m_commandSetRows.reset();
    m_dplSwitchList.reset();
    m_dplStyleList.reset();
    m_autoSupportList.reset();
}

void TfrmSysPara::CreateLists() {
    m_checkRows = std::make_unique<TObj_Ult_PrtParaManage>();
    m_commandSetRows = std::make_unique<TObj_Ult_PrtParaManage>();
    m_dplSwitchList = std::make_unique<QStringList>();
    m_dplStyleList = std::make_unique<QStringList>();
    m_autoSupportList = std::make_unique<QStringList>();
}

// VisibleCount is read after BuildCommandSetRow has added its row; with a count of 0 the whole tab
// is hidden.
void TfrmSysPara::BuildRows() {
    BuildCheckRows();
    BuildCommandSetRow();
    int index = ui->pagecA->indexOf(ui->tabsUserParaD);
    ui->pagecA->setTabVisible(index, m_commandSetRows->VisibleCount > 0);
}

void TfrmSysPara::BuildCheckRows() {
    m_checkRows->Clear();
    auto row = [this](const char* key, QLineEdit* label, QComboBox* combo) {
        auto* r = new TObj_Ult_PrtPara;
        r->Visible = true;
        r->Name = text(key);
        r->Height = combo->height();
        r->AddControl(label);
        r->AddControl(combo);
        m_checkRows->AddRow(r);
    };
    row("Lang_All_00210079_11", ui->edtLbl_CheckPrtFwVerWhenRun, ui->cmbCheckPrtFwVerWhenRun);
    row("Lang_All_00210116_11", ui->edtLbl_CheckPrtFwVerWhenSelPrt, ui->cmbCheckPrtFwVerWhenSelPrt);
    // Relayout needs a variable for the bottom edge; its result is not used here.
    int bottom = 0;
    m_checkRows->Relayout(ui->cmbCheckPrtFwVerWhenRun->y(), bottom);
}

void TfrmSysPara::BuildCommandSetRow() {
    m_commandSetRows->Clear();
    QString list;
    // Stays false without gQarnVar. HasFtn also fills list, but the return value alone decides
    // here.
    m_autoSupport = gQarnVar && gQarnVar->HasFtn(QString::fromLatin1(kFeatureAutoSupport), list);
    auto* r = new TObj_Ult_PrtPara;
    r->Visible = m_autoSupport;
    r->Name = text("Lang_All_00210004_12");
    r->Height = ui->cmbProtocolType_Auto_Support->height();
    r->AddControl(ui->edtLbl_ProtocolType_Auto_Support);
    r->AddControl(ui->cmbProtocolType_Auto_Support);
    m_commandSetRows->AddRow(r);
    int bottom = 0;
    // The start height comes from the first firmware-check combo, not from this tab's own combo,
    // so both sets of rows are laid out from the same y. BuildCheckRows has already placed that
    // combo.
    m_commandSetRows->Relayout(ui->cmbCheckPrtFwVerWhenRun->y(), bottom);
}

void TfrmSysPara::ApplyLanguage() {
    const QString title = text("Lang_All_00210073_11");
    const QString colon = text("Lang_All_00010002_11");
    setWindowTitle(title);
    ui->pagecA->setTabText(ui->pagecA->indexOf(ui->tabsA), title);
    ui->pagecA->setTabText(ui->pagecA->indexOf(ui->tabsB), title);
    QString c = title + "(" + (gQarnVar ? gQarnVar->GetPrtDisplayName() : QString()) + ")";
    if (DebugMarkerExists()) c += QStringLiteral("(TEST)");
    ui->pagecA->setTabText(ui->pagecA->indexOf(ui->tabsUserParaC), c);
    ui->pagecA->setTabText(ui->pagecA->indexOf(ui->tabsUserParaD), text("Lang_All_00210355_11"));

    for (QLineEdit* e : {ui->edtLbl_CheckPrtFwVerWhenRun, ui->edtLbl_CheckPrtFwVerWhenSelPrt,
                         ui->edtLbl_PFwVServiceUrlAddr, ui->edtLbl_ProtocolType_Auto_Support,
                         ui->edtLbl_DplModuleSwitch, ui->txtSupport_PFwVServiceUrlAddr})
        readOnlyLabel(e);
    ui->edtLbl_CheckPrtFwVerWhenRun->setText(text("Lang_All_00210079_11") + colon);
    ui->edtLbl_CheckPrtFwVerWhenSelPrt->setText(text("Lang_All_00210116_11") + colon);
    ui->edtLbl_PFwVServiceUrlAddr->setText(text("Lang_All_00210074_11") + colon);
    ui->edtLbl_ProtocolType_Auto_Support->setText(text("Lang_All_00210004_12") + QStringLiteral("(AUTO)") +
                                                  colon);
    ui->edtLbl_DplModuleSwitch->setText(text("Lang_All_00210353_15"));
    ui->btnOk->setText(text("Lang_All_00010007_11"));
    ui->btnCancel->setText(text("Lang_All_00010008_11"));

    // These two lists are members and may hold entries from an earlier call, so they are emptied
    // first. Without gQarnVar they stay empty and the combos are filled from empty lists.
    m_runList.clear();
    m_selList.clear();
    if (gQarnVar) {
        gQarnVar->Values.FillCheckFwVerWhenRunList(&m_runList);
        gQarnVar->Values.FillCheckFwVerWhenSelPrtList(&m_selList);
        gQarnVar->Values.FillDplModuleSwitchList(m_dplSwitchList.get());
        gQarnVar->Values.FillDplModuleStyleList(m_dplStyleList.get());
        gQarnVar->Values.FillProtocolAutoSupportList(m_autoSupportList.get());
    }
    TValueLists::FillComboFromList(ui->cmbCheckPrtFwVerWhenRun, &m_runList);
    TValueLists::FillComboFromList(ui->cmbCheckPrtFwVerWhenSelPrt, &m_selList);
    TValueLists::FillComboFromList(ui->cmbDplModuleSwitch, m_dplSwitchList.get());
    TValueLists::FillComboFromList(ui->cmbDplModuleStyleA, m_dplStyleList.get());
    TValueLists::FillComboFromList(ui->cmbProtocolType_Auto_Support, m_autoSupportList.get());

    // A missing gGlobalVar counts as not granted. The permission decides the support text and the
    // read-only look; ShowValues disables the address edit in both cases.
    const bool granted =
        gGlobalVar && gGlobalVar->GetPermissionByNo(QString::fromLatin1(kFirmwareLookupSwitch)) == 1;
    ui->txtSupport_PFwVServiceUrlAddr->setText(
        text(granted ? "Lang_All_00010024_11" : "Lang_All_00010023_11"));
    if (!granted) readOnlyLabel(ui->edtPFwVServiceUrlAddr);
}

void TfrmSysPara::ShowValues() {
    // The address the lookup uses; the stored one is never read back.
    ui->edtPFwVServiceUrlAddr->setText(gQarnVar ? gQarnVar->ServiceUrl : QString());
    ui->edtPFwVServiceUrlAddr->setEnabled(false);
    // Goes from stored value to caption to combo item. A value the list does not know leaves the
    // combo's selection as it was.
    auto select = [](QComboBox* combo, const QStringList& list, const QString& value) {
        QString caption;
        int found = 0;
        TValueLists::CaptionOfValue(value, &list, caption, 0, found);
        if (found) TValueLists::SelectComboText(combo, caption);
    };
    if (gQarnVar) {
        select(ui->cmbCheckPrtFwVerWhenRun, m_runList, gQarnVar->CheckFwWhenRun);
        select(ui->cmbCheckPrtFwVerWhenSelPrt, m_selList, gQarnVar->CheckFwWhenSel);
        // Unlike the two firmware checks, which are members of gQarnVar, this value is read from
        // the user configuration when the dialog opens.
        if (m_autoSupport) {
            QString v;
            gQarnVar->ReadUserCfg(QString::fromLatin1(kAutoSupportGroup),
                                  QString::fromLatin1(kAutoSupportItem), v);
            select(ui->cmbProtocolType_Auto_Support, *m_autoSupportList, v);
        }
    }
    // Without gGlobalVar the debug state is asked from IsDebugMode() directly.
    ui->pagecA->setTabVisible(ui->pagecA->indexOf(ui->tabsB),
                              gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode());
    ui->pagecA->setTabVisible(ui->pagecA->indexOf(ui->tabsUserParaC), DebugMarkerExists());
}

// Returns false for no selection, an empty caption or a caption missing from the list; btnOkClick
// then leaves that setting as it is stored.
bool TfrmSysPara::ChosenValue(const QComboBox* combo, const QStringList& list, QString& value) {
    const QString caption = combo->currentText();
    if (combo->currentIndex() < 0 || caption.isEmpty()) return false;
    int found = 0;
    TValueLists::ValueOfCaption(caption, &list, value, found);
    return found != 0;
}

void TfrmSysPara::btnOkClick() {
    // Returns before accept(), so without gQarnVar the dialog stays open and nothing is stored.
    if (!gQarnVar) return;
    // Success is claimed only when every choice reached its store.
    UnsavedFileCollector unsaved;
    QString v;
    if (ChosenValue(ui->cmbCheckPrtFwVerWhenRun, m_runList, v)) {
        // The member is set before the write, so the running program goes by the new choice even
        // when the store could not be written.
        gQarnVar->CheckFwWhenRun = v;
        gQarnVar->WriteSysPmValue(gQarnVar->SysPmSection, gQarnVar->SysPmKeyCheckWhenRun, v);
    }
    if (ChosenValue(ui->cmbCheckPrtFwVerWhenSelPrt, m_selList, v)) {
        gQarnVar->CheckFwWhenSel = v;
        gQarnVar->WriteSysPmValue(gQarnVar->SysPmSection, gQarnVar->SysPmKeyCheckWhenSel, v);
    }
    // The m_autoSupport test comes first, so a model without the feature gets no entry from the
    // combo on the hidden tab.
    if (m_autoSupport && ChosenValue(ui->cmbProtocolType_Auto_Support, *m_autoSupportList, v))
        gQarnVar->WriteUserCfg(QString::fromLatin1(kAutoSupportGroup), QString::fromLatin1(kAutoSupportItem),
                               v);
    // Both outcomes end in accept(): the dialog also closes after the error box, with the
    // collected messages joined one per line.
    if (!unsaved.Messages().isEmpty())
        ShowBox(MsgIcon::Error, gErrTitle, unsaved.Messages().join(QStringLiteral("\n")));
    else if (gGlobalVar)
        gGlobalVar->ShowMessageForm(text("msgSSC"), 113, 396);
    accept();
}
