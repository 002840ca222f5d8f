// The firmware page of the real window against the simulator: the file
// choice, the procedure each model gets, the version question, cancel, the
// environment image, and the OTA frame in place of the group's own controls.
#include "WindowExchanges.h"
#include "EventWait.h"
#include "TransferFixtures.h"
#include "WindowFixture.h"
#include "core/mdlFunction.h"
#include "printer/PauseScale.h"
#include "transfer/FirmwareFormats.h"
#include "transfer/FirmwarePage.h"
#include "transfer/TfraDownFirmware.h"

#include "ui_PageDFU.h"
#include "ui_TfraDownFirmware.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

namespace {

// Returned by value, so a test can lengthen a single wait in its copy and leave the others short.
TransferTiming fast() {
    return FastFirmwareTiming();
}

QByteArray pattern(int size) {
    return TestPattern(size, 1, 5);
}

// A model of `role` that has neither device-update way nor the OTA frame, and
// whose generation the version read decides as 2.
QString modelOf(const char* role, bool plain) {
    for (const QString& m : ListModels(LocalModelList(role))) {
        // Without plain the first name of the list is taken as it is; the conditions below are not
        // looked at.
        if (!plain) return m;
        // An update way can be granted by the function table or by a model list, so both are
        // asked; a model named by either one is passed over.
        if (FtnIsSupportedByModel(FTNNo_DownloadDFUType1, m) ||
            FtnIsSupportedByModel(FTNNo_DownloadDFU_Ota, m) || ModelInList(m, LocalModelList("DfuType1")) ||
            ModelInList(m, LocalModelList("OtaFamily")) || InBinaryParamList(m) || InVersionQueryList(m) ||
            ModelInList(m, LocalModelList("ExtraBinary")))
            continue;
        return m;
    }
    return {};
}

// The first call, with an empty model name, is made for its third argument, which receives the
// list of supported models; its result is not used. Models that also have the type-one update are
// skipped, and an empty result makes use fail.
QString otaFrameModel() {
    QString list;
    FtnIsSupportedByModel(FTNNo_DownloadDFU_Ota, QString(), &list);
    for (const QString& m : ListModels(list))
        if (!FtnIsSupportedByModel(FTNNo_DownloadDFUType1, m) && !ModelInList(m, LocalModelList("DfuType1")))
            return m;
    return {};
}

// A test calls use to set model, port and short waits, gives a file through choose or straight
// into the field, clicks, and lets waitIdle run the event loop until page and frame are both done.
// Only then does it read the recorded boxes and what the simulator received.
class FirmwarePageTest : public WindowTest {
protected:
    void use(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        models({model});
        pick(model);
        window->Combobox5Change();          // sets the port the model last used
        EXPECT_TRUE(settled());
        window->ApplyModelControls(38, 38); // the OTA frame's rule (the fixture records the rules)
        // This must follow the combo change, which puts back the port the model last used. The
        // global and DevPrt each hold a port name, and both have to lead to the simulator.
        gPortString = printer.portString();
        gQarnVar->DevPrt->PortString = printer.portString();
        gQarnVar->DevPrt->Handle = gPrinterHandle.load();
        page().Timing = fast();
        window->firmwareFrame->Timing = fast();
        // Boxes from the model change are dropped, so the tests can count from zero.
        rec.boxes.clear();
    }
    FirmwarePage& page() { return *window->firmwarePage; }
    Ui::PageDFU& dfu() { return *window->uiDFU; }
    QString lang(const char* key) { return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key)); }
    // Chooses the file with the group's "..." button (the dialog answered by the test).
    void choose(QPushButton* button, const QString& path) {
        // The answer has to be registered first, because the click does not return until the
        // chooser has been answered.
        rec.onDialog([path](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            return int(QDialog::Accepted);
        });
        button->click();
    }
    // Events are processed instead of sleeping, since the workers report to the window through the
    // event loop. Busy is asked and not Running, as it also covers the version read before the
    // transfer. Past the bound the result is false.
    bool waitIdle(int boundMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        while ((page().Busy() || window->firmwareFrame->Running()) && clock.elapsed() < boundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more round delivers what the end of the work has posted, so labels and buttons are
        // up to date when the test reads them.
        QCoreApplication::processEvents();
        return !page().Busy() && !window->firmwareFrame->Running();
    }
    // Until the page's transfer runs (the version read comes first for some models).
    bool waitRunning(int boundMs = 10000) {
        // The wait also ends when the page is no longer busy, so a job that stopped before its
        // transfer gives false at once and not after the whole bound.
        QElapsedTimer clock;
        clock.start();
        while (!page().Running() && page().Busy() && clock.elapsed() < boundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return page().Running();
    }
    // Calling back() on an empty vector is undefined, so no box reads as an empty text and the
    // comparison simply fails.
    QString lastBox() const { return rec.boxes.empty() ? QString() : rec.boxes.back().text; }
    // True only while both the toolbar and the printer panel are disabled; false means at least
    // one of them is enabled.
    bool locked() const {
        return !window->ui->tlbUtility->isEnabled() && !window->ui->pnlPrinter->isEnabled();
    }
    TempDir files;
};

} // namespace

TEST_F(FirmwarePageTest, RawStreamFromTheGroupWithProgressAndTheSuccessBox) {
    use(modelOf("VersionCheck", true));
    printer.setText("version", "V1.2.3");
    const QByteArray data = pattern(20000);
    files.write("fw_V1.3.0.bin", data);
    EXPECT_FALSE(dfu().btnDownload->isEnabled());
    choose(dfu().btnSF, files.file("fw_V1.3.0.bin"));
    // The field shows the path with the platform's separators, backslashes on Windows, while the
    // test's path uses slashes.
    EXPECT_EQ(QDir::fromNativeSeparators(dfu().txtFileName->text()), files.file("fw_V1.3.0.bin"));
    ASSERT_TRUE(dfu().btnDownload->isEnabled());
    // The window is locked and the button cancels while the blocks go out (the
    // version is read before, on a worker as well).
    bool lockedWhileSending = true;
    QString caption;
    // With the window as context object the lambda runs on the window's thread, so it may read
    // widgets although a worker sends the signal. The locals it refers to live until after
    // waitIdle.
    QObject::connect(&page().worker(), &TransferWorker::progress, window, [&] {
        // One report from an unlocked window turns this false for good. With no report at all it
        // would stay true, but then the caption stays empty and its check fails.
        lockedWhileSending = lockedWhileSending && locked();
        caption = dfu().btnDownload->text();
    });
    dfu().btnDownload->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(lockedWhileSending);
    EXPECT_EQ(caption, lang("msgCC"));
    EXPECT_FALSE(locked());
    EXPECT_EQ(dfu().btnDownload->text(), lang("msgDFU"));
    EXPECT_EQ(lastBox(), lang("msgUS") + "\r\n" + lang("msgARP"));
    EXPECT_EQ(rec.boxes.size(), 1u); // a newer file: no question
    // The stream has no answer: wait for the printer to see its end marker.
    ASSERT_TRUE(SpinUntil(
        [&] { return !printer.firmwareUpdates().empty() && printer.firmwareUpdates().back().ended; }));
    EXPECT_EQ(printer.firmwareUpdates().back().bytes, data);
    EXPECT_EQ(printer.firmwareUpdates().back().name, "fw_V1.3.0.bin");
}

TEST_F(FirmwarePageTest, VersionQuestionBeforeTheUpdate) {
    use(modelOf("VersionCheck", true));
    // V1.2.3 against fw_V1.2.0.bin brings the question for an older file, against fw_V1.2.3.bin
    // none, and a version missing on either side the question for an unknown one. The answer is
    // used only in rows with a reason.
    struct {
        const char* what;
        QByteArray printerVersion;
        QString file;
        const char* reason; // the text the question begins with; none: no question
        MsgAnswer answer;
        bool sent;
    } cases[] = {
        {"older file, declined", "V1.2.3", "fw_V1.2.0.bin", "_Err_Version_Worn", MsgAnswer::No, false},
        {"older file, accepted", "V1.2.3", "fw_V1.2.0.bin", "_Err_Version_Worn", MsgAnswer::Yes, true},
        {"the same version", "V1.2.3", "fw_V1.2.3.bin", nullptr, MsgAnswer::Ok, true},
        {"no printer version", "", "fw_V1.2.3.bin", "_Err_Version_Unkonwn", MsgAnswer::No, false},
        {"no file version", "V1.2.3", "firmware.bin", "_Err_Version_Unkonwn", MsgAnswer::No, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printer.setText("version", c.printerVersion);
        files.write(c.file, pattern(100));
        // The chooser is passed by here, so the button it would have enabled is enabled by hand.
        dfu().txtFileName->setText(files.file(c.file));
        dfu().btnDownload->setEnabled(true);
        rec.boxes.clear();
        // The simulator keeps the updates of earlier rows, so each row is judged by the increase.
        const size_t before = printer.firmwareUpdates().size();
        rec.allowAll(false);
        // Answers are queued in the order the boxes appear: first the question, then the result
        // box of a file that is sent.
        if (c.reason) rec.expect(c.answer);
        if (c.sent) rec.expect();
        dfu().btnDownload->click();
        ASSERT_TRUE(waitIdle());
        rec.allowAll(true);
        if (c.reason) {
            ASSERT_FALSE(rec.boxes.empty());
            const VersionQuestion q = CompareFirmwareVersions(c.printerVersion, c.file);
            // The question is the first box; when the update is accepted, the result box stands
            // behind it.
            EXPECT_EQ(rec.boxes.front().text,
                      lang(c.reason) + "\r\n" +
                          lang("VersionInfo").replace("{0}", q.printerDigits).replace("{1}", q.fileDigits));
            EXPECT_EQ(rec.boxes.front().buttons, MsgButtons::YesNo);
        }
        // Declined gives 1 + 0 boxes, accepted 1 + 1, and the same version 0 + 1.
        EXPECT_EQ(rec.boxes.size(), size_t(c.reason ? 1 : 0) + size_t(c.sent ? 1 : 0));
        if (c.sent) {
            // The stream is not answered, so the simulator may record it after the page is idle.
            // The exact count that follows also catches a declined file that was sent.
            EXPECT_TRUE(SpinUntil([&] { return printer.firmwareUpdates().size() > before; }));
        }
        EXPECT_EQ(printer.firmwareUpdates().size(), before + (c.sent ? 1 : 0));
    }
}

TEST_F(FirmwarePageTest, CancelAndFailuresGiveTheWindowBack) {
    use(modelOf("VersionCheck", true));
    printer.setText("version", "V1.2.3");
    files.write("fw_V1.3.bin", pattern(3000));
    dfu().txtFileName->setText(files.file("fw_V1.3.bin"));
    dfu().btnDownload->setEnabled(true);

    // A printer that never answers the start: the second click cancels. With
    // ten minutes for each wait of the start's answer, only the cancel ends it.
    printer.setFirmwareStartAnswer(std::nullopt);
    page().Timing.firmwareStartIntervalMs = 600000;
    dfu().btnDownload->click();
    // The version read comes first, and a click during it would not test the cancel of a running
    // transfer.
    ASSERT_TRUE(waitRunning(30000));
    ASSERT_TRUE(printer.waitForFrame([](const sim::Frame& f) { return f.word == "update_firmware"; }, 20000))
        << "the start never went out";
    {
        // The braces confine the watchdog to the click: it is gone as soon as the click returns.
        Watchdog dog("the cancel click", 30000);
        dfu().btnDownload->click();
    }
    // Put back before the next start, which would otherwise take over the ten-minute wait.
    page().Timing = fast();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(locked());
    EXPECT_EQ(lastBox(), lang("msgUF") + "\r\n" + lang("msgRP"));
    EXPECT_TRUE(dfu().proDFU->isHidden());

    // A one-byte answer: the printer is not ready.
    printer.setFirmwareStartAnswer(QByteArray("E"));
    const size_t boxes = rec.boxes.size();
    dfu().btnDownload->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(rec.boxes.size(), boxes + 1);
    EXPECT_EQ(lastBox(), lang("msgPNR") + "(ERRNO:03)");
    EXPECT_EQ(dfu().btnDownload->text(), lang("msgDFU"));
    EXPECT_FALSE(locked());

    // A file gone meanwhile is said.
    dfu().txtFileName->setText(files.file("gone.bin"));
    rec.boxes.clear();
    dfu().btnDownload->click();
    // Read without waiting, as a missing file has to be reported within the click.
    EXPECT_EQ(lastBox(), lang("_Err_FileNotExist"));
    EXPECT_FALSE(page().Running());
}

TEST_F(FirmwarePageTest, DeviceUpdateModelsGoToTheTypeOneTransfer) {
    use(modelOf("DfuType1", false));
    const QByteArray body = pattern(1500);
    // The head is built from the body's CRC-32 and its length of 1500. The simulator records the
    // image without it, hence the later comparison with the body alone.
    files.write("dfu.bin", BuildDfuHead(StandardCrc32(body), 1500, 1) + body);
    dfu().txtFileName->setText(files.file("dfu.bin"));
    dfu().btnDownload->setEnabled(true);
    dfu().btnDownload->click();
    // Checked before any event runs: the click itself must lock the window and turn the button
    // into a cancel.
    EXPECT_TRUE(locked());
    EXPECT_EQ(dfu().btnDownload->text(), lang("msgCC"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(locked());
    EXPECT_EQ(dfu().btnDownload->text(), lang("msgDFU"));
    EXPECT_TRUE(
        dfu().lblProgressInfo->text().startsWith(lang("Lang_Word_Download") + lang("Lang_Word_Success")))
        << dfu().lblProgressInfo->text().toStdString();
    EXPECT_TRUE(dfu().proDFU->isHidden());
    EXPECT_EQ(printer.firmwareUpdates().back().bytes, body);
    // This way of updating reports its success in the label, not in a message box.
    EXPECT_TRUE(rec.boxes.empty());

    // A second click while it waits for the verdict cancels it.
    printer.setDfuVerdict(-2);
    TransferTiming slow = fast();
    // A minute between looks at the verdict keeps the page waiting when the second click comes, so
    // the end seen below is due to the cancel.
    slow.verdictIntervalMs = 60000;
    page().Timing = slow;
    // Counted before the click, so the three further frames awaited are those of this update: with
    // 7 already there, the wait is for 10.
    const size_t sent = printer.frames().size();
    dfu().btnDownload->click();
    // do "dfu", the head and the image are out: what is left is the wait for the verdict.
    ASSERT_TRUE(printer.waitForFrames(sent + 3, 20000));
    dfu().btnDownload->click();
    // The window does not wait: the update ends at its next look at the stop.
    ASSERT_TRUE(SpinUntil([&] { return !page().Running(); }));
    EXPECT_FALSE(locked());
    EXPECT_EQ(dfu().lblProgressInfo->text(),
              lang("Lang_All_00210080_55").replace("{0}", lang("Lang_All_00210080_11")) + lang("msgRP"));
    // Looked at again after another round of events, because a late report from the worker must
    // not overwrite the cancel text.
    QCoreApplication::processEvents();
    EXPECT_EQ(dfu().lblProgressInfo->text(),
              lang("Lang_All_00210080_55").replace("{0}", lang("Lang_All_00210080_11")) + lang("msgRP"));
}

TEST_F(FirmwarePageTest, EnvironmentImageFromTheGroup) {
    use(modelOf("VersionCheck", true));
    QComboBox* edit = dfu().cmbEnvVar;
    QPushButton* button = dfu().grpDownloadEnvVar->findChild<QPushButton*>("btnEnvVar");
    ASSERT_NE(button, nullptr);

    // Two blanks count as no entry.
    edit->setEditText("  ");
    button->click();
    EXPECT_EQ(lastBox(), lang("Lang_EnvVarIsEmpty"));

    // A file left in the program folder would hide the missing-file case.
    QFile::remove(gAppDir + "env.txt");
    edit->setEditText("c=3");
    button->click();
    EXPECT_EQ(lastBox(), lang("Lang_EnvVarFileNotExists") + lang("Lang_Word_Exclamation"));
    EXPECT_FALSE(locked());

    QFile env(gAppDir + "env.txt");
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write("a=1\r\nb=2\r\n");
    env.close();
    rec.boxes.clear();
    // The combo still holds c=3. The file's closing line break is dropped and the entry follows
    // its last line directly, so the image carries a=1 and b=2c=3.
    button->click();
    EXPECT_TRUE(locked());
    EXPECT_FALSE(dfu().grpDownDFU->isEnabled());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(locked());
    EXPECT_TRUE(dfu().grpDownDFU->isEnabled());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(printer.environment(), (QList<QByteArray>{"a=1", "b=2c=3"}));

    // Too long for the image: refused before anything goes out.
    const size_t updates = printer.firmwareUpdates().size();
    // WriteOnly empties an existing file on opening, so the two earlier lines are gone.
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    // The line break is dropped again and c=3 added: 65530 + 3 = 65533, one more than the 65532
    // that fit.
    env.write(QByteArray(65530, 'x') + "\r\n");
    env.close();
    rec.boxes.clear();
    button->click();
    EXPECT_EQ(lastBox(), lang("Lang_EnvVarTooLong").replace("{0}", "65533").replace("{1}", "65532"));
    EXPECT_FALSE(page().Running());
    EXPECT_EQ(printer.firmwareUpdates().size(), updates);
}

TEST_F(FirmwarePageTest, OtaFrameTakesTheGroupsPlaceAndLocksTheWindowWhileItRuns) {
    const QString plain = modelOf("VersionCheck", true);
    use(plain);
    // isVisible is false for every child of a hidden window, so the window has to be shown and its
    // firmware page opened before the checks mean anything.
    window->show();
    window->TBClick(window->ui->btnT_DFU);
    EXPECT_TRUE(dfu().btnDownload->isVisible());
    EXPECT_FALSE(window->firmwareFrame->isVisible());

    use(otaFrameModel());
    EXPECT_TRUE(window->firmwareFrame->isVisible());
    EXPECT_FALSE(dfu().btnDownload->isVisible());
    EXPECT_FALSE(dfu().txtFileName->isVisible());

    Ui::TfraDownFirmware& f = window->firmwareFrame->form();
    // 5000 is not a multiple of the 2048 set below, so the image cannot be divided evenly into
    // packs of that length.
    const QByteArray data = pattern(5000);
    files.write("ota.bin", data);
    printer.setPackLength(2048);
    printer.setOtaRestart(100);
    choose(f.btnSF, files.file("ota.bin"));
    ASSERT_TRUE(f.btnDownload->isEnabled());
    f.btnDownload->click();
    EXPECT_TRUE(locked());
    EXPECT_EQ(f.btnDownload->text(), lang("msgCC"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(locked());
    EXPECT_EQ(f.btnDownload->text(), lang("msgDFU"));
    EXPECT_EQ(f.lblProgressInfo->text(),
              lang("Lang_Word_Download") + lang("Lang_Word_Success") + lang("Lang_Word_Exclamation"));
    ASSERT_TRUE(SpinUntil([&] { return !printer.firmwareUpdates().empty(); }));
    EXPECT_EQ(printer.firmwareUpdates().back().bytes, data);

    // Going back to the first model shows that the exchange works in both directions.
    use(plain);
    EXPECT_FALSE(window->firmwareFrame->isVisible());
    EXPECT_TRUE(dfu().btnDownload->isVisible());
}

TEST_F(FirmwarePageTest, SwitchToTheTestProgramSaysWhetherTheWordWentOut) {
    use(modelOf("VersionCheck", true));
    printer.clearFrames();
    page().btnSwtToTstPgmClick();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(rec.boxes[0].text, lang("msgSRP"));
    // The box tells that the word was sent; the simulator may record it a little later, so the
    // frame is waited for.
    EXPECT_TRUE(printer.waitForFrame(
        [](const sim::Frame& f) {
            return f.kind == sim::Frame::Kind::Text && f.verb == "do" && f.word == "switch_test";
        },
        20000));

    // A port that does not open: the write-error box.
    {
        // The open port is closed first, as the word could otherwise still go out over it despite
        // the new port name. The inner block ends the guard object right after the close.
        const UnnotedExchanges test;
        ClosePort();
    }
    // Port 1 on the local machine is one where no listener is expected, so opening it fails.
    gPortString = QStringLiteral("NET,127.0.0.1,1");
    rec.boxes.clear();
    rec.expect();
    page().btnSwtToTstPgmClick();
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(rec.boxes.empty());
    EXPECT_EQ(rec.boxes.back().text, lang("_Err_WriteData"));
    EXPECT_EQ(rec.boxes.back().icon, MsgIcon::Error);
}
