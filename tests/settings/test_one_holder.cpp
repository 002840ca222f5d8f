// Two jobs meeting on one printer port, through the window offscreen and the
// simulator: the settings jobs hold the port for their whole length, the
// starters of other jobs are greyed or refused with the busy text, nothing of
// a refused job reaches the printer, and the window stays live while a job
// waits for a silent printer.
#include "EventWait.h"
#include "SimSync.h"
#include "ui_PageFiles.h"
#include "ui_PageSystem.h"
#include "ui_frm_SetTool.h"

#include "SettingsFixture.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/WindowFixture.h"
#include "printer/PauseScale.h"
#include "printer/PortHolder.h"
#include "settings/PageContract.h"
#include "settings/SettingsPages.h"
#include "sim/SimSettings.h"
#include "transfer/DownloadPages.h"
#include "transfer/FilesPage.h"
#include "transfer/TransferWorker.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <set>

namespace {

class OneHolder : public WindowTest {
protected:
    SettingsPages& pages() { return *window->settingsPages; }
    template <class T> T* w(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
    // Two models in the combo, the first applied; both use the simulator.
    void useTwo() {
        sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
        first = neitherListModel();
        for (const QString& m : ListModels(LocalModelList("SecondPage")))
            if (m != first && !InBinaryParamList(m) && !InVersionQueryList(m) &&
                !FtnIsSupportedByModel(FTNNo_PortType1, m) &&
                !ModelOccursIn(m, LocalModelList("ThreePort")) && NormalizeModelName(m, 1) == m)
                other = m;
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(other.isEmpty());
        models({first, other});
        for (const QString& m : {first, other})
            remember(m, "4", printer.portString());
        pick(first);
        applyModel();
        ASSERT_EQ(gPortString.get(), printer.portString());
        printer.clearFrames();
    }
    // The frames as "verb word" (text) or their kind, in order.
    QStringList wire() const {
        EXPECT_TRUE(SyncFrames(printer));
        QStringList out;
        for (const sim::Frame& f : printer.frames())
            if (f.word != kSyncWord)
                out << (f.kind == sim::Frame::Kind::Text ? QString::fromLatin1(f.verb + " " + f.word)
                                                         : QStringLiteral("other frame"));
        return out;
    }
    bool asked(const QByteArray& word) const {
        for (const sim::Frame& f : printer.frames())
            if (f.word == word) return true;
        return false;
    }
    // Get to its end, the second after it included.
    void finishGet() {
        ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, 30000));
        ASSERT_TRUE(settled());
        ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }, 3000));
    }
    QStringList boxTexts() const {
        QStringList t;
        for (const MsgRequest& b : rec.boxes)
            t << b.text;
        return t;
    }
    // The answer to `word` is held back until release(): the job that asked
    // surely runs until the test lets it go. Text answers end with their NUL,
    // so every other wait ends at its answer, and the held one lasts until
    // the answer comes, however busy the machine.
    void holdAnswer(const QByteArray& word) {
        printer.setTextEndsWithNul(true);
        heldPauses.emplace(1000 * 1000);
        printer.setWordFault(word, sim::Fault::held());
    }
    void release() {
        printer.clearFaults();
        printer.releaseHeld();
        heldPauses.reset();
    }
    QString first, other;
    std::optional<ScopedPauseScale> heldPauses;
};

// The measured fault: another model chosen while Get runs used to open,
// drain, ask and close the pass's port from the window's thread, and the pass
// then said the printer's answer could not be read. Now the choice is refused
// (the combo is greyed, a call all the same gets the busy box and the combo
// shows the applied model again) and the pass reads as it does alone.
TEST_F(OneHolder, ModelChoiceDuringGetIsRefusedAndThePassReadsAsAlone) {
    useTwo();
    pages().btnGetClick();
    finishGet();
    const QStringList alone = wire();
    ASSERT_TRUE(alone.contains("getval code_page"));
    ASSERT_TRUE(rec.boxes.empty()) << boxTexts().join(" | ").toStdString();

    printer.clearFrames();
    // The last page's read waits for its answer: the pass surely runs until the test lets it go.
    holdAnswer("code_page");
    pages().btnGetClick();
    QComboBox* combo = window->ui->Combobox5;
    EXPECT_FALSE(combo->isEnabled()) << "greyed from the click on";
    // Once at the start (the model's query) and once deep in the pass.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            ASSERT_TRUE(SpinUntil([&] { return asked("code_page"); }, 30000));
        }
        ASSERT_TRUE(PortHolder::instance().held());
        combo->setCurrentIndex(combo->findText(other));
        rec.expect();
        window->Combobox5Change();
        EXPECT_EQ(combo->currentText(), first) << "the combo shows the model applied";
    }
    release();
    finishGet();
    EXPECT_EQ(boxTexts(), QStringList({PortBusyText(), PortBusyText()})) << "no failure box of the pass";
    EXPECT_EQ(wire(), alone) << "nothing of the refused choice on the wire";
    EXPECT_EQ(gQarnVar->GetPrtDisplayName(), first);
    EXPECT_TRUE(combo->isEnabled()) << "back after the pass";
}

// The measured fault: Get against a printer slow to answer, the model
// changed away and back meanwhile and other starters clicked, and two other
// connections exchanged inside Get's frames while its failure box showed
// before its last reads. Every change is refused while Get holds the port
// (or comes after it), no connection's frames lie inside another's, and Get's
// box comes after its last frame.
TEST_F(OneHolder, ASlowGetIsNeverInterleavedAndItsBoxComesAfterItsLastFrame) {
    useTwo();
    printer.setTextEndsWithNul(true);
    for (int i = 0; i < 8; ++i)
        printer.pushFault(sim::Fault::delay(30)); // the first answers late, the model's query's among them
    printer.setWordFault("density", sim::Fault::silence()); // one field that Get names as unread
    struct FramesAtBox : RecordingNotifier {
        sim::PrinterSim* printer = nullptr;
        std::vector<std::pair<QString, size_t>> boxes;
        MsgAnswer show(const MsgRequest& r) override {
            boxes.emplace_back(r.text, printer->frames().size());
            return RecordingNotifier::show(r);
        }
    } seen;
    seen.printer = &printer;
    seen.allowAll();
    QComboBox* combo = window->ui->Combobox5;
    auto changeModel = [&](const QString& to) {
        combo->setCurrentIndex(combo->findText(to));
        window->Combobox5Change();
    };
    pages().btnGetClick();
    // Away and back at the start, and again deep in the pass; other starters clicked between.
    for (const QByteArray& word : {QByteArray(), QByteArray("speed")}) {
        if (!word.isEmpty()) {
            ASSERT_TRUE(SpinUntil([&] { return asked(word); }, 30000));
        }
        changeModel(other);
        w<QPushButton>("Button22")->click();
        changeModel(first);
    }
    finishGet();
    ASSERT_TRUE(settled());
    printer.clearFaults();
    ASSERT_TRUE(printer.waitConnectionsEnded(20000));
    const std::vector<sim::Frame> frames = printer.frames();
    // Each connection's frames lie together: none of another inside them.
    std::set<int> over;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i > 0 && frames[i].connection != frames[i - 1].connection) over.insert(frames[i - 1].connection);
        EXPECT_FALSE(over.count(frames[i].connection))
            << "frame " << i << " of connection " << frames[i].connection << " after another's";
    }
    // Get's failure box (the unread field), shown once all of Get was on the wire.
    bool getBox = false;
    for (const auto& [text, count] : seen.boxes) {
        if (text == PortBusyText()) continue;
        getBox = true;
        EXPECT_EQ(count, frames.size()) << "a box while Get still had frames to send: " << text.toStdString();
    }
    EXPECT_TRUE(getBox) << "Get names the field it could not read";
    EXPECT_EQ(gQarnVar->GetPrtDisplayName(), first);
}

// A box that the values read bring (the debug mode's test box for a heat
// adjustment the list lacks) comes once the pass has given the port back: no
// modal loop runs while the port is held.
TEST_F(OneHolder, ABoxOfTheValuesReadWaitsUntilThePortIsFree) {
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    QString heatAdj; // a model whose main page reads the heat adjustment
    for (const QString& role : ModelCatalog::instance().localRoles())
        for (const QString& m : ListModels(LocalModelList(role)))
            if (heatAdj.isEmpty() && !FtnIsSupportedByModel(FTNNo_HeatAdj_SupportStyle__02_IsN, m) &&
                !InBinaryParamList(m) && !InVersionQueryList(m) &&
                !FtnIsSupportedByModel(FTNNo_PortType1, m) &&
                !ModelOccursIn(m, LocalModelList("ThreePort")) && NormalizeModelName(m, 1) == m)
                heatAdj = m;
    ASSERT_FALSE(heatAdj.isEmpty());
    models({heatAdj});
    remember(heatAdj, "4", printer.portString());
    pick(heatAdj);
    applyModel();
    RecordingNotifier& boxes = rec;
    boxes.allowAll();
    gGlobalVar->DebugMode = true;
    printer.setText("heat_adj", "7");
    pages().btnGetClick();
    finishGet();
    ASSERT_TRUE(asked("heat_adj"));
    const QString test = QString::fromUtf8("加热表微调值不合法,值为:7");
    QStringList texts;
    ASSERT_TRUE(SpinUntil([&] {
        texts.clear();
        for (const MsgRequest& b : boxes.boxes)
            texts << b.text;
        return texts.contains(test);
    }));
    gGlobalVar->DebugMode = false;
    EXPECT_EQ(texts.count(test), 1);
    for (bool held : boxes.portHeld)
        EXPECT_FALSE(held) << "a box while the port was held";
}

// A transfer cannot begin while a settings job holds the port: the controller
// refuses it and a download started from the Files page gets the busy box,
// with nothing of it on the wire. Both the read pass and the write pass.
TEST_F(OneHolder, TransferDuringASettingsPassIsRefusedAndSendsNothing) {
    useTwo();
    // A file ready on the Files page.
    const QString path = app.file("Label1.prn");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'L'));
    file.close();
    Ui::PageFiles& f = *window->uiFiles;
    struct Pass {
        const char* name;
        std::function<void()> start;
        QByteArray waitFor; // a word the pass asks while it surely holds the port
    };
    rec.onDialog([](QDialog&) { return int(QDialog::Accepted); }); // the write's success form
    const Pass passes[] = {{"read pass", [&] { pages().btnGetClick(); }, "code_page"},
                           {"write pass", [&] { pages().btnSetClick(); }, "dpi"}};
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.name);
        printer.clearFrames();
        rec.boxes.clear();
        holdAnswer(p.waitFor);
        p.start();
        ASSERT_TRUE(SpinUntil([&] { return asked(p.waitFor); }, 30000));
        ASSERT_TRUE(PortHolder::instance().held());
        int transfer = 0;
        EXPECT_FALSE(PortHolder::instance().take(&transfer));
        // The file chosen now: Get's model application fills the file types afresh.
        f.cmbFileType->setCurrentIndex(window->filesPage->FileTypeTemplateIndex);
        f.txtFilePath->setText(path);
        rec.expect();
        window->downloadPages->btnDLFileClick(f.btnDLFile);
        EXPECT_EQ(boxTexts(), QStringList{PortBusyText()});
        EXPECT_FALSE(window->downloadPages->Running());
        release();
        ASSERT_TRUE(settled());
        ASSERT_TRUE(SpinUntil([&] { return !pages().ReadPassRunning(); }, 30000));
        for (const QString& frame : wire())
            EXPECT_FALSE(frame == "other frame" || frame.startsWith("download"))
                << frame.toStdString() << " went out beside the pass";
        EXPECT_EQ(rec.boxes.size(), 1u) << "only the busy box: " << boxTexts().join(" | ").toStdString();
        ASSERT_TRUE(SpinUntil([&] { return w<QPushButton>("btnGet")->isEnabled(); }, 3000));
    }
}

// A group's Read against a printer that answers nothing: the window's thread
// keeps running while the job waits (a queued call runs while it holds the
// port), Cancel ends it without a box, and every greyed starter comes back.
TEST_F(OneHolder, GroupReadOfASilentPrinterCanBeCancelledAndTheWindowStaysLive) {
    useTwo();
    for (const char* word :
         {"dpi", "sw_ribbon", "print_mode", "max_length", "tear_off", "sensor_select", "media_power_up",
          "head_close", "ppl", "buzzer", "speed", "density", "media_sensor"})
        printer.setWordFault(word, sim::Fault::silence());
    const QString density = w<QLineEdit>("txtDensity")->text();
    const char* const starters[] = {"btnGet", "Button22", "Button41", "btnPPLRead"};
    w<QPushButton>("btnSet")->setEnabled(true); // as after a Get
    // Waits a thousand times their length: only the cancel ends the job.
    std::optional<ScopedPauseScale> longer(std::in_place, 1000 * 1000);
    w<QPushButton>("Button22")->click();
    ASSERT_TRUE(PortHolder::instance().held());
    ASSERT_TRUE(SpinUntil([&] { return asked("dpi"); }, 10000)) << "the job's first query went out";
    // The job now waits for an answer that does not come.
    bool ran = false, heldMeanwhile = false;
    QMetaObject::invokeMethod(
        window,
        [&] {
            ran = true;
            heldMeanwhile = PortHolder::instance().held() && pages().PageJobRunning();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(SpinUntil([&] { return ran; }, 10000));
    EXPECT_TRUE(heldMeanwhile) << "the queued call ran while the job waited";
    for (const char* b : starters)
        EXPECT_FALSE(w<QPushButton>(b)->isEnabled()) << b;
    EXPECT_FALSE(w<QPushButton>("btnSet")->isEnabled());
    EXPECT_FALSE(window->ui->Combobox5->isEnabled());
    EXPECT_FALSE(window->uiSystem->cbbLanguageList->isEnabled());
    EXPECT_FALSE(w<QWidget>("pnlReading")->isHidden());
    QPushButton* cancel = w<QPushButton>("btnReadCancel");
    ASSERT_TRUE(cancel->isEnabled()) << "Cancel is live while the job waits";

    cancel->click();
    ASSERT_TRUE(settled());
    longer.reset();
    EXPECT_TRUE(rec.boxes.empty()) << "a cancelled read shows no box: "
                                   << boxTexts().join(" | ").toStdString();
    EXPECT_FALSE(asked("density")) << "no field asked after the cancel";
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), density);
    EXPECT_TRUE(w<QWidget>("pnlReading")->isHidden());
    for (const char* b : starters)
        EXPECT_TRUE(w<QPushButton>(b)->isEnabled()) << b << " comes back";
    EXPECT_TRUE(w<QPushButton>("btnSet")->isEnabled()) << "comes back as it was";
    EXPECT_TRUE(window->ui->Combobox5->isEnabled());
    EXPECT_TRUE(window->uiSystem->cbbLanguageList->isEnabled());

    // The port was given back closed: the same group reads a printer that answers.
    printer.clearFaults();
    w<QLineEdit>("txtDensity")->clear();
    w<QPushButton>("Button22")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(w<QLineEdit>("txtDensity")->text(), "8");
    EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join(" | ").toStdString();
}

// The model change and the language change ask the printer on a worker: each
// returns while its query still waits for a silent printer, with the busy
// panel up and the starters greyed, and everything comes back once the
// query gave up. Nothing of it was asked on the window's thread.
TEST_F(OneHolder, ModelAndLanguageChangesAskThePrinterOnAWorker) {
    useTwo();
    printer.setWordFault("dpi", sim::Fault::silence());
    struct Case {
        const char* name;
        std::function<void()> change;
    } const cases[] = {{"model change",
                        [&] {
                            window->ui->Combobox5->setCurrentIndex(window->ui->Combobox5->findText(other));
                            window->Combobox5Change();
                        }},
                       {"language change", [&] {
                            QComboBox* langs = window->uiSystem->cbbLanguageList;
                            langs->setCurrentIndex(window->langIdList.indexOf("2052"));
                            window->cbbLanguageListChange();
                        }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printer.clearFrames();
        c.change();
        // Back on the window's thread before the printer could have answered.
        EXPECT_TRUE(PortHolder::instance().held());
        EXPECT_TRUE(window->ModelChangeRunning());
        EXPECT_FALSE(window->ui->pnlWaiting->isHidden()) << "the busy panel";
        EXPECT_FALSE(window->ui->Combobox5->isEnabled());
        EXPECT_FALSE(w<QPushButton>("btnGet")->isEnabled());
        ASSERT_TRUE(SpinUntil([&] { return asked("dpi"); }, 10000));
        ASSERT_TRUE(settled());
        EXPECT_TRUE(window->ui->pnlWaiting->isHidden());
        EXPECT_TRUE(window->ui->Combobox5->isEnabled());
        EXPECT_TRUE(w<QPushButton>("btnGet")->isEnabled());
        EXPECT_TRUE(rec.boxes.empty()) << boxTexts().join(" | ").toStdString();
    }
    EXPECT_EQ(gQarnVar->GetPrtDisplayName(), other);
    EXPECT_EQ(gLangId, "2052");
}

} // namespace
