/*
 * Shows the printer's identity values in combo boxes and switches, and writes the chosen ones
 * back. Construction lays out the rows from one IdentityFacts snapshot; the first show refills the
 * lists and starts a read plan on the ToolJob worker. The worker posts each answer back to the
 * dialog, where showAnswer puts it into its row. Set gathers the rows with Input, lets
 * PlanIdentityWrite turn them into steps or a refusal, and runs the steps on the same worker. The
 * Set button stays disabled during either job, and done ends the job before the dialog closes.
 */
#include "tools/Unit5.h"

#include "app/ValueLists.h"
#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/PickList.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"
#include "tools/Unit4.h"

#include "ui_Unit5.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QIcon>
#include <memory>

namespace {

const QString kTag = QStringLiteral("20200303_100101");
const QString kSetDone = QStringLiteral("设置成功！");
const QString kSetFailed = QStringLiteral("设置失败！");
const QString kChooseMakerFirst = QStringLiteral("选择打印机名称之前,请先选择厂家名称!");

// Refills a sorted list; nothing is chosen afterwards.
void fillSorted(QComboBox* combo, const QStringList& entries) {
    // The entries are put in order first, because SelectOrAddSorted counts on an ordered combo
    // when it looks for the row of a new entry.
    QStringList sorted;
    for (const QString& e : entries)
        InsertSorted(sorted, e);
    combo->clear();
    combo->addItems(sorted);
    // Qt makes the first item current when items go into an empty combo. Without this line that
    // entry would look like a value read from the printer or picked by the user.
    combo->setCurrentIndex(-1);
}

void showRow(std::initializer_list<QWidget*> row, bool visible) {
    for (QWidget* w : row)
        w->setVisible(visible);
}

// An index without a button, such as -1, leaves the whole group unchecked, and checkedId then
// returns -1.
void setGroupIndex(QButtonGroup* group, int index) {
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item chosen.
    group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off
    // around this loop.
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

// Two passes: the first looks for an equal entry under the asked case rule, the second finds the
// insertion row and ignores case whatever was asked. With "Alpha", "beta" in the list and the text
// "Beta", an exact search finds nothing and inserts at row 2; with ignoreCase it selects row 1 and
// adds nothing.
int SelectOrAddSorted(QComboBox* combo, const QString& text, bool ignoreCase) {
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < combo->count(); ++i) {
        if (QString::compare(combo->itemText(i), text, cs) == 0) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    int row = 0;
    // The <= puts a new entry behind those that differ from it only in letter case.
    while (row < combo->count() && QString::compare(combo->itemText(row), text, Qt::CaseInsensitive) <= 0)
        ++row;
    combo->insertItem(row, text);
    combo->setCurrentIndex(row);
    return row;
}

TForm5::TForm5(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm5>()), m_job(new ToolJob(this)) {
    ui->setupUi(this);
    m_eth = new QButtonGroup(this);
    // The button ids are the values EthIndex and ComIndex return: 0 for disabled, 1 for enabled.
    m_eth->addButton(ui->rdoSW_Eth0, 0);
    m_eth->addButton(ui->rdoSW_Eth1, 1);
    m_com = new QButtonGroup(this);
    m_com->addButton(ui->rdoSW_Com0, 0);
    m_com->addButton(ui->rdoSW_Com1, 1);

    // The connected lambda copies fn, because this helper's parameters are gone by the time of a
    // click.
    auto click = [this](QPushButton* b, void (TForm5::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { SlotGuard(kTag, [&] { (this->*fn)(); }); });
    };
    click(ui->btnIPOK, &TForm5::btnIPOKClick);
    click(ui->btnIPCancel, &TForm5::btnIPCancelClick);
    click(ui->btnZHeadClose, &TForm5::btnZHeadCloseClick);
    click(ui->Button1, &TForm5::Button1Click);
    // Widget and handler numbers differ from here on: Button2 runs Button3Click, Button3 runs
    // Button4Click and Button4 runs Button5Click.
    click(ui->Button2, &TForm5::Button3Click);
    click(ui->Button3, &TForm5::Button4Click);
    click(ui->Button4, &TForm5::Button5Click);
    click(ui->Button6, &TForm5::btnHeadClick);
    click(ui->Button7, &TForm5::Button7Click);
    click(ui->Button8, &TForm5::Button8Click);
    // A choice by the user, not one made by the reading.
    connect(ui->ComboBox1, &QComboBox::activated, this,
            [this] { SlotGuard(kTag, [this] { ComboBox1Change(); }); });
    connect(ui->cmbZHeadClose, &QComboBox::activated, this,
            [this] { SlotGuard(kTag, [this] { cmbZHeadCloseChange(); }); });
    // QComboBox has no signal for gaining focus, so the reloads on entry go through the event
    // filter.
    for (QComboBox* c :
         {ui->ComboBox2, ui->ComboBox3, ui->ComboBox4, ui->ComboBox6, ui->cmbAssetNumber, ui->cmbDeviceName})
        c->installEventFilter(this);
    FormCreate();
}

// Defined here because the header only forward-declares Ui::TForm5, and unique_ptr needs the full
// type to delete it.
TForm5::~TForm5() = default;

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Entering the list, not the window coming back to it after a box.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // ComboBox2Enter may itself show a box, so reacting when the window becomes active again
        // would show it over and over. Refilling when a drop-down closes would clear the entry
        // just picked.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            SlotGuard(kTag, [&] {
                if (watched == ui->ComboBox2) ComboBox2Enter();
                if (watched == ui->ComboBox3) ComboBox3Enter();
                if (watched == ui->ComboBox4) ComboBox4Enter();
                if (watched == ui->ComboBox6) ComboBox6Enter();
                if (watched == ui->cmbAssetNumber) cmbAssetNumberEnter();
                if (watched == ui->cmbDeviceName) cmbDeviceNameEnter();
            });
        }
    }
    // The filter only looks on; the event still reaches the combo, which handles its focus as
    // usual.
    return QDialog::eventFilter(watched, event);
}

// ---- layout ----

void TForm5::FormCreate() {
    FSetDone = false;
    // Layout, read plan and write plan all use this one snapshot, so a row offered here matches
    // what is later read and written.
    m_facts = IdentityFacts::Current();
    const PickLists lists = PickLists::Current();
    QString failed;
    // A failure is told but does not stop the dialog; LoadModelNameList checks that the file
    // exists before reading it.
    if (!lists.createIfMissing(PickListKind::ModelNames, &failed))
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), failed));

    // Both switches are written whenever their row is offered.
    for (QCheckBox* c : {ui->chkSW_Eth, ui->chkSW_Com}) {
        c->setChecked(true);
        c->setEnabled(false);
    }
    m_screenTypes.clear();
    m_headTypes.clear();
    // Without gQarnVar the list stays empty, and so does the screen type combo.
    if (gQarnVar) gQarnVar->Values.FillScreenTypeList(&m_screenTypes);
    QStringList captions;
    for (const QString& l : m_screenTypes)
        captions << ValueLists::LineCaption(l);
    // Only captions are shown. The value=caption lines stay in m_screenTypes, where applyRead
    // looks up the caption for a value the printer sent.
    fillSorted(ui->cmbScreenType, captions);

    const IdentityFacts& f = m_facts;
    showRow({ui->Label3, ui->ComboBox3, ui->Button3, ui->CheckBox3}, f.headMakerRow());
    showRow({ui->lblScreenName, ui->ComboBox4, ui->Button4, ui->CheckBox4}, f.screenNameRow());
    showRow(
        {ui->lblSubnetMask, ui->cmbZHeadClose, ui->btnZHeadClose, ui->chkPrtName, ui->txtSupport_PrtModelB},
        f.modelNameRow());
    if (f.modelNameRow()) ui->txtSupport_PrtModelB->setText(ToolText(QStringLiteral("Lang_All_00010024_11")));
    showRow({ui->chkSW_Eth, ui->gpbSW_Eth, ui->txtSupport_SW_Eth}, !f.noEthSwitch);
    showRow({ui->chkSW_Com, ui->gpbSW_Com, ui->txtSupport_SW_Com}, !f.noComSwitch);
    showRow({ui->lblAssetNumber, ui->cmbAssetNumber, ui->Button7, ui->CheckBox7, ui->lblDeviceName,
             ui->cmbDeviceName, ui->Button8, ui->CheckBox8},
            f.asset);
    showRow({ui->lblScreenType, ui->cmbScreenType, ui->chkScreenType}, f.screenType);
    fillSorted(ui->ComboBox6, ApplyLeadingBlankRule(lists.lines(PickListKind::HeadModels)));
    showRow({ui->Label4, ui->ComboBox6, ui->Button6, ui->CheckBox6}, f.headModel);
    if (f.headModel && gQarnVar) gQarnVar->Values.FillHeadTypeList(&m_headTypes);
    showRow({ui->Label2, ui->ComboBox2, ui->Button2, ui->CheckBox2}, f.printerNameRow());
    ApplyLanguage();
}

void TForm5::ApplyLanguage() {
    auto t = [](const char* key) { return ToolText(QString::fromLatin1(key)); };
    setWindowTitle(t("lblSetPrinterParameters"));
    ui->lblSubnetMask->setText(IdentityLabel("lblModelName"));
    ui->Label1->setText(IdentityLabel("lblFactoryName"));
    ui->Label2->setText(IdentityLabel("lblPrinterName"));
    ui->Label3->setText(IdentityLabel("lblHeadFilmManuFacturerName"));
    ui->lblScreenName->setText(IdentityLabel("lblScreenName"));
    ui->Label4->setText(IdentityLabel("lblHeaderModel"));
    ui->lblAssetNumber->setText(IdentityLabel("lblAssetNumber"));
    ui->lblDeviceName->setText(IdentityLabel("lblDeviceName"));
    ui->lblScreenType->setText(IdentityLabel("lblScreenType"));
    ui->gpbSW_Eth->setTitle(t("lblPrintEthernetInformation"));
    ui->gpbSW_Com->setTitle(t("lblPrintSerialPortInformation"));
    for (QAbstractButton* b : {ui->rdoSW_Eth0, ui->rdoSW_Com0})
        b->setText(t("lblDisabled"));
    for (QAbstractButton* b : {ui->rdoSW_Eth1, ui->rdoSW_Com1})
        b->setText(t("lblEnabled"));
    ui->btnIPOK->setText(t("FormRTC_btnSetup"));
    ui->btnIPCancel->setText(t("FormCOM_btnCancel"));
    for (QPushButton* b : {ui->btnZHeadClose, ui->Button1, ui->Button2, ui->Button3, ui->Button4})
        b->setText(t("lblEdit"));
    ApplyLanguageFont(this);
}

// Returns -1 when no button is checked, which Input treats as disabled.
int TForm5::EthIndex() const {
    return m_eth->checkedId();
}
int TForm5::ComIndex() const {
    return m_com->checkedId();
}
void TForm5::SetEthIndex(int index) {
    setGroupIndex(m_eth, index);
}
void TForm5::SetComIndex(int index) {
    setGroupIndex(m_com, index);
}

// ---- reading ----

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again; the flag keeps the printer from
    // being read a second time and the user's choices from being overwritten.
    if (m_shown) return;
    m_shown = true;
    SlotGuard(kTag, [this] { FormShow(); });
}

void TForm5::FormShow() {
    const QString icon = gAppDir + "icon/icon16.ico";
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
    const IdentityFacts& f = m_facts;
    showRow({ui->CheckBox2, ui->Label2, ui->ComboBox2, ui->Button2}, f.printerNameRow());
    LoadModelNameList();
    // Both switches start at 0, so one that the printer gives no answer for counts as disabled.
    SetEthIndex(0);
    SetComIndex(0);
    const PickLists lists = PickLists::Current();
    // The lists must be filled before the job starts: fillSorted clears the choice and would wipe
    // out an answer already shown.
    fillSorted(ui->ComboBox3, lists.lines(PickListKind::HeadMakers));
    fillSorted(ui->ComboBox1, lists.lines(PickListKind::Makers));
    const QString supported = ToolText(QStringLiteral("Lang_All_00010024_11"));
    const QString unsupported = ToolText(QStringLiteral("Lang_All_00010023_11"));
    ui->txtSupport_SW_Eth->setReadOnly(true);
    ui->txtSupport_SW_Eth->setText(f.noEthSwitch ? unsupported : supported);
    ui->gpbSW_Eth->setEnabled(!f.noEthSwitch);
    ui->txtSupport_SW_Com->setReadOnly(true);
    ui->txtSupport_SW_Com->setText(f.noComSwitch ? unsupported : supported);
    ui->gpbSW_Com->setEnabled(!f.noComSwitch);

    // The reading runs on the dialog's worker; each answer is shown as it comes.
    m_namesFilled = false;
    // The worker gets its own copies of the facts and the plan instead of reading the dialog's
    // members.
    const IdentityFacts facts = f;
    const QVector<IdentityExchange> plan = PlanIdentityRead(f);
    ui->btnIPOK->setEnabled(false); // Set waits for the reading
    const bool started = m_job->start(
        [this, facts, plan](const PortStage& job) {
            ToolSession port; // its box when it does not open
            if (!port.ok()) return;
            for (const IdentityExchange& e : plan) {
                // Cancelling is noticed between exchanges, so one already under way finishes
                // first.
                if (job.cancelled()) return;
                const IdentityAnswer a = RunIdentityRead(e, facts.access);
                // Only a failure marked stopsRead ends the reading. Other failures are posted like
                // good answers: applyRead skips them, while ReadPrinterName reports its own.
                if (!a.ok && e.stopsRead) {
                    // The port is closed before the error is shown, so it is not held while the
                    // user reads the message.
                    port.close();
                    ShowToolError(gErrTexts.ReadData);
                    return;
                }
                // Both values are captured by copy, since the loop may have moved on before the
                // posted call runs.
                job.post([this, e, a] { showAnswer(e, a); });
            }
            // Covers a plan that has no value after the maker; if the names are already filled,
            // m_namesFilled turns this into a no-op.
            job.post([this] { FillPrinterNamesAndRead(); });
        },
        [this] { ui->btnIPOK->setEnabled(true); });
    // If the job did not start, Set is given back here.
    if (!started) ui->btnIPOK->setEnabled(true);
}

bool TForm5::busy() const {
    return m_job->running();
}

// QDialog passes accept, reject and closing the window through done, so each of these ways out
// ends the job.
void TForm5::done(int result) {
    // Closing ends the reading or the write first, which the opener then sees.
    m_job->cancel();
    m_job->stop();
    QDialog::done(result);
}

void TForm5::showAnswer(const IdentityExchange& e, const IdentityAnswer& a) {
    // The printer names follow the maker, once the values before them are in.
    const bool afterMaker = e.value == IdentityValue::PrinterName || e.value == IdentityValue::ScreenName ||
                            e.value == IdentityValue::HeadModel || e.value == IdentityValue::EthSwitch ||
                            e.value == IdentityValue::ComSwitch || e.value == IdentityValue::SwitchMask;
    // Must come before the printer name is selected, because filling the names clears ComboBox2.
    if (afterMaker) FillPrinterNamesAndRead();
    if (e.value == IdentityValue::PrinterName)
        ReadPrinterName(a);
    else
        applyRead(e, a);
}

void TForm5::FillPrinterNamesAndRead() {
    if (m_namesFilled) return;
    // Set before the maker test, so there is one attempt per reading. Without a maker the names
    // wait until the user picks one and ComboBox1Change fills them.
    m_namesFilled = true;
    if (ui->ComboBox1->currentIndex() < 0) return;
    fillPrinterNames();
}

void TForm5::ReadPrinterName(const IdentityAnswer& a) {
    // Read only once a maker was chosen: the maker's read comes first and stops the reading when it fails.
    if (ui->ComboBox1->currentIndex() < 0) return;
    // A failed printer name is reported here, whereas applyRead leaves a row unchanged without a
    // word.
    if (!a.ok) {
        ShowToolError(gErrTexts.ReadData);
        return;
    }
    SelectOrAddSorted(ui->ComboBox2, a.text);
}

void TForm5::applyRead(const IdentityExchange& e, const IdentityAnswer& a) {
    if (!a.ok) return;
    switch (e.value) {
    case IdentityValue::ModelName:
        // Remembered so that LoadModelNameList can offer it again after the list file was edited.
        m_printerModelName = a.text;
        // Letter case is ignored here, as in LoadModelNameList, so "ab1" from the printer selects
        // an existing "AB1" instead of adding a twin.
        SelectOrAddSorted(ui->cmbZHeadClose, a.text, true);
        break;
    case IdentityValue::HeadMaker:
        SelectOrAddSorted(ui->ComboBox3, a.text);
        break;
    case IdentityValue::Maker:
        SelectOrAddSorted(ui->ComboBox1, a.text);
        break;
    case IdentityValue::AssetNumber:
        appendAndSelect(ui->cmbAssetNumber, PickListKind::AssetNumbers, a.text);
        break;
    case IdentityValue::DeviceName:
        appendAndSelect(ui->cmbDeviceName, PickListKind::DeviceNames, a.text);
        break;
    case IdentityValue::ScreenType: {
        QString caption;
        int found = 0;
        // The cast keeps the byte between 0 and 255, so 0xFF is looked up as "255" and not "-1".
        // An ok answer must carry at least one byte.
        ValueLists::CaptionOfValue(QString::number(uint8_t(a.bytes.at(0))), &m_screenTypes, caption, 0,
                                   found);
        if (found) ui->cmbScreenType->setCurrentIndex(ui->cmbScreenType->findText(caption));
        break;
    }
    case IdentityValue::ScreenName:
        // An empty name would otherwise be added to the list as a blank entry.
        if (!a.text.isEmpty()) SelectOrAddSorted(ui->ComboBox4, a.text);
        break;
    case IdentityValue::HeadModel: {
        if (a.text.isEmpty()) break;
        QString caption;
        int found = 0;
        ValueLists::CaptionOfValue(a.text, &m_headTypes, caption, 0, found);
        // Captions come from m_headTypes but the combo is filled from the pick list, so a known
        // caption may have no row there; the choice then stays as it was.
        const int row = found ? ui->ComboBox6->findText(caption) : -1;
        if (row >= 0) ui->ComboBox6->setCurrentIndex(row);
        break;
    }
    case IdentityValue::SwitchMask: {
        const auto bits = uint8_t(a.bytes.at(0));
        // Bit 0 is the Ethernet switch and bit 1 the serial one: 0x02 gives Ethernet 0 and serial
        // 1, 0x03 gives both 1. A switch the printer lacks keeps the 0 from FormShow.
        if (!m_facts.noEthSwitch) SetEthIndex(bits & 0x01 ? 1 : 0);
        if (!m_facts.noComSwitch) SetComIndex(bits & 0x02 ? 1 : 0);
        break;
    }
    case IdentityValue::EthSwitch:
        // Only the exact text "on" counts as enabled; any other answer, even an empty one, shows
        // as disabled.
        SetEthIndex(a.text == QLatin1String("on") ? 1 : 0);
        break;
    case IdentityValue::ComSwitch:
        SetComIndex(a.text == QLatin1String("on") ? 1 : 0);
        break;
    default:
        break;
    }
}

// The value is also saved in the pick list, because entering the combo refills it from there and
// would otherwise drop the printer's value. If saving fails, the user is told and the value is
// still selected.
void TForm5::appendAndSelect(QComboBox* combo, PickListKind kind, const QString& value) {
    if (combo->findText(value) < 0) {
        QString failed;
        if (!PickLists::Current().appendUniqueLine(kind, value, &failed))
            ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), failed));
    }
    SelectOrAddSorted(combo, value);
}

// ---- lists ----

void TForm5::LoadModelNameList() {
    const PickLists lists = PickLists::Current();
    QStringList names;
    if (lists.exists(PickListKind::ModelNames))
        for (const QString& l : lists.lines(PickListKind::ModelNames))
            if (!l.isEmpty()) names << l;
    // The printer's own model name stays offered, whatever the list file holds.
    if (!m_printerModelName.isEmpty() && !names.contains(m_printerModelName, Qt::CaseInsensitive))
        names << m_printerModelName;
    // Nothing is chosen after this, so a caller that wants to keep the choice must restore it.
    fillSorted(ui->cmbZHeadClose, names);
}

void TForm5::fillPrinterNames() {
    fillSorted(ui->ComboBox2, PickLists::Current().printerNames(ui->ComboBox1->currentText()));
}

// Runs only when the user picks a maker. A maker selected by the reading gets its names through
// FillPrinterNamesAndRead.
void TForm5::ComboBox1Change() {
    fillPrinterNames();
}

// This is only a hint; the list can still be entered.
void TForm5::ComboBox2Enter() {
    if (ui->ComboBox1->currentIndex() < 0) ShowToolInfo(kChooseMakerFirst);
}

// A model picked by the user sets both switches together: 1 when it supports head close, otherwise
// 0, replacing what the printer reported. Selecting the model during the reading does not come
// here, so it leaves the switches alone.
void TForm5::cmbZHeadCloseChange() {
    const bool headClose =
        FtnIsSupportedByModel(QString::fromLatin1(FTNNo_ZHeadClose), ui->cmbZHeadClose->currentText());
    SetEthIndex(headClose ? 1 : 0);
    SetComIndex(headClose ? 1 : 0);
}

void TForm5::reloadIfAny(QComboBox* combo, PickListKind kind) {
    const QStringList lines = PickLists::Current().lines(kind);
    // With no lines on file the combo is left alone, which keeps a value that came from the
    // printer.
    if (!lines.isEmpty()) fillSorted(combo, ApplyLeadingBlankRule(lines));
}

void TForm5::ComboBox3Enter() {
    fillSorted(ui->ComboBox3, PickLists::Current().lines(PickListKind::HeadMakers));
}
void TForm5::ComboBox4Enter() {
    reloadIfAny(ui->ComboBox4, PickListKind::ScreenNames);
}
void TForm5::ComboBox6Enter() {
    reloadIfAny(ui->ComboBox6, PickListKind::HeadModels);
}
void TForm5::cmbAssetNumberEnter() {
    reloadIfAny(ui->cmbAssetNumber, PickListKind::AssetNumbers);
}
void TForm5::cmbDeviceNameEnter() {
    reloadIfAny(ui->cmbDeviceName, PickListKind::DeviceNames);
}

// The second text is a maker only for the printer names. Button4Click, Button5Click, btnHeadClick,
// Button7Click and Button8Click pass their own row's text, and the model name and maker editors
// pass an empty one.
void TForm5::openEditor(const char* titleKey, const QString& maker) {
    TForm4 editor(this);
    editor.SetTexts(IdentityLabel(titleKey), maker);
    notifier().execDialog(editor);
}

void TForm5::btnZHeadCloseClick() {
    // Taken before the reload, which clears the choice.
    const QString chosen = ui->cmbZHeadClose->currentText();
    openEditor("lblModelName", {});
    LoadModelNameList();
    // A Set after the edit still writes the name that was chosen, while the list offers it.
    if (!chosen.isEmpty()) ui->cmbZHeadClose->setCurrentIndex(ui->cmbZHeadClose->findText(chosen));
}

void TForm5::Button1Click() {
    openEditor("lblFactoryName", {});
    fillSorted(ui->ComboBox1, PickLists::Current().lines(PickListKind::Makers));
    // The refilled maker list has nothing chosen, so the names of the earlier maker no longer
    // belong here.
    ui->ComboBox2->clear();
}

void TForm5::Button3Click() {
    openEditor("lblPrinterName", ui->ComboBox1->currentText());
    // Without a chosen maker there is nothing to look up, and the list stays as it is.
    if (ui->ComboBox1->currentIndex() >= 0) fillPrinterNames();
}

// No refill is needed after this editor or those below, because their lists reload when they are
// next entered.
void TForm5::Button4Click() {
    openEditor("lblHeadFilmManuFacturerName", ui->ComboBox3->currentText());
}
void TForm5::Button5Click() {
    openEditor("lblScreenName", ui->ComboBox4->currentText());
}
void TForm5::btnHeadClick() {
    openEditor("lblHeadModel", ui->ComboBox6->currentText());
}
void TForm5::Button7Click() {
    openEditor("lblAssetNumber", ui->cmbAssetNumber->currentText());
}
void TForm5::Button8Click() {
    openEditor("lblDeviceName", ui->cmbDeviceName->currentText());
}

// ---- writing ----

IdentityInput TForm5::Input() const {
    IdentityInput in;
    auto row = [](const QComboBox* c, const QCheckBox* tick) {
        return IdentityInput::Row{c->currentText(), tick->isChecked()};
    };
    in.modelName = row(ui->cmbZHeadClose, ui->chkPrtName);
    in.maker = row(ui->ComboBox1, ui->CheckBox1);
    in.printerName = row(ui->ComboBox2, ui->CheckBox2);
    in.headMaker = row(ui->ComboBox3, ui->CheckBox3);
    in.screenName = row(ui->ComboBox4, ui->CheckBox4);
    in.headModel = row(ui->ComboBox6, ui->CheckBox6);
    in.assetNumber = row(ui->cmbAssetNumber, ui->CheckBox7);
    in.deviceName = row(ui->cmbDeviceName, ui->CheckBox8);
    in.screenType = row(ui->cmbScreenType, ui->chkScreenType);
    // The screen type row holds a caption, not a value, so the value=caption lines go along for
    // the plan to translate it.
    in.screenTypeList = m_screenTypes;
    in.headTypeList = m_headTypes;
    in.ethEnabled = EthIndex() == 1;
    in.comEnabled = ComIndex() == 1;
    return in;
}

void TForm5::btnIPOKClick() {
    const IdentityWritePlan plan = PlanIdentityWrite(m_facts, Input());
    // A refusal ends Set before the port is opened, so the printer stays untouched.
    if (!plan.refusal.isEmpty()) {
        ShowToolError(plan.refusal);
        return;
    }
    writeIdentity(plan);
}

void TForm5::writeIdentity(const IdentityWritePlan& plan) {
    // Carries the result from the worker to the end callback. It is shared because writeIdentity
    // returns while the worker may still be running. failed is an index into the steps, or -1 when
    // none failed.
    struct Outcome {
        bool opened = false;
        int failed = -1;
        bool threw = false;
        QString why;
    };
    auto outcome = std::make_shared<Outcome>();
    const uint8_t access = m_facts.access;
    ui->btnIPOK->setEnabled(false);
    const bool started = m_job->start(
        [steps = plan.steps, access, outcome](const PortStage&) {
            // However the write ends, the port is closed and no longer held for others.
            struct Release {
                // Declared outside the try, so it runs last on every way out, after the session is
                // destroyed and after the ClosePort of the catch block.
                ~Release() { gPortOpen = 0; }
            } release;
            try {
                ToolSession port;
                // Both early returns leave opened false, so FSetDone keeps its value and the end
                // callback adds no message.
                if (!port.ok()) return;
                if (!KeyOpenCurrentPort()) return;
                outcome->opened = true;
                outcome->failed = RunIdentityWrites(steps, access);
                port.close();
            } catch (...) {
                outcome->threw = true;
                outcome->why = CurrentExceptionText(std::current_exception());
                // A throw skips port.close above, so the port is closed here.
                ClosePort();
            }
        },
        [this, outcome, steps = plan.steps] {
            ui->btnIPOK->setEnabled(true);
            // Depends on the port having opened, not on success: when a later step fails, earlier
            // ones may already have changed the printer, and the opener has to refresh.
            if (outcome->opened) FSetDone = true;
            // Tested first, because an exception can come before opened is set and would otherwise
            // go unreported.
            if (outcome->threw) return ShowToolError(kSetFailed + "\r\n" + outcome->why);
            if (!outcome->opened) return;
            // A negative index means every step was written. With failed at 1, the message names
            // the value of the second step, steps[1].
            if (outcome->failed < 0)
                ShowToolInfo(kSetDone);
            else
                ShowToolError(kSetFailed + "\r\n" + IdentityValueName(steps[outcome->failed].value));
        });
    if (!started) ui->btnIPOK->setEnabled(true);
}

void TForm5::btnIPCancelClick() {
    // Leads to done, which ends a running job first.
    reject();
}
