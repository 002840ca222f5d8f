// The identity pick lists: their files, the per-user copies, and the list
// editor with its additions, refusals and deletions.
#include "DialogFixture.h"
#include "core/IniFile.h"
#include "tools/IdentityPlan.h"
#include "tools/PickList.h"
#include "tools/Unit4.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Exercises the file layer directly, with the user's folder in the temporary own and the program
// folder in app, so a test can tell which of the two was read or written. Writing to app stands
// for a shipped list and writing to own for the user's copy. Because lists() builds a new
// PickLists on each call, a check after a save does not lean on state held in the object that
// saved.
class PickListFiles : public DialogFixture {
protected:
    // The user's folder apart from the program folder.
    PickLists lists() const { return PickLists(own.path(), app.path()); }
    QStringList dialogLines(PickListKind kind) const { return lists().lines(kind); }
    // The same lines as dialogLines after the rule that drops a blank first line. Blank lines
    // further down stay: "  ", "A", "", "B" becomes "A", "", "B".
    QStringList editorLines(PickListKind kind) const { return ApplyLeadingBlankRule(lists().lines(kind)); }
    TempDir own;
};

// The editor over the program's own folders (the user's folder is the program folder here).
class PickListEditor : public DialogFixture {
protected:
    // SetTexts has to come first, because the title decides which list is edited and maker decides
    // whose printer names are read. FormShow is then called directly, so the entries load without
    // a visible window.
    void open(TForm4& editor, const char* titleKey, const QString& maker = {}) {
        editor.SetTexts(IdentityLabel(titleKey), maker);
        editor.FormShow();
    }
    // Calls the Add handler itself instead of clicking the button. Where the entry will be
    // refused, the test calls rec.expect() beforehand to prepare for the message box.
    void add(TForm4& editor, const QString& text) {
        editor.findChild<QLineEdit*>("Edit1")->setText(text);
        editor.btnIPOKClick();
    }
    // Raw bytes, so that line breaks and encoding are checked as well as the text.
    QByteArray file(PickListKind kind) const { return app.read(PickLists::FileName(kind)); }
};

} // namespace

TEST_F(PickListFiles, LinesBlankFirstLinesAndPrinterNamesAsThePartsOfTheFilesSay) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList dialog; // every line
        QStringList editor; // with the leading-blank rule
    } rows[] = {
        {"CR LF", "A\r\nB\r\n", {"A", "B"}, {"A", "B"}},
        {"LF and no final break", "A\nB", {"A", "B"}, {"A", "B"}},
        {"blank first line", "  \r\nA\r\n\r\nB\r\n", {"  ", "A", "", "B"}, {"A", "", "B"}},
        {"after delete all", "\r\n", {""}, {}},
        {"empty file", "", {}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Only the program folder gets the file; own has no copy, so the read falls back to the
        // shipped one.
        app.write("Manufacturer.txt", r.bytes);
        EXPECT_EQ(dialogLines(PickListKind::Makers), r.dialog);
        EXPECT_EQ(editorLines(PickListKind::Makers), r.editor);
    }
    EXPECT_TRUE(dialogLines(PickListKind::ScreenNames).isEmpty()) << "a missing file has no lines";

    // The PL value is split at its commas, so "P1,P2," yields three names, the last one empty. An
    // unquoted value loses its outer blanks, which turns " Solo " into "Solo".
    app.write("PrinterList.ini", "[ACME]\r\nPL=P1,P2,\r\n[Empty]\r\nPL=\r\n[One]\r\nPL= Solo \r\n");
    const struct {
        const char* maker;
        QStringList names;
    } makers[] = {
        {"ACME", {"P1", "P2", ""}}, // a trailing comma: an empty last entry
        {"acme", {"P1", "P2", ""}}, // sections regardless of letter case
        {"Empty", {""}},
        {"Unknown", {""}},
        {"One", {"Solo"}},
    };
    for (const auto& m : makers) {
        SCOPED_TRACE(m.maker);
        EXPECT_EQ(lists().printerNames(m.maker), m.names);
    }
    // An empty PL value reads as one empty name. The leading-blank rule removes it, so the editor
    // starts with no entries where the dialog has one blank line.
    EXPECT_TRUE(ApplyLeadingBlankRule(lists().printerNames("Empty")).isEmpty()) << "none in the editor";
}

TEST_F(PickListFiles, SavesGoToTheUsersFolderInTheLanguagesCodePageAndReadBack) {
    // The language id selects the code page used for saving. It is a global, so the end of the
    // test puts English back.
    gLangId = "2052";
    const QStringList entries{QString::fromUtf8("北京厂"), "ACME"};
    QString error;
    ASSERT_TRUE(lists().save(PickListKind::Makers, entries, {}, &error)) << error.toStdString();
    // Each of the three Chinese characters takes two bytes here, B1 B1, BE A9 and B3 A7, where
    // UTF-8 would need three bytes apiece.
    EXPECT_EQ(own.read("Manufacturer.txt"), QByteArray("\xB1\xB1\xBE\xA9\xB3\xA7\r\nACME\r\n"));
    EXPECT_FALSE(QFileInfo::exists(app.file("Manufacturer.txt"))) << "the program folder is never written";
    EXPECT_EQ(dialogLines(PickListKind::Makers), entries);

    ASSERT_TRUE(lists().save(PickListKind::Makers, {}, {}, &error));
    EXPECT_EQ(own.read("Manufacturer.txt"), QByteArray("\r\n")) << "an empty list is one empty line";

    // Printer names: the other makers of the shipped file come along on the first change.
    app.write("PrinterList.ini", "[Old]\r\nPL=X,Y\r\n");
    // The user's folder has no PrinterList.ini yet. As the user's copy hides the shipped file once
    // it exists, a save that wrote only [New] would make the names of Old disappear.
    ASSERT_TRUE(lists().save(PickListKind::PrinterNames, {"P1", "", "P2"}, "New", &error));
    EXPECT_EQ(lists().printerNames("New"), QStringList({"P1", "", "P2"}));
    EXPECT_EQ(lists().printerNames("Old"), QStringList({"X", "Y"}));
    // The shipped sections were copied, not moved: the program folder's file keeps its bytes.
    EXPECT_EQ(app.read("PrinterList.ini"), QByteArray("[Old]\r\nPL=X,Y\r\n"));
    gLangId = "1033";
}

// The user's file replaces the shipped one as a whole and the two are not merged: after the second
// write "Shipped" is gone from the result.
TEST_F(PickListFiles, TheUsersCopyWinsOverTheShippedOne) {
    app.write("HeadFactory.txt", "Shipped\r\n");
    EXPECT_EQ(dialogLines(PickListKind::HeadMakers), QStringList{"Shipped"});
    own.write("HeadFactory.txt", "Mine\r\n");
    EXPECT_EQ(dialogLines(PickListKind::HeadMakers), QStringList{"Mine"});
}

TEST_F(PickListFiles, AppendUniqueLineAddsAValueOnceWhateverItsCase) {
    app.write("AssetNumber.txt", "A-1"); // no final line break
    QString error;
    // The first append has to carry the shipped line over to the user's folder and close it with a
    // line break, otherwise the file would read "A-1B-2".
    ASSERT_TRUE(lists().appendUniqueLine(PickListKind::AssetNumbers, "B-2", &error));
    // A value that is already present counts as success and adds nothing. The comparison ignores
    // case, unlike the editor's Add, which accepts "ALPHA" beside "alpha".
    ASSERT_TRUE(lists().appendUniqueLine(PickListKind::AssetNumbers, "b-2", &error));
    ASSERT_TRUE(lists().appendUniqueLine(PickListKind::AssetNumbers, "a-1", &error));
    EXPECT_EQ(own.read("AssetNumber.txt"), QByteArray("A-1\r\nB-2\r\n"));
    // Neither folder holds this file, so the append has to create it.
    ASSERT_TRUE(lists().appendUniqueLine(PickListKind::DeviceNames, "Line 1", &error));
    EXPECT_EQ(own.read("DeviceName.txt"), QByteArray("Line 1\r\n"));
}

// A list reads back as it was saved, also when its code-page bytes would read
// as UTF-8 text, and a line added to a UTF-8 list leaves its other lines as
// they were.
TEST_F(PickListFiles, ListsReadBackAsSavedWhateverTheirBytesLookLike) {
    const QString bomLike =
        QString::fromLatin1("\xEF\xBB\xBFM\x05er");              // code page 1252: EF BB BF 4D 05 65 72
    // Five characters, the last two being U+00C3 and U+00A9. In code page 1252 they become the
    // bytes C3 A9, which a reader that tries UTF-8 first would turn into a single "é".
    const QString utf8Like = QString::fromLatin1("Caf\xC3\xA9"); // C3 A9 is "é" in UTF-8
    QString error;
    for (const QStringList& entries :
         {QStringList{"ACME", bomLike}, QStringList{utf8Like}, QStringList{QString::fromUtf8("Café"), "X"}}) {
        SCOPED_TRACE(entries.join('|').toStdString());
        ASSERT_TRUE(lists().save(PickListKind::Makers, entries, {}, &error));
        EXPECT_EQ(dialogLines(PickListKind::Makers), entries);
    }
    // Checks what the last round of the loop left behind, so the order of the sets matters. A lone
    // E9 before a line break is not valid UTF-8, so these bytes cannot be mistaken for it and the
    // plain code page is enough.
    EXPECT_EQ(own.read("Manufacturer.txt"), QByteArray("Caf\xE9\r\nX\r\n"))
        << "the code page where it reads back";

    // The shipped file is UTF-8 and both additions must be too. Code-page bytes appended to it
    // would leave one file in two encodings, and "Größe" or the new line would read back wrong.
    app.write("HeadModel.txt", QString::fromUtf8("Größe\r\n").toUtf8());
    ASSERT_TRUE(lists().appendUniqueLine(PickListKind::HeadModels, QString::fromUtf8("Café"), &error));
    ASSERT_TRUE(lists().appendUniqueLine(PickListKind::HeadModels, utf8Like, &error));
    EXPECT_EQ(dialogLines(PickListKind::HeadModels),
              QStringList({QString::fromUtf8("Größe"), QString::fromUtf8("Café"), utf8Like}));
    // A UTF-16 list without a final line break.
    QByteArray utf16("\xFF\xFE");
    // Writes each UTF-16 unit low byte first, to match the FF FE mark: "G" becomes 47 00 and "ö"
    // becomes F6 00.
    for (const QChar c : QString::fromUtf8("Größe"))
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    app.write("ScreenName.txt", utf16);
    // The missing line break and the new entry both have to be added as two-byte units, or
    // everything after "Größe" would be misread.
    ASSERT_TRUE(lists().appendUniqueLine(PickListKind::ScreenNames, "LCD-1", &error));
    EXPECT_EQ(dialogLines(PickListKind::ScreenNames), QStringList({QString::fromUtf8("Größe"), "LCD-1"}));

    // Printer names keep the blanks at the ends of the list and quotes around it.
    for (const QStringList& names :
         {QStringList{" A00"}, QStringList{"P1", "P2 "}, QStringList{"'P1", "P2'"}}) {
        SCOPED_TRACE(names.join('|').toStdString());
        // A plain value would lose its outer blanks, as " Solo " does above, and the third set
        // starts and ends with a quote, which looks like a quoted value. The saved form has to
        // protect both.
        ASSERT_TRUE(lists().save(PickListKind::PrinterNames, names, "ACME", &error));
        EXPECT_EQ(lists().printerNames("ACME"), names);
    }
}

TEST_F(PickListFiles, AFolderThatCannotBeWrittenReportsTheFile) {
    // An ordinary file takes the place of the user's folder, so no file can be created beneath it.
    // Each way of writing must then return false, and the message must contain the path.
    own.write("blocker", "");
    const PickLists blocked(own.file("blocker"), app.path()); // a file where the folder should be
    QString error;
    EXPECT_FALSE(blocked.save(PickListKind::ScreenNames, {"S"}, {}, &error));
    EXPECT_TRUE(error.contains("blocker")) << error.toStdString();
    EXPECT_FALSE(blocked.save(PickListKind::PrinterNames, {"P"}, "M", &error));
    EXPECT_FALSE(blocked.appendUniqueLine(PickListKind::AssetNumbers, "A", &error));
    EXPECT_FALSE(blocked.createIfMissing(PickListKind::ModelNames, &error));
}

TEST_F(PickListFiles, EntriesThatTheirFileCannotHoldAreNamed) {
    const struct {
        PickListKind kind;
        QString text;
        QString refused;
    } rows[] = {
        {PickListKind::Makers, "A]B", "]"},
        {PickListKind::Makers, "[A=B;", "[ = ;"},
        {PickListKind::Makers, "ACME Ltd.", ""},
        {PickListKind::PrinterNames, "P1,P2", ","},
        {PickListKind::PrinterNames, "\"Q\"", "\""},
        {PickListKind::PrinterNames, "A]B", ""}, // a value, not a section
        {PickListKind::ScreenNames, "A]B,=", ""},
        {PickListKind::AssetNumbers, QString::fromUtf8("北京"), ""}, // the code page is its own check
        {PickListKind::HeadMakers, "Line\nBreak", QString::fromUtf8("\u21B5")},
    };
    for (const auto& r : rows) {
        // PickEntryRefusal returns the offending characters separated by blanks, or an empty
        // string when the entry is fine: "[A=B;" gives "[ = ;". The answer depends on the list,
        // since a comma separates printer names but is harmless in a screen name. A line break is
        // reported as a visible arrow.
        SCOPED_TRACE(r.text.toStdString());
        EXPECT_EQ(PickEntryRefusal(r.kind, r.text), r.refused);
    }
    // What the language's code page lacks (English: 1252), for the lists written in it.
    const struct {
        PickListKind kind;
        QString text;
        QString lacking;
    } codePage[] = {
        {PickListKind::AssetNumbers, QString::fromUtf8("北京"), QString::fromUtf8("北京")},
        {PickListKind::Makers, QString::fromUtf8("Ωmega Ω"), QString::fromUtf8("Ω")},
        {PickListKind::HeadMakers, QString::fromUtf8("Caf\u00e9"), ""},
        {PickListKind::PrinterNames, QString::fromUtf8("北京"), ""}, // kept as UTF-8
    };
    for (const auto& r : codePage) {
        SCOPED_TRACE(r.text.toStdString());
        // Returns only the characters that the code page lacks, and a repeated one once: "Ωmega Ω"
        // gives a single "Ω". Printer names are exempt, so Chinese text passes there even in
        // English.
        EXPECT_EQ(PickEntryOutsideCodePage(r.kind, r.text), r.lacking);
    }
    // A maker's name heads a section in the printer file, so brackets in it would break the
    // header.
    EXPECT_EQ(MakerSectionRefusal("ACME [EU]"), "[ ]");
    EXPECT_EQ(MakerSectionRefusal("ACME"), "");
}

TEST_F(PickListEditor, TheTitleNamesTheListAndAnyOtherTitleTheMakersPrinterNames) {
    const struct {
        const char* key;
        PickListKind kind;
    } rows[] = {
        {"lblFactoryName", PickListKind::Makers},
        {"lblHeadFilmManuFacturerName", PickListKind::HeadMakers},
        {"lblScreenName", PickListKind::ScreenNames},
        {"lblModelName", PickListKind::ModelNames},
        {"lblHeadModel", PickListKind::HeadModels},
        {"lblAssetNumber", PickListKind::AssetNumbers},
        {"lblDeviceName", PickListKind::DeviceNames},
        {"lblPrinterName", PickListKind::PrinterNames},
    };
    for (const auto& r : rows) {
        TForm4 editor;
        // The kind follows from the title text alone; neither FormShow nor a file is needed.
        // Printer names are the fallback, so a mistyped label would end up there without an error.
        editor.SetTexts(IdentityLabel(r.key), "ACME");
        EXPECT_EQ(editor.ListKind(), r.kind) << r.key;
    }
}

TEST_F(PickListEditor, EveryLanguageNamesTheEightListsApart) {
    // Two labels that read alike would send the editor to the wrong list.
    for (const char* id : {"1033", "2052", "1028", "1036", "1034", "1049", "1041", "1046", "1042", "1045"}) {
        lang->SetLanguageId(QString::fromLatin1(id));
        lang->LoadTexts();
        QStringList labels;
        for (const char* key :
             {"lblFactoryName", "lblHeadFilmManuFacturerName", "lblScreenName", "lblModelName",
              "lblHeadModel", "lblAssetNumber", "lblDeviceName", "lblPrinterName"}) {
            const QString text = ToolText(QString::fromLatin1(key));
            EXPECT_FALSE(text.isEmpty()) << id << " " << key;
            labels << text;
        }
        // removeDuplicates returns how many labels it removed, so 0 means that all eight differ in
        // this language.
        EXPECT_EQ(labels.removeDuplicates(), 0) << id;
    }
}

TEST_F(PickListEditor, AddSortsTrimsSavesAndRefusesExactDuplicatesOnly) {
    // The blank first line is dropped on loading and is therefore also missing from the file after
    // the next save.
    app.write("Manufacturer.txt", "\r\nZeta\r\nalpha\r\n");
    TForm4 editor;
    open(editor, "lblFactoryName");
    EXPECT_EQ(editor.windowTitle(), FillFirst(t("Lang_Tool_PickListTitle"), t("lblFactoryName")));
    // The order ignores case: by character code "Zeta" would come before "alpha".
    EXPECT_EQ(editor.Entries(), QStringList({"alpha", "Zeta"}));

    add(editor, "  Beta  ");
    EXPECT_EQ(editor.Entries(), QStringList({"alpha", "Beta", "Zeta"}));
    EXPECT_EQ(file(PickListKind::Makers), QByteArray("alpha\r\nBeta\r\nZeta\r\n"));
    add(editor, "ALPHA"); // another case is another entry
    EXPECT_EQ(editor.Entries(), QStringList({"alpha", "ALPHA", "Beta", "Zeta"}));
    EXPECT_TRUE(rec.boxes.empty());

    // Every Add that adds nothing says why.
    const struct {
        QString text;
        QString box;
    } refused[] = {
        {"   ", t("Lang_Tool_PickListEmpty")},
        {" Beta", QString::fromUtf8("添加的项目已存在！")},
        {"A]B", FillFirst(t("Lang_Tool_PickListRefused"), {"A]B", "]"})},
        {QString::fromUtf8("打印机Ω"),
         FillFirst(t("Lang_Tool_PickListNotInCodePage"),
                   {QString::fromUtf8("打印机Ω"), QString::fromUtf8("打印机Ω")})},
        {QString::fromUtf8("Caf\u00e9 \u03a9"),
         FillFirst(t("Lang_Tool_PickListNotInCodePage"),
                   {QString::fromUtf8("Caf\u00e9 \u03a9"), QString::fromUtf8("\u03a9")})},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text.toStdString());
        // Cleared for each row, so that the count of one below belongs to this refusal alone.
        rec.boxes.clear();
        rec.expect();
        add(editor, r.text);
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, r.box);
    }
    // None of the refusals touched the list or the file. " Beta" was refused because it is trimmed
    // before the comparison and then equals "Beta" exactly.
    EXPECT_EQ(editor.Entries(), QStringList({"alpha", "ALPHA", "Beta", "Zeta"}));
    EXPECT_EQ(file(PickListKind::Makers), QByteArray("alpha\r\nALPHA\r\nBeta\r\nZeta\r\n"));
}

TEST_F(PickListEditor, PrinterNamesAreTheMakersPLValue) {
    app.write("PrinterList.ini", "[ACME]\r\nPL=\r\n[Other]\r\nPL=X\r\n");
    TForm4 editor;
    open(editor, "lblPrinterName", "ACME");
    EXPECT_TRUE(editor.Entries().isEmpty()) << "an empty value is no entry in the editor";
    add(editor, "P2");
    add(editor, "P1");
    // Added as P2, then P1, but saved in sorted order. The other maker's section survives the
    // rewrite.
    EXPECT_EQ(PickLists::Current().printerNames("ACME"), QStringList({"P1", "P2"}));
    EXPECT_EQ(PickLists::Current().printerNames("Other"), QStringList{"X"});

    rec.expect();
    // Saved as it stands, "P3,P4" would read back as two names, so the comma is refused and the
    // value stays unchanged.
    add(editor, "P3,P4");
    EXPECT_EQ(PickLists::Current().printerNames("ACME"), QStringList({"P1", "P2"}));

    // A maker that cannot head a section, and none at all.
    TForm4 bad;
    // Opening the editor with an unusable maker shows no box; the maker is checked at Add. That is
    // why the boxes count as 0 for the comma, 1 for the brackets and 2 for the missing maker.
    open(bad, "lblPrinterName", "ACME [EU]");
    rec.expect();
    add(bad, "P9");
    TForm4 none;
    open(none, "lblPrinterName", "");
    rec.expect();
    add(none, "P9");
    ASSERT_EQ(rec.boxes.size(), 3u);
    EXPECT_EQ(rec.boxes[1].text, FillFirst(t("Lang_Tool_PickListRefused"), {"ACME [EU]", "[ ]"}));
    EXPECT_EQ(rec.boxes[2].text, QString::fromUtf8("选择打印机名称之前,请先选择厂家名称!"));
    EXPECT_FALSE(IniFile(app.file("PrinterList.ini")).sectionExists("ACME [EU]"));
}

TEST_F(PickListEditor, DeleteAsksWithCancelFirstAndDeleteAllLeavesOneEmptyLine) {
    app.write("ScreenName.txt", "S1\r\nS2\r\n");
    TForm4 editor;
    open(editor, "lblScreenName");
    editor.Button1Click(); // nothing selected: no question
    EXPECT_TRUE(rec.boxes.empty());

    editor.ListBox()->setCurrentRow(0);
    rec.expect(MsgAnswer::Cancel);
    editor.Button1Click();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, QString::fromUtf8("是否确定删除？"));
    // Cancel is the default button, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(rec.boxes[0].defaultButton, MsgAnswer::Cancel);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Question);
    EXPECT_TRUE(rec.boxes[0].topMost);
    EXPECT_EQ(editor.Entries(), QStringList({"S1", "S2"}));

    rec.expect(MsgAnswer::Ok);
    // No row is selected again here: the cancelled question must leave both the entries and the
    // selection as they were.
    editor.Button1Click();
    EXPECT_EQ(editor.Entries(), QStringList{"S2"});
    EXPECT_EQ(file(PickListKind::ScreenNames), QByteArray("S2\r\n"));

    rec.expect(MsgAnswer::Ok);
    editor.Button2Click();
    EXPECT_TRUE(editor.Entries().isEmpty());
    // Deleting everything keeps the file with one empty line instead of removing it. With the
    // user's folder apart from the program folder, a removed file would bring the shipped list
    // back.
    EXPECT_EQ(file(PickListKind::ScreenNames), QByteArray("\r\n"));
    const size_t asked = rec.boxes.size();
    editor.Button2Click(); // nothing left: no question
    EXPECT_EQ(rec.boxes.size(), asked);

    TForm4 again;
    open(again, "lblScreenName");
    EXPECT_TRUE(again.Entries().isEmpty()) << "the empty line is skipped";
}

TEST_F(PickListEditor, AListThatCannotBeSavedStaysAsItWasWithOneBox) {
    app.write("HeadModel.txt", "ROHM_203\r\n");
    // The user's folder is the program folder here: a folder in the file's place cannot be replaced.
    TForm4 editor;
    open(editor, "lblHeadModel");
    // The editor must have loaded its entry before the file is swapped for a folder, as the last
    // check relies on ROHM_203 being in the list.
    QFile::remove(app.file("HeadModel.txt"));
    ASSERT_TRUE(QDir(app.path()).mkdir("HeadModel.txt"));
    rec.expect();
    add(editor, "XC");
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains("HeadModel.txt")) << rec.boxes[0].text.toStdString();
    // The failed save takes the addition back, so the editor does not show "XC" as an entry that
    // the disk lacks.
    EXPECT_EQ(editor.Entries(), QStringList{"ROHM_203"});
}

TEST_F(PickListEditor, EveryButtonClosesTheEditor) {
    for (const char* button : {"btnIPOK", "Button1", "Button2", "Button3"}) {
        TForm4 editor;
        open(editor, "lblDeviceName");
        editor.show();
        const bool add = QString::fromLatin1(button) == "btnIPOK";
        if (add) rec.expect(); // an Add with nothing typed says so
        // A real click on a visible form, so this also covers the connection from button to
        // handler that the direct calls in the other tests bypass. The device list is empty, so
        // the two delete buttons ask nothing.
        editor.findChild<QPushButton*>(button)->click();
        if (add) {
            EXPECT_EQ(boxTexts(), QStringList{t("Lang_Tool_PickListEmpty")});
        }
        EXPECT_FALSE(editor.isVisible()) << button;
        // The result is Accepted even when Add was refused or there was nothing to delete, so a
        // caller cannot read from it whether the list changed.
        EXPECT_EQ(editor.result(), QDialog::Accepted) << button;
    }
}
