// The README's "Trying it without a printer" done as written: the simulator
// started with the README's options, a fresh program folder and user folder,
// the steps through the window, offscreen.
#include "EventWait.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/DebugLog.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/FormNetSet.h"
#include "mainwindow/ModelApplySteps.h"
#include "mainwindow/PortStrings.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlPrtPort.h"
#include "settings/SettingsPages.h"
#include "startup/uAppCreateF.h"
#include "transfer/DownloadPages.h"
#include "transfer/FilesPage.h"
#include "transfer/FirmwarePage.h"

#include "ui_FormNetSet.h"
#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_frm_SetTool.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QString readmeText() {
    QFile f(QStringLiteral(LABLYN_SOURCE_DIR "/README.md"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The part of the README under a "## " heading.
QString readmeSection(const QString& heading) {
    const QString text = readmeText();
    const qsizetype at = text.indexOf("## " + heading + "\n");
    if (at < 0) return {};
    const qsizetype end = text.indexOf("\n## ", at + 3);
    return text.mid(at, end < 0 ? -1 : end - at);
}

// The options of the README's simulator command line.
QStringList readmeSimulatorOptions() {
    const QRegularExpression line(QStringLiteral("^\\s+build/bin/lablyn-printer-sim(.*)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(readmeSection("Trying it without a printer"));
    return m.hasMatch() ? m.captured(1).split(' ', Qt::SkipEmptyParts) : QStringList();
}

// The model the README's first step says a first start shows.
QString readmeModel() {
    const QRegularExpression named(QStringLiteral("shows the model `([^`]+)`"));
    return named.match(readmeSection("Trying it without a printer")).captured(1);
}

// The fields the settings pages show but no Get reads: the ZPL label top and
// left position and the DPL column and row offsets are neither read nor written.
const QStringList kNeverRead = {"txtZLabelTop", "txtZLeftPosition", "txtDColumnOffse", "txtDRowOffset"};

class ReadmeWalk : public ::testing::Test {
protected:
    void SetUp() override {
        savedArgs = gCommandLineArgs;
        gCommandLineArgs = {"lablyn"};
        gNotFactory = 1;
        gDebugAsked = gDebugAnswer = false;
        gFirstModelChangeDone = false;
        ProtocolGen = 0;
        const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
        for (const QString& f : data.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(f), app.file(f)));
        SetAppFolderOverride(app.path());
        SetMarkerRoot(markers.path());
        qputenv("LOCALAPPDATA", local.path().toUtf8());
        SetModelApplySteps(nullptr); // the window's own steps, as in the program
    }
    void TearDown() override {
        delete window;
        if (gGlobalVar) FreeGlobalObjects();
        SetModelApplySteps(nullptr);
        if (gPrinterHandle.load()) PrtLibDestroy();
        if (simulator.state() != QProcess::NotRunning) {
            simulator.terminate();
            simulator.waitForFinished(10000);
        }
        ClearCmdWordReplacements();
        gPortString = "USB";
        gUsbPortString = "USB";
        gComPortString = "COM,BAUDRATE_9600";
        gNetPortString = "NET,192.168.0.33";
        ProtocolGen = 0;
        gFirstModelChangeDone = false;
        SetAppFolderOverride({});
        SetMarkerRoot({});
        qunsetenv("LOCALAPPDATA");
        gCommandLineArgs = savedArgs;
    }
    // Starts the command; returns the port it took.
    int startSimulator(QStringList options) {
        // The README's fixed port is another test's too: any free one, as "--port 0" gives.
        const qsizetype at = options.indexOf("--port");
        if (at >= 0 && at + 1 < options.size()) options[at + 1] = "0";
        simulator.start(QStringLiteral(LABLYN_SIM_COMMAND), options);
        int port = 0;
        const bool seen = SpinUntil(
            [&] {
                while (simulator.canReadLine()) {
                    const QString line = QString::fromLatin1(simulator.readLine()).trimmed();
                    if (line.startsWith("Port string for the program: NET,127.0.0.1,"))
                        port = line.section(',', 2).toInt();
                }
                return port > 0 || simulator.state() == QProcess::NotRunning;
            },
            20000);
        EXPECT_TRUE(seen);
        EXPECT_GT(port, 0) << simulator.readAllStandardError().toStdString();
        return port;
    }
    // True once the simulator printed a frame holding `text` (it prints what it receives).
    bool simulatorSaw(const QByteArray& text, int boundMs = 10000) {
        return SpinUntil(
            [&] {
                simLog += simulator.readAllStandardOutput();
                return simLog.contains(text);
            },
            boundMs);
    }
    void pickModel(const QString& model) {
        QComboBox* models = window->ui->Combobox5;
        const int i = models->findText(model);
        ASSERT_GE(i, 0) << model.toStdString();
        models->setCurrentIndex(i);
        emit models->activated(i);
    }
    // No job holds the port and no model change runs: what a step started is over.
    bool settled(int boundMs = 60000) const {
        return SpinUntil([&] { return !PortHolder::instance().held() && !window->ModelChangeRunning(); },
                         boundMs);
    }
    bool idle() const {
        return !window->settingsPages->ReadPassRunning() &&
               window->findChild<QPushButton*>("btnGet")->isEnabled();
    }
    QString lang(const char* key) const { return GetLangText(gLangFileName, gLangId, key); }

    TempDir app, markers, local, files;
    RecordingNotifier rec;
    TfrmSetTool* window = nullptr;
    QStringList savedArgs;
    QProcess simulator;
    QByteArray simLog;
};

} // namespace

TEST_F(ReadmeWalk, StepsAsWrittenGiveAFullGetThenSetAPictureAndAFirmwareUpdate) {
    const QStringList options = readmeSimulatorOptions();
    ASSERT_FALSE(options.isEmpty()) << "the README names the simulator command";
    const QString model = readmeModel();
    ASSERT_FALSE(model.isEmpty()) << "the README names the model a first start shows";
    const int port = startSimulator(options);
    ASSERT_GT(port, 0);

    // A first start, as the program starts itself.
    window = qobject_cast<TfrmSetTool*>(RunStartup(CurrentLifecycle()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !window->startupTimer->isActive(); }, 10000));
    ASSERT_EQ(window->ui->Combobox5->currentText(), model);

    // The port type ETH, its dialog with 127.0.0.1 and the port, OK.
    window->ui->cbbPortType->setCurrentIndex(window->ui->cbbPortType->findText("ETH"));
    rec.onDialog([&](QDialog& d) {
        auto* net = qobject_cast<TfrmNetSet*>(&d);
        if (!net) return int(QDialog::Rejected);
        net->show();
        const QString octets[] = {"127", "0", "0", "1"};
        QLineEdit* edits[] = {net->ui->txtIP1, net->ui->txtIP2, net->ui->txtIP3, net->ui->txtIP4};
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(octets[i]);
        net->ui->edtSubnetMask->setText(QString::number(port));
        net->ui->btnIPOK->click();
        return net->result();
    });
    window->ui->btnPortSet->click();
    ASSERT_EQ(gPortString.get(), QStringLiteral("NET,127.0.0.1,%1").arg(port));
    // The model picked again: the printer is asked for its generation and resolution.
    pickModel(model);
    ASSERT_TRUE(settled()) << "the model's query runs on a worker";
    EXPECT_EQ(ProtocolGen, 2);
    EXPECT_TRUE(simulatorSaw("getval \"dpi\""));

    // Get: no failure box, and every field shown holds a value.
    window->TBClick(window->ui->btnT_Config);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(window->findChild<QPushButton*>("btnGet")->isEnabled());
    window->findChild<QPushButton*>("btnGet")->click();
    ASSERT_TRUE(SpinUntil([&] { return idle(); }, 60000));
    EXPECT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();
    auto* tabs = window->findChild<QTabWidget*>("stbSS");
    int fields = 0;
    for (int t = 0; t < tabs->count(); ++t) {
        if (!tabs->isTabVisible(t)) continue;
        QWidget* page = tabs->widget(t);
        SCOPED_TRACE(page->objectName().toStdString());
        for (QWidget* c : page->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(page) || kNeverRead.contains(c->objectName())) continue;
            if (auto* e = qobject_cast<QLineEdit*>(c); e && !e->parent()->inherits("QComboBox")) {
                ++fields;
                EXPECT_FALSE(e->text().isEmpty()) << e->objectName().toStdString();
            }
            if (auto* b = qobject_cast<QComboBox*>(c)) {
                ++fields;
                EXPECT_FALSE(b->currentText().isEmpty()) << b->objectName().toStdString();
            }
        }
    }
    EXPECT_GT(fields, 40);

    // A changed density, then Set: the pages go back and the program says the printer restarts.
    auto* density = window->findChild<QLineEdit*>("txtDensity");
    const QString other = density->text() == "10" ? "11" : "10";
    density->setText(other);
    QString said;
    rec.onDialog([&](QDialog& d) {
        if (auto* f = qobject_cast<TfrmFormMsgBox*>(&d))
            said = f->findChild<QPlainTextEdit*>("mmoInfo")->toPlainText();
        return int(QDialog::Accepted);
    });
    window->findChild<QPushButton*>("btnSet")->click();
    ASSERT_TRUE(SpinUntil([&] { return idle() && !said.isEmpty(); }, 60000));
    EXPECT_EQ(said, lang("msgSSC") + "\n" + lang("msgSRP"));
    EXPECT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();
    EXPECT_TRUE(simulatorSaw("setval \"density\" \"" + other.toLatin1() + "\""));

    // Files: a BMP picked with "...", then Download.
    window->TBClick(window->ui->btnT_Files);
    Ui::PageFiles& f = *window->uiFiles;
    ASSERT_EQ(f.cmbFileType->currentIndex(), window->filesPage->FileTypeImageIndex);
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(files.file("logo.bmp")));
    ASSERT_TRUE(settled()) << "the page's reads are in; its buttons come back";
    rec.onDialog([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(files.file("logo.bmp"));
        return int(QDialog::Accepted);
    });
    f.Button7->click();
    rec.expect();
    QTest::mouseClick(f.btnDLFile, Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return !window->downloadPages->Running() && !rec.boxes.empty(); }, 30000));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes.back().text, lang("_DownloadSuccess"));
    EXPECT_TRUE(simulatorSaw("do \"download\" \"bitmaps\" \"LOGO.BMP\""));
    rec.boxes.clear();

    // Firmware: a file named with a newer version, picked with "...", then Update.
    window->TBClick(window->ui->btnT_DFU);
    Ui::PageDFU& dfu = *window->uiDFU;
    QByteArray image(20000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    files.write("fw_V9.9.9.bin", image);
    rec.onDialog([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(files.file("fw_V9.9.9.bin"));
        return int(QDialog::Accepted);
    });
    dfu.btnSF->click();
    ASSERT_TRUE(dfu.btnDownload->isEnabled());
    EXPECT_EQ(dfu.btnDownload->text(), lang("msgDFU"));
    rec.expect();
    dfu.btnDownload->click();
    ASSERT_TRUE(SpinUntil([&] { return !window->firmwarePage->Running() && !rec.boxes.empty(); }, 60000));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes.back().text, lang("msgUS") + "\r\n" + lang("msgARP"));
    EXPECT_TRUE(simulatorSaw("fw_V9.9.9.bin,20000,"));
    EXPECT_TRUE(simulatorSaw("firmware data of 20000 bytes"));
}
