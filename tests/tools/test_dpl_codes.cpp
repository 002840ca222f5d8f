// The DPL control-code set: read by generation and model list, the three
// bytes, and the hidden console buttons that write a set.
#include "ToolFixture.h"
#include "WindowExchanges.h"
#include "app/DplControlCodes.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "tools/DplConsoleButtons.h"

#include <QPushButton>
#include <QTextEdit>

namespace {

// Checks how a DPL control-code set turns into its three bytes and how it travels to and from the
// printer; this helper joins the bytes as STX, CR, SOH so that one comparison covers them. The
// name-to-byte step is tested alone first, then reading, where language, generation and model list
// decide between a key, a text value and no request at all. The last test writes sets through the
// console buttons and then inserts their characters. The generation, the factory flag and the
// current set are globals, so each row sets what it depends on and the last test clears the set.
QByteArray bytesOf(const TDplControlCodes& c) {
    return QByteArray() + char(c.DplStxByte) + char(c.DplCrByte) + char(c.DplSohByte);
}

class DplTest : public ToolFixture {
protected:
    DplTest() : ToolFixture(1) {}
};

} // namespace

TEST(DplControlBytes, ByNameOtherNamesKeepTheBytes) {
    // Names are matched exactly, case included: "Alternate" leaves 02 0D 01 as it was.
    // "alternate-2" differs from "alternate" only in the middle byte, 7C instead of 0D.
    const struct {
        const char* set;
        QByteArray before, after;
    } rows[] = {
        {"standard", QByteArray(3, 0), QByteArray("\x02\x0D\x01", 3)},
        {"alternate", QByteArray(3, 0), QByteArray("\x7E\x0D\x5E", 3)},
        {"alternate-2", QByteArray("\x02\x0D\x01", 3), QByteArray("\x7E\x7C\x5E", 3)},
        {"Alternate", QByteArray("\x02\x0D\x01", 3), QByteArray("\x02\x0D\x01", 3)},
        {"", QByteArray(3, 0), QByteArray(3, 0)},
    };
    for (const auto& r : rows) {
        TDplControlCodes c;
        c.DplControlCodeSet = r.set;
        c.DplStxByte = uint8_t(r.before[0]);
        c.DplCrByte = uint8_t(r.before[1]);
        c.DplSohByte = uint8_t(r.before[2]);
        SetDplControlBytes(c);
        EXPECT_EQ(bytesOf(c), r.after) << r.set;
    }
}

TEST_F(DplTest, ReadByLanguageGenerationAndModel) {
    AllowWindowThreadExchanges("the test thread reads the control codes as a job's worker does");
    printer.setAnswerKeys(true);
    ASSERT_EQ(PrtPortOpen(printer.portString()), 0);
    // value(0) gives an empty name for an empty list; the assertion at the start of each row
    // catches that.
    const QString legacy = ListModels(LocalModelList("LegacyText")).value(0);
    // Legacy-text models are left out because they are read by key even under generation 2, which
    // would hide the text path.
    const QString text = FirstModel(
        [](const QString& m) { return InRole("DplControlCodeText", m) && !InRole("LegacyText", m); });
    const QString neither = FirstModel(
        [](const QString& m) { return !InRole("DplControlCodeText", m) && !InRole("LegacyText", m); });
    // Key and text answer mostly name different sets, so the result shows which one was used: key
    // byte 2 gives "alternate-2", while the text says "alternate". Key byte 0 means "standard",
    // and 7 matches no set.
    const struct {
        const char* what;
        const char* language;
        int generation;
        QString model;
        QByteArray key, answer;
        QStringList words;
        QString set;
        QByteArray bytes;
    } rows[] = {
        {"zpl sends nothing", "zpl", 1, text, "\x02", "alternate", {}, "", QByteArray(3, 0)},
        {"generation 1, key byte 2",
         "dpl",
         1,
         text,
         "\x02",
         "alternate",
         {"getkey 325"},
         "alternate-2",
         QByteArray("\x7E\x7C\x5E", 3)},
        {"legacy-text model by key under generation 2",
         "dpl",
         2,
         legacy,
         QByteArray(1, 0),
         "alternate",
         {"getkey 325"},
         "standard",
         QByteArray("\x02\x0D\x01", 3)},
        {"key value out of range keeps the set",
         "dpl",
         1,
         text,
         "\x07",
         "",
         {"getkey 325"},
         "",
         QByteArray(3, 0)},
        {"text model",
         "dpl",
         2,
         text,
         "\x02",
         "alternate",
         {"getval control_codes"},
         "alternate",
         QByteArray("\x7E\x0D\x5E", 3)},
        {"unknown answer keeps the bytes",
         "dpl",
         2,
         text,
         "\x02",
         "other",
         {"getval control_codes"},
         "other",
         QByteArray(3, 0)},
        {"model in neither list", "dpl", 2, neither, "\x02", "alternate", {}, "", QByteArray(3, 0)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_FALSE(r.model.isEmpty());
        useModel(r.model);
        ProtocolGen = r.generation;
        printer.setKey(ParamIds::DplControlCodes, r.key);
        printer.setText("control_codes", r.answer);
        // Cleared after the set-up, so that words() holds only what this one read sends.
        printer.clearFrames();
        // A fresh struct starts with an empty name and zero bytes, which is what the rows that
        // keep their values expect to find.
        TDplControlCodes codes;
        ReadDplControlCodeSet(codes, r.language, r.model);
        EXPECT_EQ(words(), r.words);
        EXPECT_EQ(codes.DplControlCodeSet, r.set);
        EXPECT_EQ(bytesOf(codes), r.bytes);
    }

    // A silent printer: the bytes stay 0, 0, 0.
    printer.pushFault(sim::Fault::silence());
    useModel(text);
    ProtocolGen = 1;
    TDplControlCodes codes;
    ReadDplControlCodeSet(codes, "dpl", text);
    EXPECT_EQ(bytesOf(codes), QByteArray(3, 0));
}

TEST_F(DplTest, HiddenButtonsWriteTheSetAndInsertTheirCharacters) {
    QWidget page;
    auto* edit = new QTextEdit(&page);
    DplConsoleControls c;
    std::vector<QPushButton*> all;
    // The page owns the buttons and deletes them; the vector only borrows the pointers.
    auto button = [&](const char* name) {
        auto* b = new QPushButton(&page);
        b->setObjectName(name);
        all.push_back(b);
        return b;
    };
    c.btnSOH = button("btnSOH");
    c.btnSTX = button("btnSTX");
    c.btnCR = button("btnCR");
    c.btnESC = button("btnESC");
    c.btnCountBy = button("btnCountBy");
    c.btnStandard = button("btnStandard");
    c.btnAlternate = button("btnAlternate");
    c.btnAlternate2 = button("btnAlternate2");
    bool hex = false;
    c.currentPage = [edit] { return edit; };
    // hex is captured by reference, so changing it later switches the view without building the
    // buttons again.
    c.hexView = [&hex] { return hex; };
    DplConsoleButtons buttons(c, &page);
    // In Qt a new child counts as hidden until its parent is shown. Showing the page first makes
    // sure that the hidden state found below comes from the update call.
    page.show();
    buttons.UpdateDplConsoleButtons();
    for (QPushButton* b : all)
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();

    const QString binary = FirstModel([](const QString& m) { return InRole("BinaryParameter", m); });
    // A model in none of these three lists takes the text path under generation 2.
    const QString text = FirstModel([](const QString& m) {
        return !InRole("BinaryParameter", m) && !InRole("NumericValue", m) &&
               !InRole("NumericValueSingle", m);
    });
    // Factory value 0 puts an unlock in front of the key write. The text row has 0 as well but
    // sends a single setval with no unlock and no save.
    const struct {
        const char* what;
        QString model;
        int generation, factory;
        QPushButton* button;
        QStringList words;
    } rows[] = {
        {"generation 1, factory",
         binary,
         1,
         0,
         c.btnAlternate2,
         {"do unlock_para", "setkey 325", "do save_param_zone"}},
        {"generation 1, user", binary, 1, 1, c.btnStandard, {"setkey 325", "do save_param_zone"}},
        {"text", text, 2, 0, c.btnAlternate, {"setval control_codes"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        useModel(r.model);
        ProtocolGen = r.generation;
        gNotFactory = r.factory;
        printer.clearFrames();
        buttons.SetConrolCode(r.button);
        ASSERT_TRUE(settled());
        // The result of the wait is not used, because the comparison of words below reports a
        // missing frame in more detail.
        printer.waitForFrames(size_t(r.words.size()), 20000);
        EXPECT_EQ(words(), r.words);
        // Put back in each round, since the last row would otherwise leave the flag at 0.
        gNotFactory = 1;
    }
    // Each row clears the frames first, so these are the frames of the text row alone.
    const std::vector<sim::Frame> frames = printer.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].args.value(0), "alternate");
    EXPECT_EQ(DplControlCodes().DplControlCodeSet, "alternate");

    // Character buttons of the written set (no printer read changed the bytes).
    TDplControlCodes& codes = DplControlCodes();
    codes.DplControlCodeSet = "alternate";
    SetDplControlBytes(codes);
    buttons.SetDplControlChars();
    // STX of this set is 7E, the tilde, and SOH is 5E, the caret.
    EXPECT_EQ(buttons.GetControlCodeOfButton(c.btnSTX), "~");
    EXPECT_EQ(buttons.GetControlCodeOfButton(c.btnSOH), "^");
    buttons.CodeClick(c.btnSTX);
    EXPECT_EQ(edit->toPlainText(), "~");
    hex = true;
    edit->clear();
    // In hex view the same click inserts two hex digits and a space, so ESC, byte 1B, becomes "1B
    // ".
    buttons.CodeClick(c.btnESC);
    EXPECT_EQ(edit->toPlainText(), "1B ");
    // The set is shared by the whole process and must not carry over into another test.
    codes = TDplControlCodes{};
}
