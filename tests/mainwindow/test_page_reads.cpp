// Opening a page that reads the printer, through the window offscreen and the
// simulator: the page is in front at once, the reads run on a worker that
// holds the port behind the busy panel, the window's thread stays live while
// they wait, and what they found reaches the window when they end. A switch
// while another job holds the port sends nothing; a switch while the reads run
// drops them.
#include "EventWait.h"
#include "PageReadModels.h"
#include "WindowFixture.h"
#include "printer/PauseScale.h"
#include "printer/PortHolder.h"
#include "transfer/TransferState.h"

#include "ui_PageFiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <atomic>
#include <memory>
#include <optional>

namespace {

struct PageRow {
    const char* button; // toolbar button
    PageModel model;
    QStringList wire; // the reads' text frames in order; empty: the page reads nothing
};

// The printer answers the version query with a text of the second generation.
const PageRow kPages[] = {
    {"btnT_Files",
     PageModel::PrinterLanguage,
     {"getval use_capacity", "getval remain_capacity", "getval ppl", "getval dpi"}},
    {"btnT_Fonts",
     PageModel::PrinterLanguage,
     {"getval use_capacity", "getval remain_capacity", "getval ppl"}},
    {"btnT_DownloadCSV",
     PageModel::VersionQuery,
     {"getval printer_version", "getval printer_version", "getval use_capacity", "getval remain_capacity"}},
    {"btnT_DownPDF",
     PageModel::VersionQuery,
     {"getval printer_version", "getval printer_version", "getval use_capacity", "getval remain_capacity"}},
    {"btnT_DownloadRFID",
     PageModel::VersionQuery,
     {"getval printer_version", "getval printer_version", "getval use_capacity", "getval remain_capacity"}},
    {"btnT_DFU",
     PageModel::VersionQuery,
     {"getval printer_version", "getval use_capacity", "getval remain_capacity"}},
    {"btnT_DownFontLib",
     PageModel::VersionQuery,
     {"getval printer_version", "getval use_capacity", "getval remain_capacity"}},
    {"btnT_DFU", PageModel::Neither, {}},
    {"btnT_Config", PageModel::Neither, {}},
    {"btnT_Test", PageModel::Neither, {}},
    {"btnT_CT", PageModel::Neither, {}},
    {"btnT_System", PageModel::Neither, {}},
};

class PageReads : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        window->show();
    }
    // The row's model applied, with the simulator as its port.
    void use(const PageRow& row) {
        const QString model = PageModelOf(row.model);
        ASSERT_FALSE(model.isEmpty());
        models({model});
        remember(model, "4", printer.portString());
        pick(model);
        printer.setText("printer_version", "V20.1");
        applyModel();
        ASSERT_EQ(gPortString.get(), printer.portString());
        ASSERT_EQ(ProtocolGen, 1 + (InVersionQueryList(model) ? 0 : 1));
        printer.setText("printer_version", "V10.4");
        printer.clearFrames();
        rec.boxes.clear();
    }
    QToolButton* button(const PageRow& row) {
        return window->findChild<QToolButton*>(QString::fromLatin1(row.button));
    }
    QStringList words() const {
        QStringList w;
        for (const sim::Frame& f : printer.frames())
            if (f.kind == sim::Frame::Kind::Text) w << QString::fromLatin1(f.verb + " " + f.word);
        return w;
    }
    QString space() const { return window->findChild<QLabel*>("lblSpace_PDF")->text(); }
    bool pageShown(const PageRow& row) {
        QWidget* page = window->CurrentPage();
        return page && page->isVisible() && button(row)->isChecked();
    }
    QStringList boxTexts() const {
        QStringList t;
        for (const MsgRequest& b : rec.boxes)
            t << b.text;
        return t;
    }
};

} // namespace

// Each page reads what it needs in order on one port, and the window shows
// what came: the generation, the storage figures, the printer language and
// the resolution. The page is in front before any of it.
TEST_F(PageReads, EachPageReadsOnOnePortAndTheWindowTakesWhatCame) {
    printer.setText("dpi", "300");
    for (const PageRow& row : kPages) {
        SCOPED_TRACE(std::string(row.button) + " " + PageModelOf(row.model).toStdString());
        use(row);
        const int generation = ProtocolGen;
        gPrinterFreeBytes = -1;
        window->findChild<QLabel*>("lblSpace_PDF")->clear();
        gPrinterLanguage.clear();
        window->ShowDpiText("203");
        const int connections = printer.connectionsAccepted();

        button(row)->click();
        EXPECT_TRUE(pageShown(row)) << "in front at once";
        EXPECT_EQ(window->PageReadsRunning(), !row.wire.isEmpty());
        EXPECT_EQ(window->ui->pnlWaiting->isHidden(), row.wire.isEmpty()) << "the busy panel while they run";
        ASSERT_TRUE(settled());

        EXPECT_TRUE(pageShown(row));
        EXPECT_TRUE(window->ui->pnlWaiting->isHidden());
        EXPECT_EQ(words(), row.wire);
        EXPECT_EQ(printer.connectionsAccepted(), connections + (row.wire.isEmpty() ? 0 : 1));
        EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join(" | ").toStdString();
        if (row.wire.isEmpty()) {
            EXPECT_EQ(gPrinterFreeBytes.load(), -1);
            continue;
        }
        EXPECT_EQ(gPrinterFreeBytes.load(), int64_t(printer.freeBytes()));
        EXPECT_TRUE(space().contains(QLocale().toString(qlonglong(printer.freeBytes()))))
            << space().toStdString();
        if (row.wire.contains("getval printer_version")) {
            EXPECT_EQ(ProtocolGen, 2) << "the printer's generation";
        } else {
            EXPECT_EQ(ProtocolGen, generation);
        }
        EXPECT_EQ(gPrinterLanguage, row.wire.contains("getval ppl") ? "zpl" : "");
        EXPECT_EQ(window->uiFiles->cmbDpi->currentText(), row.wire.contains("getval dpi") ? "300" : "203");
    }
}

// Against a printer that answers nothing: a call queued on the window's
// thread while the reads wait for their first answer runs before they end,
// the starters are greyed meanwhile, and once the reads gave up the page is
// still in front, the busy panel gone, and nothing of the window changed.
TEST_F(PageReads, ASilentPrinterKeepsTheWindowLiveAndThePageShown) {
    const ScopedPauseScale fast(10);
    for (const PageRow& row : kPages) {
        if (row.wire.isEmpty()) continue;
        SCOPED_TRACE(std::string(row.button) + " " + PageModelOf(row.model).toStdString());
        use(row);
        // Every query of the reads goes unanswered, whichever words the generation picks.
        for (int i = 0; i < 32; ++i)
            printer.pushFault(sim::Fault::silence());
        const int generation = ProtocolGen;
        const int64_t freeBefore = gPrinterFreeBytes.load();
        const QString spaceBefore = space();

        struct Seen {
            std::atomic<bool> posted{false};
            bool ran = false, running = false, panel = false, page = false, greyed = false;
        };
        auto seen = std::make_shared<Seen>();
        // Posted as the first query reaches the printer: the reads wait for
        // its answer, so the call comes before their end on the window's queue.
        printer.setObserver([this, seen, row](const sim::Frame&) {
            if (seen->posted.exchange(true)) return;
            QMetaObject::invokeMethod(
                window,
                [this, seen, row] {
                    seen->ran = true;
                    seen->running = window->PageReadsRunning() && PortHolder::instance().held();
                    seen->panel = !window->ui->pnlWaiting->isHidden();
                    seen->page = pageShown(row);
                    seen->greyed = !window->ui->Combobox5->isEnabled();
                },
                Qt::QueuedConnection);
        });
        button(row)->click();
        ASSERT_TRUE(SpinUntil([&] { return seen->ran; }));
        EXPECT_TRUE(seen->running) << "the window's thread ran while the reads waited";
        EXPECT_TRUE(seen->panel);
        EXPECT_TRUE(seen->page);
        EXPECT_TRUE(seen->greyed) << "the model choice is greyed while the port is held";
        ASSERT_TRUE(settled());
        printer.setObserver(nullptr);
        printer.clearFaults();

        EXPECT_TRUE(pageShown(row));
        EXPECT_TRUE(window->ui->pnlWaiting->isHidden());
        EXPECT_TRUE(window->ui->Combobox5->isEnabled());
        EXPECT_EQ(ProtocolGen, generation) << "no answer keeps the generation";
        EXPECT_EQ(gPrinterFreeBytes.load(), freeBefore);
        EXPECT_EQ(space(), spaceBefore);
        EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join(" | ").toStdString();
    }
}

// While another job holds the port a page opens without its reads: the busy
// box, nothing on the wire, no connection.
TEST_F(PageReads, ASwitchWhileAnotherJobHoldsThePortSendsNothing) {
    for (const PageRow& row : kPages) {
        if (row.wire.isEmpty()) continue;
        SCOPED_TRACE(std::string(row.button) + " " + PageModelOf(row.model).toStdString());
        use(row);
        const int connections = printer.connectionsAccepted();
        const int other = 0;
        ASSERT_TRUE(PortHolder::instance().take(&other));
        button(row)->click();
        EXPECT_TRUE(pageShown(row));
        EXPECT_FALSE(window->PageReadsRunning());
        EXPECT_TRUE(window->ui->pnlWaiting->isHidden());
        EXPECT_EQ(boxTexts(), QStringList{PortBusyText()});
        PortHolder::instance().give(&other);
        ASSERT_TRUE(settled());
        EXPECT_TRUE(printer.waitConnectionsEnded(10000));
        EXPECT_TRUE(words().isEmpty()) << words().join(" | ").toStdString();
        EXPECT_EQ(printer.connectionsAccepted(), connections);
    }
}

// A switch while the reads wait cancels them and drops what they had found;
// the new page's reads follow on a port of their own, after the first let go.
TEST_F(PageReads, ASwitchWhileThePageReadsDropsThemAndTheNextPageReadsAfter) {
    const PageRow& files = kPages[0];
    use(files);
    // The resolution's answer never comes, and the Files page's reads wait for
    // it until they are cancelled: the pause of that wait is a thousand times
    // its length (set as the printer language is asked, before the wait begins).
    printer.setWordFault("dpi", sim::Fault::held());
    std::optional<ScopedPauseScale> longer;
    std::atomic<bool> armed{false};
    printer.setObserver([&](const sim::Frame& f) {
        if (f.word == "ppl" && armed.exchange(false)) longer.emplace(1000 * 1000);
    });
    auto askedDpi = [&] { return words().contains("getval dpi"); };
    gPrinterFreeBytes = -1;
    window->findChild<QLabel*>("lblSpace_PDF")->clear();
    gPrinterLanguage.clear();

    struct Case {
        const char* to;
        bool reads; // the page switched to reads the printer
    } const cases[] = {{"btnT_Config", false}, {"btnT_Fonts", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        printer.clearFrames();
        armed = true;
        window->TBClick(window->ui->btnT_Files);
        ASSERT_TRUE(SpinUntil(askedDpi)) << "the storage figures and the language came";
        QToolButton* to = window->findChild<QToolButton*>(QString::fromLatin1(c.to));
        to->click();
        longer.reset(); // the next page's reads keep the usual pauses
        EXPECT_TRUE(to->isChecked());
        ASSERT_TRUE(settled());
        EXPECT_TRUE(window->ui->pnlWaiting->isHidden());
        EXPECT_TRUE(to->isChecked());
        EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join(" | ").toStdString();
        EXPECT_EQ(window->uiFiles->cmbDpi->currentText(), "203") << "no resolution came";
        if (!c.reads) {
            EXPECT_EQ(gPrinterFreeBytes.load(), -1) << "the figures read were dropped";
            EXPECT_EQ(space(), "");
            EXPECT_EQ(gPrinterLanguage, "");
            continue;
        }
        // One connection after the other, never two at once.
        const std::vector<sim::Frame> frames = printer.frames();
        ASSERT_FALSE(frames.empty());
        const int first = frames.front().connection;
        int switched = -1;
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].connection != first) {
                switched = int(i);
                break;
            }
        ASSERT_GT(switched, 0) << "the Font page's reads came on a port of their own";
        for (size_t i = switched; i < frames.size(); ++i)
            EXPECT_NE(frames[i].connection, first) << "frame " << i << " of the dropped reads";
        QStringList after;
        for (size_t i = switched; i < frames.size(); ++i)
            after << QString::fromLatin1(frames[i].verb + " " + frames[i].word);
        EXPECT_EQ(after, kPages[1].wire);
        EXPECT_EQ(gPrinterFreeBytes.load(), int64_t(printer.freeBytes())) << "the Font page's figures";
        EXPECT_EQ(gPrinterLanguage, "zpl");
    }
    printer.setObserver(nullptr);
    printer.releaseHeld();
}
