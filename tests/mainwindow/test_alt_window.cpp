// The alternative main window: chosen by the edition, its title, model combo,
// size limits and the host of the automatic-template frame.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/ProgramTexts.h"
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool2.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "startup/uAppCreateF.h"
#include "transfer/FrameDownAutoTempFile.h"

#include "ui_FrameDownAutoTempFile.h"

#include "ui_frm_SetTool2.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A frame with a template list at a known place that records the close switch.
struct FakeAutoTempFrame : TAutoTempFrame {
    using TAutoTempFrame::TAutoTempFrame;
    // The list ends 180 pixels down (30 + 150). The minimum-height test adds its 80 to that
    // figure, so a change to this rectangle changes the height expected there.
    QRect TemplateListGeometry() const override { return QRect(8, 30, 300, 150); }
    // Stored as an int so that -1 can mean the window never called this; a call leaves 0 or 1.
    void SetCloseSwitchVisible(bool v) override { closeSwitch = v; }
    void InitLanguage() override { ++languageRuns; }
    int closeSwitch = -1;
    int languageRuns = 0;
};

// A test writes its edition with edition() and then opens the window with start(), in that order,
// because the edition decides which window opens. SetUp points the program at temporary folders
// first, and TearDown puts the overrides back, since these globals outlive a single test.
class AltWindow : public ::testing::Test {
protected:
    void SetUp() override {
        savedArgs = gCommandLineArgs;
        gCommandLineArgs = {"lablyn", "-EN"};
        // Cleared so that a true value seen later can only come from this test's own start-up.
        gGlobalsReady = false;
        const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
        for (const QString& f : data.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(f), app.file(f)));
        // The first model has the close-switch feature and the next two come from another list.
        // Tests rely on this order when they expect models[0] to show the switch. mid() returns an
        // empty list when no model matches, which the size check catches.
        models = ListModels(ModelCatalog::instance().list(FTNNo_AutoTemp_CloseSwitchType1)).mid(0, 1);
        ASSERT_EQ(models.size(), 1);
        models << ListModels(LocalModelList("SerialLess")).mid(0, 2);
        // Written after the copy loop, because QFile::copy refuses a target that already exists.
        ASSERT_TRUE(
            IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", models.join(',')));
        SetAppFolderOverride(app.path());
        SetMarkerRoot(markers.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        SetAutoTempFrameFactory([](QWidget* parent) { return new FakeAutoTempFrame(parent); });
    }
    void TearDown() override {
        delete window; // the program's main window: ends the program's objects
        // This and the next line only have work left when no main window was opened or it left
        // something behind. Deleting a null window does nothing.
        if (gGlobalVar) FreeGlobalObjects();
        if (gPrinterHandle.load()) PrtLibDestroy();
        SetAutoTempFrameFactory(nullptr);
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        gCommandLineArgs = savedArgs;
        gGlobalsReady = false;
        QApplication::setApplicationDisplayName({});
    }
    void edition(const char* oemCo) {
        ASSERT_TRUE(IniFile::write(app.file("Option.ini"), "Option", "ToolType", "Zelto"));
        ASSERT_TRUE(IniFile::write(app.file("Option.ini"), "Option", "OemCo", oemCo));
    }
    // RunStartup returns whichever window the edition selects. One of another type is deleted
    // here, because the member then stays null and TearDown could not reach it.
    void start() {
        QWidget* w = RunStartup(CurrentLifecycle());
        window = qobject_cast<TfrmSetTool2*>(w);
        if (!window) delete w;
        ASSERT_NE(window, nullptr) << "the full window opened";
    }
    // The index file's models instead of the edition's own.
    void indexModels() {
        gGlobalVar->OemProfile->UseOwnModelList = 0;
        window->InitAltWindow();
    }
    // The cast is unchecked, so it holds only while the factory from SetUp is installed. The test
    // that resets the factory finds its frame with findChild instead.
    FakeAutoTempFrame* frame() { return static_cast<FakeAutoTempFrame*>(window->autoTemplateFrame); }

    TempDir app, markers, local;
    RecordingNotifier rec;
    TfrmSetTool2* window = nullptr;
    QStringList savedArgs, models;
};

} // namespace

// Style 1 appends the suffix in brackets, but not in the first two rows nor when the suffix is
// empty. Style 2 appends the "(partly)" text and style 0 nothing. Debug replaces all of this with
// tool type and edition, as the last row shows for an edition that otherwise has no addition.
TEST(AltWindowCaption, SuffixStyleAndDebugWords) {
    struct Case {
        int style;
        const char* oem;
        const char* suffix;
        bool debug;
        const char* expected;
    } cases[] = {
        {1, "Zelto_Kelvor", "KELVOR", false, "Tool V1"},
        {1, "Zelto_OSTREL", "KELVOR", false, "Tool V1"},
        {1, "Zelto_Other", "OTHER", false, "Tool V1 (OTHER)"},
        {1, "Zelto_Other", "", false, "Tool V1"},
        {2, "Zelto_Kelvor", "KELVOR", false, "Tool V1 (partly)"},
        {0, "Zelto_Other", "OTHER", false, "Tool V1"},
        {1, "Zelto_OSTREL", "KELVOR", true, "Tool V1 (Zelto Zelto_OSTREL)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AltWindowCaption(c.style, c.oem, c.suffix, "Tool", "V1", "(partly)", c.debug, "Zelto"),
                  c.expected)
            << c.oem << " " << c.style;
}

TEST_F(AltWindow, EditionWithTheSwitchStartsItAndItSetsUpTheProgram) {
    edition("Zelto_Kelvor");
    start();
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_TRUE(gGlobalsReady);
    EXPECT_EQ(gOemCo, "Zelto_Kelvor");
    EXPECT_EQ(gLangId, "1033");
    QString chosenName;
    gConstLangV->ChooseLanguage(&chosenName);
    EXPECT_EQ(gLangName, chosenName);
    EXPECT_NE(gPrinterHandle.load(), nullptr);
    EXPECT_EQ(gQarnVar->DevPrt->LibReady.load(), 1);
    // Title without the suffix for this edition.
    EXPECT_EQ(window->windowTitle(),
              GetLangText(gLangFileName, "1033", "Lang_Word_PrtSetTool") + " V1.0.0.1");
    Ui::TfrmSetTool2& u = *window->ui;
    EXPECT_EQ(u.pagecA->currentWidget(), u.tabsA);
    EXPECT_EQ(u.pagecA->tabText(0), GetLangText(gLangFileName, "1033", "gpbDLFiles"));
    EXPECT_FALSE(u.pagecA->isTabVisible(u.pagecA->indexOf(u.tabsB)));
    EXPECT_TRUE(u.scrollbCl->isHidden());
    EXPECT_EQ(ProgramText("msgDL"), "Download");
    EXPECT_EQ(frame()->languageRuns, 1);
    // The edition offers its own models, in their order.
    QStringList offered;
    QString langList, editionList;
    gQarnVar->GetPrinterList(offered, langList, editionList);
    // The combo is compared without the list's empty entries, so they are dropped here first.
    offered.removeAll(QString());
    QStringList items;
    for (int i = 0; i < u.cmbPrts->count(); ++i)
        items << u.cmbPrts->itemText(i);
    EXPECT_EQ(items, offered);
    // Without its own list, the index file's models; the first is applied.
    gGlobalVar->OemProfile->UseOwnModelList = 0;
    window->InitAltWindow();
    // One language run came from start-up and the second from the call above: each pass through
    // InitAltWindow sets the frame's texts again.
    EXPECT_EQ(frame()->languageRuns, 2);
    items.clear();
    for (int i = 0; i < u.cmbPrts->count(); ++i)
        items << u.cmbPrts->itemText(i);
    EXPECT_EQ(items, models);
    EXPECT_EQ(u.cmbPrts->currentIndex(), 0);
    EXPECT_EQ(gQarnVar->GetPrtModelName(), models[0]);
    EXPECT_EQ(gFtnModel.get(), models[0]);
    EXPECT_EQ(frame()->closeSwitch, 1);
    // Another model without the feature hides the close switch.
    u.cmbPrts->setCurrentIndex(1);
    // Changing the combo's index is enough to apply the model; the test calls no handler itself.
    EXPECT_EQ(gQarnVar->GetPrtModelName(), models[1]);
    // The expectation asks the catalogue rather than assuming 0, so it stays right if the second
    // model ever gains the feature.
    EXPECT_EQ(frame()->closeSwitch, int(FtnIsSupportedByModel(FTNNo_AutoTemp_CloseSwitchType1, models[1])));
}

TEST_F(AltWindow, CannotBeMadeSmallerThanItsMinimum) {
    edition("Zelto_OSTREL");
    start();
    // Top bar, then the fake frame's list at y 30 with height 150, then 80 below it.
    const int expectedMin = window->ui->scrollbT->height() + 30 + 150 + 80;
    EXPECT_EQ(window->minHeight, expectedMin);
    EXPECT_EQ(window->minWidth, 648);
    window->show();
    window->resize(100, 100);
    EXPECT_GE(window->width(), 648);
    EXPECT_GE(window->height(), expectedMin);
    // A size above the minimum must be taken exactly, which shows that the limit only acts
    // downwards.
    window->resize(900, expectedMin + 50);
    EXPECT_EQ(window->size(), QSize(900, expectedMin + 50));
    EXPECT_FALSE(window->windowTitle().contains("KELVOR"));
}

TEST_F(AltWindow, OtherEditionsOpenTheFullWindow) {
    edition("Zelto_QUESSOR");
    // start() would reject this window, so start-up is called directly and the test deletes the
    // result itself.
    QWidget* w = RunStartup(CurrentLifecycle());
    EXPECT_NE(qobject_cast<TfrmSetTool*>(w), nullptr);
    delete w;
}

TEST_F(AltWindow, BesideTheMainWindowItDoesNotRepeatTheProgramSetUp) {
    edition("Zelto_Kelvor");
    start();
    void* handle = gPrinterHandle.load();
    // A marker value: if the second window chose the language again, it would overwrite this text.
    gLangName = "unchanged";
    // Set before the second window is built, so that its combo fills from the index file and its
    // count can be compared with the fixture's models.
    gGlobalVar->OemProfile->UseOwnModelList = 0;
    {
        // The false argument makes this a window beside the main one. It is destroyed at the end
        // of the block, so the check after the block sees the state its destructor left.
        TfrmSetTool2 second(nullptr, false);
        EXPECT_EQ(gPrinterHandle.load(), handle);
        EXPECT_EQ(gLangName, "unchanged");
        EXPECT_EQ(second.ui->cmbPrts->count(), models.size());
    }
    EXPECT_NE(gQarnVar, nullptr) << "a window beside the main one leaves the program's objects alone";
}

TEST_F(AltWindow, EmptyPrinterListLeavesTheComboEmptyAndNoModel) {
    ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", ""));
    edition("Zelto_Kelvor");
    start();
    // Needed after start(), because this edition offers its own models and would not show the
    // empty index list.
    indexModels();
    EXPECT_EQ(window->ui->cmbPrts->count(), 0);
    EXPECT_EQ(window->ui->cmbPrts->currentIndex(), -1);
    EXPECT_TRUE(gQarnVar->GetPrtModelName().isEmpty());
}

TEST_F(AltWindow, TheTransfersFrameFillsItsPanelByDefault) {
    // Removes the fake, so the window builds its default frame. That frame is a child of
    // autoTemplateFrame, and frame() must not be used in this test.
    SetAutoTempFrameFactory(nullptr);
    edition("Zelto_Kelvor");
    start();
    auto* frame = window->autoTemplateFrame->findChild<TfraDownAutoTempFile*>();
    ASSERT_NE(frame, nullptr);
    // The list's place sets the window's minimum height; the model with the key shows the close button.
    EXPECT_EQ(window->minHeight,
              window->ui->scrollbT->height() + frame->TemplateListGeometry().bottom() + 1 + 80);
    indexModels(); // the first model has the key
    // The window is never shown here, so isVisible() would be false either way. isVisibleTo()
    // tells whether the button would appear if its frame did.
    EXPECT_TRUE(frame->ui->btnCloseSwitchAutoform->isVisibleTo(frame));
    window->ui->cmbPrts->setCurrentIndex(1);
    EXPECT_FALSE(frame->ui->btnCloseSwitchAutoform->isVisibleTo(frame));
    EXPECT_EQ(frame->ui->btnGetAutoTmp->text(), GetLangText(gLangFileName, gLangId, "btnGetAutoTmp"));
}
