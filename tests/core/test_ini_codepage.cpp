#include "TempDir.h"
#include "core/Codepage.h"
#include "core/IniFile.h"
#include "core/mdlGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

const QByteArray kSample = "; comment=ignored\r\n"
                           "[Main]\r\n"
                           "Name = Printer One \r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "dup=first\r\n"
                           "DUP=second\r\n"
                           "List=a,b,,c\r\n"
                           "\r\n"
                           "[other]\r\n"
                           "Name=Other\r\n"
                           "[main]\r\n"
                           "Late=x\r\n"
                           "[Gr\xC3\xB6\xC3\x9F"
                           "e]\r\n"
                           "\xC3\x84=1\r\n";

} // namespace

TEST(IniFile, ReadsWithProfileSemantics) {
    TempDir d;
    d.write("s.ini", kSample);
    IniFile ini(d.file("s.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Main", "Name", "Printer One"},  // trimmed
        {"MAIN", "name", "Printer One"},  // names ASCII case-insensitive
        {"Main", "Quoted", "  spaced  "}, // one pair of quotes removed, inside kept
        {"Main", "dup", "first"},         // first duplicate wins
        {"Main", "List", "a,b,,c"},       // comma texts untouched
        {"Other", "Name", "Other"},
        {"Main", "missing", ""},
        {"Missing", "Name", ""},
        {"Main", "; comment", ""},
        {"Main", "Late", ""},               // a later section of the same name is not
                                            // read
        {"Gr\u00f6\u00dfe", "\u00c4", "1"}, // names beyond ASCII as written
        {"GR\u00d6\u00dfE", "\u00c4", ""},  // ... compare exactly
        {"Gr\u00f6\u00dfe", "\u00e4", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString(c.want))
            << c.section << "/" << c.key;
    EXPECT_EQ(IniFile::read(d.file("nofile.ini"), "Main", "Name", "dflt"), "dflt");
}

TEST(IniFile, WritesInPlaceAndKeepsTheRest) {
    TempDir d;
    d.write("s.ini", kSample);
    const QString f = d.file("s.ini");
    ASSERT_TRUE(IniFile::write(f, "main", "NAME", "New")); // replaced in place, spelling kept
    ASSERT_TRUE(IniFile::write(f, "Main", "Added", "x"));  // appended to its section
    ASSERT_TRUE(IniFile::write(f, "Third", "k", "v"));     // section appended
    const QString text = QString::fromUtf8(d.read("s.ini"));
    EXPECT_TRUE(text.startsWith("; comment=ignored\r\n[Main]\r\nName=New\r\n")) << text.toStdString();
    EXPECT_LT(text.indexOf("Added=x"), text.indexOf("[other]"));
    EXPECT_TRUE(text.contains("DUP=second"));
    EXPECT_TRUE(text.endsWith("[Third]\r\nk=v\r\n"));
    IniFile ini(f);
    EXPECT_EQ(ini.readString("Main", "Name"), "New");
    EXPECT_EQ(ini.readString("third", "K"), "v");
    EXPECT_EQ(ini.keys("Main"), QStringList({"Name", "Quoted", "dup", "DUP", "List", "Added"}));
}

TEST(IniFile, RefusesLineBreaksAndBadKeys) {
    TempDir d;
    d.write("s.ini", kSample);
    const QString f = d.file("s.ini");
    const QByteArray before = d.read("s.ini");
    EXPECT_FALSE(IniFile::write(f, "Main", "Name", "a\r\n[Evil]"));
    EXPECT_FALSE(IniFile::write(f, "Main", "Na\nme", "x"));
    EXPECT_FALSE(IniFile::write(f, "Ma\rin", "k", "x"));
    EXPECT_FALSE(IniFile::write(f, "Main", "a=b", "x"));
    EXPECT_FALSE(IniFile::write(f, "Main", "", "x"));
    EXPECT_EQ(d.read("s.ini"), before);
}

TEST(IniFile, ReadsUtf16AndUtf8Bom) {
    TempDir d;
    const QString text = QString::fromUtf8("[2052]\r\nCaption=打印机设置\r\n");
    QByteArray le("\xFF\xFE");
    for (QChar c : text)
        le += char(c.unicode() & 0xFF), le += char(c.unicode() >> 8);
    d.write("le.ini", le);
    d.write("bom.ini", "\xEF\xBB\xBF" + text.toUtf8());
    EXPECT_EQ(IniFile::read(d.file("le.ini"), "2052", "Caption"), QString::fromUtf8("打印机设置"));
    EXPECT_EQ(IniFile::read(d.file("bom.ini"), "2052", "caption"), QString::fromUtf8("打印机设置"));
    // Writing keeps the other keys and the BOM of a UTF-8 file.
    ASSERT_TRUE(IniFile::write(d.file("bom.ini"), "2052", "Other", "x"));
    EXPECT_TRUE(d.read("bom.ini").startsWith("\xEF\xBB\xBF[2052]"));
    EXPECT_EQ(IniFile::read(d.file("bom.ini"), "2052", "Caption"), QString::fromUtf8("打印机设置"));
    // Rewriting a UTF-16 file turns it into UTF-8 without losing text.
    ASSERT_TRUE(IniFile::write(d.file("le.ini"), "2052", "Other", "y"));
    EXPECT_EQ(IniFile::read(d.file("le.ini"), "2052", "Caption"), QString::fromUtf8("打印机设置"));
}

// Half a surrogate pair in a UTF-16 file reads as the replacement character,
// as the file written back in UTF-8 has it: names stay found after a write.
TEST(IniFile, Utf16HalfSurrogateReadsAsWrittenBack) {
    TempDir d;
    for (const char16_t half : {u'\xDF65', u'\xD83D'}) {
        const QString name = QStringLiteral("Caf") + QChar(half) + QStringLiteral("x");
        const QString text = "[" + name + "]\r\nk=v\r\n";
        QByteArray be("\xFE\xFF");
        for (QChar c : text)
            be += char(c.unicode() >> 8), be += char(c.unicode() & 0xFF);
        d.write("be.ini", be);
        const QString shown =
            QStringLiteral("Caf") + QChar(QChar::ReplacementCharacter) + QStringLiteral("x");
        EXPECT_EQ(IniFile(d.file("be.ini")).sections(), QStringList{shown});
        ASSERT_TRUE(IniFile::write(d.file("be.ini"), shown, "w", "written"));
        const IniFile again(d.file("be.ini"));
        EXPECT_EQ(again.sections(), QStringList{shown});
        EXPECT_EQ(again.readString(shown, "w"), "written");
        EXPECT_EQ(again.readString(shown, "k"), "v");
    }
}

// A UTF-8 sequence cut off at the end makes the text no UTF-8 (its bytes are
// read, not dropped); half a UTF-16 character at the end reads as the
// replacement character.
TEST(IniFile, SequenceCutOffAtTheEndIsRead) {
    const struct {
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"ab\xE4", QString::fromLatin1("ab\xE4")},
        {"k=caf\xC3", QString::fromLatin1("k=caf\xC3")},
        {"\x11\x05\xF2", QString::fromLatin1("\x11\x05\xF2")},
        {"k=caf\xC3\xA9", QString::fromUtf8("k=café")},
        {QByteArray("\xFE\xFF\x00k\x00", 5), QStringLiteral("k") + QChar(QChar::ReplacementCharacter)},
        {QByteArray("\xFF\xFEk\x00=", 5), QStringLiteral("k") + QChar(QChar::ReplacementCharacter)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(IniFile::decodeText(r.bytes), r.text) << r.bytes.toHex().constData();
    TempDir d;
    d.write("cut.ini", "[S]\r\nk=caf\xC3");
    EXPECT_EQ(IniFile::read(d.file("cut.ini"), "S", "k"), QString::fromLatin1("caf\xC3"));
}

// What a reader of a hand-written file needs to tell a broken file from an
// empty one: the lines that are nothing the format knows, and a file that is
// there but cannot be read.
TEST(IniFile, NamesLinesItCannotParseAndAFileItCannotRead) {
    TempDir dir;
    const struct {
        QByteArray bytes;
        QList<int> unparsed;
    } cases[] = {
        {"", {}},
        {"; note\r\n\r\n[A]\r\nk=v\r\n  \r\n", {}},
        {"[A]\r\nk v\r\n=x\r\n[B\r\nk=v\r\n", {2, 3, 4}},
        {QByteArray("\x8f\x01\xfe\r\n[A]\r\n\x7fzz"), {1, 3}},
    };
    for (const auto& c : cases) {
        dir.write("f.ini", c.bytes);
        const IniFile ini(dir.file("f.ini"));
        EXPECT_FALSE(ini.readFailed());
        EXPECT_EQ(ini.unparsedLines(), c.unparsed) << c.bytes.toStdString();
    }
    const IniFile parsed(dir.file("f.ini"));
    EXPECT_EQ(parsed.lineText(2), "[A]");
    EXPECT_EQ(parsed.lineText(9), "");
    EXPECT_FALSE(IniFile(dir.file("missing.ini")).readFailed());
    ASSERT_TRUE(QDir().mkpath(dir.file("folder.ini"))); // there, but no file to read
    EXPECT_TRUE(IniFile(dir.file("folder.ini")).readFailed());
}

TEST(IniFile, WriteCreatesMissingFile) {
    TempDir d;
    ASSERT_TRUE(IniFile::write(d.file("new.ini"), "S", "k", "v"));
    EXPECT_EQ(d.read("new.ini"), QByteArray("[S]\r\nk=v\r\n"));
    EXPECT_FALSE(IniFile::write(d.file("no/such/dir/x.ini"), "S", "k", "v"));
}

TEST(IniFile, WritesManyKeysOfASectionAllOrNone) {
    TempDir d;
    d.write("s.ini", kSample);
    const QString f = d.file("s.ini");
    IniFile ini(f);
    ASSERT_TRUE(ini.writeStrings("main", {{"NAME", "New"}, {"Added", "x"}}));
    EXPECT_EQ(ini.readString("Main", "Name"), "New");
    EXPECT_EQ(ini.lineOf("MAIN", "added"), 8) << "after the section's last key";
    EXPECT_EQ(ini.lineOf("Main", "missing"), 0);
    EXPECT_EQ(ini.lineOf("no such section", "Name"), 0);
    EXPECT_EQ(IniFile::read(f, "other", "Name"), "Other");

    // One refused pair writes none of them.
    const QByteArray before = d.read("s.ini");
    EXPECT_FALSE(ini.writeStrings("Main", {{"Name", "fine"}, {"Bad", "a\r\n[Evil]"}}));
    EXPECT_EQ(d.read("s.ini"), before);

    // Several sections in one save: a refused pair in the last keeps the first out too.
    EXPECT_FALSE(ini.writeSections({{"Main", {{"Name", "fine"}}}, {"Other", {{"Bad", "a\nb"}}}}));
    EXPECT_EQ(d.read("s.ini"), before);
    ASSERT_TRUE(ini.writeSections({{"Main", {{"Name", "Both"}}}, {"Third", {{"k", "v"}}}}));
    EXPECT_EQ(IniFile::read(f, "main", "name"), "Both");
    EXPECT_EQ(IniFile::read(f, "third", "k"), "v");
    EXPECT_EQ(IniFile::read(f, "other", "Name"), "Other") << "an untouched section stays";

    // Fresh: the file holds this section alone, whatever it held before.
    ASSERT_TRUE(IniFile(f).writeStrings("Fresh", {{"a", "1"}, {"b", "2"}}, true));
    EXPECT_EQ(d.read("s.ini"), QByteArray("[Fresh]\r\na=1\r\nb=2\r\n"));
    // A file that cannot be saved stays as it was, and so does the snapshot.
    IniFile lost(d.file("no/such/dir/x.ini"));
    EXPECT_FALSE(lost.writeStrings("S", {{"k", "v"}}, true));
    EXPECT_FALSE(lost.sectionExists("S"));
}

// ---- two processes on one file ----

namespace {

QProcess* startChild(const QString& test, const QMap<QString, QString>& vars) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        env.insert(it.key(), it.value());
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=IniChild." + test});
    return p;
}

// The next line the child printed that starts with the prefix; empty after the bound.
QByteArray nextLine(QProcess& p, const QByteArray& prefix, int boundMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < boundMs) {
        while (p.canReadLine()) {
            const QByteArray l = p.readLine().trimmed();
            if (l.startsWith(prefix)) return l.mid(prefix.size());
        }
        if (!p.waitForReadyRead(int(std::max<qint64>(1, boundMs - t.elapsed())))) break;
    }
    return {};
}

} // namespace

// Run as children by the tests below.
TEST(IniChild, Writer) {
    const QString file = qEnvironmentVariable("LABLYN_INI_CHILD_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a child of TwoWritersKeepEveryKey";
    const QString tag = qEnvironmentVariable("LABLYN_INI_CHILD_TAG");
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(
            IniFile::write(file, "Keys", tag + QString::number(i), tag + "-value-" + QString::number(i)));
}

TEST(IniChild, Rewriter) {
    const QString file = qEnvironmentVariable("LABLYN_INI_CHILD_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs only as a child of ReadsNeverServeAnotherWritersOldFile";
    const bool inPlace = qEnvironmentVariable("LABLYN_INI_CHILD_MODE") == "inplace";
    for (int i = 1; i <= 400; ++i) {
        const QString value = QString::asprintf("v%04d", i); // every version of the same size
        if (inPlace) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // truncates: same file, same size
            f.write("[S]\r\nK=" + value.toLatin1() + "\r\n");
        } else {
            ASSERT_TRUE(IniFile::write(file, "S", "K", value));
        }
        std::printf("wrote %d\n", i);
        std::fflush(stdout);
        std::string go;
        if (!std::getline(std::cin, go)) return;
    }
}

TEST(IniFile, TwoWritersKeepEveryKey) {
    TempDir d;
    const QString file = d.file("shared.ini");
    std::unique_ptr<QProcess> a(
        startChild("Writer", {{"LABLYN_INI_CHILD_FILE", file}, {"LABLYN_INI_CHILD_TAG", "A"}}));
    std::unique_ptr<QProcess> b(
        startChild("Writer", {{"LABLYN_INI_CHILD_FILE", file}, {"LABLYN_INI_CHILD_TAG", "B"}}));
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAll().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAll().toStdString();
    IniFile ini(file);
    EXPECT_EQ(ini.keys("Keys").size(), 400);
    int lost = 0;
    for (const char* tag : {"A", "B"})
        for (int i = 0; i < 200; ++i)
            lost += ini.readString("Keys", tag + QString::number(i)) !=
                    tag + QString("-value-") + QString::number(i);
    EXPECT_EQ(lost, 0);
}

TEST(IniFile, ReadsNeverServeAnotherWritersOldFile) {
    for (const char* mode : {"atomic", "inplace"}) {
        SCOPED_TRACE(mode);
        TempDir d;
        const QString file = d.file("shared.ini");
        std::unique_ptr<QProcess> child(
            startChild("Rewriter", {{"LABLYN_INI_CHILD_FILE", file}, {"LABLYN_INI_CHILD_MODE", mode}}));
        int stale = 0, rounds = 0;
        for (int i = 1; i <= 400; ++i) {
            const QByteArray n = nextLine(*child, "wrote ");
            ASSERT_EQ(n.toInt(), i) << child->readAllStandardError().toStdString();
            stale += IniFile::read(file, "S", "K") != QString::asprintf("v%04d", i);
            ++rounds;
            child->write("\n");
        }
        child->closeWriteChannel();
        ASSERT_TRUE(child->waitForFinished(10000));
        EXPECT_EQ(rounds, 400);
        EXPECT_EQ(stale, 0) << "reads that returned an older version of the file";
    }
}

TEST(Codepage, LanguageTable) {
    const std::pair<int, int> table[] = {{2052, 936},  {1028, 950},  {1041, 932},  {1042, 949},  {1049, 1251},
                                         {1045, 1250}, {1033, 1252}, {1034, 1252}, {1046, 1252}, {0, 1252}};
    for (auto [lang, cp] : table)
        EXPECT_EQ(Codepage::ofLanguage(lang), cp) << lang;
}

TEST(Codepage, RoundTripsAndMarksUnmappable) {
    struct Case {
        int cp;
        const char* text; // UTF-8, all characters mappable
        QByteArray bytes;
    } cases[] = {
        {936, "中文A",
         QByteArray("\xD6\xD0\xCE\xC4"
                    "A")},
        {950, "中", QByteArray("\xA4\xA4")},
        {932, "ア", QByteArray("\x83\x41")},
        {949, "한", QByteArray("\xC7\xD1")},
        {1251, "Жук", QByteArray("\xC6\xF3\xEA")},
        {1250, "Łódź", QByteArray("\xA3\xF3\x64\x9F")},
        {1252, "Café", QByteArray("Caf\xE9")},
        {866, "Я", QByteArray("\x9F")},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Codepage::encode(text, c.cp), c.bytes) << c.cp;
        EXPECT_EQ(Codepage::decode(c.bytes, c.cp), text) << c.cp;
    }
    // One character the page lacks becomes '?', the rest stays.
    EXPECT_EQ(Codepage::encode(QString::fromUtf8("a中b"), 1252), QByteArray("a?b"));
    EXPECT_EQ(Codepage::encode(QString::fromUtf8("Ж€中"), 1251), QByteArray("\xC6\x88?"));
    // A broken double-byte sequence does not swallow the next character.
    EXPECT_EQ(Codepage::decode(QByteArray("\xD6"
                                          " A"),
                               936),
              QString("? A"));
}

// The one check of text for the printer names what the code page lacks,
// each character once, and nothing for a text it holds whole.
TEST(Codepage, LackingNamesEveryCharacterTheCodePageCannotHold) {
    const struct {
        int cp;
        const char* text;
        const char* lacking;
    } cases[] = {
        {1252, "Caf\u00e9 ?", ""},
        {1252, "SN-\u03a9mega-\u6253\u5370\u673a", "\u03a9\u6253\u5370\u673a"},
        {1252, "\u03a9\u03a9x\u03a9", "\u03a9"},
        {936, "SN-\u03a9mega-\u6253\u5370\u673a", ""}, // GBK has Greek and Chinese
        {936, "\u0416\u00e9\u20ac\u00df\u00f6\u00df", "\u00df\u00f6"},
        {1251, "\u0416\u0443\u043a \u4e2d", "\u4e2d"},
        {866, "\u042f \u20ac", "\u20ac"},
        {932, "\u30c6\u30b9\u30c8\U0001F600", "\U0001F600"}, // a surrogate pair counts as one
        {65001, "\u4e2d\U0001F600", ""},
        {1252, "", ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(std::to_string(c.cp) + " " + c.text);
        EXPECT_EQ(Codepage::lacking(text, c.cp), QString::fromUtf8(c.lacking));
        EXPECT_EQ(Codepage::holds(text, c.cp), QString::fromUtf8(c.lacking).isEmpty());
        // What it calls held comes back from the printer's bytes as it was.
        if (Codepage::holds(text, c.cp)) {
            EXPECT_EQ(Codepage::decode(Codepage::encode(text, c.cp), c.cp), text);
        }
    }
}

TEST(Codepage, FollowsCurrentLanguage) {
    const QString saved = gLangId;
    gLangId = "1049";
    EXPECT_EQ(Codepage::toAnsi(QString::fromUtf8("Да")), QByteArray("\xC4\xE0"));
    gLangId = "2052";
    EXPECT_EQ(Codepage::fromAnsi(QByteArray("\xD6\xD0")), QString::fromUtf8("中"));
    gLangId = saved;
}
