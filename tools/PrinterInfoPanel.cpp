/*
 * Reads the printer's status, version, serial number, cutter count and mileage into the window's
 * edits, and writes a new serial number. Each click handler collects what it needs from controls
 * and globals, shows the busy panel and hands a work function to m_job together with a finish
 * function that hides the panel again. The work function opens a ToolSession, talks to the printer
 * and checks for Cancel between steps. It touches no control itself: texts and errors of the reads
 * go back through job.post().
 */
#include "tools/PrinterInfoPanel.h"

#include "app/FirmwareVersion.h"
#include "app/MainWindowContext.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/FrameValue.h"
#include "printer/KeyCmd.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/PortStarters.h"
#include "tools/PrinterStatus.h"
#include "tools/ToolBusyPanel.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <memory>

namespace {

QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : QString();
}

// False as well when gQarnVar is not set; the list that HasFtn fills is not used.
bool hasFtn(const char* key) {
    QString list;
    return gQarnVar && gQarnVar->HasFtn(QString::fromLatin1(key), list);
}

// The result of the call and the count are dropped, so an empty string is the callers' only sign
// that no answer came.
QString ask(const char* word) {
    QString answer;
    int count = 0;
    GetValLogged(CmdWord(word), answer, count);
    return answer;
}

// What the information read needs of the window, taken before it starts.
struct InfoContext {
    QString model;
    bool cutter = false;
    bool unitMm = true;
    uint8_t access = 1;
};

} // namespace

PrinterPanelControls PrinterPanelControls::Of(const MainWindowContext& w) {
    PrinterPanelControls c;
    c.window = w.window;
    c.pnlWaiting = w.control<QLabel>(QStringLiteral("pnlWaiting"));
    c.btnGetState = w.control<QPushButton>(QStringLiteral("btnGetState"));
    c.REStatus = w.control<QTextEdit>(QStringLiteral("REStatus"));
    c.btnGetPrinterInfo = w.control<QPushButton>(QStringLiteral("btnGetPrinterInfo"));
    c.txtVersion = w.control<QLineEdit>(QStringLiteral("txtVersion"));
    // Looked up with find() instead of control(), and showVersion() tests it for null before use.
    c.edtPFwCurrVer = w.find<QLineEdit>(QStringLiteral("edtPFwCurrVer"));
    c.txtNO = w.control<QLineEdit>(QStringLiteral("txtNO"));
    c.Button11 = w.control<QPushButton>(QStringLiteral("Button11"));
    c.txtCutTimes1 = w.control<QLineEdit>(QStringLiteral("txtCutTimes1"));
    c.txtMileage1 = w.control<QLineEdit>(QStringLiteral("txtMileage1"));
    return c;
}

PrinterInfoPanel::PrinterInfoPanel(const MainWindowContext& window, QObject* owner)
    : PrinterInfoPanel(PrinterPanelControls::Of(window), owner) {}

// m_job has to exist before the busy panel, which is built on it, and before the starters' hold
// test, which asks it whether this panel's own job has the port.
PrinterInfoPanel::PrinterInfoPanel(const PrinterPanelControls& controls, QObject* owner)
    : QObject(owner), c(controls), m_job(new ToolJob(this)) {
    auto guarded = [this](QPushButton* b, const char* tag, void (PrinterInfoPanel::*fn)()) {
        if (!b) return;
        connect(b, &QPushButton::clicked, this,
                [this, tag, fn] { SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); }); });
    };
    guarded(c.btnGetState, "20240701_300201", &PrinterInfoPanel::btnGetStateClick);
    guarded(c.btnGetPrinterInfo, "20240701_300202", &PrinterInfoPanel::btnGetPrinterInfoClick);
    guarded(c.Button11, "20240701_300203", &PrinterInfoPanel::Button11Click);
    m_busy = new ToolBusyPanel(c.window, c.pnlWaiting, m_job, this);
    // Greyed while another job holds the port; the panel's own reads grey their button themselves.
    auto* starters = new PortStarters(this, [this] { return m_job->holdsPort(); });
    for (QPushButton* b : {c.btnGetState, c.btnGetPrinterInfo, c.Button11})
        starters->add(b);
    // The callback captures this, so the destructor has to unregister it; a version shown later
    // would otherwise reach a destroyed panel.
    SetFirmwareVersionDisplay([this](const QString& text) { showVersion(text); });
}

PrinterInfoPanel::~PrinterInfoPanel() {
    SetFirmwareVersionDisplay(nullptr);
}

void PrinterInfoPanel::showVersion(const QString& text) {
    if (c.txtVersion) c.txtVersion->setText(text);
    if (c.edtPFwCurrVer) c.edtPFwCurrVer->setText(text);
}

QPushButton* PrinterInfoPanel::cancelButton() const {
    return m_busy->cancelButton();
}

// ---- status ----

void PrinterInfoPanel::btnGetStateClick() {
    c.btnGetState->setEnabled(false);
    c.REStatus->clear();
    const QString model = currentModel();
    StatusFacts facts;
    // The facts are fixed before the job starts and copied into the show function, so the answer
    // is decoded with the values that held at the click.
    facts.generation = ProtocolGen;
    facts.listC = hasFtn(FTNNo_ZdzccdType1) || InLegacyTextList(model);
    facts.reportBit20 = InStatusBit20List(model);

    auto show = [this, facts](const QByteArray& bytes) {
        const QString text = DecodePrinterStatus(
            bytes, facts, [](const QString& key) { return ToolText(key); }, gErrTexts.ReadData);
        c.REStatus->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };
    // Shown first: showing paints, and nothing may run in between once the port is held.
    m_busy->show(ToolText(QStringLiteral("Lang_Word_Waiting")));
    const bool started = m_job->start(
        [show](const PortStage& job) {
            QString error;
            ToolSession port(ToolSession::Kind::CurrentPort, error);
            if (!port.ok()) {
                job.post([error] { ShowToolError(error); });
                return;
            }
            DrainInput();
            if (job.cancelled()) return;
            uint8_t buffer[5] = {};
            // The count is clamped to the buffer: a negative one gives no bytes. With n = 3 the
            // decoder gets 3 bytes, fewer than the 5 it needs, and returns the read-error text
            // instead of a condition.
            const int n = GetValToBuf5(CmdWord("printer_status"), buffer);
            const QByteArray bytes(reinterpret_cast<const char*>(buffer), std::clamp(n, 0, 5));
            job.post([show, bytes] { show(bytes); });
        },
        [this] {
            m_busy->hide();
            c.btnGetState->setEnabled(true);
        });
    // The button and the busy panel were changed before start(), so a refused start has to undo
    // both here.
    if (!started) {
        m_busy->hide();
        c.btnGetState->setEnabled(true);
    }
}

// ---- information ----

void PrinterInfoPanel::btnGetPrinterInfoClick() {
    c.btnGetPrinterInfo->setEnabled(false);
    InfoContext ctx;
    ctx.model = currentModel();
    ctx.cutter = hasFtn(FTNNo_CutTimes) || InCutterList(ctx.model);
    ctx.unitMm = gUnitText == QLatin1String("mm");
    ctx.access = uint8_t(gNotFactory);

    m_busy->show(ToolText(QStringLiteral("Lang_Word_WaitReadPrtBasicInfo")));
    const bool started = m_job->start(
        [this, ctx](const PortStage& job) {
            QString error;
            ToolSession port(ToolSession::Kind::CurrentPort, error);
            if (!port.ok()) {
                job.post([error] { ShowToolError(error); });
                return;
            }
            // Each step ends the read when Cancel was pressed meanwhile; the session closes the port.
            // A printer that answers nothing at all is told apart from one with empty counters.
            bool anyAnswer = !ReadFirmwareVersion(ctx.model).isEmpty();
            // Ends the read quietly when an earlier step had an answer or Cancel was pressed; the
            // error appears only if the printer was silent throughout.
            auto nothingCame = [&] {
                if (!anyAnswer && !job.cancelled()) job.post([] { ShowToolError(gErrTexts.ReadData); });
            };
            // The legacy list is tested before the generation in the choices below, so a legacy
            // model gets the plain commands for counter and mileage even when ProtocolGen is 1.
            const bool legacy = InLegacyTextList(ctx.model);
            const bool alt = InAlternativeCounterList(ctx.model);
            const bool gen1 = ProtocolGen == 1;
            if (job.cancelled()) return;

            // Serial number.
            if (gen1 || legacy) {
                uint8_t ok = 0;
                QString serial;
                GetKeyText(kvtText, ok, ctx.access, ParamIds::SerialNo, 32, serial, false);
                anyAnswer |= ok == 1;
                // Without ok == 1 the edit keeps its old text, whereas the text command below also
                // posts an empty answer and so clears it. Models on the alternative-counter list
                // that are neither generation 1 nor legacy skip the serial number.
                if (ok == 1) job.post([this, serial] { c.txtNO->setText(serial); });
            } else if (!alt) {
                const QString serial = ask("serial_no");
                anyAnswer |= !serial.isEmpty();
                job.post([this, serial] { c.txtNO->setText(serial); });
            }
            if (job.cancelled()) return;

            // Cutter count; an empty answer ends the read.
            if (ctx.cutter) {
                QString count;
                if (legacy)
                    count = ask("cutter_cnt");
                else if (gen1)
                    count = ask("get_counter cut");
                else if (alt)
                    count = ask("mileage_reset");
                else
                    count = ask("cutter_cnt");
                // The mileage is not asked for after this, so an earlier mileage stays in its
                // edit.
                if (count.isEmpty()) return nothingCame();
                // A count no counter can hold is a garbled answer, not a figure to show.
                QString shown = count;
                // Only the alternative counter is reformatted: "1234.7" becomes "1234", while
                // "12.5", being below 1000, becomes "12,5". Other models' answers are shown as
                // they came.
                if (alt && !FormatCount(count, shown))
                    return job.post([] { ShowToolError(gErrTexts.ReadData); });
                count = shown;
                job.post([this, count] { c.txtCutTimes1->setText(count); });
                if (job.cancelled()) return;
            }

            // Mileage.
            const QString mileage = legacy ? ask("mileage") : gen1 ? ask("get_counter heat") : ask("mileage");
            if (mileage.isEmpty()) return nothingCame();
            // The same answer reads differently by model. "1000000" in generation 1 gives
            // "1000.00" with mm; in the other unit it is divided by 25.4 and rounded to 39370,
            // giving "39.37". Otherwise "1000" becomes 1000 * 2.54 / 100, shown as "25.40".
            MileageFacts facts;
            facts.generation1 = gen1 && !legacy;
            facts.unitMm = ctx.unitMm;
            facts.altCounter = alt;
            QString shown;
            if (FormatMileage(mileage, facts, shown))
                job.post([this, shown] { c.txtMileage1->setText(shown); });
            else
                job.post([] { ShowToolError(gErrTexts.ReadData); });
        },
        [this] {
            gPortOpen = 0;
            m_busy->hide();
            c.btnGetPrinterInfo->setEnabled(true);
        });
    if (!started) {
        m_busy->hide();
        c.btnGetPrinterInfo->setEnabled(true);
    }
}

// ---- serial number ----

void PrinterInfoPanel::WritePrinterSerialNo() {
    // Both forms are kept because the text command sends the number as typed, blanks included,
    // while the key write sends it trimmed.
    const QString typed = c.txtNO->text();
    const QString trimmed = typed.trimmed();
    // An empty or blank number is ignored without a message.
    if (trimmed.isEmpty()) return;
    const QString model = currentModel();
    if (!TextFitsCodePage(typed, ToolText(QStringLiteral("lblNo")))) return;
    // The key holds 32 bytes; a longer number would be cut on one path and sent whole on the other.
    if (Codepage::toAnsi(trimmed).size() > 32 || Codepage::toAnsi(typed).size() > 32) {
        // Bytes in the code page are counted, not characters: 17 two-byte characters make 34 and
        // are refused. 32 one-byte characters followed by a blank are refused too, since the typed
        // form has 33.
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_SerialTooLong")), QStringLiteral("32")));
        return;
    }
    // Which path it takes is known only once the port is open: refused for both before that.
    if (!IsFrameValue(typed) || !IsFrameValue(Codepage::toAnsi(typed))) {
        ShowToolError(FrameValueRefusal(ToolText(QStringLiteral("lblNo"))));
        return;
    }
    // Features, access and numeric mode are read before the job starts; the work function captures
    // copies, so later changes to the globals don't affect a running write.
    const bool unlockFeature = hasFtn(FTNNo_DO_unlock_para__01_IsY);
    const bool saveFeature = hasFtn(FTNNo_DO_DO_save_param_zone__01_IsY);
    const bool factory = gNotFactory == 0;
    const uint8_t access = uint8_t(gNotFactory);
    const bool numeric = gNumericModePermitted == 1;
    // The write runs on the panel's worker, behind the busy panel.
    m_busy->show(ToolText(QStringLiteral("Lang_Word_Waiting")));
    const bool started = m_job->start(
        [=](const PortStage& job) {
            ToolSession port;
            if (!port.ok()) return;
            // The generation is asked of the connected printer and stored in ProtocolGen, since it
            // decides the unlock, the write path and the save below.
            const int gen = DetectProtocolGen();
            ProtocolGen = gen;
            // Last point where Cancel is heeded: from here unlock, write, save and restart run
            // through to the end.
            if (job.cancelled()) return;
            bool failed = false;
            uint8_t ok = 0;
            // A failed step is only noted in `failed`; the later steps still run, and the restart
            // is told at the end.
            if (factory && (gen == 1 || unlockFeature))
                failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().UnlockPara, false) != 0;
            // The text command needs a printer that is not generation 1, a model on neither list
            // and numeric mode off. A generation 1 printer therefore always gets the key write
            // with the trimmed number.
            const bool textPath =
                gen != 1 && !InLegacyTextList(model) && !InExtraBinaryList(model) && !numeric;
            if (textPath)
                failed |= SendSetValLogged(CmdWord("serial_no"), Codepage::toAnsi(typed)) != 0;
            else
                failed |= SetKeyText(kvtText, ok, access, ParamIds::SerialNo, Codepage::toAnsi(trimmed), 32,
                                     false) != 0;
            // The save has to follow the write, as it is meant to cover the new number.
            if (gen == 1 || saveFeature)
                failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().SaveParamZone, false) != 0;
            RestartPrinterAndConfirm(port, failed);
        },
        [this] { m_busy->hide(); });
    if (!started) m_busy->hide();
}
