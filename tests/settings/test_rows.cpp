// Row layout of the settings pages and the DPL user-code rows.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "WindowExchanges.h"
#include "core/SlotGuard.h"
#include "core/Worker.h"
#include "printer/KeyCmd.h"
#include "printer/mdlPrtPort.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "settings/mdlPub_Obj_Ult_PrtPara.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct RowSpec {
    int height;
    bool visible;
};

// A page with one label per row; returns the manager that owns the rows.
struct Page {
    // Declared before the rows and the label list, so it is destroyed last; it is the parent of
    // the labels and frees them.
    QWidget page;
    TObj_Ult_PrtParaManage rows;
    std::vector<QLabel*> labels;
    explicit Page(const std::vector<RowSpec>& specs) {
        for (size_t i = 0; i < specs.size(); ++i) {
            auto* l = new QLabel(&page);
            // Each label gets its own x and a y that no case expects, so the test can tell that a
            // relayout moved y and left x alone.
            l->move(10 + int(i), 999);
            labels.push_back(l);
            auto* row = new TObj_Ult_PrtPara;
            row->AddControl(l);
            row->Height = specs[i].height;
            row->Visible = specs[i].visible;
            row->Name = QString("row%1").arg(i);
            rows.AddRow(row);
        }
        // A new widget counts as hidden until it or its parent is shown. Showing the page shows
        // the labels too, so a label found hidden later was hidden by the row code.
        page.show();
    }
};

} // namespace

// The bottom includes the gap after the last visible row. With top 6 and heights 21 and 13, the
// rows start at 6 and 6 + 21 + 6 = 33, and the bottom is 33 + 13 + 6 = 52. With no visible row the
// bottom equals the top.
TEST(RowLayout, StacksVisibleRowsSixPixelsApart) {
    struct Case {
        const char* name;
        std::vector<RowSpec> rows;
        int top;
        std::vector<int> tops; // -1: hidden
        int bottom;
        int visible;
    } cases[] = {
        {"no rows", {}, 6, {}, 6, 0},
        {"no visible row", {{21, false}, {13, false}}, 6, {-1, -1}, 6, 0},
        {"two rows", {{21, true}, {13, true}}, 6, {6, 33}, 52, 2},
        {"hidden middle row leaves no gap", {{21, true}, {40, false}, {13, true}}, 6, {6, -1, 33}, 52, 2},
        {"first row hidden", {{21, false}, {13, true}}, 0, {-1, 0}, 19, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p(c.rows);
        // Neither this value nor the 99 below is a possible result, so both must be overwritten by
        // Relayout, even for an empty list; a count added to the old one would show.
        int bottom = -12345;
        p.rows.VisibleCount = 99;
        p.rows.Relayout(c.top, bottom);
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_EQ(p.rows.VisibleCount, c.visible);
        for (size_t i = 0; i < c.tops.size(); ++i) {
            QLabel* l = p.labels[i];
            EXPECT_EQ(l->x(), 10 + int(i)) << "left edges stay";
            if (c.tops[i] < 0) {
                EXPECT_TRUE(l->isHidden()) << i;
            } else {
                EXPECT_FALSE(l->isHidden()) << i;
                EXPECT_EQ(l->y(), c.tops[i]) << i;
            }
        }
    }
}

TEST(RowLayout, RowsDoNotOwnTheirControlsAndSurviveTheirDeletion) {
    QWidget page;
    // A QPointer turns null when its object is deleted, which lets the test see who is still alive
    // without touching freed memory.
    QPointer<QLabel> kept = new QLabel(&page);
    QPointer<QLabel> gone = new QLabel(&page);
    {
        TObj_Ult_PrtParaManage rows;
        auto* row = new TObj_Ult_PrtPara;
        row->AddControl(kept);
        row->AddControl(gone);
        row->Height = 10;
        rows.AddRow(row);
        delete gone.data(); // the form frees a control the row still lists
        int bottom = 0;
        rows.Relayout(0, bottom);
        // The row still counts with one of its two controls gone: its height 10 plus the gap of 6.
        EXPECT_EQ(bottom, 16);
        rows.Clear();
        EXPECT_TRUE(rows.Rows.empty());
    }
    // The manager and its rows are gone by now; the label lives on because its parent page owns
    // it.
    EXPECT_FALSE(kept.isNull());
}

namespace {

// The DPL scroll box with the four user-code rows of a model that has the given codes.
class UserCodes : public ::testing::Test {
protected:
    // The feature check must be in place before the rows are built, since building decides which
    // are enabled. The lambda copies the codes because it is kept in the manager after this call
    // returns.
    void build(QSet<QString> codes) {
        box.resize(400, 300);
        m.SetScrollBox(&box);
        m.LabelLeft = 4;
        m.ValueLeft = 150;
        m.ValueWidth = 50;
        m.HintLeft = 210;
        m.HasFeature = [codes](const QString& key) {
            // The underscore after the code makes the whole code name match, so a short code
            // cannot match a longer one that merely starts with it.
            for (const QString& c : codes)
                if (key.startsWith("FTNNo_DplUserCode" + c + "_")) return true;
            return false;
        };
        // The build order after clearing fixes the row indexes the tests use: 0 SOH, 1 STX, 2 CR,
        // 3 CNTBY.
        m.Clear();
        m.BuildUserCodeSoh();
        m.BuildUserCodeStx();
        m.BuildUserCodeCr();
        m.BuildUserCodeCntby();
    }
    // The order matters: the port string is taken from the simulator once it has started, and the
    // port is opened only after the library exists and the global port string is set.
    void startPrinter(int generation) {
        printer = std::make_unique<sim::PrinterSim>("SIM-200", generation, sim::kBare);
        sim::loadDefaultState(*printer);
        ASSERT_TRUE(printer->start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer->portString();
        AllowWindowThreadExchanges(
            "the test thread runs the rows' reads and writes as the pass's worker does");
        ASSERT_TRUE(OpenCurrentPort());
    }
    // Undoes startPrinter, closing the port before the library and the simulator go away. The port
    // string is global, so it is put back for the tests that follow; tests without a printer skip
    // all this.
    void TearDown() override {
        if (printer) {
            ClosePort();
            PrtLibDestroy();
            gPortString = "USB";
            printer->stop();
        }
    }
    // Declared before the manager, so the manager is destroyed while the scroll box and its child
    // edits still exist.
    QWidget box;
    TObj_Ult_DynamicParaManage m;
    std::unique_ptr<sim::PrinterSim> printer;
    RecordingNotifier rec;
};

} // namespace

TEST_F(UserCodes, RowsOfCodesTheModelLacksAreBuiltDisabled) {
    build({"Soh", "Cr"});
    ASSERT_EQ(m.Rows.size(), 4u);
    const QStringList names = {"DynamicPara_UserCodeSoh", "DynamicPara_UserCodeStx", "DynamicPara_UserCodeCr",
                               "DynamicPara_UserCodeCntby"};
    const bool enabled[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i) {
        const auto& row = m.Rows[i];
        EXPECT_EQ(row->Name, names[i]);
        EXPECT_TRUE(row->Visible);
        // The controls are always label, value, hint in that order, and only the middle one is
        // marked as a value.
        ASSERT_EQ(row->Controls.size(), 3u);
        EXPECT_FALSE(row->Controls[0]->IsValue);
        EXPECT_TRUE(row->Controls[1]->IsValue);
        EXPECT_FALSE(row->Controls[2]->IsValue);
        EXPECT_EQ(row->Height, row->Controls[1]->Control->height());
        for (const auto& h : row->Controls) {
            EXPECT_EQ(h->Control->parentWidget(), &box);
            EXPECT_EQ(h->Control->isEnabled(), enabled[i]) << i;
        }
        EXPECT_EQ(GetDynamicParaText(row->Controls[2].get()), "00~FF");
    }
    EXPECT_EQ(m.SohValue->x(), 150);
    EXPECT_EQ(m.SohValue->width(), 50);
    EXPECT_EQ(m.CntbyHint->x(), 210);
    EXPECT_TRUE(m.SohLabel->isReadOnly());
    EXPECT_FALSE(m.SohValue->isReadOnly());
}

TEST_F(UserCodes, ReadCountsOnlyTheModelsCodes) {
    startPrinter(2);
    printer->setText("soh_code", "5E");
    printer->setText("cr_code", "0D");
    build({"Soh", "Cr"});
    // Starting above zero shows that the pass adds to the caller's counter: 3 plus the two codes
    // the model has gives 5. STX and CNTBY are not counted.
    int counter = 3;
    bool ok = false;
    m.ReadValues(true, counter, 1, 2, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(m.SohValue->text(), "5E");
    EXPECT_EQ(m.CrValue->text(), "0D");
    EXPECT_EQ(m.StxValue->text(), "");
}

TEST_F(UserCodes, GenerationOneShowsTheByteInDecimal) {
    startPrinter(1);
    // The raw byte 31 is 1F in hex, yet the edit must show "31". The counter stays 0 because the
    // first argument of ReadValues is false here.
    printer->setKey(ParamIds::DplSohCode, QByteArray(1, char(31)));
    build({"Soh"});
    int counter = 0;
    bool ok = false;
    m.ReadValues(false, counter, 1, 1, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(m.SohValue->text(), "31");
}

TEST_F(UserCodes, FirstFailedReadStopsThePass) {
    startPrinter(2);
    printer->setText("soh_code", "01");
    printer->setText("stx_code", "02");
    printer->setText("cr_code", "03");
    build({"Soh", "Stx", "Cr"});
    // A marker text: if the pass went on after the SOH failure, it would be replaced by the
    // printer's "02".
    m.StxValue->setText("AA");
    printer->pushFault(sim::Fault::silence()); // first exchange: SOH
    int counter = 0;
    bool ok = true;
    m.ReadValues(true, counter, 1, 2, ok);
    EXPECT_FALSE(ok);
    // The failed read itself is counted; the two codes after it are not.
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(m.SohValue->text(), "");
    EXPECT_EQ(m.StxValue->text(), "AA");
    EXPECT_EQ(m.CrValue->text(), "");
}

TEST_F(UserCodes, ReadFromAWorkerThreadSetsTheEditOnTheUiThread) {
    startPrinter(2);
    printer->setText("soh_code", "7B");
    build({"Soh"});
    bool ok = false;
    int counter = 0;
    QThread* setOn = nullptr;
    // Connected without a context object, the lambda runs directly on whichever thread changes the
    // text, so it records that thread.
    QObject::connect(m.SohValue, &QLineEdit::textChanged, [&] { setOn = QThread::currentThread(); });
    // Taken on the window's thread before the worker starts; the worker then reads from this
    // context.
    const TDplReadContext context = m.ReadContext();
    Worker worker;
    bool finished = false;
    // With the box as context the lambda runs on the box's thread, inside processEvents below, so
    // the plain bool is not shared between threads.
    QObject::connect(&worker, &Worker::finished, &box, [&] { finished = true; });
    ASSERT_TRUE(worker.start("20240101_000001", [&](const std::atomic<bool>& stop) {
        m.ReadValues(context, false, counter, 1, 2, ok, &stop);
    }));
    QElapsedTimer t;
    t.start();
    while (!finished && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m.SohValue->text(), "7B");
    EXPECT_EQ(setOn, QCoreApplication::instance()->thread());
}

// The window stops the worker while it is handing a value over, without
// processing events meanwhile: the worker must not wait for the window.
TEST_F(UserCodes, StoppingAWorkerMidPassNeitherHangsNorLosesTheValueOnItsWay) {
    startPrinter(2);
    printer->setText("soh_code", "01");
    printer->setText("stx_code", "02");
    build({"Soh", "Stx"});
    const TDplReadContext context = m.ReadContext();
    // Only codes the model has get into the context, two of the four rows here.
    ASSERT_EQ(context.rows.size(), 2u);
    std::atomic<const std::atomic<bool>*> stopFlag{nullptr};
    std::atomic<bool> handedOver{false};
    // Runs on the worker as it hands the first value over; holds it there until the stop.
    QObject::connect(
        &m, &TObj_Ult_DynamicParaManage::ValueRead, &m,
        [&] {
            // Runs on the worker because the connection is direct. The flag pointer is already
            // set, as the worker's function stores it before it calls ReadValues.
            handedOver = true;
            QElapsedTimer t;
            t.start();
            while (!stopFlag.load()->load() && t.elapsed() < 60000)
                QThread::msleep(1);
        },
        Qt::DirectConnection);
    bool ok = true;
    int counter = 0;
    auto worker = std::make_unique<Worker>();
    ASSERT_TRUE(worker->start("20240101_000002", [&](const std::atomic<bool>& stop) {
        stopFlag = &stop;
        m.ReadValues(context, true, counter, 1, 2, ok, &stop);
    }));
    QElapsedTimer t;
    t.start();
    // Sleeps instead of processing events, so the value handed over stays queued and cannot reach
    // the edit yet.
    while (!handedOver && t.elapsed() < 60000)
        QThread::msleep(1);
    ASSERT_TRUE(handedOver);
    {
        // This thread handles no events while it waits in reset, so a worker that needed the
        // window to take the value would block both for good.
        Watchdog dog("stopping the worker mid hand-over", 30000);
        worker.reset(); // raises the flag and waits
    }
    // A stopped pass reports failure although the SOH read succeeded; that read is counted, and
    // STX is never asked for.
    EXPECT_FALSE(ok);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(printer->frames().size(), 1u) << "no exchange after the stop";
    EXPECT_EQ(m.SohValue->text(), "");
    // The queued value outlives the worker that sent it and is delivered only now.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.SohValue->text(), "01");
    EXPECT_EQ(m.StxValue->text(), "");
}

TEST_F(UserCodes, ValueEditsTakeHexDigitsInUpperCase) {
    build({"Soh"});
    QLineEdit* e = m.SohValue;
    e->setFocus();
    QTest::keyClicks(e, "a1g-F");
    // The "g" and "-" are dropped and the rest is raised to upper case. Text set by code is raised
    // too, as "bc" shows below.
    EXPECT_EQ(e->text(), "A1F");
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "A1");
    e->setText("bc");
    EXPECT_EQ(e->text(), "BC");
}

TEST_F(UserCodes, ClearFreesTheEditsAndRefusesForeignControls) {
    build({"Soh"});
    QPointer<QLineEdit> value = m.SohValue;
    m.Rows[0]->Clear();
    // Null at once, without an event loop turn, so the edit is deleted directly and not by a
    // deferred delete.
    EXPECT_TRUE(value.isNull());
    EXPECT_TRUE(m.Rows[0]->Controls.empty());

    TObj_Ult_DynamicPara row;
    auto* h = new TObj_Ult_CtlOfDynamicPara;
    // A label on the stack stands for a control the row must not delete; Clear has to throw
    // instead of freeing it.
    QLabel label;
    h->Control = &label;
    row.AddCtl(h);
    try {
        row.Clear();
        FAIL() << "no error";
    } catch (const LablynError& e) {
        EXPECT_EQ(e.text(), "ERRNO:20210722_161900");
    }
    // The row is declared before the label and so destroyed after it; emptying the list keeps its
    // destructor from meeting a pointer to the dead label.
    row.Controls.clear();
}
