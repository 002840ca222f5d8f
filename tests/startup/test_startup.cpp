/*
 * Checks the order of startup and shutdown, the command line switches and how the global state
 * object is set up. The order tests run RunStartup and FreeGlobalObjects on a table of steps that
 * only note their names, so the whole sequence can be compared as a list of strings without
 * building a form. The GlobalVarTest cases call the real CreateGlobalVar on temporary folders,
 * while a RecordingNotifier stands in for the user at boxes and dialogs. Much of the state is
 * global to the process, so tests reset it first and free gGlobalVar before creating it again.
 */
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "core/DebugLog.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "app/mdlGlobalVar.h"
#include "core/DialogFactory.h"
#include "startup/uAppCreateF.h"
#include "catalog/mdlOemClass.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A lifecycle whose every step records its name.
struct Recorder {
    QStringList steps;
    bool marker = false;
    bool answer = false;
    QString failingStep;

    // The steps hold a pointer to this Recorder, so it has to outlive the table and stay where it
    // is.
    AppLifecycle table() {
        AppLifecycle lc;
        auto rec = [this](const char* name) {
            return [this, name] {
                // Noted before the throw, so a failing step still shows up in the list.
                steps << name;
                if (failingStep == name) throw LablynError(QString(name) + " failed");
            };
        };
        lc.createGlobalFunc = rec("GlobalFunc");
        lc.createConstVar = rec("ConstVar");
        lc.parseCommandLineSwitches = rec("Switches");
        // The marker check leaves no entry; the list shows only its effect, which is whether the
        // question follows.
        lc.debugMarkerExists = [this] { return marker; };
        lc.askWarn = [this](const QString& q) {
            steps << "Ask:" + q;
            return answer;
        };
        lc.createGlobalVar = [this](bool asked, bool ans) {
            // The flags are written as 0 or 1, so "GlobalVar(1,0)" means asked and answered no.
            steps << QString("GlobalVar(%1,%2)").arg(asked).arg(ans);
        };
        lc.createConstLangV = rec("ConstLangV");
        lc.createOemProfile = rec("OemProfile");
        lc.createWaitingForm = rec("WaitingForm");
        lc.createGlobalCmdsVar = rec("GlobalCmdsVar");
        lc.createQarnVar = rec("QarnVar");
        lc.createMainForm = [this]() -> QWidget* {
            steps << "MainForm";
            // No window is built, so RunStartup has to go on to the port forms with a null main
            // form.
            return nullptr;
        };
        lc.createPortForms = rec("PortForms");
        lc.freeCommandsForm = rec("~CommandsForm");
        lc.freeTestMainForm = rec("~TestMainForm");
        lc.freeQarnVar = rec("~QarnVar");
        lc.freeConstLangV = rec("~ConstLangV");
        lc.freeGlobalCmdsVar = rec("~GlobalCmdsVar");
        lc.freeGlobalVar = rec("~GlobalVar");
        lc.freeGlobalFunc = rec("~GlobalFunc");
        lc.freeConstVar = rec("~ConstVar");
        lc.deleteDebugLogLock = rec("~DebugLogLock");
        return lc;
    }
};

// Puts back the state of a run without switches and without a debug question. The values outlive a
// test, so one that skips this could see what an earlier test left.
void resetStartupGlobals() {
    gNotFactory = 1;
    gTestedRun = 0;
    gDebugAsked = false;
    gDebugAnswer = false;
}

// Writes the byte order mark FF FE and then each character with its low byte first, so "[" becomes
// 5B 00.
QByteArray utf16le(const QString& s) {
    QByteArray b("\xFF\xFE");
    for (QChar c : s)
        b += char(c.unicode() & 0xFF), b += char(c.unicode() >> 8);
    return b;
}

const QStringList kAfterGlobalVar = {"ConstLangV", "OemProfile", "WaitingForm", "GlobalCmdsVar",
                                     "QarnVar",    "MainForm",   "PortForms"};

} // namespace

TEST(Startup, OrderWithoutMarker) {
    resetStartupGlobals();
    Recorder r;
    AppLifecycle lc = r.table();
    RunStartup(lc);
    // The marker is absent, so no "Ask:" entry may stand between the switches and the global
    // state.
    EXPECT_EQ(r.steps,
              QStringList({"GlobalFunc", "ConstVar", "Switches", "GlobalVar(0,0)"}) + kAfterGlobalVar);
    EXPECT_FALSE(gDebugAsked);
    EXPECT_TRUE(DialogRegistered("TfrmMesMain")); // the test page opens it by name
}

TEST(Startup, DebugQuestionAnswers) {
    for (bool answer : {true, false}) {
        resetStartupGlobals();
        Recorder r;
        r.marker = true;
        r.answer = answer;
        AppLifecycle lc = r.table();
        RunStartup(lc);
        // Entries 0 to 2 are the steps before the question. Entry 3 is the question and entry 4
        // shows that its answer was handed on.
        EXPECT_EQ(r.steps.mid(3, 2),
                  QStringList({"Ask:Enter DMode?", QString("GlobalVar(1,%1)").arg(answer)}));
        EXPECT_TRUE(gDebugAsked);
        EXPECT_EQ(gDebugAnswer, answer);
        EXPECT_EQ(IsDebugMode(), answer); // the answer rules for the whole run
    }
    // The last round leaves the question marked as asked, which would decide the debug mode of
    // later tests.
    resetStartupGlobals();
}

TEST(Startup, ShutdownOrderAndFailure) {
    const QStringList order = {"~CommandsForm", "~TestMainForm",  "~QarnVar",
                               "~ConstLangV",   "~GlobalCmdsVar", "~GlobalVar",
                               "~GlobalFunc",   "~ConstVar",      "~DebugLogLock"};
    Recorder r;
    AppLifecycle lc = r.table();
    FreeGlobalObjects(lc);
    EXPECT_EQ(r.steps, order);

    // A failing step does not leave the later objects allocated; the first failure is reported.
    Recorder f;
    // The third of nine steps, so six more have to run after the failure.
    f.failingStep = "~QarnVar";
    AppLifecycle lf = f.table();
    try {
        FreeGlobalObjects(lf);
        FAIL() << "no exception";
    } catch (const LablynError& e) {
        // The exception comes out with an error number put before the step's own text.
        EXPECT_EQ(e.text(), "ERRNO:20200909_102701,~QarnVar failed");
    }
    // The full list, the failed step included: the exception is held back until the last step has
    // run.
    EXPECT_EQ(f.steps, order);
}

TEST(Startup, CommandLineSwitches) {
    struct Case {
        QStringList args;
        int notFactory;
        int tested;
    } cases[] = {
        {{"lablyn"}, 1, 0},
        {{"lablyn", "-Factory"}, 0, 0},
        {{"lablyn", "-Tested"}, 1, 1},
        {{"lablyn", "-Factory", "-Tested"}, 0, 0}, // only the first argument counts
        {{"lablyn", "-Tested", "-Factory"}, 1, 1},
        {{"lablyn", "-factory"}, 1, 0}, // exact, case-sensitive
        {{"lablyn", "/Factory"}, 1, 0},
        {{"lablyn", "-TESTED"}, 1, 0},
        {{"lablyn", "-EN"}, 1, 0},
    };
    // The arguments are global as well, so the real ones are put back after the loop.
    const QStringList saved = gCommandLineArgs;
    for (const Case& c : cases) {
        resetStartupGlobals();
        gCommandLineArgs = c.args;
        ParseCommandLineSwitches();
        EXPECT_EQ(gNotFactory, c.notFactory) << c.args.join(' ').toStdString();
        EXPECT_EQ(gTestedRun, c.tested) << c.args.join(' ').toStdString();
        // Parsing also prepares the debug log lock, whatever the arguments are.
        EXPECT_TRUE(DebugLogLockInitialised());
    }
    gCommandLineArgs = saved;
    resetStartupGlobals();
}

// The global state object against a program folder and marker root of our own.
class GlobalVarTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetStartupGlobals();
        SetAppFolderOverride(app.path());
        SetMarkerRoot(markers.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
    }
    void TearDown() override {
        // Frees the object while the overrides still point to the temporary folders.
        FreeGlobalVar();
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
    }
    TempDir app, markers, local;
    RecordingNotifier rec;
};

TEST_F(GlobalVarTest, MissingOptionFileShowsTwoBoxes) {
    // One call for each box the test expects.
    rec.expect();
    rec.expect();
    CreateGlobalVar(false, false);
    ASSERT_EQ(rec.boxes.size(), 2u);
    for (const MsgRequest& b : rec.boxes) {
        EXPECT_EQ(b.text, "File ... Not File(ERRNO:20191220_152701)");
        EXPECT_EQ(b.icon, MsgIcon::Error);
    }
    EXPECT_TRUE(gGlobalVar->ToolType.isEmpty());
    EXPECT_TRUE(gGlobalVar->OemCo.isEmpty());
    // Set even though the file is missing: it tells that reading was tried, not that values were
    // found.
    EXPECT_TRUE(gGlobalVar->OptionValuesRead);
    EXPECT_FALSE(gGlobalVar->DebugMode);
    // The value the folder has while debug mode is off; the string is x/x\x once the escape is
    // resolved.
    EXPECT_EQ(gGlobalVar->DebugBaseFolder, "x/x\\x");
    // Creating the object also creates the user data folder below LOCALAPPDATA.
    EXPECT_TRUE(QFileInfo(local.path() + "Zelto/UserData").isDir());
}

TEST_F(GlobalVarTest, OptionFileCases) {
    // Beyond what the notes say, the rows show that blanks around a value and quotes enclosing it
    // are dropped, and that a file in UTF-16 with a byte order mark is read like a plain one.
    struct Case {
        QByteArray file;
        const char* tool;
        const char* oem;
    } cases[] = {
        {"[Option]\r\nToolType=Zelto\r\nOemCo=Zelto_QARN\r\n", "Zelto", "Zelto_QARN"},
        {"[Other]\r\nToolType=Zelto\r\n", "", ""},          // no section: empty, no box
        {"[option]\r\ntooltype = Zelto \r\n", "Zelto", ""}, // names case-insensitive
        {"[Option]\r\nToolType=A\r\nToolType=B\r\nOemCo=\"X Y\"\r\n", "A", "X Y"}, // first duplicate wins
        {utf16le("[Option]\r\nOemCo=Q\r\n"), "", "Q"},
        {"garbage without = structure\x01\x02", "", ""},
    };
    for (const Case& c : cases) {
        app.write("Option.ini", c.file);
        CreateGlobalVar(false, false);
        EXPECT_EQ(gGlobalVar->ToolType, QString(c.tool));
        EXPECT_EQ(gGlobalVar->OemCo, QString(c.oem));
        FreeGlobalVar();
    }
    // A file that exists but yields no values stays silent; the boxes are for a missing file only.
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(GlobalVarTest, EditionChoiceHappensOnce) {
    app.write("Option.ini", "[Option]\r\nToolType=Zelto\r\nOemCo=Zelto_QARN\r\n");
    CreateGlobalVar(false, false);
    gGlobalVar->CreateOemProfile("Zelto", "Zelto_QARN");
    ASSERT_NE(gGlobalVar->OemProfile, nullptr);
    TOemClass* first = gGlobalVar->OemProfile;
    gGlobalVar->CreateOemProfile("Other", "Zelto_lorvan");
    // The second call changes nothing. Comparing the pointer shows that the object was not
    // replaced, and the values below that it was not refilled.
    EXPECT_EQ(gGlobalVar->OemProfile, first);
    EXPECT_EQ(first->ToolType, "Zelto");
    EXPECT_EQ(first->OemCo, "Zelto_QARN");
}

TEST_F(GlobalVarTest, DebugModeWithoutQuestionNeedsBothMarkers) {
    // One marker lies below the marker root, the other in the program folder. With this one alone
    // debug mode stays off.
    markers.write("qq47316952841756/kvorn47316952841756.txt", "");
    app.write("Option.ini", "[Option]\r\nToolType=T\r\nOemCo=O\r\n");
    CreateGlobalVar(false, false);
    EXPECT_FALSE(gGlobalVar->DebugMode);
    FreeGlobalVar();

    app.write("q58203649175530.txt", "");
    // In debug mode the developer dialog comes first; closed by its timer it
    // gives nothing, so Option.ini is read.
    rec.onDialog([](QDialog&) { return 0; });
    CreateGlobalVar(false, false);
    EXPECT_TRUE(gGlobalVar->DebugMode);
    EXPECT_EQ(rec.dialogsRun, 1);
    EXPECT_EQ(gGlobalVar->ToolType, "T");
    EXPECT_EQ(gGlobalVar->DebugBaseFolder, markers.path() + "qq47316952841756/Base_Zelto_20191110_084601/");
    FreeGlobalVar();

    // Asked and answered Cancel: off, whatever the markers say.
    CreateGlobalVar(true, false);
    EXPECT_FALSE(gGlobalVar->DebugMode);
}

TEST_F(GlobalVarTest, DeveloperDialogOverridesOptionFile) {
    markers.write("qq47316952841756/kvorn47316952841756.txt", "");
    app.write("Option.ini", "[Option]\r\nToolType=T\r\nOemCo=O\r\n");
    // Plays the developer: picks an entry, presses the button and returns 1 as the dialog's
    // result. The controls are found by object name, and a renamed one would give a null pointer
    // here.
    rec.onDialog([](QDialog& d) {
        d.findChild<QComboBox*>("cmbOemCo")->setCurrentText("Zelto_MIRVEL");
        d.findChild<QPushButton*>("btnChangeA")->click();
        return 1;
    });
    // Asked and answered yes, which brings up the dialog although the program folder has no marker
    // file.
    CreateGlobalVar(true, true);
    // Option.ini says T and O, so both values can only come from the dialog.
    EXPECT_EQ(gGlobalVar->ToolType, "Zelto");
    EXPECT_EQ(gGlobalVar->OemCo, "Zelto_MIRVEL");
}
