// The window driven as a user drives it while the printer answers nothing or
// refuses the connection: every page button and the main reads and writes of
// the pages return within a bound, never report success, and leave the
// window's buttons usable.
#include "EventWait.h"
#include "WindowFixture.h"
#include "printer/PauseScale.h"
#include "tools/ToolServices.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace {

enum class Dead { Silent, Refusing };

struct Click {
    const char* page;   // toolbar button of the page
    const char* button; // button on that page; null: the page switch alone
    // Offered only once the settings were read: a Get with the printer answering comes first.
    bool afterGet = false;
};

// Names in the test list in place of raw bytes.
void PrintTo(const Click& c, std::ostream* os) {
    *os << c.page << (c.button ? std::string(" ") + c.button : std::string());
}
void PrintTo(Dead d, std::ostream* os) {
    *os << (d == Dead::Silent ? "silent" : "refusing");
}

const Click kClicks[] = {
    {"btnT_Config", nullptr},
    {"btnT_Config", "btnGet"},
    {"btnT_Config", "btnSet", true},
    {"btnT_Config", "btnPPLRead"},
    // The settings groups' own Get and Set, read on the window's thread.
    {"btnT_Config", "Button22"},
    {"btnT_Config", "Button23"},
    {"btnT_Config", "Button24"},
    {"btnT_Config", "Button25"},
    {"btnT_Config", "Button26"},
    {"btnT_Config", "Button27"},
    {"btnT_Config", "Button28"},
    {"btnT_Config", "Button29"},
    {"btnT_Config", "Button30"},
    {"btnT_Config", "Button31"},
    {"btnT_Config", "Button32"},
    {"btnT_Config", "Button33"},
    {"btnT_Config", "Button34"},
    {"btnT_Config", "Button35"},
    {"btnT_Config", "Button36"},
    {"btnT_Config", "Button37"},
    {"btnT_Config", "Button38"},
    {"btnT_Config", "Button39"},
    {"btnT_Config", "Button40"},
    {"btnT_Config", "Button41"},
    {"btnT_Config", "btnGetPrinterInfo"},
    {"btnT_Config", "btnGetState"},
    {"btnT_Fonts", nullptr},
    {"btnT_Fonts", "btnGetAllFont"},
    {"btnT_Fonts", "btnDeleteAllFont"},
    {"btnT_Files", nullptr},
    {"btnT_Files", "btnGetAllImage"},
    {"btnT_Files", "btnGetAllTmp"},
    {"btnT_Files", "btnGetAutoTmp"},
    {"btnT_Files", "btnDelAllImage"},
    {"btnT_Files", "btnDelAllTmp"},
    {"btnT_Files", "btnSwitchAutoform"},
    {"btnT_Test", nullptr},
    {"btnT_Test", "btnPrintTestPage"},
    {"btnT_Test", "btnConfigPage"},
    {"btnT_Test", "btnCalibrateSensor"},
    {"btnT_Test", "btnFactoryDefault"},
    {"btnT_Test", "btnDispConfiguration"},
    {"btnT_CT", nullptr},
    {"btnT_CT", "btnReadData"},
    {"btnT_CT", "btnSend"},
    {"btnT_DFU", nullptr},
    {"btnT_DownFontLib", nullptr},
    {"btnT_DownPDF", nullptr},
    {"btnT_DownPDF", "btnGetPDF"},
    {"btnT_DownPDF", "btnDelAllPDF"},
    {"btnT_DownloadCSV", nullptr},
    {"btnT_DownloadCSV", "btnGetCSV"},
    {"btnT_DownloadCSV", "btnDeleteAllCSV"},
    {"btnT_DownloadRFID", nullptr},
    {"btnT_System", nullptr},
};

// Ceilings far above what a click costs: a click that hangs ends the run with
// its name, a pass that never ends (the settings read of every field, about
// 0.6 s per unanswered field at the real schedule) fails the case.
constexpr int kClickCeilingMs = 100000;
constexpr int kPassCeilingMs = 100000;
// The sweep's pauses are a hundredth of their length, so a silent printer
// costs milliseconds; the settings Get against a silent printer keeps the
// real schedule.
constexpr int kShortPausesPerMille = 10;
bool KeepsTheRealSchedule(const Click& c, Dead dead) {
    return dead == Dead::Silent && c.button && std::string(c.button) == "btnGet";
}

class DeadPrinter : public WindowTest, public ::testing::WithParamInterface<std::tuple<Click, Dead>> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        const QString model = neitherListModel();
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        window->Combobox5Change();
        EXPECT_TRUE(settled());
        // The model keeps the simulator as its port through later applications.
        remember(model, "4", printer.portString());
        SetCurrentPortString(printer.portString());
        window->show();
    }
    QAbstractButton* button(const char* name) {
        auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Clicks and checks: back (its time goes to the test's record), no success box or message form.
    void click(QAbstractButton* b, const char* name) {
        const size_t boxesBefore = rec.boxes.size();
        QStringList& shown = dialogTexts;
        shown.clear();
        for (int i = 0; i < 8; ++i)
            rec.onDialog([&shown](QDialog& d) {
                for (QLabel* l : d.findChildren<QLabel*>())
                    shown << l->text();
                for (QPlainTextEdit* e : d.findChildren<QPlainTextEdit*>())
                    shown << e->toPlainText();
                return int(QDialog::Rejected);
            });
        QElapsedTimer t;
        t.start();
        {
            Watchdog dog(name, kClickCeilingMs);
            b->click();
        }
        RecordProperty("click_ms", int(t.elapsed()));
        // Work the click started in the background ends too (a page's reads included).
        EXPECT_TRUE(SpinUntil([&] { return b->isEnabled(); }, kPassCeilingMs)) << name << " stays disabled";
        EXPECT_TRUE(SpinUntil([&] { return !window->PageReadsRunning(); }, kPassCeilingMs)) << name;
        for (size_t i = boxesBefore; i < rec.boxes.size(); ++i)
            shown << rec.boxes[i].text;
        for (const QString& success : {SuccessText(), ToolText("msgSSC"), ToolText("_DownloadSuccess")}) {
            ASSERT_FALSE(success.isEmpty());
            for (const QString& text : shown)
                EXPECT_FALSE(text.contains(success)) << name << " reported success: " << text.toStdString();
        }
    }
    QStringList dialogTexts; // texts of the dialogs and boxes a click brought
};

TEST_P(DeadPrinter, ClickReturnsReportsNoSuccessAndLeavesTheWindowUsable) {
    const auto [c, dead] = GetParam();
    std::optional<ScopedPauseScale> fast; // the printer's pauses once it is dead
    if (dead == Dead::Silent)
        printer.setDiscard(true);
    else
        printer.setRefuseConnections(true);

    QAbstractButton* page = button(c.page);
    ASSERT_NE(page, nullptr);
    if (c.button) {
        // The page opens with the printer answering; its button meets the dead one.
        printer.setDiscard(false);
        printer.setRefuseConnections(false);
        page->click();
        if (c.afterGet) {
            QAbstractButton* get = button("btnGet");
            ASSERT_NE(get, nullptr);
            get->click();
            ASSERT_TRUE(
                SpinUntil([&] { return !window->settingsPages->ReadPassRunning() && get->isEnabled(); },
                          kPassCeilingMs));
        }
        // The page's own reads end first: its buttons are greyed while they hold the port.
        ASSERT_TRUE(SpinUntil([&] { return !window->PageReadsRunning(); }, kClickCeilingMs));
        if (!KeepsTheRealSchedule(c, dead)) fast.emplace(kShortPausesPerMille);
        if (dead == Dead::Silent)
            printer.setDiscard(true);
        else
            printer.setRefuseConnections(true);
        QAbstractButton* b = button(c.button);
        ASSERT_NE(b, nullptr);
        if (!b->isEnabled()) GTEST_SKIP() << c.button << " is not offered for this model";
        click(b, c.button);
    } else {
        fast.emplace(kShortPausesPerMille);
        click(page, c.page);
    }
    // Every page stays reachable, and the port is not left held open.
    EXPECT_TRUE(SpinUntil([] { return gPortOpen.load() == 0; }, kClickCeilingMs)) << "port left open";
    for (QToolButton* tb : window->findChildren<QToolButton*>()) {
        if (!tb->objectName().startsWith("btnT_")) continue;
        EXPECT_TRUE(tb->isEnabled()) << tb->objectName().toStdString() << " left disabled";
    }
}

std::string ClickName(const ::testing::TestParamInfo<std::tuple<Click, Dead>>& info) {
    const auto [c, dead] = info.param;
    std::string n = c.page;
    if (c.button) n += std::string("_") + c.button;
    n += dead == Dead::Silent ? "_Silent" : "_Refusing";
    return n;
}

INSTANTIATE_TEST_SUITE_P(Sweep, DeadPrinter,
                         ::testing::Combine(::testing::ValuesIn(kClicks),
                                            ::testing::Values(Dead::Silent, Dead::Refusing)),
                         ClickName);

} // namespace
