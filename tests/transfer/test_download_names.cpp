// Names a file download gives the printer: fonts with their memory prefix,
// templates with ".ZPL", pictures after conversion.
#include "transfer/DownloadNames.h"

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives. With it a failed comparison shows the text in quotes instead of
// a generic dump.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

TEST(DownloadNames, FontNamesByMemoryAndGeneration) {
    struct Case {
        bool ram;
        int generation;
        const char* download;
    };
    // The prefix depends on both values: generation 2 gives "E_" or "R_" by the ram flag,
    // generation 1 gives the bare name for either.
    const Case cases[] = {
        {false, 2, "E_arial.ttf"}, // flash entry, or nothing selected
        {true, 2, "R_arial.ttf"},
        {true, 1, "arial.ttf"},
        {false, 1, "arial.ttf"},
    };
    for (const Case& c : cases) {
        const FontFileNames n =
            BuildFontFileNames(QStringLiteral("/home/u/fonts/arial.ttf"), c.ram, c.generation);
        // The prefix goes into downloadName alone; fileName and fullPath stay as chosen.
        EXPECT_EQ(n.fileName, QStringLiteral("arial.ttf"));
        EXPECT_EQ(n.downloadName, QString::fromLatin1(c.download)) << c.ram << " gen " << c.generation;
        EXPECT_EQ(n.fullPath, QStringLiteral("/home/u/fonts/arial.ttf"));
    }
    // A backslash has to split the path too, even where the system's own separator is "/".
    EXPECT_EQ(BuildFontFileNames(QStringLiteral("C:\\Fonts\\a.ttf"), false, 2).downloadName,
              QStringLiteral("E_a.ttf"));
}

TEST(DownloadNames, TemplateNamesPerGeneration) {
    // ".ZPL" goes before the extension, or at the end if there is none; true as the second
    // argument leaves it out.
    EXPECT_EQ(TemplateAnnouncedName(QStringLiteral("Label1.prn"), false), QStringLiteral("LABEL1.ZPL.PRN"));
    EXPECT_EQ(TemplateAnnouncedName(QStringLiteral("Label1.prn"), true), QStringLiteral("LABEL1.PRN"));
    EXPECT_EQ(TemplateAnnouncedName(QStringLiteral("Label1"), false), QStringLiteral("LABEL1.ZPL"));

    // Unlike the announced name, a name without extension gets both suffixes here: "plain" becomes
    // "PLAIN.ZPL.PRN".
    const std::pair<const char*, const char*> gen2[] = {
        {"Label1.prn", "LABEL1.ZPL.PRN"}, {"label1.zpl.prn", "LABEL1.ZPL.PRN"}, // no second ".ZPL"
        {"a.ZPL.prn", "A.ZPL.PRN"},       {"a.b.prn", "A.ZPL.PRN"}, // the extension still left goes once more
        {"plain", "PLAIN.ZPL.PRN"},
    };
    for (const auto& [in, out] : gen2)
        EXPECT_EQ(TemplateDownloadName(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(DownloadNames, FileNamePartsAndExtensions) {
    EXPECT_EQ(FileNamePart(QStringLiteral("/a/b/photo.png")), QStringLiteral("photo.png"));
    EXPECT_EQ(FileNamePart(QStringLiteral("photo.png")), QStringLiteral("photo.png"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("photo.png"), QStringLiteral(".bmp")),
              QStringLiteral("photo.bmp"));
    // With no extension to replace, the new one is appended.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("LOGO"), QStringLiteral(".GRF")), QStringLiteral("LOGO.GRF"));
    // An empty replacement strips the last extension and leaves the earlier dot alone.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("a.b.c"), QString()), QStringLiteral("a.b"));
}
