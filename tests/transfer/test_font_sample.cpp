// The font sample label as bytes: the four forms, the line positions, the
// character-set table, the memory prefix by generation and the refusals.
#include "catalog/mdlConst_PrtName.h"
#include "core/mdlGlobal.h"
#include "transfer/FontSample.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The tests draw their models from the program's own lists, so they hold no model names that would
// go stale when a list changes.
QStringList role(const char* r) {
    return ListModels(LocalModelList(QString::fromLatin1(r)));
}
bool in(const char* r, const QString& m) {
    return ModelInList(m, LocalModelList(QString::fromLatin1(r)));
}
// Gives the first model of the list that passes the test, or an empty string if none does. An
// empty model would exercise the wrong form, so callers assert on the result before building a
// label.
QString modelOf(const char* r, const std::function<bool(const QString&)>& fits) {
    for (const QString& m : role(r))
        if (fits(m)) return m;
    return {};
}
bool inNone(const QString& m, std::initializer_list<const char*> roles) {
    for (const char* r : roles)
        if (in(r, m)) return false;
    return true;
}
// The lists that steer a model towards a special label. A model in none of them gets the plain ZPL
// form, which is how the tests find one.
const std::initializer_list<const char*> kSampleRoles = {"FontDplModels", "FontTsplModels",
                                                         "FontSampleTsplModels", "NumericValue"};

// The input carries a pointer to this table, so the table has to outlive each input; at namespace
// scope it does.
const QStringList kCharSets = {"0=Double byte", "1=UTF-8"};

class FontSample : public ::testing::Test {
protected:
    // The language decides the code page of text sent as ANSI, so it is pinned here and put back
    // in TearDown, or later tests would run under a changed global.
    void SetUp() override {
        savedLang = gLangId;
        gLangId = QStringLiteral("1033"); // ANSI = code page 1252
    }
    void TearDown() override { gLangId = savedLang; }

    // The text mixes both kinds of line end on purpose: forms that split lines must break at each
    // of them, and single-line forms must keep them as they are. Memory equal to the RAM caption
    // stands for RAM.
    FontSampleInput input(const QString& model, const char* language) const {
        FontSampleInput in;
        in.model = model;
        in.language = QString::fromLatin1(language);
        in.generation = 2;
        in.name = QStringLiteral("ARIAL.TTF");
        in.memory = QStringLiteral("RAM");
        in.ramCaption = QStringLiteral("RAM");
        in.text = QStringLiteral("L1\r\nL2\nL3");
        in.charSetIndex = 1;
        in.charSetCaption = QStringLiteral("UTF-8");
        in.charSetList = &kCharSets;
        return in;
    }
    QString savedLang;
};

} // namespace

TEST_F(FontSample, ZplPutsEachLineInItsOwnFieldTwentyFiveDotsApart) {
    // Membership in any of the special lists could change the form or the label, so such models
    // are passed over.
    const QString plain = modelOf("SecondPage", [](const QString& m) { return inNone(m, kSampleRoles); });
    ASSERT_FALSE(plain.isEmpty());
    FontSampleForm form;
    EXPECT_EQ(
        BuildFontSample(input(plain, "zpl"), &form),
        QByteArray("^XA\r\n^CI28\r\n^A@N,50,50,R_ARIAL.TTF\r\n"
                   "^FO100,100\r\n^FDL1^FS\r\n^FO100,125\r\n^FDL2^FS\r\n^FO100,150\r\n^FDL3^FS\r\n^XZ\r\n"));
    EXPECT_EQ(form, FontSampleForm::Zpl);
}

TEST_F(FontSample, TsplMultiLinePutsEachLineFiftyDotsApart) {
    // A model that is also in the single-line TSPL list would take that form instead, so it must
    // not be picked here.
    const QString multi = modelOf("FontSampleTsplModels", [](const QString& m) {
        return !in("FontTsplModels", m) && !in("FontDplModels", m);
    });
    ASSERT_FALSE(multi.isEmpty());
    FontSampleInput in = input(multi, "tspl");
    // The zero characters around the name must not reach the label, where the expected field reads
    // just F.TTF. The lines then start at 120 and step by 50: 120, 170, 220.
    in.name = QString(QChar(0)) + "F.TTF" + QChar(0);
    EXPECT_EQ(BuildFontSample(in), QByteArray("SIZE 100mm,60mm\r\nGAP 0mm,0mm\r\nCLS\r\n"
                                              "TEXT 20,120,\"F.TTF\",0,40,60,\"L1\"\r\n"
                                              "TEXT 20,170,\"F.TTF\",0,40,60,\"L2\"\r\n"
                                              "TEXT 20,220,\"F.TTF\",0,40,60,\"L3\"\r\n"
                                              "PRINT 1,1\r\n"));
}

TEST_F(FontSample, SingleLineFormsKeepTheWholeTextInOneField) {
    const QString single =
        modelOf("FontTsplModels", [](const QString& m) { return !in("FontDplModels", m); });
    // On an empty list value(0) returns an empty string instead of failing, and the assertion
    // below catches it.
    const QString dpl = role("FontDplModels").value(0);
    ASSERT_FALSE(single.isEmpty());
    ASSERT_FALSE(dpl.isEmpty());
    FontSampleInput t = input(single, "tspl");
    EXPECT_EQ(BuildFontSample(t), QByteArray("SIZE 100 mm,80 mm\r\nCLS\r\nTEXT 10,10,\"ARIAL.TTF\",0,48,48,"
                                             "\"L1\r\nL2\nL3\"\r\nPRINT 1,1\r\n"));
    FontSampleInput d = input(dpl, "dpl");
    // 0x7E is the ASCII tilde and 0x0D the carriage return. The expected label also drops the
    // extension, so ARIAL.TTF appears as ARIAL.
    d.dpl = DplBytes{0x7E, 0x0D, 0x01};
    EXPECT_EQ(BuildFontSample(d), QByteArray("~m\r\n~KcLW1000;CL800\r\n~L\r\n1911UARIAL0600"
                                             "0030P010P010L1\r\nL2\nL3\r\nE\r\r\n"));
    // The caption still says UTF-8, so the letter before the font name follows the index: U for 1,
    // S for 0. A name without a dot stays whole.
    d.charSetIndex = 0;
    d.name = QStringLiteral("NO_EXT");
    EXPECT_TRUE(BuildFontSample(d).contains("1911SNO_EXT0600"));
}

TEST_F(FontSample, FormChoiceByModelListAndLanguage) {
    const QString dpl = role("FontDplModels").value(0);
    const QString both =
        modelOf("FontTsplModels", [](const QString& m) { return in("FontSampleTsplModels", m); });
    const QString numeric = modelOf("NumericValue", [](const QString& m) {
        return !in("FontTsplModels", m) && !in("FontSampleTsplModels", m);
    });
    ASSERT_FALSE(both.isEmpty()) << "a model in both TSPL lists takes the single line";
    ASSERT_FALSE(numeric.isEmpty());
    // The list alone does not settle the form. The same DPL or TSPL model falls back to ZPL when
    // the language is zpl, and the numeric group stays with the ZPL form even under tspl.
    struct Row {
        QString model;
        const char* language;
        FontSampleForm form;
    } rows[] = {
        {dpl, "dpl", FontSampleForm::Dpl},          {dpl, "zpl", FontSampleForm::Zpl},
        {both, "tspl", FontSampleForm::TsplSingle}, {both, "zpl", FontSampleForm::Zpl},
        {numeric, "tspl", FontSampleForm::Zpl},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChooseFontSampleForm(r.model, QString::fromLatin1(r.language)), r.form)
            << r.model.toStdString() << " " << r.language;
    // Inside the ZPL form, the numeric group under TSPL gets a TSPL label.
    FontSampleInput n = input(numeric, "tspl");
    // The returned form therefore does not tell which language the bytes are in: this model is
    // classed as ZPL but gets TSPL commands, with the text in one field.
    EXPECT_EQ(BuildFontSample(n), QByteArray("SIZE 100mm,80mm\r\nCLS\r\nTEXT 10,10,\"ARIAL.TTF\",0,1,1,"
                                             "\"L1\r\nL2\nL3\"\r\nPRINT 1,1\r\n"));
}

TEST_F(FontSample, CodePageTableAndMemoryPrefix) {
    const QString plain = modelOf("SecondPage", [](const QString& m) { return inNone(m, kSampleRoles); });
    // The caption picks both the ^CI number and the encoding of the text, while the index stays 1
    // throughout. A caption missing from the table keeps ^CI28 but sends the ANSI byte. Generation
    // 1 gets no memory prefix, even for RAM; generation 2 gets R_ for RAM and E_ for Flash.
    struct Row {
        const char* caption;
        int generation;
        const char* memory;
        QByteArray head; // up to the font
        QByteArray text; // "é" as sent
    } rows[] = {
        {"Double byte", 2, "RAM", "^XA\r\n^CI14\r\n^A@N,50,50,R_", "\xE9"},
        {"UTF-8", 2, "Flash", "^XA\r\n^CI28\r\n^A@N,50,50,E_", "\xC3\xA9"},
        {"Unknown", 2, "RAM", "^XA\r\n^CI28\r\n^A@N,50,50,R_", "\xE9"},
        {"UTF-8", 1, "RAM", "^XA\r\n^CI28\r\n^A@N,50,50,", "\xC3\xA9"},
    };
    for (const Row& r : rows) {
        FontSampleInput in = input(plain, "zpl");
        in.charSetCaption = QString::fromLatin1(r.caption);
        in.generation = r.generation;
        in.memory = QString::fromLatin1(r.memory);
        in.text = QStringLiteral("é");
        EXPECT_EQ(BuildFontSample(in), r.head + "ARIAL.TTF\r\n^FO100,100\r\n^FD" + r.text + "^FS\r\n^XZ\r\n")
            << r.caption << " gen " << r.generation;
    }
}

TEST_F(FontSample, QuoteInATsplFieldIsRefused) {
    const QString single =
        modelOf("FontTsplModels", [](const QString& m) { return !in("FontDplModels", m); });
    const QString plain = modelOf("SecondPage", [](const QString& m) { return inNone(m, kSampleRoles); });
    FontSampleInput t = input(single, "tspl");
    // TSPL wraps the name and the text in quotes, so a quote inside would end the field early. The
    // builder answers with no bytes at all.
    t.text = QStringLiteral("say \"hi\"");
    EXPECT_TRUE(BuildFontSample(t).isEmpty());
    // The text is made harmless again, so the second refusal can come from the name alone.
    t.text = QStringLiteral("ok");
    t.name = QStringLiteral("A\"B.TTF");
    EXPECT_TRUE(BuildFontSample(t).isEmpty());
    // ZPL has no quoted fields: the quote goes out as typed.
    FontSampleInput z = input(plain, "zpl");
    z.text = QStringLiteral("say \"hi\"");
    EXPECT_TRUE(BuildFontSample(z).contains("^FDsay \"hi\"^FS"));
}
