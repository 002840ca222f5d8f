/*
 * Runs a dialog that shows the printer's display language and writes a newly chosen one. The
 * constructor wires the Set button, fills the combo and starts a background read. Set turns the
 * chosen caption back into the printer's value and sends it from a worker. Under generation 1 that
 * means an unlock when gNotFactory is 0, then write, save, restart and reconnect, in that order.
 * Worker steps and their end handlers share a small heap-allocated result, because the click
 * handler has returned by the time they run.
 */
#include "tools/FormDisplayLang.h"

#include "app/TValueLists.h"
#include "app/mdlQarnVar.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormDisplayLang.h"

#include <memory>
#include <optional>

namespace {

// The printer takes its saved parameters this long before it is restarted.
constexpr int kSaveToResetMs = 1000;

// The list is refilled on each call and handed out as a borrowed pointer; it is null while
// gQarnVar does not exist.
const QStringList* displayLangList() {
    if (!gQarnVar) return nullptr;
    QStringList* list = gQarnVar->Values.List(TValueLists::DisplayLang);
    gQarnVar->Values.FillDisplayLangList(list);
    return list;
}

} // namespace

TfrmDisplayLang::TfrmDisplayLang(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDisplayLang>()) {
    ui->setupUi(this);
    connect(ui->btnSet, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200303_100101"), [this] { btnSetClick(); }); });
    FormCreate();
}

TfrmDisplayLang::~TfrmDisplayLang() = default;

void TfrmDisplayLang::FormCreate() {
    TQarnVar::SetDialogBorder(this);
    ApplyLanguage();
    ShowCurrent();
}

void TfrmDisplayLang::ApplyLanguage() {
    const QString caption = ToolText(QStringLiteral("Lang_Zelto_00010007_11"));
    setWindowTitle(caption);
    ui->edtLbl_DisplayLang->setText(caption);
    ui->btnSet->setText(ToolText(QStringLiteral("btnSet")));
    TValueLists::FillComboFromList(ui->cmbDisplayLang, displayLangList());
}

void TfrmDisplayLang::ShowCurrent() {
    // Clearing the selection first means that a failed read or a value missing from the list
    // leaves no language shown as current.
    ui->cmbDisplayLang->setCurrentIndex(-1);
    if (ProtocolGen != 1) return;
    // Read on the dialog's worker; the choice follows when the answer is in.
    auto value = std::make_shared<std::optional<uint8_t>>();
    // The access value is copied here, so the worker uses the one that held when the read began.
    const auto access = uint8_t(gNotFactory);
    RunToolWork(
        this,
        [value, access](const PortStage&) {
            uint8_t ok = 0;
            uint8_t byte = 0;
            GetKeyByte(kvtByte, ok, access, ParamIds::DisplayLanguage, byte, true);
            if (ok) *value = byte;
        },
        [this, value] {
            if (!value->has_value()) return;
            QString caption;
            int found = 0;
            // The byte is looked up as decimal text: an answer of 3 is searched as "3", and its
            // caption is then selected.
            TValueLists::CaptionOfValue(QString::number(**value), displayLangList(), caption, 0, found);
            if (found) TValueLists::SelectComboText(ui->cmbDisplayLang, caption);
        });
}

bool TfrmDisplayLang::CheckSelection(QString& value) {
    int found = 0;
    TValueLists::ValueOfCaption(ui->cmbDisplayLang->currentText(), displayLangList(), value, found);
    if (found) return true;
    ShowToolMessageForm(FillFirst(ToolText(QStringLiteral("Lang_Word_PleaseSelect2")),
                                  ToolText(QStringLiteral("Lang_Zelto_00010007_11"))));
    return false;
}

void TfrmDisplayLang::btnSetClick() {
    // The choice is checked before anything goes out, the unlock included.
    QString value;
    if (!CheckSelection(value)) return;
    const bool gen1 = ProtocolGen == 1;
    const bool factory = gNotFactory == 0;
    const auto access = uint8_t(gNotFactory);
    // Set runs on the dialog's worker; the box tells how it ended.
    enum class End { Quiet, Failed, Done };
    // Quiet is the starting value, so a worker that returns early produces no result box.
    auto end = std::make_shared<End>(End::Quiet);
    RunToolWork(
        this,
        [gen1, factory, access, value, end](const PortStage& job) {
            // Other generations take the language as one text value through the device object,
            // with no save or restart here.
            if (!gen1) {
                ToolSession port(ToolSession::Kind::Device);
                if (!port.ok()) return;
                TDevPrt* d = gQarnVar->DevPrt;
                const int r = d->SetVal(d->WDisplayLanguage, value);
                port.close();
                *end = r != 0 ? End::Failed : End::Done;
                return;
            }
            if (factory) {
                uint8_t unlocked = 0;
                // -1 is reported as a failed write, while any other result with unlocked still 0
                // ends quietly.
                const int r = SendDoCmd(kvtWord, unlocked, KeyCmdParts().UnlockPara, true);
                if (r == -1) {
                    *end = End::Failed;
                    return;
                }
                if (!unlocked) return; // the port did not open; its box was shown
            }
            ToolSession port;
            if (!port.ok()) return;
            uint8_t ok = 0;
            // From here each step runs only if the one before it succeeded, so a refused write is
            // neither saved nor followed by a restart.
            bool sent = SetKeyByte(kvtByte, ok, access, ParamIds::DisplayLanguage, value.toInt()) >= 0 && ok;
            uint8_t saved = 0;
            sent = sent && SendDoCmd(kvtWord, saved, KeyCmdParts().SaveParamZone, false) == 0 && saved;
            if (sent) ToolPause(kSaveToResetMs);
            // A cancel at this point skips both the restart and the result box, although the new
            // value may already be written and saved.
            if (job.cancelled()) return;
            sent = sent && SendDo(CmdWord("reset_printer")) == 0;
            if (!sent) {
                port.close();
                *end = End::Failed;
                return;
            }
            // The printer restarts: the connection is opened again and what it sent meanwhile is dropped.
            if (!OpenCurrentPort()) return;
            DrainInput();
            port.close();
            *end = End::Done;
        },
        [end] {
            if (*end == End::Failed) return ShowWriteFailed();
            if (*end == End::Done) ShowToolMessageForm(ToolText(QStringLiteral("msgSSC")));
        });
}
