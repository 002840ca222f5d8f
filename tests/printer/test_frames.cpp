/*
 * Builds command frames and compares them byte for byte, with no port or printer involved. A text
 * frame is the prefix P, a verb, its arguments and CR LF; quoted words from CmdWord bring their
 * own quotes, while the builders put quotes around values. A key frame has a binary block after
 * the CR LF instead.
 */
#include "catalog/mdlConst_PrtName.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"

#include <gtest/gtest.h>

namespace {
const QByteArray P("\x1B\x1C\x26\x20\x56\x31\x20", 7);
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int x : b)
        out += char(x);
    return out;
}
} // namespace

TEST(TextFrames, EveryShape) {
    const QByteArray w = CmdWord("reset_printer");
    // In the "do arg value" row the middle argument is passed with its quotes and goes out as it
    // is; only the last one gets quotes. The csv form quotes nothing and puts a comma after the
    // last item too.
    struct Case {
        const char* name;
        QByteArray got, want;
    } cases[] = {
        {"do", BuildDo(w), P + "do \"reset_printer\"\r\n"},
        {"do value", BuildDoValue(CmdWord("print"), "x1"), P + "do \"print\" \"x1\"\r\n"},
        {"do arg value", BuildDo3(CmdWord("delete"), "\"fonts\"", "a.ttf"),
         P + "do \"delete\" \"fonts\" \"a.ttf\"\r\n"},
        {"do csv", BuildDoCsv("a", "b", "c"), P + "do a,b,c,\r\n"},
        {"setval", BuildSetVal(CmdWord("speed"), "4"), P + "setval \"speed\" \"4\"\r\n"},
        {"getval", BuildGetVal(CmdWord("dpi")), P + "getval \"dpi\"\r\n"},
        {"getval arg", BuildGetValArg(CmdWord("file_info"), "x"), P + "getval \"file_info\" \"x\"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(AsciiLower("ON Éa-Z"), QByteArray("on Éa-z"));
}

TEST(TextFrames, VocabularyTable) {
    const auto& t = PrinterCmdWords();
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[0], "\r\n");
    EXPECT_EQ(t[1], P);
    EXPECT_EQ(t[2], QByteArray("\x1B\x1C\x26\x20\x56\x20", 6));
    EXPECT_EQ(t[3], "END\r\n");
    EXPECT_EQ(t[4], "getval ");
    EXPECT_EQ(t[5], "setval ");
    EXPECT_EQ(t[6], "\"calibrate_sensor\"");
    EXPECT_EQ(t.back(), "\"rsa_key_download\"");
    // The printer speaks these spellings; they must not be "corrected".
    EXPECT_EQ(CmdWord("configguration_page"), "\"configguration_page\"");
    EXPECT_EQ(CmdWord("mirron"), "\"mirron\"");
    EXPECT_EQ(CmdWord("get_counter cut"), "\"get_counter cut\"");
    EXPECT_EQ(CmdWord("~!F"), "~!F");
    EXPECT_THROW(CmdWord("no_such_word"), std::exception);
    int templates = 0;
    for (const QByteArray& e : t)
        if (e.startsWith("\"print\" \"template\" \"") && e.endsWith(".prn\"")) ++templates;
    EXPECT_EQ(templates, 3);
    EXPECT_EQ(t[34], "\"print\" \"template\" \"" + TestTemplateModel(1).toLatin1() + ".prn\"");
}

TEST(KeyFrames, KnownBytes) {
    const QByteArray head = P + "getkey\r\n";
    // After the verb come the access byte, the id with its low byte first, the length and the
    // value: id 0x1FD goes out as FD 01. The total is 7 + 8 + 4 = 19 bytes, or 21 with a two-byte
    // value, and mid(15) skips the 7 and the 8.
    EXPECT_EQ(KeyCommandFrame(false, 1, 202, 2), head + bytes({0x01, 0xCA, 0x00, 0x02}));
    EXPECT_EQ(KeyCommandFrame(false, 1, 202, 2).size(), 19);
    const QByteArray set = KeyCommandFrame(true, 0, 202, 2, bytes({0x02, 0x01}));
    EXPECT_EQ(set.size(), 21);
    EXPECT_TRUE(set.startsWith(P + "setkey\r\n"));
    EXPECT_TRUE(set.endsWith(bytes({0x00, 0xCA, 0x00, 0x02, 0x02, 0x01})));
    EXPECT_EQ(KeyCommandFrame(true, 1, 0x1FD, 1, bytes({7})).mid(15), bytes({1, 0xFD, 0x01, 1, 7}));
    EXPECT_EQ(KeyCmdParts().SaveParamZone, "\"save_param_zone\"");
    EXPECT_EQ(KeyCmdParts().UnlockPara, "\"unlock_para\"");
}
