/*
 * Reads the printer's clock into six edits and writes them back, as one "timestamp" value when
 * ProtocolGen is 1 and as six separate values otherwise. Button clicks run on the window and hand
 * the port traffic to RunToolWork; a read and a generation 1 write add a second function that
 * shows the result. Those two functions share a heap object held by shared_ptr, so the result does
 * not depend on the click handler's locals. A write starts with typedTime(), so no port is opened
 * unless the edits form a real date and time.
 */
#include "tools/FormRTC.h"

#include "app/mdlConstLangV.h"
#include "catalog/mdlFtnTable.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormRTC.h"

#include <QFileInfo>
#include <QIcon>
#include <QTimeZone>
#include <array>
#include <memory>

namespace {

// The printer of generation 1 runs its clock at UTC+8, whatever the zone of
// the computer: what the operator types is what the printer's clock shows.
constexpr qint64 kPrinterClockOffsetSecs = 8 * 3600;
// The order is shared with edits() and the parts arrays in showClock() and btnSetupClick(): index
// 1 is the month in each of them. Changing one alone would send or show a value under the wrong
// name.
const char* const kPartWords[6] = {"year", "month", "date", "hour", "minute", "second"};

void showInvalidTime() {
    ShowToolInfo(ToolText(QStringLiteral("Lang_All_00210007_11")));
}

// A local time inside the hour the clocks skip when daylight saving begins
// names no moment at all: converted, it would land somewhere else.
bool existsInSystemZone(const QDateTime& typed) {
    // In a zone that jumps from 02:00 to 03:00, a typed 02:30 comes back either invalid or moved
    // to another hour, so comparing the parts with what was typed catches both.
    const QDateTime here(typed.date(), typed.time(), QTimeZone::systemTimeZone());
    return here.isValid() && here.date() == typed.date() && here.time() == typed.time();
}

} // namespace

Tfrm_RTC::Tfrm_RTC(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrm_RTC>()) {
    ui->setupUi(this);
    for (QLineEdit* e : edits())
        AcceptDigitsOnly(e, 4);
    // The member pointer is captured by value because the connection outlives this constructor.
    auto click = [this](QPushButton* b, void (Tfrm_RTC::*fn)()) {
        connect(b, &QPushButton::clicked, this,
                [this, fn] { SlotGuard(QStringLiteral("20200303_100101"), [&] { (this->*fn)(); }); });
    };
    click(ui->btnGet, &Tfrm_RTC::btnGetClick);
    click(ui->btnGetNow, &Tfrm_RTC::btnGetNowClick);
    click(ui->btnSetup, &Tfrm_RTC::btnSetupClick);
    click(ui->btnClose, &Tfrm_RTC::btnCloseClick);
    FormCreate();
}

Tfrm_RTC::~Tfrm_RTC() = default;

std::array<QLineEdit*, 6> Tfrm_RTC::edits() const {
    return {ui->txtYear, ui->txtMonth, ui->txtDate, ui->txtHour, ui->txtMinute, ui->txtSecond};
}

void Tfrm_RTC::FormCreate() {
    const QString icon = gAppDir + "icon/icon16.ico";
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
}

// Runs on every show, so the texts and the clock note follow a language or ProtocolGen that
// changed while the dialog was hidden.
void Tfrm_RTC::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tfrm_RTC::FormShow() {
    InitLanguage();
    ApplyLanguageFont(this);
}

void Tfrm_RTC::InitLanguage() {
    auto t = [](const char* key) { return ToolText(QString::fromLatin1(key)); };
    setWindowTitle(t("FormRTC_Caption"));
    ui->lblYear->setText(t("FormRTC_lblYear"));
    ui->lblMonth->setText(t("FormRTC_lblMonth"));
    ui->lblDate->setText(t("FormRTC_lblDate"));
    ui->lblHour->setText(t("FormRTC_lblHour"));
    ui->lblMinute->setText(t("FormRTC_lblMinute"));
    ui->lblSecond->setText(t("FormRTC_lblSecond"));
    ui->btnGetNow->setText(t("FormRTC_btnGetNow"));
    ui->btnSetup->setText(t("FormRTC_btnSetup"));
    ui->btnGet->setText(t("btnGet"));
    ui->btnClose->setText(t("FormRTC_btnClose"));
    // Generation 1 shows and takes the printer's own clock time.
    ui->lblClockNote->setText(t("Lang_Tool_RtcPrinterTime"));
    ui->lblClockNote->setVisible(ProtocolGen == 1);
}

std::optional<QDateTime> Tfrm_RTC::TimestampToClock(qint64 timestamp) {
    // Only what the clock's own writer sends is a time of the printer's clock.
    if (timestamp < 0 || timestamp > 0xFFFFFFFFLL) return std::nullopt;
    // The shifted value is labelled UTC so that Qt adds no zone of its own: timestamp 0 gives
    // 1970-01-01 08:00:00 on any computer.
    return QDateTime::fromSecsSinceEpoch(timestamp + kPrinterClockOffsetSecs, Qt::UTC);
}

std::optional<qint64> Tfrm_RTC::ClockToTimestamp(const QDateTime& clock) {
    // Only the date and time parts are used; the zone carried by the argument is ignored.
    // 1970-01-01 08:00:00 gives 28800 - 28800 = 0, while one second earlier gives -1 and is
    // refused.
    const qint64 t =
        QDateTime(clock.date(), clock.time(), Qt::UTC).toSecsSinceEpoch() - kPrinterClockOffsetSecs;
    if (t < 0 || t > 0xFFFFFFFFLL) return std::nullopt;
    return t;
}

void Tfrm_RTC::showClock(const QDateTime& t) {
    const int parts[6] = {t.date().year(), t.date().month(),  t.date().day(),
                          t.time().hour(), t.time().minute(), t.time().second()};
    for (int i = 0; i < 6; ++i)
        edits()[i]->setText(QString::number(parts[i]));
}

void Tfrm_RTC::ReadClock() {
    // The answers are asked on the dialog's worker and shown when they are in.
    const bool gen1 = ProtocolGen == 1;
    // Tells a port that did not open, where the dialog adds no message, from an open port that
    // brought no answer, which is reported as a read error.
    struct Read {
        bool opened = false;
        QStringList answers;
    };
    auto read = std::make_shared<Read>();
    RunToolWork(
        this,
        [gen1, read](const PortStage& job) {
            ToolSession port;
            if (!port.ok()) return;
            read->opened = true;
            for (int i = 0; i < (gen1 ? 1 : 6); ++i) {
                // A cancelled read leaves fewer than six answers, which is why the display loop
                // runs to the size of the list.
                if (job.cancelled()) return;
                QString answer;
                GetVal(CmdWord(gen1 ? "timestamp" : kPartWords[i]), answer);
                // An empty answer is appended too; skipping it would move every later value into
                // the wrong edit.
                read->answers << answer;
            }
        },
        [this, gen1, read] {
            if (!read->opened) return;
            if (gen1) {
                // No answer, or one that is no time of the clock: the edits keep what they had.
                const QString answer = read->answers.value(0).trimmed();
                if (answer.isEmpty()) return ShowToolError(gErrTexts.ReadData);
                bool ok = false;
                const qint64 t = answer.toLongLong(&ok);
                // Without the ok test, unreadable text would convert to 0 and appear as a valid
                // 1970-01-01 08:00:00.
                const std::optional<QDateTime> clock = ok ? TimestampToClock(t) : std::nullopt;
                if (!clock)
                    return ShowToolError(
                        FillFirst(ToolText(QStringLiteral("Lang_Tool_RtcNotATime")), answer.left(40)));
                return showClock(*clock);
            }
            bool any = false;
            for (int i = 0; i < read->answers.size(); ++i) {
                // Separate values are shown as the printer sent them, and an empty answer clears
                // its edit. A single non-empty answer is enough to suppress the error message.
                edits()[i]->setText(read->answers[i]);
                any |= !read->answers[i].isEmpty();
            }
            if (!any) ShowToolError(gErrTexts.ReadData);
        });
}

// Fills the edits only; nothing is sent until Setup is clicked. The time parts are padded and the
// date parts are not, so 7:04:09 on March 5 gives 3, 5, 07, 04, 09.
void Tfrm_RTC::btnGetNowClick() {
    const QDateTime now = gGlobalFunc ? gGlobalFunc->GetNow() : QDateTime::currentDateTime();
    ui->txtYear->setText(QString::number(now.date().year()));
    ui->txtMonth->setText(QString::number(now.date().month()));
    ui->txtDate->setText(QString::number(now.date().day()));
    ui->txtHour->setText(now.toString(QStringLiteral("hh")));
    ui->txtMinute->setText(now.toString(QStringLiteral("mm")));
    ui->txtSecond->setText(now.toString(QStringLiteral("ss")));
}

// Empty when an edit is not a whole number or the parts name no real date or time: February 29 of
// 2023 and hour 24 both fail here.
std::optional<QDateTime> Tfrm_RTC::typedTime() const {
    int v[6] = {};
    for (int i = 0; i < 6; ++i)
        if (!WholeNumber(edits()[i]->text(), v[i])) return std::nullopt;
    const QDate date(v[0], v[1], v[2]);
    const QTime time(v[3], v[4], v[5]);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

void Tfrm_RTC::btnSetupClick() {
    const std::optional<QDateTime> typed = typedTime();
    if (!typed) return showInvalidTime();

    if (ProtocolGen == 1) {
        const std::optional<qint64> t = ClockToTimestamp(*typed);
        if (!t) return showInvalidTime();
        // Starts empty and is filled only after the port has opened, so the window can tell three
        // outcomes apart.
        auto ok = std::make_shared<std::optional<bool>>();
        RunToolWork(
            this,
            [stamp = *t, ok](const PortStage&) {
                ToolSession port;
                if (!port.ok()) return;
                bool sent = SendSetValLower(CmdWord("timestamp"), QByteArray::number(stamp)) == 0;
                // The restart is sent only after the timestamp went out; zero means success for
                // both calls.
                sent = sent && SendDo(CmdWord("reset_printer")) == 0;
                *ok = sent;
            },
            [ok] {
                if (!ok->has_value()) return; // the port did not open: its box was shown
                if (!**ok) return ShowWriteFailed();
                ShowToolMessageForm(ToolText(QStringLiteral("msgSSC")) + "\r\n" +
                                    ToolText(QStringLiteral("msgSRP")));
            });
        return;
    }

    // The models that keep their clock in UTC get the computer's zone with it.
    QDateTime sent = *typed;
    // Stays 0 for models without the feature, and "time_zone" is still sent with that 0.
    int bias = 0;
    if (FtnIsSupported(QString::fromLatin1(FTNNo_Rtc_SetIsY))) {
        if (!existsInSystemZone(*typed))
            return ShowToolInfo(FillFirst(ToolText(QStringLiteral("Lang_Tool_RtcNoSuchLocalTime")),
                                          typed->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        sent = TGlobalFunc().LocalTimeToUtc(*typed, &bias);
    }
    // Taken after the conversion, because it can move the date as well: in a UTC+8 zone,
    // 2024-03-01 05:00 goes out as 2024-02-29 21:00. The copy also keeps the worker away from the
    // edits.
    const std::array<int, 6> parts = {sent.date().year(), sent.date().month(),  sent.date().day(),
                                      sent.time().hour(), sent.time().minute(), sent.time().second()};
    RunToolWork(this, [parts, bias](const PortStage&) {
        ToolSession port;
        if (!port.ok()) return;
        // The first failure ends the sequence, and "time_zone" goes out only after all six parts
        // did.
        bool ok = true;
        for (int i = 0; i < 6 && ok; ++i)
            ok = SendSetValLower(CmdWord(kPartWords[i]), QByteArray::number(parts[size_t(i)])) == 0;
        ok = ok && SendSetValLower(CmdWord("time_zone"), QByteArray::number(bias)) == 0;
        // Closed explicitly so that the port is no longer held when the failure message comes up.
        // Success shows nothing here.
        port.close();
        if (!ok) ShowWriteFailed();
    });
}
