// The printer clock, display language, public-key download and
// configuration-text dialogs against the printer simulator, and their
// registration with the dialog factory.
#include "DialogFixture.h"
#include "ZoneScope.h"
#include "core/DialogFactory.h"
#include "core/IniFile.h"
#include "tools/FormDispConfigurationInfo.h"
#include "tools/FormDisplayLang.h"
#include "tools/FormDownloadRFIDFile.h"
#include "tools/FormRTC.h"
#include "tools/ToolDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <ctime>
#include <limits>

namespace {

// Returns the fields from year to second. typeClock fills them in the same order, and the tests
// compare by position, so both name lists must stay in step.
QStringList clockEdits(const Tfrm_RTC& dlg) {
    QStringList out;
    for (const char* n : {"txtYear", "txtMonth", "txtDate", "txtHour", "txtMinute", "txtSecond"})
        out << dlg.findChild<QLineEdit*>(n)->text();
    return out;
}

// Missing parts become empty edits, since value() gives an empty text past the end of the list.
void typeClock(Tfrm_RTC& dlg, const QStringList& parts) {
    const char* names[] = {"txtYear", "txtMonth", "txtDate", "txtHour", "txtMinute", "txtSecond"};
    for (int i = 0; i < 6; ++i)
        dlg.findChild<QLineEdit*>(names[i])->setText(parts.value(i));
}

// The generation is assigned after the base SetUp, so nothing done there can override it. The base
// is also constructed with 1, unlike in ClockGen2, which takes its default.
class ClockGen1 : public DialogFixture {
protected:
    ClockGen1() : DialogFixture(1) {}
    void SetUp() override {
        DialogFixture::SetUp();
        ProtocolGen = 1;
    }
};

class ClockGen2 : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ProtocolGen = 2;
    }
};

// Derived only to give the display language tests suite names of their own while they keep the
// generation setup of the clock tests.
class DisplayLangGen1 : public ClockGen1 {};
class DisplayLangGen2 : public ClockGen2 {};

// Replaces the tool's pause with a wait for the printer's answer, so a test has to set answerBytes
// to what its answer holds before it starts a download.
class KeyDownload : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        if (HasFatalFailure()) return;
        // The pause before the one read ends once the answer the row expects has come.
        SetToolPauseHook([this](int ms) {
            pauses.push_back(ms);
            // With an answer expected the wait ends at its last byte, or after 3000 at the latest.
            // With none it gives up after 100, and max keeps the byte count at 1 or more.
            PrtWaitAnswer(answerBytes > 0 ? 3000 : 100, AnswerEnd::byteCount(std::max(answerBytes, 1)));
        });
    }
    QString keyFile(const QString& name, int size) {
        QByteArray bytes(size, '\0');
        // The pattern runs 1, 8, 15 and so on modulo 256. As 7 is odd, 256 bytes in a row all
        // differ, so a lost or shifted byte shows. Byte 73 is a NUL (73 * 7 + 1 = 512), so a key
        // handled as a C string would be cut short there.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + 1);
        QFile f(app.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is flushed and closed as f leaves scope, so the caller finds it complete.
        return f.fileName();
    }
    // The next file dialog chooses this file.
    void choose(const QString& path) {
        // The path is captured by value because the handler runs later, when the dialog opens and
        // the argument of choose may be gone. It must therefore be registered before the click
        // that opens the dialog.
        rec.onDialog([path](QDialog& d) {
            // The cast to a reference throws if some other dialog opens, so a wrong dialog cannot
            // pass unnoticed.
            auto& fd = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.nameFilters(), QStringList{"*.pub"});
            fd.selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    int answerBytes = 0; // what the printer sends after the key, 0 for nothing
    QString path(const TForm33& dlg) const { return dlg.findChild<QLineEdit*>("txtFilePath_RFID")->text(); }
};

class Configuration : public DialogFixture {
protected:
    QPlainTextEdit* memo(const TForm26& dlg) const { return dlg.findChild<QPlainTextEdit*>("mmoReadData"); }
    // Works like choose in KeyDownload, but for the save dialog, whose object name and filter are
    // checked as well. The path may lack its ending, as adding that is the dialog's task.
    void chooseSave(const QString& path) {
        rec.onDialog([path](QDialog& d) {
            auto& fd = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.objectName(), "digSave");
            EXPECT_EQ(fd.nameFilters(), QStringList{"*.txt"});
            fd.selectFile(path);
            return int(QDialog::Accepted);
        });
    }
};

class Registration : public DialogFixture {};

} // namespace

// The computer's own zone must have no influence. 1704067200 is midnight UTC on 1 January 2024 and
// must show as 8:00 in both zones; a conversion with the local zone would show the evening before
// in New York. The July rows add a date on which New York keeps summer time.
TEST_F(ClockGen1, TheTimestampIsThePrinterClockAtUtcPlusEightInEveryZone) {
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        SCOPED_TRACE(zone);
        // Declared before the dialog, so the zone is in force while the dialog is built and is
        // released only after the dialog is gone.
        ZoneScope z(zone);
        Tfrm_RTC dlg;
        const struct {
            QByteArray timestamp;
            QStringList shown;
        } reads[] = {
            {"0", {"1970", "1", "1", "8", "0", "0"}},
            {"1704067200", {"2024", "1", "1", "8", "0", "0"}},
            {"1719835199", {"2024", "7", "1", "19", "59", "59"}},
        };
        for (const auto& r : reads) {
            printer.setText("timestamp", r.timestamp);
            dlg.btnGetClick();
            ASSERT_TRUE(settled());
            EXPECT_EQ(clockEdits(dlg), r.shown) << r.timestamp.constData();
        }
        // The same rule backwards: 12:00 on 1 July 2024 is 04:00 UTC, hence 1719806400. The 1970
        // row is the earliest time that can be sent, timestamp 0, and shows that leading zeros are
        // accepted.
        const struct {
            QStringList typed;
            QString sent;
        } sets[] = {
            {{"2024", "1", "1", "8", "0", "0"}, "1704067200"},
            {{"1970", "1", "1", "08", "00", "00"}, "0"},
            {{"2024", "7", "1", "12", "0", "0"}, "1719806400"},
        };
        for (const auto& s : sets) {
            printer.clearFrames();
            typeClock(dlg, s.typed);
            rec.boxes.clear();
            rec.expect();
            dlg.btnSetupClick();
            ASSERT_TRUE(settled());
            // The order matters: the timestamp goes out first and the restart after it. One box
            // then reports both, joined by a line break.
            EXPECT_EQ(lines(2), (QStringList{"setval timestamp " + s.sent, "do reset_printer"}));
            EXPECT_EQ(boxTexts(), QStringList{t("msgSSC") + "\r\n" + t("msgSRP")});
        }
    }
}

// The first four rows are no valid date or time: 31 April, 29 February in a common year, hour 24
// and an empty minute. The last two exist but fall just outside the range: 7:59:59 on the first
// day is -1, and 14:28:16 on 7 February 2106 is 4294967296.
TEST_F(ClockGen1, TimesThatDoNotExistOrThePrinterCannotKeepAreRefused) {
    Tfrm_RTC dlg;
    const QStringList rows[] = {
        {"2024", "4", "31", "12", "0", "0"}, {"2023", "2", "29", "0", "0", "0"},
        {"2024", "1", "1", "24", "0", "0"},  {"2024", "1", "1", "", "0", "0"},
        {"1970", "1", "1", "7", "59", "59"}, {"2106", "2", "7", "14", "28", "16"},
    };
    for (const QStringList& typed : rows) {
        typeClock(dlg, typed);
        rec.boxes.clear();
        rec.expect();
        dlg.btnSetupClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(boxTexts(), QStringList{t("Lang_All_00210007_11")}) << typed.join('-').toStdString();
    }
    // Checked once after the loop, so it covers all the refused rows together.
    expectNoTraffic();
    // One second before the last refused row, and the largest timestamp there is.
    EXPECT_EQ(Tfrm_RTC::ClockToTimestamp(QDateTime(QDate(2106, 2, 7), QTime(14, 28, 15))), 0xFFFFFFFFLL);
}

// Only what the clock's own writer sends (0 to 0xFFFFFFFF) is a time: no
// answer is a read error, any other answer is named as not a time, and the
// edits keep what they had either way.
TEST_F(ClockGen1, AnAnswerThatIsNoTimeKeepsTheEditsAndSaysSo) {
    Tfrm_RTC dlg;
    const QStringList typed = {"2030", "3", "4", "5", "6", "7"};
    const auto notATime = [this](const char* answer) {
        return FillFirst(t("Lang_Tool_RtcNotATime"), answer);
    };
    // The wrong answers cover each way to fail: text that is no number, the largest signed 64-bit
    // value, which parses but is out of range, the next one, which no longer fits that type, and
    // the values one below 0 and one above 0xFFFFFFFF.
    const struct {
        sim::Fault fault;
        QString box;
    } rows[] = {
        {sim::Fault::silence(), gErrTexts.ReadData},
        {sim::Fault::wrong("12ab"), notATime("12ab")},
        {sim::Fault::wrong("9223372036854775807"), notATime("9223372036854775807")},
        {sim::Fault::wrong("9223372036854775808"), notATime("9223372036854775808")},
        {sim::Fault::wrong("-1"), notATime("-1")},
        {sim::Fault::wrong("4294967296"), notATime("4294967296")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.box.toStdString());
        // Filled again before every read, so the check at the end can tell edits that were kept
        // from edits that were emptied or overwritten.
        typeClock(dlg, typed);
        printer.setWordFault("timestamp", r.fault);
        rec.boxes.clear();
        rec.expect();
        dlg.btnGetClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(boxTexts(), QStringList{r.box});
        EXPECT_EQ(clockEdits(dlg), typed);
    }
    // The clock's last second is still a time.
    printer.setWordFault("timestamp", sim::Fault::wrong("4294967295"));
    rec.boxes.clear();
    dlg.btnGetClick();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_EQ(clockEdits(dlg), (QStringList{"2106", "2", "7", "14", "28", "15"}));
    // Adding the eight hours to the largest qint64 would overflow, so such a value has to yield no
    // time at all and not a wrapped date.
    EXPECT_FALSE(Tfrm_RTC::TimestampToClock(std::numeric_limits<qint64>::max()).has_value());
    EXPECT_FALSE(Tfrm_RTC::TimestampToClock(-1).has_value());
    // The result carries the printer's clock reading under the label UTC, so timestamp 0 compares
    // equal to 8:00 and not to midnight.
    EXPECT_EQ(Tfrm_RTC::TimestampToClock(0), QDateTime(QDate(1970, 1, 1), QTime(8, 0), Qt::UTC));
}

// With the feature, 12:00 in Shanghai goes out as 4:00 with a bias of -480, which is UTC minus
// local time in minutes. Without it the typed time goes out unconverted with a bias of 0. Leading
// zeros are dropped in both cases: 00 is sent as 0.
TEST_F(ClockGen2, TheZoneFeatureSendsUtcAndTheBiasOthersTheTypedTime) {
    ZoneScope z("Asia/Shanghai");
    const struct {
        bool zoneFeature;
        QStringList sent;
    } rows[] = {
        {true, {"2024", "5", "1", "4", "0", "0", "-480"}},
        {false, {"2024", "5", "1", "12", "0", "0", "0"}},
    };
    for (const auto& r : rows) {
        // Comparing with r.zoneFeature lets one search serve both rows: it picks the first model
        // that has the feature, or the first that lacks it.
        useModel(FirstModel(
            [&](const QString& m) { return FtnIsSupportedByModel(FTNNo_Rtc_SetIsY, m) == r.zoneFeature; }));
        printer.clearFrames();
        Tfrm_RTC dlg;
        typeClock(dlg, {"2024", "5", "1", "12", "00", "00"});
        dlg.btnSetupClick();
        ASSERT_TRUE(settled());
        const char* words[] = {"year", "month", "date", "hour", "minute", "second", "time_zone"};
        QStringList expected;
        for (int i = 0; i < 7; ++i)
            expected << QStringLiteral("setval %1 %2").arg(words[i], r.sent[i]);
        // The zone comes last, after the six parts of the time. Unlike generation 1 there is no
        // timestamp and no restart frame.
        EXPECT_EQ(lines(7), expected) << r.zoneFeature;
        // A successful set is silent here, whereas generation 1 reports it in a box.
        EXPECT_TRUE(rec.boxes.empty());
    }
}

TEST_F(ClockGen2, ALocalTimeTheClocksSkipIsRefusedWithTheZoneFeature) {
    ZoneScope z("America/New_York"); // 2024-03-10 02:00 to 02:59:59 does not exist there
    const QString zoned =
        FirstModel([](const QString& m) { return FtnIsSupportedByModel(FTNNo_Rtc_SetIsY, m); });
    const QString plain =
        FirstModel([](const QString& m) { return !FtnIsSupportedByModel(FTNNo_Rtc_SetIsY, m); });
    // The accepted rows touch the gap from both sides. 1:59:59 is still winter time, so it becomes
    // 6:59:59 with bias 300; 3:00:00 is summer time, so it becomes 7:00:00 with bias 240. In UTC
    // they are one second apart. The plain model needs no conversion, so even 2:30 goes out as
    // typed.
    const struct {
        const char* what;
        QString model;
        QStringList typed;
        QStringList sent; // empty: refused, nothing sent
    } rows[] = {
        {"inside the gap", zoned, {"2024", "3", "10", "2", "30", "0"}, {}},
        {"first second of the gap", zoned, {"2024", "3", "10", "2", "0", "0"}, {}},
        {"last second of the gap", zoned, {"2024", "3", "10", "2", "59", "59"}, {}},
        {"just before",
         zoned,
         {"2024", "3", "10", "1", "59", "59"},
         {"2024", "3", "10", "6", "59", "59", "300"}},
        {"just after", zoned, {"2024", "3", "10", "3", "0", "0"}, {"2024", "3", "10", "7", "0", "0", "240"}},
        {"no zone feature: as typed",
         plain,
         {"2024", "3", "10", "2", "30", "0"},
         {"2024", "3", "10", "2", "30", "0", "0"}},
    };
    const char* words[] = {"year", "month", "date", "hour", "minute", "second", "time_zone"};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        useModel(r.model);
        printer.clearFrames();
        // Built after the model is chosen, and anew for each row, so no row inherits the edits of
        // the one before.
        Tfrm_RTC dlg;
        typeClock(dlg, r.typed);
        rec.boxes.clear();
        if (r.sent.isEmpty()) {
            const int connections = printer.connectionsAccepted();
            rec.expect();
            // The refusal comes within the click itself, so the checks follow without waiting for
            // settled().
            dlg.btnSetupClick();
            const QString when = QDateTime(QDate(2024, 3, 10),
                                           QTime(r.typed[3].toInt(), r.typed[4].toInt(), r.typed[5].toInt()))
                                     .toString("yyyy-MM-dd HH:mm:ss");
            EXPECT_EQ(boxTexts(), QStringList{FillFirst(t("Lang_Tool_RtcNoSuchLocalTime"), when)});
            // The count is unchanged, so the refused click did not even open a connection.
            EXPECT_EQ(printer.connectionsAccepted(), connections);
            EXPECT_TRUE(printer.frames().empty());
            continue;
        }
        dlg.btnSetupClick();
        QStringList expected;
        for (int i = 0; i < 7; ++i)
            expected << QStringLiteral("setval %1 %2").arg(words[i], r.sent[i]);
        EXPECT_EQ(lines(7), expected);
        EXPECT_TRUE(rec.boxes.empty());
    }
}

// Generation 2 reads each part with a word of its own and does not judge or reformat it: 07 keeps
// its zero and the silent month leaves its edit empty. One missing answer is no error; only when
// all six are missing does the read error appear.
TEST_F(ClockGen2, TheReadCopiesTheSixAnswersAsTheyCame) {
    Tfrm_RTC dlg;
    printer.setText("year", "2031");
    printer.setText("minute", "07");
    printer.setWordFault("month", sim::Fault::silence());
    dlg.btnGetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(clockEdits(dlg), (QStringList{"2031", "", "1", "8", "07", "0"}));
    EXPECT_TRUE(rec.boxes.empty());
    // Nothing at all: a read error, the edits emptied as the answers came.
    for (const char* w : {"year", "month", "date", "hour", "minute", "second"})
        printer.setWordFault(w, sim::Fault::silence());
    rec.expect();
    dlg.btnGetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});

    // Only the year is compared by value. For hour, minute and second the test checks just the
    // padding to two digits, since the time itself moves on between the click and the check.
    dlg.btnGetNowClick();
    const QStringList now = clockEdits(dlg);
    EXPECT_EQ(now[0], QString::number(QDate::currentDate().year()));
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(now[i].size(), 2) << i;
}

TEST_F(DisplayLangGen2, NothingChosenMeansAMessageAndNoTraffic) {
    TfrmDisplayLang dlg;
    auto* list = dlg.findChild<QComboBox*>("cmbDisplayLang");
    ASSERT_EQ(list->count(), 3);
    // In this generation the list starts with nothing selected, which is what makes the first
    // click a refusal.
    EXPECT_EQ(list->currentIndex(), -1);
    rec.expect();
    dlg.btnSetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(boxTexts(), QStringList{FillFirst(t("Lang_Word_PleaseSelect2"), t("Lang_Zelto_00010007_11"))});
    expectNoTraffic();

    // The value sent is the list index plus one here, so index 2 goes out as 3. Generation 1
    // writes key values instead.
    list->setCurrentIndex(2);
    rec.boxes.clear();
    rec.expect();
    dlg.btnSetClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(lines(1), QStringList{"setval display_language 3"});
    EXPECT_EQ(boxTexts(), QStringList{t("msgSSC")});
}

// Key 0x01D3 is 467 in decimal, as the getkey frame writes it. The value 07 selects index 1 and 03
// selects index 2. A value without an entry in the list, such as 01, and a missing answer both
// leave nothing selected.
TEST_F(DisplayLangGen1, TheListShowsThePrintersLanguage) {
    const struct {
        std::optional<QByteArray> key; // none: the printer does not answer
        int shown;
    } rows[] = {
        {QByteArray(1, '\x07'), 1}, {QByteArray(1, '\x03'), 2}, {QByteArray(1, '\x01'), -1}, {{}, -1}};
    for (const auto& r : rows) {
        printer.clearFrames();
        printer.clearFaults();
        if (r.key)
            printer.setKey(0x01D3, *r.key);
        else
            printer.setKeyFault(0x01D3, sim::Fault::silence());
        // Building the dialog starts the read, so the key or the fault has to be in place before
        // this line.
        TfrmDisplayLang dlg;
        ASSERT_TRUE(settled()) << "the reading runs on the dialog's worker";
        EXPECT_EQ(dlg.findChild<QComboBox*>("cmbDisplayLang")->currentIndex(), r.shown);
        EXPECT_EQ(lines(1), QStringList{"getkey 467 1"});
    }
    // The boxes are never cleared in the loop, so this covers every row: neither an unlisted
    // language nor a silent printer is reported to the operator.
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(DisplayLangGen1, SetWritesTheKeySavesAndRestartsUnlockingOnlyInTheFactory) {
    for (const bool factory : {false, true}) {
        SCOPED_TRACE(factory ? "factory" : "user");
        // 0 stands for the factory and 1 for the user, the reverse of what the loop variable
        // holds.
        gNotFactory = factory ? 0 : 1;
        rec.boxes.clear();
        TfrmDisplayLang dlg;
        auto* list = dlg.findChild<QComboBox*>("cmbDisplayLang");
        // The read started by the constructor must be over before the frames are cleared, or its
        // getkey would count as traffic of the click. It may also select an entry, which is why
        // the selection is taken back next.
        ASSERT_TRUE(settled());
        // Nothing chosen: not even the unlock goes out.
        list->setCurrentIndex(-1);
        printer.clearFrames();
        rec.expect();
        dlg.btnSetClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(rec.boxes.size(), 1u);
        ASSERT_TRUE(SyncFrames(printer));
        EXPECT_TRUE(lines().isEmpty()) << lines().join(" | ").toStdString();
        printer.clearFrames();

        list->setCurrentIndex(1);
        rec.boxes.clear();
        // Forgets earlier pauses, so the later check sees only the one that belongs to this Set.
        pauses.clear();
        rec.expect();
        dlg.btnSetClick();
        ASSERT_TRUE(settled());
        const QString access = factory ? "0" : "1";
        // The key is written, then saved, and the restart comes last. In the factory the access
        // field is 0 and the unlock has to come before the write; a user's write carries 1 and
        // goes out without an unlock.
        QStringList expected{"setkey 467 " + access + " 07", "do save_param_zone", "do reset_printer"};
        if (factory) expected.prepend("do unlock_para");
        EXPECT_EQ(lines(expected.size()), expected);
        EXPECT_EQ(pauses, std::vector<int>{1000});
        EXPECT_EQ(boxTexts(), QStringList{t("msgSSC")});
        EXPECT_EQ(printer.key(0x01D3), QByteArray(1, '\x07'));
        printer.clearFrames();
    }
}

// A download is two frames: the command, then the length and the key in one piece. Success needs
// the answer OK in capitals; lower case, silence and a lost connection all end in the same failure
// text.
TEST_F(KeyDownload, TheKeyGoesAsItsLengthAndItsBytesInOneWriteAndOnlyOkIsSuccess) {
    const QString file = keyFile("printer.pub", 300);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray key = f.readAll();
    const struct {
        const char* what;
        QByteArray answer;
        bool disconnect;
        const char* box;
    } rows[] = {
        {"OK CR LF", "OK\r\n", false, "msgUS"},
        {"lower case", "ok", false, "msgUF"},
        {"silence", "", false, "msgUF"},
        {"disconnect", "OK\r\n", true, "msgUF"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        printer.clearFrames();
        printer.clearFaults();
        printer.setKeyDownloadAnswer(r.answer);
        // The disconnect row has an answer in the table that never arrives, so 0 is set to keep
        // the pause hook from waiting its full time for it.
        answerBytes = r.disconnect ? 0 : int(r.answer.size());
        if (r.disconnect) {
            printer.pushFault(sim::Fault::silence()); // the do frame
            // The faults are used up in order, one for each frame: the command is met with silence
            // and the connection breaks on the key itself.
            printer.pushFault(sim::Fault::disconnect());
        }
        TForm33 dlg;
        // Registered before Button48Click, which opens the file dialog and puts the chosen path
        // into the edit.
        choose(file);
        dlg.Button48Click();
        ASSERT_EQ(path(dlg), file);
        pauses.clear();
        rec.boxes.clear();
        rec.expect();
        dlg.btnDowmloadRFIDClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(boxTexts(), QStringList{t(r.box)});
        // The std::string makes this a comparison of text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(rec.boxes[0].icon, r.box == std::string("msgUS") ? MsgIcon::Information : MsgIcon::Error);
        EXPECT_EQ(pauses, std::vector<int>{2000});
        const std::vector<sim::Frame> frames = printer.frames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].word, "rsa_key_download");
        // The length takes two bytes, low byte first: 300 is 0x012C and goes out as 2C 01.
        EXPECT_EQ(frames[1].bytes.left(2), QByteArray("\x2C\x01", 2));
        EXPECT_EQ(frames[1].bytes.mid(2), key);
        // The key has arrived in every row, also where the operator is told of a failure, since
        // the box depends on the answer alone.
        EXPECT_EQ(printer.rsaKey(), key);
    }
}

// Two length bytes reach up to 65535, so 65536 is the first size refused. An empty key gets the
// same message, while a missing file and an empty path are both reported as a file that does not
// exist.
TEST_F(KeyDownload, KeysTheLengthFieldCannotCarryAreRefusedBeforeAnyTraffic) {
    const struct {
        const char* what;
        QString path;
        QString box;
    } rows[] = {
        {"65536 bytes", keyFile("big.pub", 65536),
         FillFirst(t("Lang_Tool_KeyFileRefused"), {app.file("big.pub"), "65535"})},
        {"empty", keyFile("empty.pub", 0),
         FillFirst(t("Lang_Tool_KeyFileRefused"), {app.file("empty.pub"), "65535"})},
        {"no file", app.file("gone.pub"), t("_Err_FileNotExist")},
        {"no path", QString(), t("_Err_FileNotExist")},
    };
    for (const auto& r : rows) {
        TForm33 dlg;
        dlg.findChild<QLineEdit*>("txtFilePath_RFID")->setText(r.path);
        rec.boxes.clear();
        rec.expect();
        dlg.btnDowmloadRFIDClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(boxTexts(), QStringList{r.box}) << r.what;
    }
    expectNoTraffic();

    // The largest key the field carries goes out whole.
    answerBytes = 4;
    TForm33 dlg;
    dlg.findChild<QLineEdit*>("txtFilePath_RFID")->setText(keyFile("max.pub", 65535));
    rec.expect();
    dlg.btnDowmloadRFIDClick();
    ASSERT_TRUE(settled());
    // The boxes are not cleared after the loop, so index 0 still holds the last refusal and index
    // 1 is the result of this download.
    EXPECT_EQ(boxTexts().value(1), t("msgUS"));
    ASSERT_EQ(printer.frames().size(), 2u);
    EXPECT_EQ(printer.frames()[1].bytes.size(), 2 + 65535);
    EXPECT_EQ(printer.frames()[1].bytes.left(2), QByteArray("\xFF\xFF", 2));
}

// Both files exist with the same content, so only the blank in the name can be the reason for the
// refusal. The second choice must not replace the path already shown.
TEST_F(KeyDownload, ANameWithABlankKeepsThePreviousPath) {
    const QString good = keyFile("good.pub", 10);
    const QString blank = keyFile("with blank.pub", 10);
    TForm33 dlg;
    choose(good);
    dlg.Button48Click();
    EXPECT_EQ(path(dlg), good);
    choose(blank);
    rec.expect();
    dlg.Button48Click();
    EXPECT_EQ(boxTexts(), QStringList{t("msgASCIIFileName")});
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(path(dlg), good);
    expectNoTraffic();
}

TEST_F(Configuration, TheReportFillsTheMemoOverSeveralReadsAndEndsAtANul) {
    QByteArray report;
    // Gives about twenty numbered lines, each with a letter of its own, so a part that is lost,
    // repeated or out of order changes the text.
    for (int i = 1; report.size() < 700; ++i)
        report += "Line " + QByteArray::number(i) + ": value " + QByteArray(20, char('a' + i % 26)) + "\r\n";
    // The explicit size 24 keeps the bytes behind the NUL in the report; without it QByteArray
    // would stop at the NUL and the row would test nothing. Line ends are expected as a bare line
    // feed because the memo's plain text uses that.
    const struct {
        const char* what;
        QByteArray report;
        QString shown;
        QStringList boxes;
    } rows[] = {
        {"long report", report, QString::fromLatin1(report).replace("\r\n", "\n"), {}},
        {"inner NUL", QByteArray("Model: SIM\r\nDPI\0 garbage", 24), "Model: SIM\nDPI", {}},
        {"silence", QByteArray(), "", {gErrTexts.ReadData}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        printer.clearFrames();
        printer.setConfigurationReport(r.report);
        TForm26 dlg;
        // Called by hand, as the dialog is never actually shown here.
        dlg.FormShow();
        pauses.clear();
        rec.boxes.clear();
        // Only the silent row may bring up a box; the others have to finish without one.
        if (!r.boxes.isEmpty()) rec.expect();
        dlg.btnReadClick();
        ASSERT_TRUE(settled());
        EXPECT_EQ(memo(dlg)->toPlainText(), r.shown);
        EXPECT_EQ(boxTexts(), r.boxes);
        EXPECT_EQ(lines(1), QStringList{"do disp_configuration"});
        EXPECT_EQ(pauses, std::vector<int>{1000});
        // Read comes back after that pause.
        EXPECT_TRUE(pump([&] { return dlg.findChild<QPushButton*>("btnRead")->isEnabled(); }));
    }
}

TEST_F(Configuration, SavingAddsTxtAndWritesAnsiTextWithCrLf) {
    TForm26 dlg;
    // The accented letter takes two bytes in UTF-8 but must be the single byte E9 in the file, so
    // this text tells the two encodings apart.
    memo(dlg)->setPlainText(QString::fromUtf8("Température\nb"));
    chooseSave(app.file("report"));
    rec.expect();
    dlg.btnSaveClick();
    EXPECT_EQ(boxTexts(), QStringList{t("lang_CreateSuccess")});
    QFile saved(app.file("report.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The last line also ends in CR LF although the memo's text has no line end there.
    EXPECT_EQ(saved.readAll(), QByteArray("Temp\xE9rature\r\nb\r\n"));
    // The ending is added before the file is created, so nothing is left under the bare name.
    EXPECT_FALSE(QFileInfo::exists(app.file("report")));

    // A file that cannot be written is reported, never called created.
    chooseSave(app.file("no-such-folder/report.txt"));
    rec.boxes.clear();
    rec.expect();
    dlg.btnSaveClick();
    // The folder does not exist, so opening the file fails. The one box must be the error naming
    // the file, with no success box beside it.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.contains("report.txt"));
}

TEST_F(Registration, TheDialogsAreFoundByClassNameWhileTheirOwnerLives) {
    // In generation 1 the display language dialog reads its key as soon as it is built, which
    // would break the check for no traffic at the end.
    ProtocolGen = 2;
    QStringList opened;
    {
        // The registration lasts as long as this object. The inner scope ends it on purpose, so
        // the checks after it can show that no name is left behind.
        ToolDialogs dialogs;
        for (const QString& name : ToolDialogs::ClassNames()) {
            // One handler for each dialog, registered before it runs. It notes the class that
            // really opened and rejects the dialog at once, as a modal dialog would otherwise wait
            // for the operator.
            rec.onDialog([&](QDialog& d) {
                opened << QString::fromLatin1(d.metaObject()->className());
                return int(QDialog::Rejected);
            });
            EXPECT_TRUE(RunRegisteredDialog(name)) << name.toStdString();
        }
    }
    // Checks the order as well as the classes, so adding or moving a tool dialog means changing
    // this list.
    EXPECT_EQ(opened, (QStringList{"Tfrm_RTC", "TfrmDisplayLang", "TForm33", "TForm26", "TfrmAbout"}));
    for (const QString& name : ToolDialogs::ClassNames())
        EXPECT_FALSE(DialogRegistered(name)) << name.toStdString();
    expectNoTraffic();
}

// The list of keys is kept by hand, so a new text in one of the dialogs or frames is covered only
// once its key is added here.
TEST(ToolDialogTexts, EveryTextTheDialogsAndFramesShowExistsInAllTenLanguages) {
    const QStringList keys = {
        // printer clock
        "FormRTC_Caption", "FormRTC_lblYear", "FormRTC_lblMonth", "FormRTC_lblDate", "FormRTC_lblHour",
        "FormRTC_lblMinute", "FormRTC_lblSecond", "FormRTC_btnGetNow", "FormRTC_btnSetup", "FormRTC_btnClose",
        "btnGet", "Lang_Tool_RtcPrinterTime", "Lang_All_00210007_11", "msgSSC", "msgSRP",
        // display language
        "Lang_Zelto_00010007_11", "btnSet", "Lang_Word_PleaseSelect2",
        // key download and configuration text
        "btnDownloadRfid", "msgDL", "lblSelectFile", "msgUS", "msgUF", "Lang_Tool_KeyFileRefused",
        "_Err_FileNotExist", "msgASCIIFileName", "btnDispConfiguration", "btnSave", "lang_CreateSuccess",
        "Lang_Word_FileNotSaved",
        // RFID frame and variable rows
        "Lang_Word_Read", "Lang_Word_Set", "Lang_Word_Success", "Lang_Word_Exclamation",
        "Lang_Word_BreakDown", "FrameRfidTest_lblReadLength", "FrameRfidTest_lblRfidLength",
        "FrameRfidTest_lblReadPower", "FrameRfidTest_lblWritePower", "FrameRfidTest_lblPosOffset",
        "FrameRfidTest_btnCalibrate", "Lang_All_00210216_12", "Lang_All_00210216_13", "Lang_All_00210216_18",
        "Lang_All_00210216_19", "Lang_All_00210216_20", "Lang_Word_IntelligentVar_21"};
    for (const char* id : {"1033", "2052", "1028", "1036", "1034", "1049", "1041", "1046", "1042", "1045"}) {
        // The language files are read from the source tree, not from an installed copy. The
        // language number is both part of the file name and the section in which the keys are
        // looked up, so a file with the wrong section fails for every key.
        IniFile file(QStringLiteral(LABLYN_SOURCE_DIR "/data/files/UtilityLanguage_%1.ini").arg(id));
        for (const QString& key : keys)
            EXPECT_FALSE(file.readString(id, key).isEmpty()) << id << " " << key.toStdString();
    }
}
