// Parameter files and default settings on the main window, offscreen: the
// bytes a save writes, save-then-load round trips, files refused whole,
// sealed secrets, and the default settings beside the program and in the
// user's copy.
#include "ui_frm_SetTool.h"

#include "core/IniFile.h"
#include "core/SecretProtector.h"
#include "core/mdlFunction.h"
#include "mainwindow/WindowFixture.h"
#include "platform/FileReplace.h"
#include "settings/ParamFiles.h"
#include "settings/SettingsPages.h"
#include "settings/ValueChecks.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <cstring>
#include <sys/stat.h>

namespace {

// Prefix of a sealed value in the files. What follows it is base64, so a test that alters a sealed
// secret has to cut the marker off before decoding and put it back afterwards.
const QString kMarker = QString::fromUtf8("\u00a7P1:");

// The stores' key orders, written out as the files have them.
const QStringList kPageKeys = {"_Ribbon",
                               "_ZPrintMode",
                               "_Maximumlen",
                               "_TearOff",
                               "_ZMediaPowerUp",
                               "_ZHeadClose",
                               "_PPL",
                               "_Speed",
                               "_Density",
                               "_PaperSensor",
                               "_SensorSelect",
                               "_Buzzer",
                               "_ReprintWhenError",
                               "cmbCutterRetreat",
                               "_HeatAdjust",
                               "_ZPrintWidth",
                               "_ZControlPrefix",
                               "_ZFormatPrefix",
                               "_ZDelimiterChar",
                               "_DLabelWidth",
                               "_DControlCodes",
                               "_DColumnOffse",
                               "_DRowOffset",
                               "_DataBits",
                               "_BaudRate",
                               "_Parity",
                               "_Flow",
                               "_StopBits"};
// Kept apart from kPageKeys because the two stores place this block differently: before the
// _BTName pair in a parameter file, after it in the default settings.
const QStringList kPage2Keys = {
    "page2_PrintMode",           "page2_Riband",           "page2_txtl2Density",
    "page2_txtDetectNumber",     "page2_txt2BuzzerVolume", "page2_txt2HorizontalOffset",
    "page2_txt2VerticalOffset",  "page2_txt2PageWidtht",   "page2_txtBlackMarkDetectDepth",
    "page2_txtLabelDetectDepth", "page2_txt2HeatTime"};
const QStringList kNetKeys = {"_DHCP",  "_IP1",    "_IP2",    "_IP3",    "_IP4",   "_SN1",   "_SN2",  "_SN3",
                              "_SN4",   "_Gate1",  "_Gate2",  "_Gate3",  "_Gate4", "_WName", "_WPWD", "_WMOD",
                              "_WDHCP", "_WIP1",   "_WIP2",   "_WIP3",   "_WIP4",  "_WSN1",  "_WSN2", "_WSN3",
                              "_WSN4",  "_WGate1", "_WGate2", "_WGate3", "_WGate4"};
const QStringList kFileKeys =
    QStringList{"_PrintMode", "_Unit"} + kPageKeys + kPage2Keys + QStringList{"_BTName", "_BTPWD"} + kNetKeys;
// The default settings have 70 keys: their section is named after the model, so there is no
// _PrintMode, and no _Unit is stored either.
const QStringList kDefaultKeys = kPageKeys + QStringList{"_BTName", "_BTPWD"} + kPage2Keys + kNetKeys;

// Valid stored indexes are therefore -1 (nothing chosen) to 5. The bad-file cases rely on this: 6
// is the first index refused, and the message gives the range as -1 to 5.
constexpr int kItems = 6; // items of every list field in these cases

// What the pages show of the stored fields, the unit and Set.
struct Shown {
    // Keyed by the control's object name, not by the key in the file: txt2HeatTime here is
    // page2_txt2HeatTime there.
    QMap<QString, QString> fields;
    bool inch = false;
    bool setEnabled = false;
    // Compares all three members, so one EXPECT_EQ on a snapshot also catches a changed unit or a
    // Set button switched on by mistake.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
// Without it a failed comparison would not list the fields by name.
void PrintTo(const Shown& s, std::ostream* os) {
    for (auto it = s.fields.begin(); it != s.fields.end(); ++it)
        *os << it.key().toStdString() << "=" << it.value().toStdString() << " ";
    *os << (s.inch ? "inch" : "mm") << (s.setEnabled ? " Set on" : " Set off");
}

// Fixture for the save and load tests. They fill the pages with a numbered variant, save, show
// another variant, load, and compare Shown snapshots taken before and after, so a field that was
// skipped or half applied shows up as a difference.
class ParamFileTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the code below would go on to use a window that may not exist.
        if (HasFatalFailure()) return;
        // The key lies in a folder of the test, so sealing does not touch a real user's key.
        // SecretsTable builds a second protector on the same path to open what this one sealed.
        setSecretProtector(std::make_shared<AesGcmSecretProtector>(local.file("keys/secret.key")));
        // Gives the list fields the same number of items whatever the model would offer, so the
        // index limits in the cases hold for each of them.
        for (const ParamField& f : ParamFields()) {
            if (f.kind != ParamKind::Index) continue;
            QComboBox* combo = w<QComboBox>(f.control);
            combo->clear();
            for (int i = 0; i < kItems; ++i)
                combo->addItem(QStringLiteral("%1 %2").arg(QLatin1String(f.key)).arg(i));
        }
        // A known start: millimetres, and Set off, so that a load which switches Set on can be
        // seen.
        w<QRadioButton>("rdoMM")->setChecked(true);
        w<QPushButton>("btnSet")->setEnabled(false);
        // M-1 is the name a save writes as _PrintMode and the one a file must carry to be
        // accepted.
        models({"M-1"});
        pick("M-1");
    }
    void TearDown() override {
        // The protector is set program-wide, so it is taken out here lest a later test seal with a
        // key from this test's folder.
        setSecretProtector(nullptr);
        WindowTest::TearDown();
    }

    // Gives null when the name is unknown or the control has another type. EXPECT is used because
    // ASSERT works only in functions returning void, so the failure names the control before the
    // caller goes on with the null.
    template <class T> T* w(const char* name) {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    SettingsPages& pages() { return *window->settingsPages; }
    // Expected messages are looked up in the language in use, so the tests do not depend on the
    // wording of one translation.
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }

    // Values the validators take in millimetres and the edits' ranges hold, different for each variant.
    QString valueFor(const ParamField& f, int variant, int i) {
        const QString control = QString::fromLatin1(f.control);
        // A field with a clamped range takes its value from that range; the kind of input is
        // looked at only when there is none.
        if (const auto r = ClampRangeFor(control, pages().Context()); r && r->clamp) {
            // The span counts both ends. For a range of 1 to 5, low is 1 and span 5; variant 1 at
            // position 3 gives 1 + 13 % 5 = 4, and no result can leave the range.
            const long long low = qRound64(r->min), span = qRound64(r->max) - low + 1;
            return QString::number(low + (variant * 10 + i % 7) % span);
        }
        // Without a range, the first entry with this control's name decides what kind of text its
        // edit takes.
        for (const auto& [name, kind] : EditInputKinds()) {
            if (name != control) continue;
            switch (kind) {
            case InputKind::Signed:
            case InputKind::SignedDecimal:
                // Negative on purpose, so the minus sign has to survive the round trip: variant 1
                // at position 9 gives -12.
                return QString::number(-(variant * 10 + i % 7));
            case InputKind::Octet:
                // The remainder keeps the number within 0 to 255: variant 5 at position 60 gives
                // 260 % 256 = 4.
                return QString::number((variant * 40 + i) % 256);
            case InputKind::Pin:
                // Three characters mixing digits and a letter, such as 1b3 for variant 1 at
                // position 13. A clear PIN of five is refused in the bad-file cases.
                return QStringLiteral("%1b%2").arg(variant).arg(i % 10);
            case InputKind::Printable:
                return QStringLiteral("wifi key %1").arg(variant);
            default:
                return QString::number(variant * 10 + i % 7);
            }
        }
        // Free text for edits with neither a range nor a listed kind, kept short because an edit
        // may limit its length; _BTName refuses 17 characters.
        return QStringLiteral("t%1_%2").arg(variant).arg(i);
    }
    // The position i counts both kinds of field from 1, so the value of a field depends on its
    // place in ParamFields(). The first field gets index (variant + 1) % 6, which the default
    // settings tests count on for _Ribbon.
    void showVariant(int variant) {
        int i = 0;
        for (const ParamField& f : ParamFields()) {
            ++i;
            // Neighbouring variants give a list different indexes, since they differ by one modulo
            // 6. Variants six apart would look the same.
            if (f.kind == ParamKind::Index)
                w<QComboBox>(f.control)->setCurrentIndex((variant + i) % kItems);
            else
                w<QLineEdit>(f.control)->setText(valueFor(f, variant, i));
        }
    }
    // Reads the controls themselves, not a file or a store, so the comparison covers what the user
    // would see.
    Shown shown() {
        Shown s;
        for (const ParamField& f : ParamFields())
            s.fields[QString::fromLatin1(f.control)] =
                f.kind == ParamKind::Index ? QString::number(w<QComboBox>(f.control)->currentIndex())
                                           : w<QLineEdit>(f.control)->text();
        s.inch = w<QRadioButton>("rdoInch")->isChecked();
        s.setEnabled = w<QPushButton>("btnSet")->isEnabled();
        return s;
    }

    // The next file dialog chooses this file.
    void choose(const char* dialogName, const QString& path) {
        // The handler runs later, inside the button's click, so it must be installed before the
        // click. The dialog name is captured as a pointer and has to outlive that; the callers
        // pass literals.
        rec.onDialog([dialogName, path](QDialog& d) {
            // The cast to a reference throws if some other kind of dialog opens, which ends the
            // test at once instead of letting it accept the wrong one.
            auto& fd = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.objectName(), dialogName);
            EXPECT_EQ(fd.nameFilters(), QStringList{"*.prt"});
            fd.selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    // Goes through the Save button and its dialog, and returns the path really written: asked for
    // params.txt, it returns the path of params.prt.
    QString save(const QString& name = QStringLiteral("p.prt")) {
        choose("dlgSF", dir.file(name));
        w<QPushButton>("btnSave")->click();
        return PrtFileName(dir.file(name));
    }
    // Takes the path as it is, unlike save(), which works with names inside dir.
    void load(const QString& path) {
        choose("dlgOpen", path);
        w<QPushButton>("btnLoad")->click();
    }
    // The lines of a file, without the final line break.
    static QStringList lines(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // Splits at CRLF only, so a file written with bare line feeds would come out as one line
        // and fail the key checks.
        QStringList l = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        // A file that ends in CRLF leaves an empty last piece. It is dropped so that the count
        // equals the number of real lines.
        if (!l.isEmpty() && l.constLast().isEmpty()) l.removeLast();
        return l;
    }
    // Cuts at the first equals sign only, since a value may hold more of them; base64 padding in a
    // sealed secret is one example.
    static QStringList keysOf(const QStringList& lines) {
        QStringList k;
        for (const QString& l : lines)
            k << l.section(QLatin1Char('='), 0, 0);
        return k;
    }
    // Empty when no box was shown, so it can be used in failure messages without checking first.
    QString lastBox() const { return rec.boxes.empty() ? QString() : rec.boxes.back().text; }

    TempDir dir;
};

} // namespace

// Only a dot inside the last path component starts an extension, so /d.x/params keeps its folder
// name. A leading dot is part of the name: .hidden becomes .hidden.prt and not .prt.
TEST(ParamFileName, ExtensionIsReplacedOrAdded) {
    const struct {
        const char *chosen, *saved;
    } cases[] = {
        {"/d/params", "/d/params.prt"},     {"/d/params.prt", "/d/params.prt"},
        {"/d/params.PRT", "/d/params.prt"}, {"/d/params.txt", "/d/params.prt"},
        {"/d/a.b.ini", "/d/a.b.prt"},       {"/d.x/params", "/d.x/params.prt"},
        {"/d/params.", "/d/params.prt"},    {"/d/.hidden", "/d/.hidden.prt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrtFileName(c.chosen), c.saved) << c.chosen;
}

TEST_F(ParamFileTest, SaveWritesTheHeaderThenTheKeysInOrderAndNoClearSecret) {
    showVariant(1);
    // Known clear texts for both secrets, so the raw bytes of the file can be searched for them
    // afterwards.
    w<QLineEdit>("txtBTPWD")->setText("7a3B");
    w<QLineEdit>("txtWPWD")->setText("clear wifi key");
    w<QLineEdit>("txtBTName")->setText(" lead trail ");
    const QString path = save("params.txt");
    // The name typed in the dialog must not be created beside the .prt file.
    EXPECT_FALSE(QFile::exists(dir.file("params.txt")));
    const QStringList l = lines(path);
    ASSERT_FALSE(l.isEmpty());
    EXPECT_EQ(l.first(), "[ParaConfig]");
    // The order is compared as well as the set of keys, because the line numbers in the refusal
    // messages follow from it.
    EXPECT_EQ(keysOf(l.mid(1)), kFileKeys);

    // Looks at the raw bytes and not through IniFile, so a clear secret would be found wherever in
    // the file it stood.
    const QByteArray bytes = dir.read("params.prt");
    EXPECT_FALSE(bytes.contains("7a3B"));
    EXPECT_FALSE(bytes.contains("clear wifi key"));
    const IniFile file(path);
    EXPECT_EQ(file.readString("ParaConfig", "_PrintMode"), "M-1");
    EXPECT_EQ(file.readString("ParaConfig", "_Unit"), "mm");
    EXPECT_EQ(file.readString("ParaConfig", "_Speed"),
              QString::number(w<QComboBox>("cmbPrintSpeed")->currentIndex()));
    EXPECT_EQ(file.readString("ParaConfig", "_Maximumlen"), w<QLineEdit>("txtMaxiMumLen")->text());
    EXPECT_EQ(file.readString("ParaConfig", "_BTName"), " lead trail ") << "blanks kept";
    EXPECT_TRUE(file.readString("ParaConfig", "_BTPWD").startsWith(kMarker));
    EXPECT_TRUE(file.readString("ParaConfig", "_WPWD").startsWith(kMarker));
    // A list with nothing chosen is stored as -1 and not as an empty value, which a load would
    // refuse.
    w<QComboBox>("cmbRibbon")->setCurrentIndex(-1);
    save();
    EXPECT_EQ(IniFile(dir.file("p.prt")).readString("ParaConfig", "_Ribbon"), "-1");
}

TEST_F(ParamFileTest, SavingOverAFileLeavesOnlyTheNewContent) {
    // The old file has a byte order mark, a foreign section and an extra key, none of which may
    // survive: a parameter file is written whole, while the default settings keep what else is in
    // them.
    dir.write("old.prt", "\xEF\xBB\xBF[Other]\r\nkept=no\r\n[ParaConfig]\r\nExtra=1\r\n_Speed=5\r\n");
    showVariant(2);
    save("old.prt");
    const QStringList l = lines(dir.file("old.prt"));
    // One header line and 72 keys.
    EXPECT_EQ(l.size(), 73);
    EXPECT_EQ(l.first(), "[ParaConfig]") << "no BOM, no other section";
    EXPECT_EQ(keysOf(l.mid(1)), kFileKeys);
}

TEST_F(ParamFileTest, SaveThenLoadRestoresEveryFieldWithoutRunningAHandler) {
    showVariant(1);
    w<QLineEdit>("txtBTName")->setText(" lead trail ");
    // Blanks at the ends and enclosing quotes are what INI readers commonly strip, so these two
    // values show that loading gives the text back exactly.
    w<QLineEdit>("txtZControlPrefix")->setText("\"~\"");
    const QString path = save();
    Shown saved = shown();
    showVariant(2);
    // Makes sure the pages really differ from the saved state; otherwise a load that did nothing
    // would pass.
    ASSERT_NE(shown(), saved);

    // Attached after showVariant(2), whose own changes would otherwise be counted. The load
    // changes these controls too, so a count of 0 means that it keeps their signals from going
    // out.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* combo :
         {"cmbDHCP", "cmbWifiMode", "cmbWifiDhcp", "cmbProtocol", "cmbZPrintMode", "cmbPaperSensor"})
        spies.push_back(std::make_unique<QSignalSpy>(w<QComboBox>(combo), &QComboBox::currentIndexChanged));
    spies.push_back(std::make_unique<QSignalSpy>(w<QLineEdit>("txtWPWD"), &QLineEdit::textChanged));
    load(path);
    // A successful load switches Set on. The snapshot was taken while it was still off, so the
    // expectation is adjusted here.
    saved.setEnabled = true;
    EXPECT_EQ(shown(), saved);
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
    EXPECT_TRUE(rec.boxes.empty()) << lastBox().toStdString();
}

TEST_F(ParamFileTest, InchFileOnMillimetrePagesEndsInInchesWithTheStoredTexts) {
    // The unit is chosen before the values are typed, so a change of unit cannot act on them.
    w<QRadioButton>("rdoInch")->setChecked(true);
    showVariant(1);
    // 2.5 is good only in inches; the same text in a millimetre file is refused in the bad-file
    // cases. The load must therefore judge the values by the file's unit and not by the one on the
    // pages.
    w<QLineEdit>("txtMaxiMumLen")->setText("2.5");
    w<QLineEdit>("txtDLabelWidth")->setText("1.75");
    const QString path = save();
    EXPECT_EQ(IniFile(path).readString("ParaConfig", "_Unit"), "inch");
    w<QRadioButton>("rdoMM")->setChecked(true);
    showVariant(3);
    load(path);
    EXPECT_TRUE(w<QRadioButton>("rdoInch")->isChecked());
    EXPECT_EQ(gUnitText, "Inch");
    // The texts must come back as stored. Changing the unit after filling the edits, with a
    // conversion, would turn 2.5 into another number.
    EXPECT_EQ(w<QLineEdit>("txtMaxiMumLen")->text(), "2.5");
    EXPECT_EQ(w<QLineEdit>("txtDLabelWidth")->text(), "1.75");
}

TEST_F(ParamFileTest, AnotherModelsFileIsRefusedAndChangesNothing) {
    showVariant(1);
    const QString path = save();
    // The file is otherwise good, so the refusal can come only from the model's name.
    ASSERT_TRUE(IniFile::write(path, "ParaConfig", "_PrintMode", "m-1")); // letter case counts
    showVariant(2);
    const Shown before = shown();
    load(path);
    EXPECT_EQ(shown(), before);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(lastBox(), lang("PrintCfgSame"));
}

TEST_F(ParamFileTest, BadFilesChangeNothingAndNameTheLineOrTheKey) {
    showVariant(1);
    w<QLineEdit>("txtBTPWD")->setText("ab12");
    const QString good = save("good.prt");
    const auto line = [](const char* key) { return QString::number(kFileKeys.indexOf(key) + 2); };
    // shows is text the box must contain, and hidden is text it must not: a bad PIN is reported by
    // its key alone, without its value.
    const struct Case {
        const char* what;
        const char* key;
        const char* value; // nullptr: the key is left out
        QString shows;
        const char* hidden = nullptr;
    } cases[] = {
        {"list key missing", "_Speed", nullptr, "_Speed"},
        {"text key missing", "_Density", nullptr, "_Density"},
        {"serial key missing", "_DataBits", nullptr, "_DataBits"},
        {"retreat key missing", "cmbCutterRetreat", nullptr, "cmbCutterRetreat"},
        {"model key missing", "_PrintMode", nullptr, "_PrintMode"},
        {"unit key missing", "_Unit", nullptr, "_Unit"},
        {"letters as an index", "_Speed", "abc", "_Speed=abc"},
        {"index past the list", "_Speed", "77", "_Speed=77"},
        {"index just past the list", "_DControlCodes", "6", "_DControlCodes=6"},
        {"empty retreat", "cmbCutterRetreat", "", "cmbCutterRetreat="},
        {"density past its range", "_Density", "999", "_Density=999"},
        {"second density past its range", "page2_txtl2Density", "9", "page2_txtl2Density=9"},
        {"offset past its range", "page2_txt2HorizontalOffset", "-31", "page2_txt2HorizontalOffset=-31"},
        {"unit of another name", "_Unit", "cm", "_Unit=cm"},
        {"empty index", "_Parity", "", "_Parity="},
        {"index below -1", "_Ribbon", "-2", "_Ribbon=-2"},
        {"index beyond int", "_WMOD", "99999999999", "_WMOD=99999999999"},
        {"octet of 300", "_IP1", "300", "_IP1=300"},
        {"decimal point in millimetres", "_Maximumlen", "2.5", "_Maximumlen=2.5"},
        {"name longer than its edit", "_BTName", "seventeen chars!!", "_BTName=seventeen chars!!"},
        {"clear PIN of five", "_BTPWD", "12345", "_BTPWD", "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file(QStringLiteral("bad.prt"));
        // QFile::copy does not overwrite, so the file of the previous case has to go first. Each
        // case then differs from the good file in one key only.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        if (c.value)
            ASSERT_TRUE(IniFile::write(path, "ParaConfig", c.key, c.value));
        else
            ASSERT_TRUE(IniFile(path).eraseKey("ParaConfig", c.key));
        // The file holds variant 1 and the pages variant 2, so a load that applied some fields
        // before it met the bad one would be noticed.
        showVariant(2);
        const Shown before = shown();
        rec.boxes.clear();
        load(path);
        EXPECT_EQ(shown(), before);
        ASSERT_EQ(rec.boxes.size(), 1u);
        const QString box = lastBox();
        EXPECT_TRUE(box.contains(c.shows)) << box.toStdString();
        // A key that is left out has no line to name, so for those cases only the key is looked
        // for.
        if (c.value) {
            EXPECT_TRUE(box.contains(line(c.key))) << box.toStdString();
        }
        if (c.hidden) {
            EXPECT_FALSE(box.contains(c.hidden)) << box.toStdString();
        }
    }
}

TEST_F(ParamFileTest, ARefusedValueNamesWhatItsFieldAccepts) {
    showVariant(1);
    const QString good = save("good.prt");
    // Fills the language file's range text the way the message is expected to carry it.
    const auto range = [this](const char* low, const char* high) {
        return lang("Lang_Word_ValueRange").replace("{0}", low).replace("{1}", high);
    };
    // The values lie just outside their limits where that matters: 6 for a list of six items, 0
    // for 1 to 5 and 151 for 50 to 150.
    const struct {
        const char *key, *value;
        QString accepted;
    } cases[] = {
        {"_Speed", "77", range("-1", "5")},
        {"_Buzzer", "6", range("-1", "5")},
        {"page2_txtl2Density", "0", range("1", "5")},
        {"page2_txt2HeatTime", "151", range("50", "150")},
        {"_Unit", "cm", "mm, inch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString path = dir.file(QStringLiteral("bad.prt"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        ASSERT_TRUE(IniFile::write(path, "ParaConfig", c.key, c.value));
        rec.boxes.clear();
        load(path);
        ASSERT_EQ(rec.boxes.size(), 1u);
        const QString expected = lang("Lang_Word_PrtFileNotAccepted")
                                     .replace("{0}", QString::number(kFileKeys.indexOf(c.key) + 2))
                                     .replace("{1}", QString::fromLatin1(c.key) + "=" + c.value)
                                     .replace("{2}", QDir::toNativeSeparators(path))
                                     .replace("{3}", c.accepted);
        EXPECT_EQ(lastBox(), expected);
    }
}

TEST_F(ParamFileTest, AFileWithoutSettingsIsNotCalledAnotherModels) {
    showVariant(1);
    const Shown before = shown();
    // A fixed pattern, so a failure can be repeated. As 131 is odd, 256 steps run through all byte
    // values, zero included, and the 512 bytes hold each of them twice.
    QByteArray noise(512, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) % 256);
    // The last case has the right model name but in another section, so finding _PrintMode
    // somewhere in the file is not enough.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"random bytes", noise},
        {"another INI file", "[Other]\r\n_PrintMode=M-1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("x.prt", c.bytes);
        rec.boxes.clear();
        load(dir.file("x.prt"));
        ASSERT_EQ(rec.boxes.size(), 1u);
        // The message must say that the file holds no settings. The text about another model would
        // send the user looking for the wrong mistake.
        EXPECT_EQ(
            lastBox(),
            lang("Lang_Word_PrtFileNotSettings").replace("{0}", QDir::toNativeSeparators(dir.file("x.prt"))));
        EXPECT_NE(lastBox(), lang("PrintCfgSame"));
        EXPECT_EQ(shown(), before);
    }
}

TEST_F(ParamFileTest, AListWithNothingChosenLoadsAsNothingChosen) {
    showVariant(1);
    w<QComboBox>("cmbFlowControl")->setCurrentIndex(-1);
    // -1 is accepted for the retreat list as well, while an empty value for it is refused in the
    // bad-file cases.
    w<QComboBox>("cmbCutterRetreat")->setCurrentIndex(-1);
    const QString path = save();
    EXPECT_EQ(IniFile(path).readString("ParaConfig", "_Flow"), "-1");
    showVariant(2);
    load(path);
    EXPECT_EQ(w<QComboBox>("cmbFlowControl")->currentIndex(), -1);
    EXPECT_EQ(w<QComboBox>("cmbCutterRetreat")->currentIndex(), -1);
    EXPECT_TRUE(rec.boxes.empty()) << lastBox().toStdString();
}

TEST_F(ParamFileTest, SecretsTable) {
    const QString path = dir.file("s.prt");
    // A clear entry of an earlier save loads as it is; the next save seals it.
    showVariant(1);
    save("s.prt");
    // Replaces both sealed values by clear ones, which carry no marker and so look like an older
    // file.
    ASSERT_TRUE(IniFile::write(path, "ParaConfig", "_BTPWD", "12ab"));
    ASSERT_TRUE(IniFile::write(path, "ParaConfig", "_WPWD", "legacy key"));
    showVariant(2);
    load(path);
    EXPECT_EQ(w<QLineEdit>("txtBTPWD")->text(), "12ab");
    EXPECT_EQ(w<QLineEdit>("txtWPWD")->text(), "legacy key");
    save("s.prt");
    EXPECT_FALSE(dir.read("s.prt").contains("legacy key"));
    EXPECT_FALSE(dir.read("s.prt").contains("12ab"));

    // The cases below expect exactly one box each, so the list has to be empty at this point.
    EXPECT_TRUE(rec.boxes.empty()) << lastBox().toStdString();
    const auto refusedFor = [&](const char* key) {
        return lang("Lang_Word_PrtFileSecretNotOpened")
            .replace("{0}", key)
            .replace("{1}", QDir::toNativeSeparators(path));
    };

    // Sealed under another user's key: refused by the first secret's name, nothing changes.
    setSecretProtector(std::make_shared<AesGcmSecretProtector>(local.file("other/secret.key")));
    // A variant that is not in the file, so a partial load would show.
    showVariant(3);
    Shown before = shown();
    load(path);
    EXPECT_EQ(shown(), before);
    ASSERT_EQ(rec.boxes.size(), 1u);
    // _BTPWD stands before _WPWD in the file, so it is the one named although neither can be
    // opened.
    EXPECT_EQ(lastBox(), refusedFor("_BTPWD"));

    // A flipped byte of one secret: refused by its name, though the other opens.
    setSecretProtector(std::make_shared<AesGcmSecretProtector>(local.file("keys/secret.key")));
    QString sealed = IniFile(path).readString("ParaConfig", "_WPWD");
    // The marker is not base64 and has to be cut off before decoding.
    QByteArray raw = QByteArray::fromBase64(sealed.mid(kMarker.size()).toLatin1());
    // One flipped bit is enough: AES-GCM authenticates what it encrypts, so opening fails instead
    // of giving a slightly wrong key text.
    raw[14] = char(raw[14] ^ 0x40);
    ASSERT_TRUE(IniFile::write(path, "ParaConfig", "_WPWD", kMarker + QString::fromLatin1(raw.toBase64())));
    showVariant(3);
    before = shown();
    rec.boxes.clear();
    load(path);
    EXPECT_EQ(shown(), before);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(lastBox(), refusedFor("_WPWD"));
    EXPECT_FALSE(lastBox().contains("legacy key"));

    // Sealed secrets that open load with every other field.
    showVariant(1);
    w<QLineEdit>("txtBTPWD")->setText("12ab");
    w<QLineEdit>("txtWPWD")->setText("legacy key");
    save("s.prt");
    // No adjustment for Set here: the first load of this test has already switched it on.
    const Shown resaved = shown();
    showVariant(3);
    rec.boxes.clear();
    load(path);
    EXPECT_EQ(shown(), resaved);
    EXPECT_TRUE(rec.boxes.empty()) << lastBox().toStdString();
}

TEST_F(ParamFileTest, FilesThatCannotBeWrittenOrOpenedAreNamedInTheMessage) {
    showVariant(1);
    ASSERT_TRUE(QDir().mkpath(dir.file("taken.prt"))); // a folder where the file should go
    const QString taken = dir.file("taken.prt");
    // Called directly, without the button and its dialog, so that the return value can be checked
    // too.
    EXPECT_FALSE(pages().paramFiles().SaveParamFile(taken));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(taken))) << lastBox().toStdString();

    const Shown before = shown();
    EXPECT_FALSE(pages().paramFiles().LoadParamFile(dir.file("none.prt")));
    // The boxes are not cleared in this test; the counts 1, 2 and 4 add up over its steps.
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(dir.file("none.prt"))));
    EXPECT_EQ(shown(), before);

    // A cancelled dialog does nothing.
    rec.onDialog([](QDialog&) { return int(QDialog::Rejected); });
    w<QPushButton>("btnSave")->click();
    EXPECT_EQ(rec.boxes.size(), 2u);

    // A secret that cannot be sealed stops the save: nothing in clear, nothing at all.
    dir.write("broken.key", "not a key");
    // The key file exists but does not hold a usable key, so sealing fails before there is
    // anything to write.
    setSecretProtector(std::make_shared<AesGcmSecretProtector>(dir.file("broken.key")));
    w<QLineEdit>("txtBTPWD")->setText("9z9z");
    EXPECT_FALSE(pages().paramFiles().SaveParamFile(dir.file("sealed.prt")));
    EXPECT_FALSE(pages().SaveDefaultSettings("M-1"));
    EXPECT_FALSE(QFile::exists(dir.file("sealed.prt")));
    // The default settings seal the same secrets, so that save has to stop too, and without
    // creating the user's copy.
    EXPECT_FALSE(QFile::exists(gQarnVar->DefaultSettingsPath));
    ASSERT_EQ(rec.boxes.size(), 4u);
    // Boxes 2 and 3 come from the two refused saves. Both name the key file, which is where the
    // user must look, and neither may show the PIN.
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_TRUE(rec.boxes[i].text.contains(QDir::toNativeSeparators(dir.file("broken.key"))));
        EXPECT_FALSE(rec.boxes[i].text.contains("9z9z"));
    }
    EXPECT_TRUE(rec.boxes[2].text.contains(QDir::toNativeSeparators(dir.file("sealed.prt"))));
}

// ---------------------------------------------------------------- default settings

namespace {

// Adds the two places of the default settings: the file beside the program, which is only read,
// and the user's copy, which takes the saves and is preferred when reading.
class DefaultSettingsTest : public ParamFileTest {
protected:
    QString shipped() const { return gQarnVar->ShippedDefaultSettingsPath; }
    QString user() const { return gQarnVar->DefaultSettingsPath; }
    // A section of the keys as the pages show them in this variant.
    QByteArray section(const QString& name, int variant) {
        // Builds a section with the real save by pointing the user's path at a scratch file for
        // one call. Call it before the shipped file is written: a save without a user's copy
        // starts from the shipped file, and its content would end up in the result.
        const Shown keep = shown();
        showVariant(variant);
        const QString scratch = dir.file("scratch.ini");
        // Without this a second call would add its section to the one before and return both.
        QFile::remove(scratch);
        const QString savedUser = gQarnVar->DefaultSettingsPath;
        gQarnVar->DefaultSettingsPath = scratch;
        EXPECT_TRUE(pages().SaveDefaultSettings(name));
        gQarnVar->DefaultSettingsPath = savedUser;
        // Puts the fields back, so building a section leaves the pages as they were. For each name
        // only one of the two lookups finds a control, as the name belongs either to a list or to
        // an edit.
        for (auto it = keep.fields.begin(); it != keep.fields.end(); ++it) {
            if (auto* c = window->findChild<QComboBox*>(it.key())) c->setCurrentIndex(it.value().toInt());
            if (auto* e = window->findChild<QLineEdit*>(it.key())) e->setText(it.value());
        }
        return QFile(scratch).open(QIODevice::ReadOnly) ? dir.read("scratch.ini") : QByteArray();
    }
};

} // namespace

TEST_F(DefaultSettingsTest, SaveWritesTheModelsSectionInTheUsersCopyAndKeepsTheShippedFile) {
    // The model's section exists already, with one known key and one foreign key, so the test can
    // see whether the save merges into it or replaces it.
    const QByteArray shippedBytes = "[Other]\r\nk=v\r\n\r\n[M-1]\r\n_Ribbon=1\r\nold=kept\r\n";
    app.write("DefaultSettings.ini", shippedBytes);
    // Neither the file nor its folder can be written now, as in an installed program, so the save
    // has to manage without touching either.
    ASSERT_EQ(::chmod(QFile::encodeName(shipped()).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(app.path()).constData(), 0555), 0);
    showVariant(1);
    w<QLineEdit>("txtWPWD")->setText("factory key");
    // The result is kept and checked only after the folder is writable again. An ASSERT here would
    // return early and leave a folder that cannot be cleaned up.
    const bool saved = pages().SaveDefaultSettings("M-1");
    ::chmod(QFile::encodeName(app.path()).constData(), 0755);
    ASSERT_TRUE(saved);
    EXPECT_EQ(app.read("DefaultSettings.ini"), shippedBytes);

    const IniFile copy(user());
    EXPECT_EQ(copy.readString("Other", "k"), "v");
    // Keys already there keep their place, the others follow in their order.
    const QStringList sectionKeys = copy.keys("M-1");
    // _Ribbon and old were there first and stay in front. mid(1) leaves out _Ribbon, the first
    // default key, so that it is not expected twice.
    EXPECT_EQ(sectionKeys, QStringList({"_Ribbon", "old"}) + kDefaultKeys.mid(1));
    QFile written(user());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("factory key"));
    EXPECT_TRUE(copy.readString("M-1", "_WPWD").startsWith(kMarker));

    // A second model goes into the same copy, beside the first.
    ASSERT_TRUE(pages().SaveDefaultSettings("M-2"));
    // The shipped file has no M-2 section, so this one is written from nothing and shows the plain
    // order.
    EXPECT_EQ(IniFile(user()).keys("M-2"), kDefaultKeys);
    EXPECT_EQ(IniFile(user()).keys("M-1"), sectionKeys);
    EXPECT_TRUE(rec.boxes.empty()) << lastBox().toStdString();
}

TEST_F(DefaultSettingsTest, LoadAppliesTheSectionButNothingWithoutARibbonValue) {
    const QByteArray m1 = section("M-1", 1);
    QByteArray empty = section("Empty", 4);
    // The ribbon of variant 4 has index (4 + 1) % 6 = 5, so _Ribbon=5 becomes an empty value while
    // the rest of the section stays good.
    empty.replace(QByteArray("_Ribbon=") + QByteArray::number((4 + 1) % kItems), "_Ribbon=");
    // Guards the replacement: had the text not matched, the section would load normally and the
    // test would fail for a misleading reason.
    ASSERT_TRUE(empty.contains("_Ribbon=\r\n"));
    app.write("DefaultSettings.ini", m1 + "\r\n" + empty);
    // An empty value of a single field is skipped, unlike an empty _Ribbon, which makes the load
    // skip the whole section.
    ASSERT_TRUE(IniFile::write(shipped(), "M-1", "page2_txt2HeatTime", ""));
    ASSERT_TRUE(IniFile::write(shipped(), "M-1", "_PPL", "5"));

    showVariant(1);
    Shown expected = shown();
    showVariant(2);
    const Shown before = shown();
    // A model without a section and a section without a ribbon value both count as having no
    // defaults. Neither changes the pages or shows a box.
    pages().LoadDefaultSettings("No such model");
    pages().LoadDefaultSettings("Empty");
    EXPECT_EQ(shown(), before);

    pages().LoadDefaultSettings("M-1");
    expected.fields["txt2HeatTime"] = before.fields["txt2HeatTime"]; // empty: kept
    expected.fields["cmbProtocol"] = before.fields["cmbProtocol"];   // not read back
    // Set is off in the expected snapshot as well: loading defaults does not switch it on, as
    // loading a parameter file does.
    EXPECT_EQ(shown(), expected);
    EXPECT_TRUE(rec.boxes.empty()) << lastBox().toStdString();
}

TEST_F(DefaultSettingsTest, ReadsPreferTheUsersCopyAndFallBackToTheShippedFile) {
    app.write("DefaultSettings.ini", section("M-1", 1));
    showVariant(3);
    pages().LoadDefaultSettings("M-1");
    // Variant 3 showed index 4, so 2 can have come only from the shipped section.
    EXPECT_EQ(w<QComboBox>("cmbRibbon")->currentIndex(), (1 + 1) % kItems) << "shipped";

    showVariant(4);
    ASSERT_TRUE(pages().SaveDefaultSettings("M-1"));
    showVariant(5);
    pages().LoadDefaultSettings("M-1");
    // The user's copy holds 5, the shipped file 2, and the page showed 0 before the load, so the
    // three sources cannot be confused.
    EXPECT_EQ(w<QComboBox>("cmbRibbon")->currentIndex(), (4 + 1) % kItems) << "the user's copy";
    EXPECT_EQ(IniFile(shipped()).readString("M-1", "_Ribbon"), QString::number((1 + 1) % kItems));
}

TEST_F(DefaultSettingsTest, ABadSectionChangesNothingAndAnUnwritableCopyIsNamed) {
    QByteArray bad = section("M-1", 1);
    // Works whatever the octet was: 41 becomes 941 here and 99941 after the next line. The value
    // then begins with 999 and is out of range for an octet.
    bad.replace("_WIP2=", "_WIP2=9");
    bad.replace("_WIP2=9", "_WIP2=999");
    app.write("DefaultSettings.ini", bad);
    showVariant(2);
    const Shown before = shown();
    pages().LoadDefaultSettings("M-1");
    EXPECT_EQ(shown(), before);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(lastBox().contains("_WIP2=999")) << lastBox().toStdString();
    // There is no user's copy yet, so the message must name the shipped file as the one that was
    // read.
    EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(shipped()))) << lastBox().toStdString();

    ASSERT_TRUE(QDir().mkpath(user())); // a folder where the copy should go
    EXPECT_FALSE(pages().SaveDefaultSettings("M-1"));
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_TRUE(lastBox().contains(QDir::toNativeSeparators(user()))) << lastBox().toStdString();
    EXPECT_EQ(app.read("DefaultSettings.ini"), bad);
}

TEST_F(DefaultSettingsTest, AFullDiskKeepsBothFilesAndSaysWhy) {
    showVariant(1);
    const QString prt = dir.file("kept.prt");
    ASSERT_TRUE(pages().paramFiles().SaveParamFile(prt));
    ASSERT_TRUE(pages().SaveDefaultSettings("M-1"));
    // Gives empty bytes when the file cannot be opened; the saves above were asserted, so the old
    // contents are real.
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray oldPrt = bytes(prt), oldDefaults = bytes(user());
    // Every choice changed, so each file would get other contents.
    for (const ParamField& f : ParamFields())
        if (f.kind == ParamKind::Index) {
            QComboBox* combo = w<QComboBox>(f.control);
            // Moves to the next item and wraps from the last to the first, so with six items the
            // index surely changes.
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        }
    // The fault stays set until ClearFileFault, so it meets both saves.
    SetFileFault({FileStep::Write, 1, ENOSPC});
    rec.expect();
    EXPECT_FALSE(pages().paramFiles().SaveParamFile(prt));
    rec.expect();
    EXPECT_FALSE(pages().SaveDefaultSettings("M-1"));
    ClearFileFault();
    // The old contents must still be there byte for byte: a save that emptied its target before
    // writing would lose them when the disk is full.
    EXPECT_EQ(bytes(prt), oldPrt);
    EXPECT_EQ(bytes(user()), oldDefaults);
    ASSERT_EQ(rec.boxes.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(rec.boxes[i].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << rec.boxes[i].text.toStdString();
    EXPECT_TRUE(rec.boxes[0].text.contains(QDir::toNativeSeparators(prt)));
    EXPECT_TRUE(rec.boxes[1].text.contains(QDir::toNativeSeparators(user())));
    // With room again the same saves go through.
    EXPECT_TRUE(pages().paramFiles().SaveParamFile(prt));
    // Shows that the changed lists do give other bytes, so the equality after the failed save
    // meant something.
    EXPECT_NE(bytes(prt), oldPrt);
    // A new name on a full disk leaves no file behind, not even an empty one.
    const QString fresh = dir.file("new.prt");
    // Fails once while writing and once while renaming. In the second case the content is already
    // written, and still nothing may appear under the new name.
    for (const FileFault& fault :
         {FileFault{FileStep::Write, 1, ENOSPC}, FileFault{FileStep::Rename, 1, ENOSPC}}) {
        SetFileFault(fault);
        rec.expect();
        EXPECT_FALSE(pages().paramFiles().SaveParamFile(fresh));
        ClearFileFault();
        EXPECT_FALSE(QFileInfo::exists(fresh));
    }
    EXPECT_TRUE(pages().paramFiles().SaveParamFile(fresh));
    // The failed attempts must not affect the save that follows: the new file has the same keys in
    // the same order as the one saved before.
    EXPECT_EQ(IniFile(fresh).keys("ParaConfig"), IniFile(prt).keys("ParaConfig"));
}

namespace {
class FactoryDefaults : public DefaultSettingsTest {
protected:
    // Set in this hook and not in the test body, which runs only after SetUp has finished.
    void prepare() override { gCommandLineArgs = {"lablyn", "-Factory"}; }
};
} // namespace

TEST_F(FactoryDefaults, ChoosingAModelPutsItsDefaultSettingsOnThePages) {
    const QString model = neitherListModel();
    ASSERT_FALSE(model.isEmpty());
    models({model});
    pick(model);
    // Replaces the six test items by the model's own lists before anything is saved, so the stored
    // indexes fit the lists that the second choice of the model will fill.
    window->ApplySelectedModel(); // the pages hold the model's own lists
    const QString ip = QStringLiteral("85");
    w<QLineEdit>("txtIP3")->setText(ip);
    ASSERT_TRUE(pages().SaveDefaultSettings(model));
    // Another value on the page, so that 85 can come back only from the stored defaults.
    w<QLineEdit>("txtIP3")->setText("1");
    applyModel();
    EXPECT_TRUE(log.contains("LoadDefaultSettings " + model)) << log.join(", ").toStdString();
    EXPECT_EQ(w<QLineEdit>("txtIP3")->text(), ip);
}
