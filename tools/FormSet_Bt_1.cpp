/*
 * Reads and changes Bluetooth settings, each tied to a feature key that decides whether its row is
 * shown, asked for and written. The switch table drives both directions: btnGetClick() builds its
 * questions from it, ShowSettings() walks it in the same order to place the answers, and
 * btnSetClick() turns the chosen captions back into printer words. Port work runs through
 * RunToolWork on a device session, and a shared BtRead carries the answers to the window. Set
 * stays disabled until a read has opened the port.
 */
#include "tools/FormSet_Bt_1.h"

#include "app/TValueLists.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "printer/FrameValue.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormSet_Bt_1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

bool has(const char* key) {
    return FtnIsSupported(QString::fromLatin1(key));
}

// Null while gQarnVar is missing; ReadSettings() then leaves mask and version unset, and
// SendBtSvcMask() returns false.
TDevPrt* device() {
    return gQarnVar ? gQarnVar->DevPrt : nullptr;
}

// The three on/off lists: feature key and printer word.
struct SwitchRow {
    const char* ftn;
    const char* word;
    // A pointer to member, so one constant table serves every dialog instance: each reaches its
    // own list with ui.get()->*row.combo.
    QComboBox* Ui::FormSet_Bt_1::*combo;
};
// Answers carry no name and are matched to rows by position, so reading and showing must both
// follow this order.
const SwitchRow kSwitchRows[] = {
    {FTNNo_Bluetooth_0_SimplePairing, "bt_simple_pairing", &Ui::FormSet_Bt_1::cmbbt_simple_pairing},
    {FTNNo_Bluetooth_0_MultiConn, "bt_multiconn", &Ui::FormSet_Bt_1::cmbbt_multiconn},
    {FTNNo_Bluetooth_0_Randomaddr, "bt_randomaddr", &Ui::FormSet_Bt_1::cmbbt_randomaddr},
};

} // namespace

bool SendBtSvcMask(const QString& mask) {
    TDevPrt* d = device();
    return d && d->SetVal(d->WBtSvcMask, mask) == 0;
}

TfrmSet_Bt_1::TfrmSet_Bt_1(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormSet_Bt_1>()) {
    ui->setupUi(this);
    // The tag is kept as a bare pointer inside the connection, so it has to be a string literal or
    // something else that lives as long as the dialog.
    auto guarded = [this](QPushButton* b, const char* tag, void (TfrmSet_Bt_1::*fn)()) {
        connect(b, &QPushButton::clicked, this,
                [this, tag, fn] { ToolGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); }); });
    };
    guarded(ui->btnGet, "20191013_083301", &TfrmSet_Bt_1::btnGetClick);
    guarded(ui->btnSet, "20191013_090801", &TfrmSet_Bt_1::btnSetClick);
    guarded(ui->btnBt_enter_otaClick, "20240710_370102", &TfrmSet_Bt_1::btnBt_enter_otaClickClick);
    guarded(ui->btnBt_para_reset, "20240710_370103", &TfrmSet_Bt_1::btnBt_para_resetClick);
    FormCreate();
}

TfrmSet_Bt_1::~TfrmSet_Bt_1() = default;

void TfrmSet_Bt_1::FormCreate() {
    ApplyLanguage();
    // Limits typing only. CheckSvcMask() asks for 4 characters after trimming, so blanks around
    // the mask are tolerated.
    ui->edtbt_svcmask->setMaxLength(16);
    ui->edtBt_get_version->setReadOnly(true);
    ui->edtBt_get_version->setEnabled(false);
    ui->btnSet->setEnabled(false); // until a read has run
    ShowByFeatures();
}

void TfrmSet_Bt_1::ApplyLanguage() {
    setWindowTitle(ToolText(QStringLiteral("Lang_Word_SetBTFunction")));
    const std::pair<QWidget*, const char*> captions[] = {
        {ui->lblbt_simple_pairing, "Lang_Word_simple_pairing"},
        {ui->lblbt_multiconn, "Lang_Word_multiconn"},
        {ui->lblbt_randomaddr, "Lang_Word_randomaddr"},
        {ui->lblbt_svcmask, "Lang_Word_svcmask"},
        {ui->lblBt_get_version, "Lang_Word_bt_version"},
        {ui->btnBt_enter_otaClick, "Lang_IntoUpdate"},
        {ui->btnBt_para_reset, "Lang_bt_para_reset"},
        {ui->btnGet, "Lang_Word_Read"},
        {ui->btnSet, "Lang_Word_Set"},
    };
    for (auto [w, key] : captions)
        w->setProperty("text", ToolText(QString::fromLatin1(key)));
    // The lists show the on/off words of the language for "enable" and "disable".
    const QString on = ToolText(QStringLiteral("Lang_Word_Open"));
    const QString off = ToolText(QStringLiteral("Lang_Word_Close"));
    // These captions must equal the list entries below: ShowSettings() looks a caption up by exact
    // match, and btnSetClick() maps the entry's text back to a word. The loop takes a reference
    // because the groups themselves have to change.
    if (gQarnVar)
        for (TSwitchWordGroup& g : gQarnVar->SwitchWords) {
            g.OnCaption = on;
            g.OffCaption = off;
        }
    for (const SwitchRow& row : kSwitchRows) {
        QComboBox* c = ui.get()->*row.combo;
        c->clear();
        c->addItems({on, off});
        // Index -1 means no known value, and btnSetClick() skips such a row. Applying the language
        // again therefore also drops the selections.
        c->setCurrentIndex(-1);
    }
}

void TfrmSet_Bt_1::ShowByFeatures() {
    const std::pair<const char*, QList<QWidget*>> rows[] = {
        {FTNNo_Bluetooth_0_SimplePairing, {ui->lblbt_simple_pairing, ui->cmbbt_simple_pairing}},
        {FTNNo_Bluetooth_0_MultiConn, {ui->lblbt_multiconn, ui->cmbbt_multiconn}},
        {FTNNo_Bluetooth_0_Randomaddr, {ui->lblbt_randomaddr, ui->cmbbt_randomaddr}},
        {FTNNo_Bluetooth_0_Svcmask, {ui->lblbt_svcmask, ui->edtbt_svcmask}},
        {FTNNo_Bluetooth_0_Version, {ui->lblBt_get_version, ui->edtBt_get_version}},
        {FTNNo_Bluetooth_0_EnterOta, {ui->btnBt_enter_otaClick}},
        {FTNNo_Bluetooth_0_ParaReset, {ui->btnBt_para_reset}},
    };
    for (const auto& [key, widgets] : rows) {
        const bool shown = has(key);
        // Besides hiding the row, this sets the flag that CheckSvcMask() reads through isHidden().
        for (QWidget* w : widgets)
            w->setVisible(shown);
    }
}

// ---- read ----

void TfrmSet_Bt_1::btnGetClick() {
    // The values are read on the dialog's worker and shown when they are in.
    QList<QByteArray> words;
    // Unsupported rows are left out of the list. With simple pairing and random address but no
    // multiple connections, two words are asked, and ShowSettings() gives the second answer to
    // random address by applying the same test.
    for (const SwitchRow& row : kSwitchRows)
        if (has(row.ftn)) words << QByteArray(row.word);
    const bool svcmask = has(FTNNo_Bluetooth_0_Svcmask);
    const bool version = has(FTNNo_Bluetooth_0_Version);
    auto read = std::make_shared<BtRead>();
    RunToolWork(
        this,
        [words, svcmask, version, read](const PortStage& job) {
            ToolSession port(ToolSession::Kind::Device);
            if (!port.ok()) return;
            read->opened = true;
            ReadSettings(words, svcmask, version, *read, job);
        },
        [this, read] {
            if (!read->opened) return;
            ShowSettings(*read);
            // Enabled even when the reading stopped early; rows left without a value are handled
            // when writing.
            ui->btnSet->setEnabled(true);
        });
}

void TfrmSet_Bt_1::ReadSettings(const QList<QByteArray>& words, bool svcmask, bool version, BtRead& read,
                                const PortStage& job) {
    for (const QByteArray& word : words) {
        if (job.cancelled()) return;
        QString answer;
        int count = 0;
        GetValLogged(CmdWord(word.constData()), answer, count);
        // Empty text with a nonzero count is an answer and is stored, which keeps the positions
        // aligned. Returning here skips the mask and the version as well.
        if (answer.isEmpty() && count == 0) return; // no answer at all: the rest is not asked
        read.switches << answer;
    }
    TDevPrt* d = device();
    if (!d) return;
    QString value;
    if (svcmask) {
        // These getters report success with 1, unlike SetVal(), where it is 0. A mask that fails
        // also ends the read before the version.
        if (d->GetBtSvcMask(false, value) != 1) return;
        read.svcmask = value;
    }
    if (version) {
        if (d->GetBtVersion(false, value) != 1) return;
        read.version = value;
    }
}

void TfrmSet_Bt_1::ShowSettings(const BtRead& read) {
    int i = 0;
    for (const SwitchRow& row : kSwitchRows) {
        if (!has(row.ftn)) continue;
        // The read stopped before this row: this list and the following ones keep their selection,
        // and mask and version, asked later, are unset too.
        if (i >= read.switches.size()) return;
        const QString answer = read.switches[i++];
        // Only the exact words select an entry.
        const QString caption = gQarnVar ? gQarnVar->SwitchWordToCaption(answer) : QString();
        QComboBox* c = ui.get()->*row.combo;
        // An unknown word gives an empty caption and clears the selection, so an old value does
        // not pass for the printer's answer.
        c->setCurrentIndex(caption.isEmpty() ? -1 : c->findText(caption, Qt::MatchExactly));
    }
    // An unset optional leaves the edit alone, while a mask that was read as empty text clears it.
    if (read.svcmask) ui->edtbt_svcmask->setText(*read.svcmask);
    if (read.version) ui->edtBt_get_version->setText(*read.version);
}

// ---- write ----

bool TfrmSet_Bt_1::CheckSvcMask() {
    QLineEdit* e = ui->edtbt_svcmask;
    const QString mask = e->text().trimmed();
    // isHidden() looks at the edit's own flag, so the result does not depend on whether the dialog
    // itself is on screen. The length is that of the trimmed text, the same text btnSetClick()
    // sends.
    if (!e->isHidden() && e->isEnabled() && mask.size() != 4) {
        ShowToolInfo(ToolText(QStringLiteral("Lang_bt_svcmask_IsNotValid")));
        return false;
    }
    // Whether or not the edit is shown, a mask that would break its frame is never written.
    if (has(FTNNo_Bluetooth_0_Svcmask) && !IsFrameValue(mask)) {
        ShowToolInfo(FrameValueRefusal(ui->lblbt_svcmask->text()));
        return false;
    }
    return true;
}

void TfrmSet_Bt_1::btnSetClick() {
    if (!CheckSvcMask()) return;
    // What goes out is taken from the lists now; the writes run on the dialog's worker.
    QList<QPair<QByteArray, QByteArray>> values;
    for (const SwitchRow& row : kSwitchRows) {
        if (!has(row.ftn)) continue;
        QComboBox* c = ui.get()->*row.combo;
        // A list without a selection is not written, so the printer keeps the value it has for
        // that row.
        if (c->currentIndex() < 0 || !gQarnVar) continue;
        QString word;
        gQarnVar->CaptionToSwitchWord(c->currentText(), word);
        if (word.isEmpty()) continue;
        values << qMakePair(QByteArray(row.word), word.toLatin1());
    }
    // Unset means the model has no service mask and no frame is sent for it, which differs from
    // sending an empty one.
    std::optional<QString> mask;
    if (has(FTNNo_Bluetooth_0_Svcmask)) mask = ui->edtbt_svcmask->text().trimmed();
    RunToolWork(this, [values, mask](const PortStage&) {
        ToolSession port(ToolSession::Kind::Device);
        if (!port.ok()) return;
        // The outcome is passed on rather than acted upon here: RestartPrinterAndConfirm() is
        // called after a failed write too.
        const bool failed = !WriteSettings(values, mask);
        // The printer takes the values at its restart, told before the port closes.
        RestartPrinterAndConfirm(port, failed);
    });
}

bool TfrmSet_Bt_1::WriteSettings(const QList<QPair<QByteArray, QByteArray>>& values,
                                 const std::optional<QString>& mask) {
    // With &= the call on the right runs whatever ok already is, so a frame that fails does not
    // stop the later ones, yet it still makes the result false.
    bool ok = true;
    for (const auto& [word, value] : values)
        ok &= SendSetValLogged(CmdWord(word.constData()), value) == 0;
    if (mask) ok &= SendBtSvcMask(*mask);
    return ok;
}

// ---- actions ----

void TfrmSet_Bt_1::btnBt_enter_otaClickClick() {
    RunToolWork(this, [](const PortStage&) {
        ToolSession port(ToolSession::Kind::Device);
        if (!port.ok()) return; // nothing goes out on a port that did not open
        TDevPrt* d = device();
        // This SendDo() returns 1 for success. The message is chosen from that result after the
        // pause, with the session still in scope.
        const bool sent = d->SendDo(d->WBtEnterOta, false) == 1;
        ToolPause(100);
        if (sent)
            ShowToolInfo(ToolText(QStringLiteral("Lang_EnterOTAUpdate")));
        else
            ShowWriteFailed();
    });
}

void TfrmSet_Bt_1::btnBt_para_resetClick() {
    RunToolWork(this, [](const PortStage&) {
        ToolSession port(ToolSession::Kind::Device);
        if (!port.ok()) return;
        TDevPrt* d = device();
        bool sent = d->SendDo(d->WBtParaReset, false) == 1;
        ToolPause(100);
        // The restart goes out even when the restore did not, because &= evaluates its right side
        // regardless. The success message needs both commands to have been sent.
        sent &= d->SendDo(d->WResetPrinter, false) == 1;
        if (sent)
            ShowToolInfo(ToolText(QStringLiteral("Lang_bt_ParaReseted")));
        else
            ShowWriteFailed();
    });
}
