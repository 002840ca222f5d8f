// Screen files: the logo image, the starts and ends of every kind, the
// installation reports, and whole downloads on the worker against the
// simulated printer with short waits.
#include "WindowExchanges.h"
#include "EventWait.h"
#include "LangScope.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "TransferFixtures.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "transfer/ScreenFileJob.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QSignalSpy>
#include <gtest/gtest.h>

using sim::Frame;
using sim::PrinterSim;
using sim::XferFault;

namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes straight into `bytes` and must be open first. The writer is a temporary,
    // gone by the end of this line, before the bytes are returned.
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Sets the dialog's waits and those of the other downloads alike, so that a plan runs quickly
// whichever way its `dialog` flag stands. The intervals can be generous because their full length
// is spent only when no answer comes.
TransferTiming fast() {
    TransferTiming t = FastFirmwareTiming();
    t.screenStartFirstMs = t.screenStartMoreMs = 10;
    t.screenStartIntervalMs = 500; // the reads stop at the answer
    t.screenStartReads = t.dialogStartReads = 4;
    t.screenBlockReadIntervalMs = t.blockReadIntervalMs = 400;
    t.screenEndPauseMs = 5;
    t.screenLongEndPauseMs = t.dialogEndPauseMs = 20;
    t.screenPollMs = 10;
    // Far above the records' 30 ms pace, however busy the machine.
    t.screenStatusSilenceMs = 10000;
    return t;
}

// ---- pure formats ----

TEST(ScreenFormats, TwoDotLogoIsHeadThenRedThenBlueAsRgb565) {
    QImage img(2, 1, QImage::Format_RGB888);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 0, 255));
    // The same picture is built twice and only the head's flag differs. Byte 24 must therefore
    // come from the PngHead, not from the format of the QImage.
    for (bool alpha : {false, true}) {
        PngHead head{true, 2, 1, alpha};
        const QByteArray want = hex("0200010004001000") + QByteArray(16, '\0') + char(alpha ? 1 : 0) +
                                QByteArray(7, '\0') + hex("00F81F00");
        EXPECT_EQ(BuildLogoImage(img, head).toHex(), want.toHex()) << alpha;
    }
}

TEST(ScreenFormats, ColumnsComeFirstAndColoursKeepTheirTopBits) {
    QImage img(2, 2, QImage::Format_RGB888);
    img.setPixel(0, 0, qRgb(0x08, 0x04, 0x08)); // lowest bit of each part: 0x0821
    img.setPixel(0, 1, qRgb(0, 0xFF, 0));       // 0x07E0
    img.setPixel(1, 0, qRgb(0xFF, 0xFF, 0xFF)); // 0xFFFF
    img.setPixel(1, 1, qRgb(0x07, 0x03, 0x07)); // below every top bit: 0
    const QByteArray image = BuildLogoImage(img, {true, 2, 2, false});
    // Two bytes a dot, low byte first, going down each column before moving right: (0,0) 0821,
    // (0,1) 07E0, (1,0) FFFF, (1,1) 0000. A row-first walk would swap the middle two.
    EXPECT_EQ(image.mid(kLogoHeadSize).toHex(), QByteArray("2108e007ffff0000"));
}

TEST(ScreenFormats, PngHeadGivesSizeAndTransparency) {
    struct Case {
        QImage::Format format;
        bool transparency;
    } cases[] = {
        {QImage::Format_RGB888, false}, {QImage::Format_ARGB32, true}, {QImage::Format_Grayscale8, false}};
    for (const Case& c : cases) {
        QImage img(7, 3, c.format);
        img.fill(Qt::red);
        // 32 bytes are enough: in a PNG, IHDR stands at byte 12, width and height at 16 and 20,
        // the colour type at 25. The red fill is opaque, so ARGB32 counts as transparent by its
        // colour type and not by its dots.
        const PngHead h = ParsePngHead(pngOf(img).left(32));
        EXPECT_TRUE(h.ok);
        EXPECT_EQ(h.width, 7u);
        EXPECT_EQ(h.height, 3u);
        EXPECT_EQ(h.transparency, c.transparency) << int(c.format);
    }
    EXPECT_FALSE(ParsePngHead(QByteArray(32, 'x')).ok);
    EXPECT_FALSE(
        ParsePngHead(QByteArray("\x89PNG\r\n\x1a\nIHDR", 12)).ok); // IHDR before byte 12 is not looked at

    // "IHDR" late in the 32 bytes: the size is read only when all of it is there.
    const struct {
        int at;
        bool ok;
    } late[] = {{18, true}, {19, true}, {20, true}, {21, false}, {22, false}, {27, false}, {28, false}};
    // The name takes 4 bytes and the two sizes 8, so IHDR may start at 20 at the latest: 20 + 12 =
    // 32. At 21 the last byte of the height is cut off.
    for (const auto& l : late) {
        QByteArray head = QByteArray(l.at, 'x') + "IHDR";
        // Filling with 01 makes both sizes 01010101, whatever the position. The largest position,
        // 28, leaves nothing to fill and the count is 0, not negative.
        head += QByteArray(32 - head.size(), '\x01');
        const PngHead h = ParsePngHead(head);
        EXPECT_EQ(h.ok, l.ok) << l.at;
        // The sizes mean something only when the head was accepted.
        if (h.ok) {
            EXPECT_EQ(h.width, 0x01010101u) << l.at;
            EXPECT_EQ(h.height, 0x01010101u) << l.at;
        }
    }
}

TEST(ScreenFormats, LargestLogoLength) {
    QImage img(kLogoMaxWidth, kLogoMaxHeight, QImage::Format_RGB888);
    img.fill(Qt::white);
    const PngHead h = ParsePngHead(pngOf(img));
    // 153600 bytes of dots and 32 of head make 153632. LogoImageLength must give the same number
    // without building the image, or the two would disagree about the room a logo needs.
    EXPECT_EQ(BuildLogoImage(img, h).size(), 320 * 240 * 2 + 32);
    EXPECT_EQ(LogoImageLength(320, 240), 153632);
}

// The display and labeller kinds send a command and then raw text with name and size; the comma
// after the size ends it. A logo in a list does the same with its id in place of the name, while
// one outside the list puts id and size into a single command. The RFID kind has no such start and
// gives an empty array, which callers must tell from a command.
TEST(ScreenFormats, StartsOfEveryKind) {
    const QByteArray p = QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7);
    struct Case {
        ScreenKind kind;
        bool list;
        QByteArray want;
    } cases[] = {
        {ScreenKind::DisplayFirmware, false,
         p + "do \"download\" \"lcd_firmware\" \"fw.img\"\r\nfw.img,1200,"},
        {ScreenKind::DisplayResources, false,
         p + "do \"download\" \"lcd_resources\" \"fw.img\"\r\nfw.img,1200,"},
        {ScreenKind::LabellerFirmware, false,
         p + "do \"download\" \"labeller_firmware\" \"fw.img\"\r\nfw.img,1200,"},
        {ScreenKind::Logo, true, p + "do \"download\" \"lcd_logo_download\" \"5\"\r\n5,1200,"},
        {ScreenKind::Logo, false, p + "do \"lcd_logo_download\" \"5\" \"1200\"\r\n"},
        {ScreenKind::RfidFirmware, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildScreenStart(c.kind, "fw.img", 1200, "5", c.list), c.want) << int(c.kind);
}

// Some kinds share an end command: labeller firmware ends like display resources in generation 1,
// and RFID firmware like a logo in generation 2. The announcement also varies: the labeller's has
// the length alone, and the logo's is the one that carries an id.
TEST(ScreenFormats, EndCommandsAndAnnouncements) {
    const QByteArray p = QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7);
    struct Case {
        ScreenKind kind;
        QByteArray gen1, gen2;
        QString announcement;
    } cases[] = {
        {ScreenKind::DisplayFirmware, "\"lcd_update\" \"lcd_firmfile\"", "\"lcd_firmware\"",
         "len:1200;type:lcd_firmfile;name:F.img;"},
        {ScreenKind::DisplayResources, "\"lcd_update\" \"lcd_resources\"", "\"lcd_resources\"",
         "len:1200;type:lcd_resources;name:F.img;"},
        {ScreenKind::LabellerFirmware, "\"lcd_update\" \"lcd_resources\"", "\"labeller_firmware\"",
         "len:1200;"},
        {ScreenKind::Logo, "\"lcd_update\" \"lcd_logo\"", "\"update_lcd_logo\"",
         "len:1200;type:lcd_logo;name:F.img;id:5;"},
        {ScreenKind::RfidFirmware, "\"rfid_update\" \"rfid_firmware\"", "\"update_lcd_logo\"",
         "len:1200;type:rfid_firmware;name:F.img;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildScreenEnd(c.kind, true), p + "do " + c.gen1 + "\r\n") << int(c.kind);
        EXPECT_EQ(BuildScreenEnd(c.kind, false), p + "do " + c.gen2 + "\r\n") << int(c.kind);
        EXPECT_EQ(ScreenAnnouncement(c.kind, 1200, "F.img", "5"), c.announcement) << int(c.kind);
    }
    EXPECT_EQ(ScreenKindOf(0, 0), ScreenKind::DisplayFirmware);
    EXPECT_EQ(ScreenKindOf(0, 1), ScreenKind::DisplayResources);
    EXPECT_EQ(ScreenKindOf(0, 2), ScreenKind::LabellerFirmware);
    // The second index chooses among the display kinds under entry 0; under entry 1 the 2 still
    // gives a logo.
    EXPECT_EQ(ScreenKindOf(1, 2), ScreenKind::Logo);
    EXPECT_EQ(ScreenKindOf(2, 0), ScreenKind::RfidFirmware);
}

// The function returns the character it refuses, and an empty text means the name fits. Comma,
// quote and tab would disturb the command or its raw text. Under code page 1252 é has a byte of
// its own and passes, whereas 图 has none and is refused.
TEST(ScreenFormats, NamesThatWouldChangeTheFrameAreRefused) {
    struct Case {
        QString text;
        QString refused;
    } cases[] = {{"logo.png", ""},
                 {"a,b.img", ","},
                 {"a\"b.img", "\""},
                 {"a\tb", "\t"},
                 {QString::fromUtf8("é.img"), ""},
                 {QString::fromUtf8("图.img"), QString::fromUtf8("图")}};
    for (const Case& c : cases)
        EXPECT_EQ(ScreenTextRefusal(c.text, 1252), c.refused) << c.text.toStdString();
}

TEST(ScreenFormats, StatusRecords) {
    // A generation 1 record has 12 bytes: 4 unused here, the value at 4, the state at 8 and 3
    // more.
    auto gen1 = [](uint32_t value, uint8_t state) {
        return QByteArray(4, '\0') + Le32(value) + char(state) + QByteArray(3, '\0');
    };
    using Step = ScreenStatus::Step;
    // Generation 1: the total is the file's KB; done at the total with byte 8 = 0.
    ScreenStatus one(true, 3000);
    EXPECT_EQ(one.Take(gen1(0, 1)), Step::Progress);
    EXPECT_EQ(one.Total(), 3);
    EXPECT_EQ(one.Take(gen1(3, 1)), Step::Progress); // still working
    EXPECT_EQ(one.Take(gen1(3, 0)), Step::Done);
    ScreenStatus bad(true, 3000);
    // State 2 is neither working (1) nor finished (0). It ends the run whatever the value says,
    // and the byte is kept for the message.
    EXPECT_EQ(bad.Take(gen1(1, 2)), Step::Error);
    EXPECT_EQ(bad.ErrorByte(), 2);
    // Generation 2: the first record is the total.
    ScreenStatus two(false, 0);
    EXPECT_EQ(two.Take(Le32(4) + '\0'), Step::Progress);
    EXPECT_FALSE(two.ShowsValue());
    EXPECT_EQ(two.Total(), 4);
    EXPECT_EQ(two.Take(Le32(2)), Step::Progress); // four bytes are a record
    EXPECT_EQ(two.Value(), 2);
    EXPECT_EQ(two.Take(Le32(5) + '\0'), Step::Done); // beyond the total ends it too
}

// ---- whole downloads ----

// Reports after the first may be merged when they come close together (the
// window shows only the newest), so a run is checked by its first and last
// report, its order and how many it may have at most.
void ExpectReports(const QList<std::tuple<qint64, qint64, bool>>& status, qint64 total, qint64 last,
                   int most) {
    // Guards front() and back() below. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_FALSE(status.isEmpty());
    EXPECT_LE(status.size(), most);
    EXPECT_EQ(std::get<1>(status.front()), total);
    EXPECT_TRUE(std::get<2>(status.front()));
    // The last report carries the first-report flag only when it is also the only one.
    EXPECT_EQ(status.back(), std::make_tuple(last, total, status.size() == 1));
    for (int i = 1; i < status.size(); ++i) {
        EXPECT_FALSE(std::get<2>(status[i]));
        EXPECT_LE(std::get<0>(status[i - 1]), std::get<0>(status[i]));
    }
}

// What a run left behind. It starts as Failed, so a job that could not be built, or a worker that
// did not finish in time, does not pass for a success.
struct Outcome {
    TransferOutcome outcome = TransferOutcome::Failed;
    QString message;
    int blocks = 0;
    QList<std::tuple<qint64, qint64, bool>> status;
};

// Runs download jobs on a TransferWorker without any window. A test describes the download with
// plan(), adjusts the plan, the waits or the printer's behaviour, and calls run(), which blocks
// until the worker has finished and the printer has seen the connection close. After that the
// printer's frames and files can be compared without further waiting.
class ScreenDownloads : public ::testing::Test {
protected:
    LangScope lang; // first: outlives every other member
    void SetUp() override {
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer.portString();
        rec.allowAll();
    }
    void TearDown() override {
        {
            // The guard covers only the closing of the port and ends before the library is
            // destroyed.
            const UnnotedExchanges test; // whatever the test left open
            ClosePort();
        }
        PrtLibDestroy();
        gPortString = "USB";
        printer.stop();
    }
    // The bytes go to a real file, because the job is given its path. Id, generation and the
    // finish flags keep their defaults for the test to change.
    ScreenPlan plan(ScreenKind kind, const QString& name, const QByteArray& bytes) {
        dir.write(name, bytes);
        ScreenPlan p;
        p.kind = kind;
        p.path = dir.file(name);
        p.name = name;
        return p;
    }
    Outcome run(const ScreenPlan& p,
                const std::function<void(TransferWorker&, Outcome&)>& whileRunning = {}) {
        // Declared before the worker, so it outlives it: the slots below hold references to it.
        Outcome r;
        TransferJob job;
        // A plan that gives no job returns the default outcome, Failed with an empty message, and
        // no worker is made.
        if (!BuildScreenJob(p, timing, job)) return r;
        TransferWorker w;
        // Each call overwrites the count, so after the run `blocks` is the number given by the
        // last progress signal.
        QObject::connect(&w, &TransferWorker::progress, &w,
                         [&](qint64, qint64, int, double, int blocks) { r.blocks = blocks; });
        QObject::connect(&w, &TransferWorker::status, &w, [&](qint64 v, qint64 t, bool first) {
            r.status.append({v, t, first});
        });
        // The spy and the connections are made before Start(), so that even a job that ends
        // quickly is noticed.
        QSignalSpy done(&w, &TransferWorker::finished);
        EXPECT_TRUE(w.Start(std::move(job)));
        // Runs on the test's thread with the job under way. It gets `r` as filled so far and has
        // to process events itself to see it change.
        if (whileRunning) whileRunning(w, r);
        // The count comes first: wait() returns true only for a new signal, and `finished` may
        // already have arrived while `whileRunning` was processing events.
        EXPECT_TRUE(done.count() > 0 || done.wait(60000));
        // After a timeout there is no signal to take the outcome from, and front() below would
        // fail on the empty list.
        if (done.isEmpty()) return r;
        // The job closed its port: once the printer saw the close, its last
        // frames (an end command nobody waits to see answered) are in the log.
        EXPECT_TRUE(printer.waitConnectionsEnded(15000));
        r.outcome = done.front().at(0).value<TransferOutcome>();
        r.message = done.front().at(1).toString();
        return r;
    }
    std::vector<Frame> textFrames() const {
        std::vector<Frame> out;
        for (const Frame& f : printer.frames())
            if (f.kind == Frame::Kind::Text) out.push_back(f);
        return out;
    }

    PrinterSim printer{QStringLiteral("SIM-200"), 2, sim::kBare};
    RecordingNotifier rec;
    TempDir dir;
    // A copy for each test, read when run() builds the job, so a test changes a wait simply by
    // setting it beforehand.
    TransferTiming timing = fast();
};

TEST_F(ScreenDownloads, DisplayFirmwareStartsWithItsRawTextAndEndsWhenTheReportsReachTheTotal) {
    const QByteArray data = TestPattern(2500);
    const Outcome r = run(plan(ScreenKind::DisplayFirmware, "fw.img", data));
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    EXPECT_EQ(r.message, CurrentLangText("_DownloadSuccess") + "\r\n");
    // 2500 bytes are two blocks of 1024 and a rest of 452.
    EXPECT_EQ(r.blocks, 3);
    const auto f = printer.file("lcd_firmware", "fw.img");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->bytes, data);
    EXPECT_EQ(f->announced, 2500); // from "fw.img,2500,"
    const auto text = textFrames();
    // At least the start and the end command are needed for front() and back() to be different
    // frames.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.front().word, "download");
    EXPECT_EQ(text.back().word, "lcd_firmware");
    // The total first, then 1..3: the last report ends it.
    ExpectReports(r.status, 3, 3, 4);
}

TEST_F(ScreenDownloads, LogoOutsideTheListStartsWithIdAndSize) {
    ScreenPlan p = plan(ScreenKind::Logo, "logo.bmp", TestPattern(1200));
    p.id = "5";
    const Outcome r = run(p);
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    const auto text = textFrames();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front().word, "lcd_logo_download");
    // Outside a list the id and the size travel as arguments of the start command, so no raw text
    // follows it.
    EXPECT_EQ(text.front().args, (QList<QByteArray>{"5", "1200"}));
    EXPECT_EQ(text.back().word, "update_lcd_logo");
    EXPECT_TRUE(printer.file("lcd_logo", "5"));
}

TEST_F(ScreenDownloads, GenerationOneAnnouncesInLowerCaseSendsPacketsAndReadsItsRecords) {
    // The name is in capitals on purpose: both the announcement and the stored file must have it
    // in lower case.
    ScreenPlan p = plan(ScreenKind::DisplayResources, "RES.BIN", TestPattern(3000));
    p.generation1 = true;
    const Outcome r = run(p);
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    const auto text = textFrames();
    // Searched for by its word, since other text frames may come before it. The check after it
    // keeps end() from being dereferenced.
    const auto announce =
        std::find_if(text.begin(), text.end(), [](const Frame& f) { return f.word == "file_info"; });
    ASSERT_NE(announce, text.end());
    EXPECT_EQ(announce->args.value(0), "len:3000;type:lcd_resources;name:res.bin;");
    EXPECT_EQ(text.back().word, "lcd_update");
    EXPECT_EQ(text.back().args, QList<QByteArray>{"lcd_resources"});
    ASSERT_TRUE(printer.file("lcd_resources", "res.bin"));
    // KB installed 0..3 of a total of 3.
    ExpectReports(r.status, 3, 3, 4);
}

TEST_F(ScreenDownloads, GenerationOneStateByte) {
    struct Case {
        std::vector<QByteArray> records;
        TransferOutcome outcome;
        int reports; // at most
        qint64 total, last;
    } cases[] = {
        // Still working at the total, then done.
        {{PrinterSim::screenRecord(true, 0, false), PrinterSim::screenRecord(true, 3, false),
          PrinterSim::screenRecord(true, 3, true)},
         TransferOutcome::Succeeded,
         3, 3, 3},
        // An error state stops it.
        {{PrinterSim::screenRecord(true, 1, false),
          QByteArray(4, '\0') + Le32(2) + char(2) + QByteArray(3, '\0')},
         TransferOutcome::Failed,
         1, 3, 1},
    };
    // In the first case the value 3 arrives twice and only the second record has the finished
    // state, so stopping at the total alone would be too early. In the second case the error
    // record adds no report: one report, value 1, is all that is allowed.
    for (const Case& c : cases) {
        printer.setScreenStatus(c.records);
        ScreenPlan p = plan(ScreenKind::DisplayFirmware, "fw.img", TestPattern(3000));
        p.generation1 = true;
        const Outcome r = run(p);
        EXPECT_EQ(r.outcome, c.outcome) << r.message.toStdString();
        ExpectReports(r.status, c.total, c.last, c.reports);
        if (c.outcome == TransferOutcome::Failed) {
            EXPECT_TRUE(r.message.contains(CurrentLangText("FormDownloadFont_ErrIO")));
            // The state byte is shown as two digits, so state 2 reads 02.
            EXPECT_TRUE(r.message.contains("02")) << r.message.toStdString();
        }
    }
}

TEST_F(ScreenDownloads, RecordsInPiecesAndShortRecords) {
    // Every 5-byte record in two pieces (3 + 2): put together, never out of step.
    printer.setScreenStatusPace(30, 3);
    Outcome r = run(plan(ScreenKind::DisplayResources, "res.bin", TestPattern(3000)));
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    ExpectReports(r.status, 3, 3, 4);
    // Records of 4 bytes are taken as they are.
    printer.setScreenStatusPace(30, 0);
    // The total is 2, then come 1 and 2, which completes it. Were the 9 read as well, it would be
    // the last report or a fourth one, and the check below would fail.
    printer.setScreenStatus(std::vector<QByteArray>{Le32(2), Le32(1), Le32(2), Le32(9) + '\0'});
    r = run(plan(ScreenKind::DisplayResources, "res.bin", TestPattern(3000)));
    EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
    // Nothing is read once the total was reported: the fourth record stays unread.
    ExpectReports(r.status, 2, 2, 3);
}

TEST_F(ScreenDownloads, NoReportsFailsAfterTheSilence) {
    printer.setScreenStatus(std::vector<QByteArray>{});
    // Changes only this test's copy of the waits; the usual 10 seconds would merely make the test
    // slow.
    timing.screenStatusSilenceMs = 400; // nothing comes: the silence ends it
    const Outcome r = run(plan(ScreenKind::DisplayFirmware, "fw.img", TestPattern(100)));
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    // The limit of 400 ms appears in the message as 1.
    EXPECT_EQ(r.message, CurrentLangText("Lang_Xfer_NoStatus").replace("{0}", "1"));
}

TEST_F(ScreenDownloads, CancelWhileTheReportsAreReadEndsAtOnce) {
    // The single record sets a total of 50 that is not reached, so the job keeps waiting for more
    // reports.
    printer.setScreenStatus(std::vector<QByteArray>{PrinterSim::screenRecord(false, 50, false)});
    // Silent for ten minutes: only the cancel ends the run within the runner's ceiling.
    timing.screenStatusSilenceMs = 600000;
    const Outcome r = run(plan(ScreenKind::DisplayFirmware, "fw.img", TestPattern(100)),
                          [&](TransferWorker& w, Outcome& r) {
                              // Waits for the first report, so that the cancel falls into the
                              // reading of reports and not into the start or the blocks. `r` here
                              // is the parameter: the outer one is still being initialised by this
                              // very call.
                              EXPECT_TRUE(SpinUntil([&] { return !r.status.isEmpty(); }));
                              w.Cancel();
                          });
    EXPECT_EQ(r.outcome, TransferOutcome::Cancelled);
}

TEST_F(ScreenDownloads, RefusedOrSilentStartSendsNoBlock) {
    for (bool silent : {false, true}) {
        // The log carries on from one round to the next, so it is emptied before the frames of
        // this round are judged.
        printer.clearFrames();
        if (silent)
            printer.setWordFault("download", sim::Fault::silence());
        else
            printer.pushTransferFault(XferFault::sayNo());
        const Outcome r = run(plan(ScreenKind::DisplayFirmware, "fw.img", TestPattern(3000)));
        EXPECT_EQ(r.outcome, TransferOutcome::Failed);
        // A refusal and a silence end with the same message; the user is not told which it was.
        EXPECT_EQ(r.message, CurrentLangText("msgPNR"));
        // Text frames are allowed, since the start itself is one. What must not appear is a block
        // of file data.
        for (const Frame& f : printer.frames())
            EXPECT_NE(f.kind, Frame::Kind::Block);
    }
}

// The two flags stop at different points. With finishAtOnce the job succeeds after the blocks and
// sends no end command, so the last text frame is still the start. With endThenFinish the end
// command goes out, but no report is read after it. Either way the message names the kind in
// brackets.
TEST_F(ScreenDownloads, FinishWithoutReports) {
    struct Case {
        ScreenKind kind;
        bool atOnce, endThenFinish;
        const char* key;
        QByteArray lastWord; // the last frame: the start, or the end command
    } cases[] = {
        {ScreenKind::DisplayResources, true, false, "cmbDFUType_Item3", "download"},
        {ScreenKind::DisplayFirmware, true, false, "cmbDFUType_Item2", "download"},
        {ScreenKind::LabellerFirmware, false, true, "cmbDFUType_Item5", "labeller_firmware"},
    };
    for (const Case& c : cases) {
        // Without this, a round that sent nothing could be judged by the last frame of the round
        // before.
        printer.clearFrames();
        ScreenPlan p = plan(c.kind, "f.bin", TestPattern(1500));
        p.finishAtOnce = c.atOnce;
        p.endThenFinish = c.endThenFinish;
        const Outcome r = run(p);
        EXPECT_EQ(r.outcome, TransferOutcome::Succeeded);
        EXPECT_EQ(r.message, "[" + CurrentLangText(c.key) + "]" + CurrentLangText("_DownloadSuccess") +
                                 CurrentLangText("Lang_All_00210081_14"));
        EXPECT_EQ(textFrames().back().word, c.lastWord);
        EXPECT_TRUE(r.status.isEmpty());
    }
}

TEST_F(ScreenDownloads, DialogLogoNeedsRoomInTheLogoStore) {
    // The image is built in memory and handed over in the plan, so these plans have no file path.
    auto logo = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB888);
        img.fill(Qt::blue);
        return BuildLogoImage(img, {true, uint32_t(w), uint32_t(h), false});
    };
    struct Case {
        QByteArray image;
        qint64 room;
        bool taken;
    } cases[] = {{logo(320, 240), 320 * 240 * 2 + 32 - 1, false}, {logo(20, 10), 20 * 10 * 2 + 32, true}};
    for (const Case& c : cases) {
        printer.clearFrames();
        printer.setLogoCapacity(uint32_t(c.room));
        ScreenPlan p;
        p.kind = ScreenKind::Logo;
        p.image = c.image;
        p.name = "CBT.png";
        p.id = "7";
        p.dialog = true;
        // With 0 here the printer's own figure decides: the 432-byte logo still goes through.
        p.logoCapacityLimit = 0;
        const Outcome r = run(p);
        const auto text = textFrames();
        ASSERT_FALSE(text.empty());
        // The room is asked for before the start, with the logo's id, so a logo that does not fit
        // costs one question and no data.
        EXPECT_EQ(text.front().word, "lcd_logo_capacity");
        EXPECT_EQ(text.front().args, QList<QByteArray>{"7"});
        if (!c.taken) {
            EXPECT_EQ(r.outcome, TransferOutcome::Failed);
            EXPECT_EQ(r.message, CurrentLangText("mNoSP"));
            EXPECT_EQ(text.size(), 1u); // nothing else went out
        } else {
            EXPECT_EQ(r.outcome, TransferOutcome::Succeeded) << r.message.toStdString();
            EXPECT_EQ(text.back().word, "update_lcd_logo");
            const auto f = printer.file("lcd_logo", "7");
            ASSERT_TRUE(f);
            // The stored bytes equal the prepared image, head included; the job must not convert
            // it a second time.
            EXPECT_EQ(f->bytes, c.image);
        }
    }
}

TEST_F(ScreenDownloads, DeadPrinterFailsBounded) {
    // The port string still points at the stopped printer, so the job has to fail on the
    // connection. run() gives it 60 seconds. TearDown stops the printer again, so stop() has to
    // bear a second call.
    printer.stop();
    const Outcome r = run(plan(ScreenKind::DisplayFirmware, "fw.img", TestPattern(100)));
    EXPECT_EQ(r.outcome, TransferOutcome::Failed);
    // Only the presence of a message is checked, not its wording.
    EXPECT_FALSE(r.message.isEmpty());
}

} // namespace
