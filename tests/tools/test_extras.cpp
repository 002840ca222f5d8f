// The about box, the system options and the links they open.
#include "EventWait.h"
#include "ToolFixture.h"
#include "WindowExchanges.h"
#include "app/mdlGlobalVar.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DialogFactory.h"
#include "core/IniFile.h"
#include "printer/PortHolder.h"
#include "settings/FormSysPara.h"
#include "tools/ExternalLink.h"
#include "tools/FirmwareCheck.h"
#include "tools/FormAbout.h"
#include "tools/FormCheckPrtFwVer.h"
#include "tools/FormCheckVer.h"
#include "tools/ToolDialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Runs the about box, the system options and the firmware check as real dialogs while everything
// that would leave the program is caught: links go to a recording opener, lookups to a fake and
// printer reads to the simulator. SetUp puts the settings into temporary folders, builds the
// global variables and a profile, then swaps the opener; TearDown undoes this with the base
// fixture last. Tests queue the answer to a dialog before the press that opens it and compare
// texts by their language key. The firmware tests add the lookup and wait until the dialog is no
// longer busy before they compare.
class ExtrasTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses a half-built fixture.
        if (HasFatalFailure()) return;
        SetMarkerRoot(markers.path());
        // Set before the global variables are created, so that paths derived from it lead into the
        // temporary folder.
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        CreateGlobalVar(true, false);
        q->LangFile = gLangFileName;
        q->LangId = gLangId;
        gGlobalVar->CreateOemProfile(QStringLiteral("Zelto"), QStringLiteral("none"));
        // The opener captures this fixture, so the previous one must be back in place before the
        // fixture is destroyed.
        previousOpener = SetExternalOpener([this](const QUrl& u) {
            opened << u.toString();
            return true;
        });
    }
    void TearDown() override {
        SetExternalOpener(previousOpener);
        FreeGlobalVar();
        gDebugAsked = gDebugAnswer = false;
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        ToolFixture::TearDown();
    }
    void debugMarker() {
        // The marker file is left empty, so its presence alone is what counts. It stays until the
        // temporary folder goes.
        QDir().mkpath(MarkerFolderPath());
        QFile f(MarkerFolderPath() + "kvorn47316952841756.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The next message form: its text is recorded.
    void captureMessageForm() {
        rec.onDialog([this](QDialog& d) {
            auto* info = d.findChild<QPlainTextEdit*>("mmoInfo");
            messages << (info ? info->toPlainText() : QStringLiteral("<no text>"));
            return int(QDialog::Accepted);
        });
    }
    static QString t(const char* key) { return ToolText(QString::fromLatin1(key)); }
    QString sysPm(const QString& key) const { return IniFile::read(q->SysPmPath, q->SysPmSection, key); }
    QString userCfg() const {
        // The result starts empty, and the tests read an empty result as "nothing was stored".
        QString v;
        q->ReadUserCfg(QStringLiteral("ProtocolType_Auto_Support"),
                       QStringLiteral("ProtocolType_Auto_Support_Para1"), v);
        return v;
    }

    TempDir markers, local;
    QStringList opened, messages;
    ExternalOpener previousOpener;
};

// ---- links --------------------------------------------------------------------

TEST(ExternalLinks, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* text;
        LinkKind kind;
        const char* url; // empty: refused
    } cases[] = {
        {"https://lablyn.example/fw/1.bin", LinkKind::Web, "https://lablyn.example/fw/1.bin"},
        {"http://lablyn.example", LinkKind::Web, "http://lablyn.example"},
        {"www.lablyn.example", LinkKind::Web, "http://www.lablyn.example"},
        {"  https://lablyn.example  ", LinkKind::Web, "https://lablyn.example"},
        {"file:///etc/passwd", LinkKind::Web, ""},
        {"/etc/passwd", LinkKind::Web, ""},
        {"javascript:alert(1)", LinkKind::Web, ""},
        {"ftp://lablyn.example/x", LinkKind::Web, ""},
        {"", LinkKind::Web, ""},
        {"support@lablyn.example", LinkKind::Mail, "mailto:support@lablyn.example"},
        {"mailto:support@lablyn.example", LinkKind::Mail, "mailto:support@lablyn.example"},
        {"support@lablyn.example?attach=/etc/passwd", LinkKind::Mail, ""},
        {"not an address", LinkKind::Mail, ""},
        {"https://lablyn.example", LinkKind::Mail, ""},
    };
    QStringList got;
    const ExternalOpener previous = SetExternalOpener([&](const QUrl& u) {
        got << u.toString();
        return true;
    });
    for (const Case& c : cases) {
        // Cleared for each case, so that a refused address has to leave the list empty.
        got.clear();
        const bool ok = OpenExternalLink(QString::fromUtf8(c.text), c.kind);
        const QString want = QString::fromLatin1(c.url);
        // A refusal has two sides, and both are checked: the call returns false and the opener is
        // never reached.
        EXPECT_EQ(ok, !want.isEmpty()) << c.text;
        EXPECT_EQ(got, want.isEmpty() ? QStringList() : QStringList{want}) << c.text;
    }
    // The opener is global and this one refers to a local list, so it must not outlive the test.
    SetExternalOpener(previous);
}

// ---- about box ----------------------------------------------------------------

TEST_F(ExtrasTest, AboutBoxOfTheBaseProfileTakesLanguageTextsAndKeepsTheProductName) {
    TOemClass* p = gGlobalVar->OemProfile;
    ASSERT_TRUE(p);
    // With the logo off, the test needs no picture file.
    p->LogoSwitch = 0;
    TfrmAbout about;
    about.FormShow();
    const QString name = GetLangText(gLangFileName, "Global", "AboutName");
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(about.label("lblUnit")->text(), name);
    // The name taken from the language file is also written back into the profile.
    EXPECT_EQ(p->AboutName, name);
    EXPECT_EQ(about.label("lblVersion")->text(),
              t("FormAbout_lblVersion") + GetLangText(gLangFileName, "Global", "_Version"));
    for (const char* l : {"lblCR", "lblWS", "lblWS1", "lblE", "lblE1", "lblT", "lblT1"}) {
        const QString key = QStringLiteral("FormAbout_") + l;
        // Checked first because a missing text on both sides would compare as equal.
        EXPECT_FALSE(t(key.toLatin1().constData()).isEmpty()) << l;
        EXPECT_EQ(about.label(l)->text(), t(key.toLatin1().constData())) << l;
    }
    EXPECT_EQ(about.windowTitle(), t("FormAbout_Caption"));
    const QLabel* ws = about.label("lblWS");
    // The address starts 12 pixels after the end of its caption, so it moves with the width of the
    // translated text.
    EXPECT_EQ(about.label("lblWS1")->x(), ws->x() + ws->width() + 12);
}

TEST_F(ExtrasTest, AboutBoxTakesTheProfileLinesWhoseSwitchIsOn) {
    TOemClass* p = gGlobalVar->OemProfile;
    p->LogoSwitch = 0;
    p->AboutNameSwitch = 1;
    p->AboutName = "Own Name";
    p->UseOwnVersion = 1;
    p->VersionText = "V9";
    p->WebLineSwitch = 1;
    p->WebLine = "https://own.example";
    // Only 1 turns a line on. With 2 the profile's phone line is ignored and the language text
    // stays.
    p->PhoneLineSwitch = 2;
    p->PhoneLine = "never";
    TfrmAbout about;
    about.FormShow();
    EXPECT_EQ(about.label("lblUnit")->text(), "Own Name");
    EXPECT_EQ(about.label("lblVersion")->text(), t("FormAbout_lblVersion") + "V9");
    EXPECT_EQ(about.label("lblWS1")->text(), "https://own.example");
    EXPECT_EQ(about.label("lblT1")->text(), t("FormAbout_lblT1"));
}

TEST_F(ExtrasTest, AboutLogoMissingOrPresent) {
    TOemClass* p = gGlobalVar->OemProfile;
    p->LogoSwitch = 1;
    p->LogoFile = "missing.png";
    // The same missing file is tried with both settings: 1 empties the picture, 0 leaves the one
    // that was there.
    for (int clear : {1, 0}) {
        p->ClearLogoOnFailure = clear;
        TfrmAbout about;
        // A picture is put in beforehand, since an empty label could not show whether it was
        // cleared or kept.
        QImage stored(4, 4, QImage::Format_RGB32);
        stored.fill(Qt::red);
        about.label("Image1")->setPixmap(QPixmap::fromImage(stored));
        about.FormShow();
        EXPECT_EQ(about.label("Image1")->pixmap().isNull(), clear == 1) << clear;
        // A logo that cannot be loaded must not stop the texts from being filled in.
        EXPECT_FALSE(about.label("lblUnit")->text().isEmpty());
    }
    // A readable logo is shown at 210 by 124.
    QDir().mkpath(app.path() + "icon");
    // The source is 50 by 20, so the size found below comes from the dialog and not from the
    // picture.
    QImage logo(50, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(app.path() + "icon/own.png", "PNG"));
    p->LogoFile = "own.png";
    TfrmAbout about;
    about.FormShow();
    EXPECT_FALSE(about.label("Image1")->pixmap().isNull());
    EXPECT_EQ(about.label("Image1")->size(), QSize(210, 124));
}

TEST_F(ExtrasTest, AboutBrandModelShowsItsOwnTexts) {
    const QString brand = ListModels(LocalModelList("AboutBrand")).value(0);
    ASSERT_FALSE(brand.isEmpty());
    // The brand layout is chosen by the printer's display name, so it has to be set before the
    // dialog is shown.
    q->SetPrtDisplayName(brand);
    TOemClass* p = gGlobalVar->OemProfile;
    p->LogoSwitch = 1;
    // This test turns on no version switch; the brand layout prints this text after its own
    // "Version:" all the same.
    p->VersionText = "V1.2";
    QDir().mkpath(app.path() + "icon");
    QImage logo(50, 20, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(app.path() + "icon/LGPic1.png", "PNG"));
    TfrmAbout about;
    // show() is used instead of a direct FormShow call, so the texts have to be filled in by
    // showing the window.
    about.show();
    EXPECT_EQ(about.label("lblUnit")->text(), "Norvik Utility For Label");
    EXPECT_EQ(about.label("lblVersion")->text(), "Version:V1.2");
    EXPECT_TRUE(about.label("lblCR")->isHidden());
    EXPECT_EQ(about.label("lblWS")->text(), "Website:");
    EXPECT_EQ(about.label("lblT")->text(), "Tel:");
    // In this layout the top of the picture label lies 20 pixels above the edge of its parent.
    EXPECT_EQ(about.label("Image1")->y(), -20);
}

TEST_F(ExtrasTest, AboutLinksOpenWebAndMailAndNothingElse) {
    gGlobalVar->OemProfile->LogoSwitch = 0;
    TfrmAbout about;
    about.show();
    QTest::mouseClick(about.label("lblWS1"), Qt::LeftButton);
    QTest::mouseClick(about.label("lblE1"), Qt::LeftButton);
    // The address opened is the text on the label, and the mail label's text gets mailto: in
    // front.
    EXPECT_EQ(opened, QStringList({t("FormAbout_lblWS1"), "mailto:" + t("FormAbout_lblE1")}));
    opened.clear();
    // The label is read at the moment of the click, so a text changed afterwards goes through the
    // link rules again. The empty mail label opens nothing either.
    about.label("lblWS1")->setText("file:///etc/passwd");
    about.label("lblE1")->clear();
    QTest::mouseClick(about.label("lblWS1"), Qt::LeftButton);
    QTest::mouseClick(about.label("lblE1"), Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();
}

TEST_F(ExtrasTest, AboutIsRegisteredWhileTheToolDialogsLive) {
    {
        // The inner scope ends the object's life before the second check, because its destructor
        // is what takes the registration back.
        ToolDialogs dialogs;
        EXPECT_TRUE(DialogRegistered("TfrmAbout"));
    }
    EXPECT_FALSE(DialogRegistered("TfrmAbout"));
}

// ---- system options -------------------------------------------------------------

QString autoSupportModel() {
    // Gives an empty name when no model has the feature, which the pages test rules out before it
    // goes on.
    return FirstModel(
        [](const QString& m) { return FtnIsSupportedByModel("FTNNo_ProtocolType_Auto_Support__01_IsY", m); });
}

TEST_F(ExtrasTest, SystemOptionsPagesFollowDebugMarkerAndFeature) {
    // The case with the marker has to come last: the file is not removed between rounds, so any
    // case after it would see the marker too.
    struct Case {
        bool debug, marker, feature;
    } cases[] = {{false, false, false}, {true, false, false}, {false, false, true}, {true, true, true}};
    const QString withFeature = autoSupportModel();
    ASSERT_FALSE(withFeature.isEmpty());
    for (const Case& c : cases) {
        gGlobalVar->DebugMode = c.debug;
        if (c.marker) debugMarker();
        useModel(c.feature ? withFeature : QStringLiteral("no such model"));
        q->SetPrtDisplayName(c.feature ? withFeature : QStringLiteral("no such model"));
        // A new dialog is built for each case, since the pages are judged without showing it.
        TfrmSysPara d;
        auto* tabs = d.control<QTabWidget>("pagecA");
        auto visible = [&](const char* page) {
            // A hidden tab keeps its place in the tab widget, so looking up the index by page
            // works for hidden pages as well.
            return tabs->isTabVisible(tabs->indexOf(d.control<QWidget>(page)));
        };
        EXPECT_TRUE(visible("tabsA"));
        // Each optional page hangs on one condition of its own; in the second case debug mode
        // shows tabsB and leaves the other two hidden.
        EXPECT_EQ(visible("tabsB"), c.debug);
        EXPECT_EQ(visible("tabsUserParaC"), c.marker);
        EXPECT_EQ(visible("tabsUserParaD"), c.feature);
        EXPECT_EQ(d.CommandSetRowShown(), c.feature);
        if (c.marker) {
            EXPECT_TRUE(tabs->tabText(tabs->indexOf(d.control<QWidget>("tabsUserParaC"))).endsWith("(TEST)"));
        }
        // No command library: the lookup is not granted.
        EXPECT_EQ(d.control<QLineEdit>("txtSupport_PFwVServiceUrlAddr")->text(), t("Lang_All_00010023_11"));
        EXPECT_FALSE(d.control<QLineEdit>("edtPFwVServiceUrlAddr")->isEnabled());
    }
}

TEST_F(ExtrasTest, SystemOptionsOkStoresWhatWasChosenAndCancelNothing) {
    const QString model = autoSupportModel();
    useModel(model);
    // The two options start with opposite values, so a mix-up between the two boxes would show.
    q->CheckFwWhenRun = "1";
    q->CheckFwWhenSel = "0";
    QStringList yesNo;
    q->Values.FillCheckFwVerWhenRunList(&yesNo);
    // Turns a stored value into the caption the boxes show, so the test does not depend on the
    // language in use.
    auto caption = [&](const char* v) {
        QString c;
        int found = 0;
        TValueLists::CaptionOfValue(v, &yesNo, c, 0, found);
        return c;
    };
    // With equal captions, choosing the other value below would change nothing and the test would
    // prove nothing.
    ASSERT_NE(caption("0"), caption("1"));
    const QString storeBefore = sysPm("CheckPrtFwVerWhenRun");
    {
        // The dialog lives in its own block, so that anything it might write while being destroyed
        // has happened before the values are compared.
        TfrmSysPara d;
        EXPECT_EQ(d.control<QComboBox>("cmbCheckPrtFwVerWhenRun")->currentText(), caption("1"));
        EXPECT_EQ(d.control<QComboBox>("cmbCheckPrtFwVerWhenSelPrt")->currentText(), caption("0"));
        d.control<QComboBox>("cmbCheckPrtFwVerWhenRun")->setCurrentText(caption("0"));
        // The cancelled choice is made for the model setting too, which is kept apart from the two
        // firmware options.
        d.control<QComboBox>("cmbProtocolType_Auto_Support")->setCurrentIndex(1);
        QTest::mouseClick(d.control<QPushButton>("btnCancel"), Qt::LeftButton);
    }
    EXPECT_EQ(q->CheckFwWhenRun, "1");
    EXPECT_EQ(sysPm("CheckPrtFwVerWhenRun"), storeBefore);
    EXPECT_TRUE(userCfg().isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    {
        TfrmSysPara d;
        d.control<QComboBox>("cmbCheckPrtFwVerWhenRun")->setCurrentText(caption("0"));
        d.control<QComboBox>("cmbCheckPrtFwVerWhenSelPrt")->setCurrentText(caption("1"));
        // The index is what gets stored: entry 2 is read back as "2" below.
        d.control<QComboBox>("cmbProtocolType_Auto_Support")->setCurrentIndex(2);
        captureMessageForm();
        QTest::mouseClick(d.control<QPushButton>("btnOk"), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // One message in the list also shows that the cancelled round announced nothing.
    EXPECT_EQ(messages, QStringList{t("msgSSC")});
    EXPECT_EQ(q->CheckFwWhenRun, "0");
    EXPECT_EQ(q->CheckFwWhenSel, "1");
    EXPECT_EQ(sysPm("CheckPrtFwVerWhenRun"), "0");
    EXPECT_EQ(sysPm("CheckPrtFwVerWhenSelPrt"), "1");
    EXPECT_EQ(userCfg(), "2");
}

TEST_F(ExtrasTest, SystemOptionsWithoutTheFeatureOrAChoiceKeepTheOldValues) {
    useModel(QStringLiteral("no such model"));
    q->CheckFwWhenRun = "1";
    const QString runBefore = sysPm("CheckPrtFwVerWhenRun"), selBefore = sysPm("CheckPrtFwVerWhenSelPrt");
    {
        TfrmSysPara d;
        // Two ways of having no valid choice: nothing selected here, and below a typed caption
        // that belongs to no value. Both leave the stored value alone.
        d.control<QComboBox>("cmbCheckPrtFwVerWhenRun")->setCurrentIndex(-1);
        d.control<QComboBox>("cmbCheckPrtFwVerWhenSelPrt")->setEditable(true);
        d.control<QComboBox>("cmbCheckPrtFwVerWhenSelPrt")->setEditText("unknown caption");
        // The model lacks the feature, so this choice is dropped although the box accepts it.
        d.control<QComboBox>("cmbProtocolType_Auto_Support")->setCurrentIndex(1);
        captureMessageForm();
        d.btnOkClick();
    }
    // Having nothing to store is not an error; the success message still appears.
    EXPECT_EQ(messages, QStringList{t("msgSSC")});
    EXPECT_EQ(q->CheckFwWhenRun, "1");
    EXPECT_EQ(sysPm("CheckPrtFwVerWhenRun"), runBefore);
    EXPECT_EQ(sysPm("CheckPrtFwVerWhenSelPrt"), selBefore);
    EXPECT_TRUE(userCfg().isEmpty());
}

TEST_F(ExtrasTest, SystemOptionsShowTheServiceAddressTheLookupUses) {
    // The stored address differs from the built-in one on purpose. The dialog must show the
    // built-in one, so a changed settings file does not alter what is displayed.
    ASSERT_TRUE(q->WriteSysPmValue(q->SysPmSection, q->SysPmKeyServiceUrl, "https://elsewhere.example/"));
    TfrmSysPara d;
    EXPECT_EQ(d.control<QLineEdit>("edtPFwVServiceUrlAddr")->text(), TQarnVar::BuiltInServiceUrl());
}

TEST_F(ExtrasTest, SystemOptionsOkClaimsSuccessOnlyWhenEveryChoiceWasStored) {
    useModel(autoSupportModel());
    q->CheckFwWhenRun = "1";
    q->CheckFwWhenSel = "0";
    QString folder;
    q->GetUserCfgFolder(folder);
    // The model choice has a file of its own, so it can fail while the settings store works, and
    // the other way round.
    const QString cfgFile = folder + "Uc__frmSysPara__ProtocolType_Auto_Support_Para1.ini";
    const QString store = q->SysPmPath;
    TempDir blocked; // a folder where a store file should be: no write reaches it
    const QString blockedStore = blocked.file("SysPm.ini");
    // A folder under the file's name makes opening it for writing fail without any change to
    // access rights.
    ASSERT_TRUE(QDir().mkpath(blockedStore));
    struct Case {
        const char* name;
        bool storeFails, modelSettingFails;
    } cases[] = {
        {"all stored", false, false},
        {"settings store", true, false},
        {"settings store again", true, false}, // the second failure is told too
        {"model setting", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q->SysPmPath = c.storeFails ? blockedStore : store;
        if (c.modelSettingFails) {
            // The earlier cases may have left a plain file here, and a folder cannot be created
            // while a file has its name.
            QFile::remove(cfgFile);
            ASSERT_TRUE(QDir().mkpath(cfgFile));
        } else {
            // Removes a folder left under this name; when there is none, the call does nothing.
            QDir(cfgFile).removeRecursively();
        }
        const bool fails = c.storeFails || c.modelSettingFails;
        rec.boxes.clear();
        messages.clear();
        // A case ends either in an error box or in the success form, so just one kind of answer is
        // queued.
        if (fails)
            rec.expect();
        else
            captureMessageForm();
        {
            TfrmSysPara d;
            d.control<QComboBox>("cmbProtocolType_Auto_Support")->setCurrentIndex(1);
            d.btnOkClick();
            // The dialog closes as accepted even when storing failed; the error box is what tells
            // the user.
            EXPECT_EQ(d.result(), QDialog::Accepted);
        }
        if (!fails) {
            EXPECT_EQ(messages, QStringList{t("msgSSC")});
            EXPECT_TRUE(rec.boxes.empty());
            continue;
        }
        EXPECT_TRUE(messages.isEmpty());
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
        // The box has to name the file that failed, written as an absolute path with the
        // platform's separators.
        const QString failed = c.storeFails ? blockedStore : cfgFile;
        EXPECT_TRUE(
            rec.boxes[0].text.contains(QDir::toNativeSeparators(QFileInfo(failed).absoluteFilePath())))
            << rec.boxes[0].text.toStdString();
    }
    q->SysPmPath = store;
    // The last case leaves a folder where the setting file belongs.
    QDir(cfgFile).removeRecursively();
}

// ---- firmware version check -------------------------------------------------------

class FakeLookup : public FirmwareLookup {
public:
    bool Granted() override { return granted; }
    bool Find(const QString& url, const QString& name, QString& v, QString& a) override {
        // The name is noted before anything can fail, so a failing lookup leaves a trace as well.
        asked << name;
        (void)url;
        if (fail) throw std::runtime_error("lookup down");
        // An empty version means "nothing found"; the two outputs are then left untouched.
        if (version.isEmpty()) return false;
        v = version;
        a = address;
        return true;
    }
    bool granted = true, fail = false;
    QString version, address = "https://lablyn.example/fw.bin";
    QStringList asked;
};

class FirmwareCheckTest : public ExtrasTest {
protected:
    void SetUp() override {
        ExtrasTest::SetUp();
        if (HasFatalFailure()) return;
        SetFirmwareLookup(&lookup);
        useModel(QStringLiteral("SIM-200"));
    }
    void TearDown() override {
        // The lookup is a member of this fixture and is only borrowed by the code under test, so
        // the pointer is withdrawn before the member is destroyed.
        SetFirmwareLookup(nullptr);
        ExtrasTest::TearDown();
    }
    // Runs the dialog's check; the new-version dialog, when it comes, is
    // recorded with its line and its download button pressed.
    void check(TfrmCheckVer& d) {
        rec.onDialog([this](QDialog& dlg) {
            // The cast gives null for a dialog of another type, which is then recorded with a
            // placeholder and gets no button press.
            auto* f = qobject_cast<TfrmCheckPrtFwVer*>(&dlg);
            newVersionLines << (f ? f->VersionLine() : QStringLiteral("<other dialog>"));
            if (f) f->btnDownPrtFwVerClick();
            return int(QDialog::Accepted);
        });
        d.btnCheckPrtFwVerClick();
        // The wait handles events, which the worker needs to hand its result to the window. On a
        // timeout the assertion leaves only this helper, and the caller's checks still run.
        ASSERT_TRUE(SpinUntil([&] { return !d.busy(); }));
    }
    FakeLookup lookup;
    QStringList newVersionLines;
};

TEST_F(FirmwareCheckTest, NewerVersionOpensTheOfferOtherwiseTheLatestBox) {
    // An offer needs a version that is strictly newer. Equal versions and a printer ahead of the
    // lookup both end in the box that says the latest version is installed.
    struct Case {
        const char* current;
        const char* latest;
        bool offer;
    } cases[] = {
        {"1.00.48", "1.00.50", true},
        {"1.00.48", "1.00.48", false},
        {"1.00.9", "1.00.10", true}, // numeric parts, not text order
        {"1.00.50", "1.00.48", false},
    };
    for (const Case& c : cases) {
        printer.setText("version", c.current);
        lookup.version = c.latest;
        newVersionLines.clear();
        opened.clear();
        rec.boxes.clear();
        TfrmCheckVer d;
        d.SetPrinterName("SIM-200");
        // The offer is a dialog with a handler of its own, so a message box is announced only for
        // the cases without an offer.
        if (!c.offer) rec.expect();
        check(d);
        EXPECT_EQ(d.control<QLineEdit>("edtPFwCurrVer")->text(), c.current);
        // The latest version is shown in both outcomes, not just when it is offered.
        EXPECT_EQ(d.control<QLineEdit>("edtPFwLastOutVer")->text(),
                  FillFirst(t("Lang_All_00210077_11"), c.latest));
        if (c.offer) {
            EXPECT_EQ(newVersionLines, QStringList{FillFirst(t("Lang_All_00210068_11"), c.latest)})
                << c.latest;
            // The helper pressed the download button, so the address that came with the version
            // must have reached the opener.
            EXPECT_EQ(opened, QStringList{lookup.address});
            EXPECT_TRUE(boxTexts().isEmpty());
        } else {
            EXPECT_TRUE(newVersionLines.isEmpty()) << c.latest;
            EXPECT_EQ(boxTexts(), QStringList{t("Lang_All_00210072_11")});
        }
    }
    EXPECT_EQ(lookup.asked.value(0), "SIM-200");
}

TEST_F(FirmwareCheckTest, OnlyTheFirstPlaceholderIsFilledAndOnlyWebAddressesOpen) {
    // The offer dialog is used by itself here. Each of the three addresses is refused with one
    // box, and the opener is not called.
    TfrmCheckPrtFwVer offer;
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", ""}) {
        offer.SetNewVersion("2.0", address);
        rec.expect();
        offer.btnDownPrtFwVerClick();
    }
    EXPECT_TRUE(opened.isEmpty()) << opened.join(",").toStdString();
    EXPECT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(FillFirst("A {0} B {0}", "2.0"), "A 2.0 B {0}");
}

TEST_F(FirmwareCheckTest, DownloadAddressNotOpenedSaysWhy) {
    // Three outcomes: opened without a box, allowed but not opened by the desktop, which is an
    // error, and refused by the link rules, which is only information. The last row's opener would
    // return true, so its box comes from the rules.
    struct Case {
        const char* address;
        bool desktopOpens;
        const char* key; // nullptr: no box
        MsgIcon icon;
    } cases[] = {
        {"https://lablyn.example/fw.bin", true, nullptr, MsgIcon::Information},
        {"https://lablyn.example/fw.bin", false, "Lang_Tool_LinkOpenFailed", MsgIcon::Error},
        {"file:///etc/passwd", true, "Lang_Tool_LinkNotOpened", MsgIcon::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The opener refers to the current row. The next round replaces it, and TearDown does so
        // after the last one.
        SetExternalOpener([&c](const QUrl&) { return c.desktopOpens; });
        rec.boxes.clear();
        if (c.key) rec.expect();
        TfrmCheckPrtFwVer offer;
        offer.SetNewVersion("2.0", c.address);
        offer.btnDownPrtFwVerClick();
        if (!c.key) {
            EXPECT_TRUE(rec.boxes.empty());
            continue;
        }
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, FillFirst(t(c.key), c.address));
        EXPECT_EQ(rec.boxes[0].icon, c.icon);
    }
}

TEST_F(FirmwareCheckTest, NothingFoundOrTheLookupFails) {
    printer.setText("version", "1.00.48");
    // With no version set, the fake reports that it found nothing.
    lookup.version.clear();
    {
        TfrmCheckVer d;
        rec.expect();
        check(d);
        EXPECT_EQ(boxTexts(), QStringList{t("Lang_All_00210078_11")});
        EXPECT_TRUE(d.control<QLineEdit>("edtPFwLastOutVer")->text().isEmpty());
    }
    // Debug mode goes on with the fixed test version: equal, so the latest box.
    rec.boxes.clear();
    gGlobalVar->DebugMode = true;
    {
        TfrmCheckVer d;
        // Two boxes come one after the other: nothing was found, then the printer is up to date.
        // Its 1.00.48 equals the fixed test version.
        rec.expect();
        rec.expect();
        check(d);
        EXPECT_EQ(boxTexts(), QStringList({t("Lang_All_00210078_11"), t("Lang_All_00210072_11")}));
        EXPECT_EQ(d.control<QLineEdit>("edtPFwLastOutVer")->text(),
                  FillFirst(t("Lang_All_00210077_11"), "1.00.48"));
    }
    gGlobalVar->DebugMode = false;
    rec.boxes.clear();
    // The exception is caught and shown with its text behind a tag, and the check then goes on as
    // if nothing had been found. That makes two boxes again.
    lookup.fail = true;
    {
        TfrmCheckVer d;
        rec.expect();
        rec.expect();
        check(d);
        EXPECT_EQ(boxTexts(),
                  QStringList({"ERRNO:20200819_172801,Msg:lookup down", t("Lang_All_00210078_11")}));
    }
}

TEST_F(FirmwareCheckTest, FailureOutsideTheLookupHasTheChecksOwnTag) {
    printer.setText("version", "1.00.48");
    lookup.version = "1.00.50";
    TfrmCheckVer d;
    // This answers the error box. The helper is not used in this test because it would queue a
    // handler that accepts the offer, whereas here the offer has to throw.
    rec.expect();
    // The offer breaks down.
    rec.onDialog([](QDialog&) -> int { throw std::runtime_error("offer broke"); });
    d.btnCheckPrtFwVerClick();
    // An exception must not leave the dialog busy, or its button would do nothing from then on.
    ASSERT_TRUE(SpinUntil([&] { return !d.busy(); }));
    EXPECT_EQ(boxTexts(), QStringList{"ERRNO:20200819_172701,Msg:offer broke"});
}

TEST_F(FirmwareCheckTest, SilentOrDeadPrinterEndsWithoutALookup) {
    // Only this one word goes unanswered; the connection itself still opens, unlike in the second
    // half of the test.
    printer.setWordFault("version", sim::Fault::silence());
    {
        TfrmCheckVer d;
        rec.expect();
        {
            // Limits the wait to 60000 ms, in case the read of a silent printer never came to an
            // end.
            Watchdog dog("the version check of a silent printer", 60000);
            check(d);
        }
        EXPECT_TRUE(d.control<QLineEdit>("edtPFwCurrVer")->text().isEmpty());
        // The press is answered: the read got nothing.
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, gErrTexts.ReadData);
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    }
    EXPECT_TRUE(lookup.asked.isEmpty());
    // Now the port cannot be opened at all, which is an earlier failure than a missing answer.
    printer.stop();
    {
        TfrmCheckVer d;
        // The number of boxes is left open here; it is enough that at least one appears.
        rec.allowAll();
        check(d);
        EXPECT_FALSE(rec.boxes.empty()); // the open-failed box
    }
    EXPECT_TRUE(lookup.asked.isEmpty());
    EXPECT_TRUE(newVersionLines.isEmpty());
}

TEST_F(FirmwareCheckTest, TheCheckRunsOnAWorkerAndTheWindowStaysLive) {
    // A silent printer: the press returns at once and the window handles its
    // events while the version read waits; then the press is answered.
    printer.setWordFault("version", sim::Fault::silence());
    lookup.version = "1.00.50";
    TfrmCheckVer d;
    rec.expect();
    d.btnCheckPrtFwVerClick();
    EXPECT_TRUE(d.busy());
    bool ran = false, busyMeanwhile = false;
    // A queued call runs only when the event loop gets its turn. If the dialog is still busy and
    // no box has appeared by then, the loop was running while the read waited.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            busyMeanwhile = d.busy() && rec.boxes.empty();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(SpinUntil([&] { return ran; }));
    EXPECT_TRUE(busyMeanwhile) << "the window waited for the printer";
    d.btnCheckPrtFwVerClick(); // a second press while the first runs starts nothing
    ASSERT_TRUE(SpinUntil([&] { return !d.busy(); }));
    EXPECT_EQ(boxTexts(), QStringList{gErrTexts.ReadData});
    EXPECT_TRUE(lookup.asked.isEmpty());
    EXPECT_EQ(words(), QStringList{"getval version"}) << "one read for the one press";
    // The failed read must give the port back, or the next exchange could not have it.
    EXPECT_FALSE(PortHolder::instance().held());

    // The dialog's own read when it opens runs on the worker too.
    printer.clearFaults();
    printer.setText("version", "1.00.50");
    // No button is pressed here; showing the form starts the version read by itself.
    d.FormShow();
    ASSERT_TRUE(SpinUntil([&] { return !d.busy(); }));
    EXPECT_EQ(d.control<QLineEdit>("edtPFwCurrVer")->text(), "1.00.50");
}

TEST_F(FirmwareCheckTest, VersionWordByModelAndButtonByPermission) {
    AllowWindowThreadExchanges("the test thread reads the version as the check's worker does");
    // Models in this list are asked with a word of their own, printer_version instead of version.
    // Legacy-text models are left out so that the list alone decides.
    const QString query =
        FirstModel([](const QString& m) { return InRole("VersionQuery", m) && !InRole("LegacyText", m); });
    useModel(query);
    bool ok = false;
    QString version;
    ReadPrinterFirmwareVersion(true, true, ok, version);
    EXPECT_TRUE(ok);
    EXPECT_EQ(words(), QStringList{"getval printer_version"});
    EXPECT_EQ(gPortOpen.load(), 0);

    // The permission is withdrawn before the dialog is built, because the button is checked right
    // after construction without showing the window.
    lookup.granted = false;
    TfrmCheckVer d;
    EXPECT_FALSE(d.control<QPushButton>("btnCheckPrtFwVer")->isEnabled());
    EXPECT_EQ(d.control<QLineEdit>("txtSupport_PFwCurrVer")->text(), t("Lang_All_00010023_11"));
}

TEST(FirmwareFamilies, LookupNameIsTheFamilysFirstMember) {
    const QStringList a = ListModels(LocalModelList("FirmwareFamilyA"));
    // With a single member the last name would also be the first, and the mapping would go
    // unproven.
    ASSERT_GE(a.size(), 2);
    EXPECT_EQ(FirmwareLookupName(a.last()), a.first());
    // A name that belongs to no family comes back unchanged.
    EXPECT_EQ(FirmwareLookupName("no such model"), "no such model");
}

} // namespace
