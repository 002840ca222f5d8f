// The read-all pass, the write-all pass and the group buttons on the window,
// offscreen, against the simulator's frame log.
#include "EventWait.h"
#include "SimSync.h"
#include "ui_frm_SetTool.h"

#include "SettingsFixture.h"
#include "app/ProtocolGeneration.h"
#include "app/ValueLists.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFunction.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/WindowFixture.h"
#include "printer/PauseScale.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"
#include "settings/SettingsPages.h"
#include "settings/WirePlan.h"
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"
#include "sim/SimSettings.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// A catalogue model the window can apply without a port rule of its own.
QString modelWhere(const std::function<bool(const QString&)>& pred) {
    QStringList all;
    for (const ModelCatalog::List& l : ModelCatalog::instance().lists())
        all << ListModels(l.text);
    for (const QString& role : ModelCatalog::instance().localRoles())
        all << ListModels(LocalModelList(role));
    all.removeDuplicates();
    all.sort();
    for (const QString& m : all)
        if (!FtnIsSupportedByModel(FTNNo_PortType1, m) && !ModelOccursIn(m, LocalModelList("ThreePort")) &&
            NormalizeModelName(m, 1) == m && pred(m))
            return m;
    return {};
}
bool in(const QString& m, const char* role) {
    return ModelInList(m, LocalModelList(role));
}
// A text-command model whose DPL and ZPL pages are written, user codes included.
QString userCodeModel() {
    return modelWhere([](const QString& m) {
        return FtnIsSupportedByModel(QString::fromLatin1(DplUserCodes()[0].featureKey), m) &&
               !FtnIsSupportedByModel(FTNNo_GetParaDpl_SupportStyle__02_IsN, m) && !InBinaryParamList(m) &&
               !InVersionQueryList(m) && !in(m, "NoDplRead") && !in(m, "NoZplRead") &&
               !in(m, "SecondFamily") && !in(m, SpRole::ReducedSettings) && !in(m, SpRole::SerialNumber);
    });
}

class Passes : public WindowTest {
protected:
    SettingsPages& pages() { return *window->settingsPages; }
    template <class T> T* w(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }
    // Applies the model and points the port at the printer.
    void use(const QString& model, sim::PrinterSim& p) {
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        // The model remembers the printer's network port, as after the port dialog.
        remember(model, "4", p.portString());
        applyModel();
        ASSERT_EQ(gPortString.get(), p.portString());
        p.clearFrames();
    }
    // Get, then waits for the pass and the second after it.
    void get(int timeoutMs = 60000) {
        pages().btnGetClick();
        ASSERT_TRUE(pages().ReadPassRunning());
        ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, timeoutMs));
        ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }));
    }
    void set() {
        rec.onDialog([this](QDialog& d) {
            if (auto* f = qobject_cast<TfrmFormMsgBox*>(&d))
                success = f->findChild<QPlainTextEdit*>("mmoInfo")->toPlainText();
            return int(QDialog::Accepted);
        });
        pages().btnSetClick();
        ASSERT_TRUE(settled());
    }
    // A group's button or a page button, and its job to its end.
    void click(const char* button) {
        w<QPushButton>(button)->click();
        ASSERT_TRUE(settled());
    }
    // The frames as short texts: "getval w", "setval w v", "getkey 0xID", "setkey 0xID=v aN", "do w".
    static QStringList log(const sim::PrinterSim& p) {
        // A pass's last frames (save, reset) get no answer the pass waits for.
        EXPECT_TRUE(SyncFrames(p));
        QStringList out;
        for (const sim::Frame& f : p.frames()) {
            if (f.word == kSyncWord) continue;
            if (f.kind == sim::Frame::Kind::Key) {
                QString s = QString::fromLatin1(f.verb) + " 0x" + QString::number(f.id, 16).toUpper();
                if (f.verb == "setkey") {
                    long long v = 0;
                    for (int i = int(f.value.size()) - 1; i >= 0; --i)
                        v = (v << 8) | uint8_t(f.value[i]);
                    s += "=" + QString::number(v) + QStringLiteral(" a%1").arg(f.access);
                }
                out << s;
            } else if (f.kind == sim::Frame::Kind::Text) {
                QString s = QString::fromLatin1(f.verb) + " " + QString::fromLatin1(f.word);
                for (const QByteArray& a : f.args)
                    s += " " + QString::fromLatin1(a);
                out << s;
            }
        }
        return out;
    }
    // The expected frames occur in this order (others may come between).
    static void inOrder(const QStringList& frames, const QStringList& expected) {
        qsizetype at = 0;
        for (const QString& e : expected) {
            const qsizetype i = frames.indexOf(e, at);
            EXPECT_GE(i, 0) << e.toStdString()
                            << " missing in order from: " << frames.join(" | ").toStdString();
            if (i >= 0) at = i + 1;
        }
    }
    static bool writes(const QStringList& frames) {
        for (const QString& f : frames)
            if (f.startsWith("setval") || f.startsWith("setkey") || f.startsWith("do ")) return true;
        return false;
    }
    QString success;
};

class FactoryPasses : public Passes {
protected:
    void prepare() override { gCommandLineArgs = {"lablyn", "-Factory"}; }
};

} // namespace

TEST_F(Passes, TextPrinterGetReadsThePagesInOrderAndSetWritesThemBack) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    get();
    QStringList frames = log(printer);
    inOrder(frames, {"getval sw_ribbon", "getval print_mode", "getval max_length", "getval sensor_select",
                     "getval media_power_up", "getval head_close", "getval ppl", "getval speed",
                     "getval density", "getval media_sensor", "getval dpi", "getval code_page"});
    EXPECT_FALSE(writes(frames)) << "the read pass never writes";
    EXPECT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "8");
    EXPECT_TRUE(w<QPushButton>("btnSet")->isEnabled()) << "a finished Get enables Set";
    EXPECT_TRUE(w<QWidget>("pnlReading")->isHidden());

    printer.clearFrames();
    set();
    frames = log(printer);
    inOrder(frames, {"getval dpi", "setval sw_ribbon on", "setval max_length 1176", "setval tear_off -3",
                     "setval speed 4", "setval density 8", "setval media_sensor gap", "do reset_printer"});
    EXPECT_FALSE(frames.contains("do unlock_para"));
    EXPECT_EQ(frames.last(), "do reset_printer");
    EXPECT_EQ(success, lang("msgSSC") + "\n" + lang("msgSRP"));
}

TEST_F(Passes, KeyPrinterReadsByKeySavesAndDrainsTheReplyOfItsReset) {
    sim::PrinterSim keys("SIM-200", 1, sim::kBare);
    sim::loadDefaultState(keys);
    sim::loadSettingsPrinter(keys, sim::SettingsProfile::Gen1);
    keys.setDoAnswer("reset_printer", "RESET OK");
    ASSERT_TRUE(keys.start(0));
    use(modelWhere([](const QString& m) {
            return InBinaryParamList(m) && !in(m, "SecondKeyLayout") && !in(m, "NumericValue") &&
                   !in(m, "ReducedSettings");
        }),
        keys);
    ASSERT_EQ(ProtocolGen, 1);
    get();
    QStringList frames = log(keys);
    inOrder(frames, {"getkey 0x139", "getkey 0x100", "getkey 0xD2", "getkey 0xCB", "getkey 0xCE"});
    EXPECT_FALSE(writes(frames));
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "8");

    keys.clearFrames();
    set();
    frames = log(keys);
    inOrder(frames, {"setkey 0x139=1 a1", "setkey 0xCB=8 a1", "do save_param_zone", "do reset_printer"});
    EXPECT_FALSE(frames.contains("do unlock_para")) << "no unlock outside factory mode";
    // The reply the reset left behind does not become the next answer.
    keys.clearFrames();
    get();
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "8");
    keys.stop();
}

TEST_F(Passes, VersionQueryModelAskedForItsFirmwareSpeaksText) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::VersionQueryV10);
    use(modelWhere([](const QString& m) {
            return InVersionQueryList(m) && !InBinaryParamList(m) && !in(m, "SecondKeyLayout") &&
                   !in(m, "KeyOnly");
        }),
        printer);
    get();
    const QStringList frames = log(printer);
    inOrder(frames, {"getval printer_version", "getval sw_ribbon", "getval density"});
    EXPECT_EQ(ProtocolGen, 2);
}

TEST_F(Passes, ReducedSettingsModelReadsNeitherMainPageNorCodePage) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(modelWhere([](const QString& m) {
            return in(m, "ReducedSettings") && !InBinaryParamList(m) && !InVersionQueryList(m);
        }),
        printer);
    get();
    for (const QString& f : log(printer)) {
        EXPECT_NE(f, "getval sw_ribbon");
        EXPECT_NE(f, "getval code_page");
    }
}

TEST_F(FactoryPasses, UnlockListModelAtGenerationTwoIsUnlockedAndSaved) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(modelWhere([](const QString& m) {
            return in(m, "ParameterUnlock") && !InBinaryParamList(m) && !InVersionQueryList(m) &&
                   !in(m, "SerialNumber");
        }),
        printer);
    ASSERT_EQ(ProtocolGen, 2);
    rec.allowAll();
    w<QLineEdit>("txtDensity")->setText(QString::number(gQarnVar->RangeAMin)); // a valid page without a Get
    set();
    for (const MsgRequest& b : rec.boxes)
        ADD_FAILURE() << "box: " << b.text.toStdString();
    const QStringList frames = log(printer);
    inOrder(frames, {"do unlock_para", "do save_param_zone", "do reset_printer"});
}

TEST_F(Passes, FailureBoxShowsTheTipThenTheFieldsNotReadOutsideFactoryMode) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    printer.setWordFault("speed", sim::Fault::silence());
    ASSERT_FALSE(lang("readDataErrorTip").isEmpty());
    rec.expect();
    get();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(rec.boxes[0].text,
              lang("readDataErrorTip") + "\r\n\r\n" +
                  FormatLangText(lang("Lang_Get_NotRead"), {w<QLabel>("lblSpeed")->text()}));
}

// A printer that answers a word only after the field's wait: the box names
// the field and the word answered too late, not a field that could not be
// read, and gives no tip that the answer could not be read.
TEST_F(Passes, AFieldAnsweredLateIsNamedWithItsWord) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    // Beyond the 700 ms a text answer is waited for, well within the look after it.
    printer.setWordFault("speed", sim::Fault::delay(1200));
    rec.expect();
    get();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text,
              w<QLabel>("lblSpeed")->text() + ": " + lang("Lang_Read_Late").replace("{0}", "speed"));
    EXPECT_FALSE(rec.boxes[0].text.contains(gErrTexts.ReadData));
}

TEST_F(FactoryPasses, FailureBoxListsTheFieldsInReaderOrder) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    printer.setWordFault("media_sensor", sim::Fault::silence());
    printer.setWordFault("speed", sim::Fault::wrong(QByteArray(1, '\0'))); // an empty answer
    rec.expect();
    get();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text,
              FormatLangText(lang("Lang_Get_NotRead"),
                             {w<QLabel>("lblSpeed")->text() + lang("Lang_Get_ListSeparator") +
                              w<QLabel>("lblPaperSensor")->text()}));
}

TEST_F(Passes, RefusedPortBringsTheButtonsBackWithItsBoxOnly) {
    use(neitherListModel(), printer);
    printer.setRefuseConnections(true);
    rec.expect(); // Get applies the model again: its resolution read cannot open the port either
    rec.expect();
    get();
    ASSERT_EQ(rec.boxes.size(), 2u);
    // The port that did not open and the system's reason, not a list of every field.
    for (const MsgRequest& box : rec.boxes) {
        EXPECT_TRUE(box.text.startsWith(gErrTexts.OpenPort)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::number(printer.port()))) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(lang("Lang_Get_NotRead").section('%', 0, 0)))
            << box.text.toStdString();
    }
    EXPECT_TRUE(w<QPushButton>("Button22")->isEnabled());
}

TEST_F(Passes, LinkDroppedDuringTheReadEndsThePassInBoundedTime) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    printer.setDropAfterFrames(3);
    rec.allowAll();
    get(100000);
    EXPECT_FALSE(rec.boxes.empty()) << "the failed fields are reported";
}

TEST_F(Passes, CancelDuringASilentPageEndsWithinAFieldAndTheWindowStaysLive) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    for (const char* word :
         {"sw_ribbon", "print_mode", "max_length", "tear_off", "sensor_select", "media_power_up",
          "head_close", "ppl", "buzzer", "speed", "density", "media_sensor"})
        printer.setWordFault(word, sim::Fault::silence());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    pages().btnGetClick();
    ASSERT_TRUE(SpinUntil([&] { return gParamReadCount.load() >= 2; }));
    EXPECT_GT(ticks, 5) << "the window's timers run while the pass reads";
    const int readAtCancel = gParamReadCount.load();
    w<QPushButton>("btnReadCancel")->click();
    ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }));
    EXPECT_LE(gParamReadCount.load(), readAtCancel + 1) << "no field read after the one under way";
    ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }));
    EXPECT_TRUE(rec.boxes.empty()) << "a cancelled pass shows no failure box";
}

TEST_F(Passes, CancelDuringTheUserCodesAsksForNoFurtherCode) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(userCodeModel(), printer);
    // No code is answered, and each poll lasts ten times its length: the
    // cancel comes while the first code is still awaited, however busy the machine.
    for (const TDplUserCode& code : DplUserCodes())
        printer.setWordFault(code.word, sim::Fault::held());
    const QByteArray first = DplUserCodes()[0].word;
    ScopedPauseScale longer(10 * 1000);
    pages().btnGetClick();
    ASSERT_TRUE(SpinUntil(
        [&] {
            for (const sim::Frame& f : printer.frames())
                if (f.word == first) return true;
            return false;
        },
        10000));
    w<QPushButton>("btnReadCancel")->click();
    ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }));
    QStringList asked;
    for (const sim::Frame& f : printer.frames())
        for (const TDplUserCode& code : DplUserCodes())
            if (f.word == code.word) asked << QString::fromLatin1(f.word);
    EXPECT_EQ(asked, QStringList{QString::fromLatin1(first)});
    ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }));
}

TEST_F(Passes, ClosingTheWindowStopsThePass) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    for (const char* word : {"sw_ribbon", "print_mode", "max_length", "tear_off"})
        printer.setWordFault(word, sim::Fault::silence());
    pages().btnGetClick();
    ASSERT_TRUE(SpinUntil([&] { return gParamReadCount.load() >= 1; }));
    const int readAtClose = gParamReadCount.load();
    delete window; // waits for the pass: it has ended once this returns
    window = nullptr;
    EXPECT_LE(gParamReadCount.load(), readAtClose + 1) << "no field read after the one under way";
}

TEST_F(Passes, FailedValidationOrNoGenerationSendsNothing) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    const int before = printer.connectionsAccepted();
    w<QLineEdit>("txtDensity")->setText("1a");
    rec.expect();
    set();
    EXPECT_EQ(printer.connectionsAccepted(), before) << "no connection at all";
    EXPECT_EQ(rec.boxes.size(), 1u);

    w<QLineEdit>("txtDensity")->setText(QString::number(gQarnVar->RangeAMin));
    window->pageContext.refreshProtocolGenAndDpi = [](QString&) {
        ProtocolGen = 0;
        return true;
    };
    rec.boxes.clear();
    rec.expect();
    printer.clearFrames();
    set();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, lang("FormDownloadFont_ErrIO"));
    EXPECT_FALSE(writes(log(printer)));
    EXPECT_TRUE(success.isEmpty());
}

TEST_F(Passes, BadPrefixOrUserCodeIsNamedBeforeThePortOpens) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(userCodeModel(), printer);
    get();
    TObj_Ult_DynamicParaManage& user = pages().dynamicParaRows();
    ASSERT_NE(user.SohValue, nullptr);
    const SettingsContext ctx = pages().Context();
    const QString prefix = ctx.caption("lblZControlPrefix");
    const QString soh = ctx.text(QString::fromLatin1(DplUserCodes()[0].nameKey));
    ASSERT_FALSE(prefix.isEmpty());
    ASSERT_FALSE(soh.isEmpty()) << "the user code is named";
    struct Case {
        const char* button; // the whole Set, or the page's own
        QLineEdit* edit;
        const char* bad;
        QString caption;
        const char* takes; // what the field takes
    };
    const Case cases[] = {
        {"btnSet", w<QLineEdit>("txtZControlPrefix"), "ab", prefix, "Lang_Word_OneAsciiChar"},
        {"Button27", w<QLineEdit>("txtZControlPrefix"), "ab", prefix, "Lang_Word_OneAsciiChar"},
        {"btnSet", user.SohValue, "zz", soh, "Lang_Word_HexByteValue"},
        {"Button29", user.SohValue, "zz", soh, "Lang_Word_HexByteValue"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " " + k.bad);
        const QString kept = k.edit->text();
        k.edit->setText(QString::fromLatin1(k.bad));
        const int before = printer.connectionsAccepted();
        printer.clearFrames();
        rec.boxes.clear();
        rec.expect();
        click(k.button);
        EXPECT_EQ(printer.connectionsAccepted(), before) << "no connection at all";
        EXPECT_TRUE(printer.frames().empty());
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, FormatLangText(lang(k.takes), {k.caption}));
        k.edit->setText(kept);
    }
}

TEST_F(FactoryPasses, SerialNumberReadAndWrittenLowerCase) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    printer.setText("serial_no", "SN-77Q");
    const QString model = LocalModelList("SerialNumber").split(',', Qt::SkipEmptyParts).value(0);
    use(model, printer);
    rec.allowAll();
    get();
    EXPECT_EQ(w<QLineEdit>("txtSN")->text(), "SN-77Q");
    w<QLineEdit>("txtSN")->setText("AB12cd");
    printer.clearFrames();
    set();
    EXPECT_TRUE(log(printer).contains("setval serial_no ab12cd"));
    w<QLineEdit>("txtSN")->clear();
    printer.clearFrames();
    set();
    for (const QString& f : log(printer))
        EXPECT_FALSE(f.startsWith("setval serial_no"));
}

TEST_F(Passes, DroppedLinkDuringSetNamesTheFieldItWasLostAtAndNothingAfterIt) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    get();
    // The printer goes away after the pass's resolution query: the sends after it fail.
    printer.setDropAfterFrames(1);
    rec.expect();
    set();
    ASSERT_EQ(rec.boxes.size(), 1u);
    const QString box = rec.boxes[0].text;
    const QString first = box.split("\r\n").value(0);
    EXPECT_EQ(first, FormatLangText(lang("Lang_Set_LinkLostAt"), {w<QLabel>("lblRibbon")->text()}))
        << "the first field of the pass is named, and the rest as not sent: " << box.toStdString();
    EXPECT_FALSE(box.contains(gErrTexts.WriteData)) << "one line for the lost link, not one per page";
    EXPECT_TRUE(success.isEmpty()) << "no success message after a failed send";
    printer.setDropAfterFrames(0);
}

// A printer that closes the link part way through a Set, after N bytes of it:
// never a success, and the box names the field whose frame the link did not
// take. The printer reads slowly, so its side of the link acknowledges only
// what it has read, as a printer on a network does.
TEST_F(Passes, SetCutOffAfterNBytesNamesTheFirstFieldNotWritten) {
    sim::PrinterSim slow("SIM-200", 2, sim::kBare);
    sim::loadDefaultState(slow);
    sim::loadSettingsPrinter(slow, sim::SettingsProfile::Gen2Ordinary);
    slow.setReadRate(4, 1);
    ASSERT_TRUE(slow.start(0));
    use(neitherListModel(), slow);
    get();
    // The captions of the frames a Set sends, by word.
    QHash<QByteArray, QString> captions;
    const SettingsContext ctx = pages().Context();
    for (const SettingsPage* page : pages().pages().writeOrder())
        if (page->write && page->inWritePass(ctx))
            for (const WireOp& op : page->write())
                captions.insert(QByteArray(op.word).replace('"', ""), op.caption);
    captions.insert("reset_printer", lang("Lang_Set_StepRestart"));
    captions.insert("ppl", w<QLabel>("lblProtocol")->text());
    // Each written frame of a whole Set (or of a button's), and where it starts on the wire.
    struct Written {
        QString caption;
        int start = 0;
    };
    auto whole = [&](const char* button) {
        slow.clearFrames();
        success.clear();
        rec.onDialog([this](QDialog& d) {
            if (auto* f = qobject_cast<TfrmFormMsgBox*>(&d))
                success = f->findChild<QPlainTextEdit*>("mmoInfo")->toPlainText();
            return int(QDialog::Accepted);
        });
        click(button);
        EXPECT_FALSE(success.isEmpty()) << button;
        EXPECT_TRUE(SyncFrames(slow));
        std::vector<Written> out;
        int at = 0, connection = -1;
        for (const sim::Frame& f : slow.frames()) {
            if (f.word == kSyncWord) continue;
            if (connection < 0) connection = f.connection;
            if (f.connection != connection) continue;
            if (f.verb == "setval" || f.verb == "do") {
                EXPECT_TRUE(captions.contains(f.word)) << f.word.toStdString();
                out.push_back({captions.value(f.word), at});
            }
            at += int(f.bytes.size());
        }
        return out;
    };
    const std::vector<Written> pass = whole("btnSet");
    ASSERT_GE(pass.size(), 4u);
    const std::vector<Written> group = whole("Button23");
    const std::vector<Written> language = whole("btnPPLSet");
    ASSERT_GE(group.size(), 2u);
    ASSERT_GE(language.size(), 2u);
    struct Case {
        const char* button;
        const std::vector<Written>* frames;
        size_t cut; // the frame the printer closes the link in, 3 bytes into it
    };
    const Case cases[] = {{"btnSet", &pass, 0},
                          {"btnSet", &pass, 1},
                          {"btnSet", &pass, pass.size() / 2},
                          {"btnSet", &pass, pass.size() - 2},
                          {"Button23", &group, group.size() / 2},
                          {"btnPPLSet", &language, 0}};
    for (const Case& k : cases) {
        const Written& cut = (*k.frames)[k.cut];
        SCOPED_TRACE(std::string(k.button) + " cut in " + cut.caption.toStdString());
        slow.clearFrames();
        slow.pushTransferFault(sim::XferFault::disconnectAfter(cut.start + 3));
        rec.boxes.clear();
        rec.expect();
        success.clear();
        click(k.button);
        EXPECT_TRUE(success.isEmpty()) << "no success after a cut: " << success.toStdString();
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
        EXPECT_EQ(rec.boxes[0].text.split("\r\n").value(0),
                  FormatLangText(lang("Lang_Set_LinkLostAt"), {cut.caption}))
            << rec.boxes[0].text.toStdString();
        slow.clearFaults();
    }
    slow.stop();
}

TEST_F(Passes, RefusedValueIsNamedWhileTheOthersAndTheFramingGoOut) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    printer.setAnswerKeys(true); // the second key layout takes its main page by key
    use(modelWhere([](const QString& m) {
            return in(m, "SecondKeyLayout") && !InBinaryParamList(m) && !InVersionQueryList(m);
        }),
        printer);
    get();
    QComboBox* codePage = w<QComboBox>("cmbCodepage");
    ASSERT_TRUE(TValueLists::SelectComboText(codePage, "CP_UTF8"));
    rec.allowAll();
    rec.boxes.clear();
    printer.clearFrames();
    set();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, w<QLabel>("edtlbl_Codepage")->text() + ": " + gErrTexts.WriteData);
    const QStringList frames = log(printer);
    EXPECT_EQ(frames.last(), "do reset_printer");
    EXPECT_TRUE(frames.contains("setkey 0xCB=8 a1")) << "the density goes out all the same";
}

TEST_F(Passes, GroupButtonsReadAndSetOnePageWithItsOwnChecks) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    // Read of the main page's group: the page alone, nothing written.
    w<QLineEdit>("txtDensity")->clear();
    click("Button22");
    QStringList frames = log(printer);
    inOrder(frames, {"getval sw_ribbon", "getval density"});
    EXPECT_FALSE(frames.contains("getval code_page"));
    EXPECT_FALSE(writes(frames));
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "8");
    EXPECT_TRUE(rec.boxes.empty());

    // The Wi-Fi group checks the Wi-Fi key before it connects; the main group does not.
    w<QLineEdit>("txtWPWD")->setText("1234567");
    const int before = printer.connectionsAccepted();
    rec.expect();
    click("Button39");
    EXPECT_EQ(printer.connectionsAccepted(), before);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, FormatLangText(lang("Lang_Word_WifiPwdLenMin"), {"8"}));

    printer.clearFrames();
    rec.onDialog([](QDialog&) { return int(QDialog::Accepted); });
    w<QComboBox>("cmbCodepage")->setCurrentIndex(1);
    const QString value = ValueLists::LineValue(window->codePageList->value(1)).toLower();
    click("Button41"); // code page: its writer, then save and reset as the pass does
    frames = log(printer);
    inOrder(frames, {"setval code_page " + value, "do reset_printer"});
    EXPECT_FALSE(frames.contains("setval density 8")) << "one group only";
}

// Writes get no answer: after a resolution query the printer left unanswered
// or answered too late, neither the whole pass nor a group's Set may say the
// settings were taken, nor that a send failed: the box says what failed.
TEST_F(Passes, WritesAfterAnUnansweredQueryAreNoSuccessAndNoFailedSend) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    get();
    struct Case {
        const char* name;
        sim::Fault fault;
    };
    // The code-page group writes its one field.
    ASSERT_TRUE(
        TValueLists::SelectComboText(w<QComboBox>("cmbCodepage"), w<QComboBox>("cmbCodepage")->itemText(1)));
    const Case faults[] = {{"silent", sim::Fault::silence()}, {"late", sim::Fault::held()}};
    for (const Case& f : faults)
        for (const char* button : {"btnSet", "Button41"}) {
            SCOPED_TRACE(std::string(f.name) + " " + button);
            printer.setWordFault("dpi", f.fault);
            rec.allowAll();
            rec.boxes.clear();
            success.clear();
            printer.clearFrames();
            if (QString::fromLatin1(button) == "btnSet")
                set();
            else
                click(button);
            EXPECT_TRUE(success.isEmpty()) << success.toStdString();
            ASSERT_EQ(rec.boxes.size(), 1u);
            EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Error);
            EXPECT_EQ(rec.boxes[0].text, lang("Lang_Set_NoAnswerFirst") + "\r\n" + lang("Lang_Set_AllSent"));
            EXPECT_TRUE(log(printer).contains("do reset_printer")) << "the writes still go out";
            printer.clearFaults();
            printer.releaseHeld();
        }
    // Answered again: the same Set is a success.
    rec.boxes.clear();
    set();
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_FALSE(success.isEmpty());
}

// A Get where the printer answers words with what none of their fields can
// take: every such field is named in the one box, and none shows the answer.
TEST_F(FactoryPasses, AnswersOutsideTheFieldsValuesAreNamedInTheOneBox) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    rec.allowAll();
    get();
    ASSERT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();
    struct Case {
        const char* word;
        const char* label;
        const char* control;
        QByteArray answer;
    };
    const Case cases[] = {
        {"sw_ribbon", "lblRibbon", "cmbRibbon", "maybe"},
        {"print_mode", "lblZPrintMode", "cmbZPrintMode", "zigzag"},
        {"max_length", "lblMaximumLen", "txtMaxiMumLen", "long"},
        {"sensor_select", "lblSensorSelect", "cmbSensorSelect", "#%&"},
        {"media_power_up", "lblZMediaPowerUp", "cmbZMediaPowerUp", "jump"},
        {"head_close", "lblZHeadClose", "cmbZHeadClose", "sing"},
        {"ppl", "lblProtocol", "cmbProtocol", "klingon"},
        {"speed", "lblSpeed", "cmbPrintSpeed", "fast"},
        {"density", "lblDensity", "txtDensity", "dark"},
        {"media_sensor", "lblPaperSensor", "cmbPaperSensor", "nose"},
        {"reprint_after_error", "lblReprintAfterError", "cmbReprintAfterError", "often"},
        {"eth_ip", "lblIP", "txtIP1", "300.1.2"},
    };
    // What each control shows before (the edits keep it; the combos are refilled by Get).
    auto shown = [&](const char* name) {
        if (auto* combo = w<QComboBox>(name)) return combo->currentText();
        return w<QLineEdit>(name)->text();
    };
    QHash<QString, QString> before;
    for (const Case& k : cases)
        before.insert(k.control, shown(k.control));
    ASSERT_FALSE(before.value("txtDensity").isEmpty());
    for (const Case& k : cases)
        printer.setWordFault(k.word, sim::Fault::wrong(k.answer + QByteArray(1, '\0')));
    printer.clearFrames();
    rec.boxes.clear();
    rec.expect();
    get();
    // The fields the pass asked for, in the order it asked.
    QStringList named;
    for (const QString& f : log(printer))
        for (const Case& k : cases)
            if (f == QStringLiteral("getval %1").arg(QLatin1String(k.word)))
                named << w<QLabel>(k.label)->text();
    ASSERT_GE(named.size(), 8) << "the main page's fields at least";
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text,
              FormatLangText(lang("Lang_Get_NotAValue"), {named.join(lang("Lang_Get_ListSeparator"))}));
    for (const Case& k : cases) {
        EXPECT_NE(shown(k.control), QString::fromLatin1(k.answer)) << k.control;
        if (!w<QComboBox>(k.control)) {
            EXPECT_EQ(shown(k.control), before.value(k.control)) << k.control << " keeps what it showed";
        }
    }
    // A speed that is a number, yet none the model offers, is no speed either.
    printer.clearFaults();
    printer.setWordFault("speed", sim::Fault::wrong(QByteArray("977", 4)));
    rec.boxes.clear();
    rec.expect();
    get();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, FormatLangText(lang("Lang_Get_NotAValue"), {w<QLabel>("lblSpeed")->text()}));
    EXPECT_NE(shown("cmbPrintSpeed"), "977");
}

// A Set with no field to write says so and sends nothing, not even the restart.
TEST_F(Passes, SetWithNothingToSendSaysSoAndWritesNothing) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    w<QComboBox>("cmbCodepage")->setCurrentIndex(-1);
    rec.expect();
    click("Button41"); // the code-page group: its one field has no value
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, lang("Lang_Set_NothingToSend"));
    EXPECT_FALSE(writes(log(printer))) << log(printer).join(" | ").toStdString();
}

TEST_F(Passes, ButtonsStayDisabledWhileThePassRuns) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    printer.setWordFault("max_length", sim::Fault::silence());
    pages().btnGetClick();
    for (const char* b : {"btnGet", "btnSet", "Button22", "Button41"})
        EXPECT_FALSE(w<QPushButton>(b)->isEnabled()) << b;
    EXPECT_FALSE(w<QWidget>("pnlReading")->isHidden());
    ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, 20000));
    ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("Button22")->isEnabled(); }, 30000));
    EXPECT_TRUE(w<QWidget>("pnlReading")->isHidden());
    rec.boxes.clear();
}

// The page buttons with a printer job of their own are greyed while the pass
// holds the port (they would open, use and close the port it reads on), a
// call all the same is refused with the busy text, and all come back after.
TEST_F(Passes, PageButtonsAreGreyedWhileThePassHoldsThePortAndComeBack) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    w<QCheckBox>("CheckBox11")->setChecked(true);
    w<QLineEdit>("txt2PrintHeight")->setText("10");
    const char* const starters[] = {"page2BtnHeight", "btnPPLSet", "btnPPLRead", "Button22", "Button41"};
    for (const char* b : starters)
        ASSERT_TRUE(w<QPushButton>(b)->isEnabled()) << b;
    pages().btnGetClick();
    ASSERT_TRUE(pages().ReadPassRunning());
    ASSERT_TRUE(PortHolder::instance().held());
    for (const char* b : starters) {
        EXPECT_FALSE(w<QPushButton>(b)->isEnabled()) << b;
        w<QPushButton>(b)->click(); // a greyed button does nothing
    }
    EXPECT_TRUE(rec.boxes.empty());
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case calls[] = {{"print height", [&] { pages().page2HeightSet(); }},
                          {"language read", [&] { pages().btnPPLReadClick(); }},
                          {"language set", [&] { pages().btnPPLSetClick(); }},
                          {"group read", [&] { pages().readParam(1); }},
                          {"model choice", [&] { window->Combobox5Change(); }}};
    for (const Case& k : calls) {
        SCOPED_TRACE(k.name);
        rec.boxes.clear();
        rec.expect();
        k.call();
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, PortBusyText());
    }
    rec.boxes.clear();
    ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, 20000));
    ASSERT_TRUE(settled());
    const QStringList frames = log(printer);
    EXPECT_FALSE(writes(frames)) << frames.join(" | ").toStdString();
    EXPECT_EQ(frames.count("getval ppl"), 1) << "the pass's own read only";
    ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }, 3000));
    for (const char* b : starters)
        EXPECT_TRUE(w<QPushButton>(b)->isEnabled()) << b << " comes back after the pass";
    EXPECT_TRUE(rec.boxes.empty()) << "no box of the pass";
}

TEST_F(Passes, StrayBytesBeforeThePassAreNoAnswer) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    use(neitherListModel(), printer);
    const QByteArray greeting("V20.01203");
    printer.setGreeting(greeting);
    // The greeting is pending before the pass's first query, however slow the
    // printer's side is to send it.
    SetAfterPortOpenForTests([&] { PrtWaitAnswerOn(gPrinterHandle.load(), 5000, AnswerEnd::byteCount(int(greeting.size()))); });
    get();
    SetAfterPortOpenForTests({});
    EXPECT_EQ(w<QComboBox>("cmbRibbon")->currentIndex(), 0);
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "8");
    EXPECT_EQ(w<QComboBox>("cmbPrintSpeed")->currentText(), "4");
    EXPECT_TRUE(rec.boxes.empty());
}
