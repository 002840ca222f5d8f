// The global state object's services: the busy panel and the responsive delay
// under queued user input, the small setters, and the edition-override dialog.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/FormTestCfg.h"
#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

class GlobalVarTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAppFolderOverride(app.path());
        SetMarkerRoot(app.path());
        qputenv("LOCALAPPDATA", app.path().toUtf8());
        app.write("Option.ini", "[Option]\r\nToolType=Zelto\r\nOemCo=Zelto_QARN\r\n");
    }
    void TearDown() override {
        FreeGlobalVar();
        gDebugAsked = false;
        gDebugAnswer = false;
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
    }
    TempDir app;
    RecordingNotifier rec;
};

// A click as the window system delivers it: queued until the event loop runs.
void queueClick(QWidget& window, QWidget& target) {
    QWindow* handle = window.windowHandle();
    const QPointF local = target.mapTo(&window, target.rect().center());
    const QPointF global = window.mapToGlobal(local.toPoint());
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Async>(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                                                    QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Async>(handle, local, global, Qt::NoButton, Qt::LeftButton,
                                                    QEvent::MouseButtonRelease);
}

} // namespace

TEST_F(GlobalVarTest, ClicksQueuedDuringAStepWaitForItsEnd) {
    CreateGlobalVar(false, false);
    QWidget window;
    window.resize(600, 400);
    auto* button = new QPushButton("Get", &window);
    button->setGeometry(20, 20, 120, 30);
    auto* panel = new QLabel(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // The window-system path must deliver such a click at all.
    queueClick(window, *button);
    ASSERT_TRUE(SpinUntil([&] { return clicks == 1; }, 30000)) << clicks;

    // During a step the panel is drawn and the delay waits, but the click stays queued.
    queueClick(window, *button);
    gGlobalVar->ShowBusyPanel(&window, panel, 200, "busy");
    EXPECT_EQ(clicks, 1) << "a queued click started a second step while the panel was shown";
    queueClick(window, *button);
    gGlobalVar->Delay(120);
    EXPECT_EQ(clicks, 1) << "a queued click ran inside the delay";
    EXPECT_FALSE(panel->isHidden());
    gGlobalVar->HideBusyPanel();
    // Once the step is over the event loop delivers both.
    ASSERT_TRUE(SpinUntil([&] { return clicks == 3; }, 30000)) << clicks;
}

// The edition-override dialog of debug mode.
TEST_F(GlobalVarTest, TestConfigurationDialogLeftAloneClosesAfterOneSecond) {
    qint64 openMs = -1;
    bool guardClosed = false;
    rec.onDialog([&](QDialog& d) {
        QTimer guard; // bounds the test if the dialog never closes
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &d, [&] {
            guardClosed = true;
            d.reject();
        });
        guard.start(60000);
        QElapsedTimer t;
        t.start();
        const int r = d.exec();
        openMs = t.elapsed();
        return r;
    });
    gDebugAsked = true;
    gDebugAnswer = true;
    CreateGlobalVar(true, true);
    ASSERT_TRUE(gGlobalVar->DebugMode);
    EXPECT_EQ(rec.dialogsRun, 1);
    EXPECT_GE(openMs, 900);
    EXPECT_FALSE(guardClosed) << "closed by the guard, not by its own timer";
    // Its results are empty, so start-up went on with Option.ini.
    EXPECT_EQ(gGlobalVar->ToolType, "Zelto");
    EXPECT_EQ(gGlobalVar->OemCo, "Zelto_QARN");
}

TEST(TestConfigurationDialog, ChangeTakesBothTextsOnlyWhenNeitherIsEmpty) {
    const struct {
        const char* tool;
        const char* oem;
        const char* wantTool;
        const char* wantOem;
    } cases[] = {
        {"Zelto", "Zelto_Kelvor", "Zelto", "Zelto_Kelvor"},
        {"Zelto", "", "", ""},
        {"Zelto", "Zelto_typed", "Zelto", "Zelto_typed"},
    };
    for (const auto& c : cases) {
        TfrmTestCfg d;
        d.tmCloseF.stop();
        d.findChild<QComboBox*>("cmbOemCo")->setEditText(c.oem);
        ASSERT_EQ(d.findChild<QComboBox*>("cmbToolType")->currentText(), c.tool);
        d.findChild<QPushButton*>("btnChangeA")->click();
        EXPECT_EQ(d.ResultToolType, c.wantTool) << c.oem;
        EXPECT_EQ(d.ResultOemCo, c.wantOem) << c.oem;
    }
}
