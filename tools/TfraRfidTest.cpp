/*
 * Reads and sets the RFID values of the printer, starts a calibration and reads a tag. Button
 * handlers run inside run, which shows an exception together with the handler's name. Reads go
 * through RunToolWork: a worker step fills a shared result, and a finishing step moves it into the
 * edit. Settings are checked first and then sent through WriteOnDevicePort. Leaving a number edit
 * calls CheckValue, which corrects what it can, but the set and tag read handlers check the limits
 * again before they send anything.
 */
#include "tools/TfraRfidTest.h"

#include "app/mdlQarnVar.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_TfraRfidTest.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace {

// Highest power accepted, 27 included. The checks and the warning text share this constant, so
// they stay in step.
constexpr int kPowerMax = 27;
constexpr int kReadLengthMin = 2;
constexpr int kReadLengthMax = 12;

void showPowerRange() {
    ShowBox(MsgIcon::Warning, gWarnTitle,
            FillFirst(ToolText(QStringLiteral("Lang_All_00210216_19")), {"0", QString::number(kPowerMax)}));
}

void showReadLengthRange() {
    ShowBox(MsgIcon::Warning, gWarnTitle,
            FillFirst(ToolText(QStringLiteral("Lang_All_00210216_20")),
                      {QString::number(kReadLengthMin), QString::number(kReadLengthMax)}));
}

// Gives null while the global object does not exist; callers then do nothing.
TDevPrt* device() {
    return gQarnVar ? gQarnVar->DevPrt : nullptr;
}

} // namespace

TfraRfidTest::TfraRfidTest(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::TfraRfidTest>()) {
    ui->setupUi(this);
    // Its items change with the language; its layout must see their width each time.
    ui->cbxRfid->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QLineEdit* e : {ui->edtReadPower, ui->edtWritePower, ui->edtPosOffset, ui->edtReadLength}) {
        AcceptDigitsOnly(e);
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { run("CheckValue", [&] { CheckValue(e); }); });
    }
    // Ties a button to its member function and to the name shown if that function throws.
    // Capturing by reference in the inner lambda works because run calls the action before it
    // returns.
    auto click = [this](QPushButton* b, const char* handler, void (TfraRfidTest::*fn)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler, fn] { run(handler, [&] { (this->*fn)(); }); });
    };
    click(ui->btnCalibrate, "btnCalibrateClick", &TfraRfidTest::btnCalibrateClick);
    click(ui->btnReadPower_Get, "btnReadPower_GetClick", &TfraRfidTest::btnReadPower_GetClick);
    click(ui->btnReadPower_Set, "btnReadPower_SetClick", &TfraRfidTest::btnReadPower_SetClick);
    click(ui->btnWritePower_Get, "btnWritePower_GetClick", &TfraRfidTest::btnWritePower_GetClick);
    click(ui->btnWritePower_Set, "btnWritePower_SetClick", &TfraRfidTest::btnWritePower_SetClick);
    click(ui->btnPosOffset_Get, "btnPosOffset_GetClick", &TfraRfidTest::btnPosOffset_GetClick);
    click(ui->btnPosOffset_Set, "btnPosOffset_SetClick", &TfraRfidTest::btnPosOffset_SetClick);
    click(ui->btnRfid_Get, "btnRfid_GetClick", &TfraRfidTest::btnRfid_GetClick);
    connect(ui->edtRfid, &QLineEdit::textChanged, this,
            [this] { run("edtRfidChange", [&] { edtRfidChange(); }); });
    ApplyLanguage();
    // textChanged fires only on a change, so the length label needs this first call; an empty edit
    // gives 0.
    edtRfidChange();
}

TfraRfidTest::~TfraRfidTest() = default;

void TfraRfidTest::ApplyLanguage() {
    const QString read = ToolText(QStringLiteral("Lang_Word_Read"));
    const QString set = ToolText(QStringLiteral("Lang_Word_Set"));
    for (QPushButton* b :
         {ui->btnReadPower_Get, ui->btnWritePower_Get, ui->btnPosOffset_Get, ui->btnRfid_Get})
        b->setText(read);
    for (QPushButton* b : {ui->btnReadPower_Set, ui->btnWritePower_Set, ui->btnPosOffset_Set})
        b->setText(set);
    ui->lblReadLength->setText(ToolText(QStringLiteral("FrameRfidTest_lblReadLength")));
    ui->lblRfidLength->setText(ToolText(QStringLiteral("FrameRfidTest_lblRfidLength")));
    ui->lblReadPower->setText(ToolText(QStringLiteral("FrameRfidTest_lblReadPower")));
    ui->lblWritePower->setText(ToolText(QStringLiteral("FrameRfidTest_lblWritePower")));
    ui->lblPosOffset->setText(ToolText(QStringLiteral("FrameRfidTest_lblPosOffset")));
    // The separate calibration caption needs both the OEM name and the language id to match;
    // otherwise the general text is used.
    const bool ownCalibrate = gOemCo == QLatin1String("Zelto_YSELIN") && gLangId == QLatin1String("1041");
    ui->btnCalibrate->setText(ToolText(ownCalibrate ? QStringLiteral("FrameRfidTest_btnCalibrate")
                                                    : QStringLiteral("Lang_All_00210216_18")));
    // The items are rebuilt in a fixed order because btnRfid_GetClick picks the request by index.
    // A language change therefore also returns the selection to the first item.
    ui->cbxRfid->clear();
    ui->cbxRfid->addItem(ToolText(QStringLiteral("Lang_All_00210216_12")));
    ui->cbxRfid->addItem(ToolText(QStringLiteral("Lang_All_00210216_13")));
    ui->cbxRfid->setCurrentIndex(0);
}

// Every failure of a handler is shown with the handler's name; the frame stays usable.
void TfraRfidTest::run(const char* handler, const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        ShowToolError(ToolText(QStringLiteral("Lang_Word_BreakDown")) + " " +
                      CurrentExceptionText(std::current_exception()) + " (TfraRfidTest." +
                      QString::fromLatin1(handler) + ")");
    }
}

// The optional keeps two failures apart: unset means the port did not open, while an empty string
// means that it opened but no text came back, which shows the read error.
void TfraRfidTest::readValue(QLineEdit* edit, const QByteArray& word) {
    // Read on the frame's worker; the edit shows the answer when it is in.
    auto answer = std::make_shared<std::optional<QString>>();
    const bool started = RunToolWork(
        this,
        [word, answer](const PortStage&) {
            ToolSession port(ToolSession::Kind::Device);
            if (!port.ok()) return;
            // Input still waiting is dropped before the question is sent, so that it is not taken
            // for the answer.
            DrainInput();
            QString text;
            int count = 0;
            GetValLogged(word, text, count);
            *answer = text;
        },
        [edit = QPointer<QLineEdit>(edit), answer] {
            if (!answer->has_value()) return; // the port did not open: its box was shown
            if ((*answer)->isEmpty()) return ShowToolError(gErrTexts.ReadData);
            if (edit) edit->setText(**answer);
        });
    // Cleared only once the work has started, so a refused start leaves the old value visible. The
    // finishing step has to run after this line, or the fresh answer would be wiped.
    if (started) edit->clear();
}

// Checks the text and sends it as the new value of the word. With power set, 0 to 27 passes and 28
// shows the range box; otherwise any whole number from 0 up is accepted. A refused value stays in
// the edit and nothing is sent.
void TfraRfidTest::setValue(QLineEdit* edit, const QByteArray& word, bool power) {
    int v = 0;
    if (power && (!WholeNumber(edit->text(), v) || v < 0 || v > kPowerMax)) {
        showPowerRange();
        return;
    }
    // The offset takes what its hint says, also a value the printer gave.
    if (!power && (!WholeNumber(edit->text(), v) || v < 0)) {
        ShowBox(
            MsgIcon::Warning, gWarnTitle,
            FillFirst(ToolText(QStringLiteral("Lang_Word_ValueAtLeast")), {ui->lblPosOffset->text(), "0"}));
        return;
    }
    // The caption only tells TextFitsCodePage which field to name; any edit other than the two
    // power edits counts as the offset.
    const QLabel* caption = edit == ui->edtReadPower    ? ui->lblReadPower
                            : edit == ui->edtWritePower ? ui->lblWritePower
                                                        : ui->lblPosOffset;
    if (!TextFitsCodePage(edit->text(), caption->text())) return;
    // Converted before the write starts, so the write works on its own bytes and not on the edit.
    const QByteArray value = Codepage::toAnsi(edit->text());
    WriteOnDevicePort(this, [word, value] { return SendSetValLogged(word, value); });
}

void TfraRfidTest::btnCalibrateClick() {
    WriteOnDevicePort(this, [] { return SendDo(CmdWord("rfid_calibrate")); });
}

void TfraRfidTest::btnReadPower_GetClick() {
    readValue(ui->edtReadPower, CmdWord("rfid_read_power"));
}
void TfraRfidTest::btnReadPower_SetClick() {
    setValue(ui->edtReadPower, CmdWord("rfid_read_power"), true);
}
void TfraRfidTest::btnWritePower_GetClick() {
    readValue(ui->edtWritePower, CmdWord("rfid_write_power"));
}
void TfraRfidTest::btnWritePower_SetClick() {
    setValue(ui->edtWritePower, CmdWord("rfid_write_power"), true);
}
void TfraRfidTest::btnPosOffset_GetClick() {
    // The offset word is held by the device object, unlike the power words from CmdWord, so
    // without a device there is nothing to ask for.
    if (TDevPrt* d = device()) readValue(ui->edtPosOffset, d->WRfidPosOffset);
}
void TfraRfidTest::btnPosOffset_SetClick() {
    if (TDevPrt* d = device()) setValue(ui->edtPosOffset, d->WRfidPosOffset, false);
}

void TfraRfidTest::btnRfid_GetClick() {
    int length = 0;
    // Only even lengths from 2 to 12 pass. CheckValue limits the range but leaves odd numbers
    // alone, so 7 stays in the edit and is refused here.
    if (!WholeNumber(ui->edtReadLength->text(), length) || length < kReadLengthMin ||
        length > kReadLengthMax || length % 2 != 0) {
        showReadLengthRange();
        return;
    }
    // The worker step uses this pointer later, so the device object must stay alive until the read
    // has ended.
    TDevPrt* d = device();
    if (!d) return;
    // The first item selects the first prefix, any other index the second. With the first item and
    // length 8 the request is "r,h,2,1,8".
    const QString area =
        ui->cbxRfid->currentIndex() == 0 ? QStringLiteral("r,h,2,1,") : QStringLiteral("r,h,0,2,");
    const QString request = area + QString::number(length);
    // Carries the outcome from the worker to the finishing step: whether the port opened, the
    // result of the request (0 is success) and the text read.
    struct Read {
        bool opened = false;
        int result = 0;
        QString answer;
    };
    auto read = std::make_shared<Read>();
    // The tag is read on the frame's worker; the edit shows it when it is in.
    const bool started = RunToolWork(
        this,
        [d, request, read](const PortStage&) {
            ToolSession port(ToolSession::Kind::Device);
            if (!port.ok()) return;
            read->opened = true;
            DrainInput();
            read->result = d->SetVal(d->WRfidWr, request);
            // A failed request is not followed by a read; the answer stays empty and the finishing
            // step reports the write failure instead.
            if (read->result == 0) ReadAllTextExist(read->answer);
        },
        [this, read] {
            if (!read->opened) return;
            ui->edtRfid->setText(read->answer);
            if (read->result != 0)
                ShowWriteFailed();
            else if (read->answer.isEmpty())
                ShowToolError(gErrTexts.ReadData);
        });
    // Clearing also fires textChanged, so the length label goes back to 0 while the tag is being
    // read.
    if (started) ui->edtRfid->clear();
}

// Shows half the character count, as two characters make one unit: 24 characters give 12. An odd
// count leaves the label blank.
void TfraRfidTest::edtRfidChange() {
    const qsizetype n = ui->edtRfid->text().size();
    ui->lblRfidInputLength->setText(n % 2 == 0 ? QString::number(n / 2) : QString());
}

// Corrects the edit in place instead of refusing it. setText does not emit editingFinished, so a
// correction does not call this again.
void TfraRfidTest::CheckValue(QLineEdit* edit) {
    // A blank edit becomes 0 first; in the read length edit that 0 is then raised to the minimum,
    // 2.
    if (edit->text().trimmed().isEmpty()) edit->setText(QStringLiteral("0"));
    int v = 0;
    const bool number = WholeNumber(edit->text(), v);
    if (edit == ui->edtPosOffset) {
        // The offset has no upper limit here, and an unusable text is replaced by 0 without a
        // message.
        if (!number || v < 0) edit->setText(QStringLiteral("0"));
    } else if (edit == ui->edtReadLength) {
        if (!number)
            showReadLengthRange();
        else if (v > kReadLengthMax)
            edit->setText(QString::number(kReadLengthMax));
        else if (v < kReadLengthMin)
            edit->setText(QString::number(kReadLengthMin));
    } else {
        // Serves both power edits: 30 becomes 27, while text that is not a whole number stays and
        // brings up the range box.
        if (!number)
            showPowerRange();
        else if (v > kPowerMax)
            edit->setText(QString::number(kPowerMax));
        else if (v < 0)
            edit->setText(QStringLiteral("0"));
    }
}
