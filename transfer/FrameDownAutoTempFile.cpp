/*
 * Lists, prints, deletes, switches and downloads the printer's automatic templates. Short jobs go
 * through onPort, which runs the work on m_task with the port open; that work hands its results
 * back with c.afterEnd, where the controls may be changed. The download goes through m_xfer and
 * ends in onFinished. CurrentKeys reads the supported functions before a job starts, and the
 * copies decide which answers the printer is expected to give. The list box and PrinterNames both
 * hold template names, and the caption of btnSwitchAutoform also serves as the record of whether
 * the mode is on.
 */
#include "transfer/FrameDownAutoTempFile.h"

#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "transfer/LanguageDownload.h"
#include "transfer/ListingTexts.h"
#include "transfer/OpenDialog.h"
#include "transfer/TransferStarters.h"

#include "ui_FrameDownAutoTempFile.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>
#include <memory>

namespace {

// The live gQarnVar object answers when it exists; otherwise the function table does. The list it
// fills is not needed here.
bool hasFtn(const char* key) {
    QString list;
    if (gQarnVar) return gQarnVar->HasFtn(QString::fromLatin1(key), list);
    return FtnIsSupported(QString::fromLatin1(key));
}

// Replaces the first %s only. "Max %s characters" with 31 gives "Max 31 characters"; a translation
// without the mark gets the name appended, so it is not lost.
QString withName(QString format, const QString& name) {
    const int at = format.indexOf(QLatin1String("%s"));
    return at < 0 ? format + " " + name : format.replace(at, 2, name);
}

// Messages go to the host's global object when there is one, and to a plain box otherwise.
void showInfo(const QString& t) {
    if (gGlobalVar)
        gGlobalVar->ShowInfo(t);
    else
        ShowBox(MsgIcon::Information, gMsgTitle, t);
}
void showError(const QString& t) {
    if (gGlobalVar)
        gGlobalVar->ShowError(t);
    else
        ShowBox(MsgIcon::Error, gErrTitle, t);
}

// Reads of `count` bytes until they begin with "OK", a pause apart, for up to waitMs; false at a cancel too.
bool waitForOk(const PortStage& c, int count, int waitMs, int passPauseMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Eight bytes is the upper limit for count; the callers here ask for 2 or 3.
        uint8_t buffer[8] = {};
        int got = 0;
        gLastPortError = PrtReadDataTimeout(buffer, count, got, 2, 100);
        // The full count must have arrived: with count 3, a bare "OK" of two bytes is not
        // accepted. The third byte itself is not examined.
        if (got == count && buffer[0] == 'O' && buffer[1] == 'K') return true;
        // Tested after the read, so even a wait of 0 reads once, and the whole wait can run past
        // waitMs by one read and one pause. A cancel shows as c.pause returning false.
        if (clock.elapsed() > waitMs || !c.pause(passPauseMs)) return false;
    }
}

} // namespace

// The order matters: InitLanguage fills the file type box before an entry is chosen, and the
// connections come last, so cmbFileTypeChange is called by hand.
TfraDownAutoTempFile::TfraDownAutoTempFile(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraDownAutoTempFile>()), FileKind(CmdWord("autoform")),
      m_task(new PortTask(this)) {
    ui->setupUi(this);
    InitLanguage();
    ui->sgridA->hide();
    ui->cmbFileType->setCurrentIndex(FileTypeAutoTemplate);
    cmbFileTypeChange();
    // The type stays on the automatic template; the box only displays it.
    ui->cmbFileType->setEnabled(false);
    ui->cmbPPL->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblPPL_File, ui->cmbPPL, ui->pagecA, ui->tabsTest1})
        w->hide();
    // The left margin is repeated on the right: a group at x 10 with width 300 gives a frame 320
    // wide. The height ends 8 below the switch button.
    resize(2 * ui->gpbDLFiles->x() + ui->gpbDLFiles->width(),
           ui->btnSwitchAutoform->y() + ui->btnSwitchAutoform->height() + 8);
    setMinimumSize(size());
    connectControls();
    ShowCloseSwitchButton();
}

TfraDownAutoTempFile::~TfraDownAutoTempFile() {
    // Cut before the cancel, so that the end of the transfer cannot call onFinished on a frame
    // being destroyed.
    disconnect(&m_xfer, nullptr, this, nullptr);
    m_xfer.Cancel();
    // Left to the QObject base destructor, the task would outlive the ui member its callbacks use.
    delete m_task; // stops its work before the controls go
}

void TfraDownAutoTempFile::connectControls() {
    // While any job holds the port the starters are greyed; the running job's own button cancels it.
    m_starters = new TransferStarters(this, [this](QWidget* w) {
        // The download has its own flag because it runs on m_xfer, which m_task knows nothing
        // about.
        return w == m_task->cancelButton() || (m_transfer && w == ui->btnDLFile);
    });
    auto click = [this](QAbstractButton* b, const char* tag, void (TfraDownAutoTempFile::*fn)()) {
        m_starters->add(b);
        connect(b, &QAbstractButton::clicked, this, [this, b, tag, fn] {
            // Asked before the busy test, which would otherwise turn away the very click that
            // cancels the job.
            if (m_task->cancelledBy(b)) return;
            // A job owns the port until it ends: nothing else may talk to the printer
            // meanwhile, nor change the file it names. The download's own button cancels it.
            if (b != ui->btnDLFile && refuseWhenBusy()) return;
            SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); });
        });
    };
    click(ui->btnGetAutoTmp, "20200612_144101", &TfraDownAutoTempFile::btnGetAutoTmpClick);
    click(ui->btnPrintAutoTmp, "20200612_144102", &TfraDownAutoTempFile::btnPrintAutoTmpClick);
    click(ui->btnDeleteAutoTmp, "20200612_144103", &TfraDownAutoTempFile::btnDeleteAutoTmpClick);
    click(ui->btnSwitchAutoform, "20200612_144104", &TfraDownAutoTempFile::btnSwitchAutoformClick);
    click(ui->btnCloseSwitchAutoform, "20200612_144105", &TfraDownAutoTempFile::btnCloseSwitchAutoformClick);
    click(ui->btnDelAllTmp, "20200612_144106", &TfraDownAutoTempFile::btnDelAllTmpClick);
    click(ui->btnDLFile, "20200612_144107", &TfraDownAutoTempFile::btnDLFileClick);
    click(ui->Button7, "20200612_144108", &TfraDownAutoTempFile::Button7Click);
    ShowProgressOf(m_xfer, this, ui->Label9, ui->ProgressBar2);
    connect(&m_xfer, &TransferWorker::finished, this, [this](TransferOutcome o, const QString& m) {
        SlotGuard(QStringLiteral("20200612_144109"), [&] { onFinished(o, m); });
    });
}

QString TfraDownAutoTempFile::lang(const char* key) const {
    return CurrentLangText(key);
}

void TfraDownAutoTempFile::InitLanguage() {
    m_downloadCaption = lang("FormDownloadFont_btnDownload");
    m_cancelCaption = lang("FormDownloadFont_btnDownloadCancel");
    // Has to be worked out before OnCaption gets its new text, because the old caption is what
    // tells that the mode is on. On the first call OnCaption is empty, which counts as off.
    const bool on = !OnCaption.isEmpty() && ui->btnSwitchAutoform->text() == OnCaption;
    OffCaption = lang("btnSwitchAutoform1");
    OnCaption = lang("btnSwitchAutoform2");
    ui->gpbDLFiles->setTitle(lang("gpbDLFiles"));
    ui->lblPPL_File->setText(lang("lblPPL_File"));
    ui->lblFT_File->setText(lang("lblDFUType"));
    ui->lblFN_File->setText(lang("lblSelectFile"));
    ui->btnDLFile->setText(Running() ? m_cancelCaption : lang("msgDL"));
    {
        // Clearing and refilling would signal index changes; with signals blocked, the entry
        // returns quietly to FileTypeIndex.
        const QSignalBlocker block(ui->cmbFileType);
        ui->cmbFileType->clear();
        ui->cmbFileType->addItems({lang("cmbFileType_1"), lang("cmbFileType_2"), lang("cmbFileType_3")});
        ui->cmbFileType->setCurrentIndex(FileTypeIndex);
    }
    ui->lblAutoTmp_File->setText(lang("cmbFileType_3"));
    ui->btnGetAutoTmp->setText(lang("btnGetAutoTmp"));
    ui->btnPrintAutoTmp->setText(lang("btnPrintAutoTmp"));
    ui->btnDeleteAutoTmp->setText(lang("btnDeleteAutoTmp"));
    // A mode that is on keeps its caption in the new language. Any other state falls back to the
    // neutral text until the next reading of the mode.
    ui->btnSwitchAutoform->setText(on ? OnCaption : lang("btnSwitchAutoform"));
    ui->btnDelAllTmp->setText(lang("btnDelAllTmp"));
    ui->btnCloseSwitchAutoform->setText(lang("btnSwitchAutoform2"));
}

void TfraDownAutoTempFile::ShowCloseSwitchButton() {
    ui->btnCloseSwitchAutoform->setVisible(hasFtn(FTNNo_AutoTemp_CloseSwitchType1));
}

bool TfraDownAutoTempFile::refuseWhenBusy() const {
    return RefuseWhilePortHeld();
}

void TfraDownAutoTempFile::showWriteError() const {
    ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_WriteData"));
}

// Drops the four characters before the last four, which undoes NameWithLanguage for a language of
// three letters: "LABEL.epl.prn" becomes "LABEL.prn". Answers under eight characters stay as they
// are.
QString TfraDownAutoTempFile::EntryOfSingleName(const QString& answer) {
    if (answer.size() < 8) return answer;
    return answer.left(answer.size() - 8) + answer.right(4);
}

// Puts the language in place of a three-letter extension and adds ".prn": "LABEL.prn" with "EPL"
// gives "LABEL.epl.prn". A name under four characters gives an empty text, which startDownload
// reports as too short.
QString TfraDownAutoTempFile::NameWithLanguage(const QString& fileName, const QString& language) {
    if (fileName.size() < 4) return {};
    return fileName.left(fileName.size() - 3) + language.toLower() + ".prn";
}

// Taken as a snapshot before a job starts and captured by value, so that one job keeps to one set
// of answers from start to end.
TfraDownAutoTempFile::Keys TfraDownAutoTempFile::CurrentKeys() {
    Keys k;
    k.getType1 = hasFtn(FTNNo_AutoTemp_GetType1);
    k.switch1 = hasFtn(FTNNo_AutoTemp_Switch1);
    k.delRet = hasFtn(FTNNo_AutoTemp_DelRetType1);
    k.switchType1 = hasFtn(FTNNo_AutoTemp_SwitchType1);
    k.switchCloseType1 = hasFtn(FTNNo_AutoTemp_SwitchCloseType1);
    k.downRetOk1 = hasFtn(FTNNo_AutoTemp_DownRetOk1);
    k.fileNType1 = hasFtn(FTNNo_AutoTemp_FileNType1);
    k.downOkSearch1 = hasFtn(FTNNo_AutoTemp_DownOkSearch1);
    return k;
}

// Returns false when the task did not start. The button given becomes the view of the job; nullptr
// runs it without one.
bool TfraDownAutoTempFile::onPort(QAbstractButton* button, std::function<void(const PortStage&)> work,
                                  std::function<void()> done) {
    m_task->setView(button);
    return m_task->start(
        [work = std::move(work)](const PortStage& c) {
            // The port object lives until the work returns, so the work must do its talking inside
            // this call. If the port is not ready the work is skipped, so `done` must not assume
            // that it ran.
            const TaskPort port(c);
            if (!port.ok()) return;
            work(c);
        },
        std::move(done));
}

// With getType1 the answer is a comma list, and empty parts are dropped: "A.prn,,B.prn" gives two
// entries. Without it the answer is one name carrying its language. PrinterNames is replaced only
// when `names` is set; otherwise just the visible list changes.
void TfraDownAutoTempFile::listInto(const QString& answer, bool names, const Keys& keys) {
    ui->lsbAutoTmp->clear();
    if (names) PrinterNames.clear();
    QStringList entries;
    if (keys.getType1) {
        for (const QString& part : answer.split(QLatin1Char(',')))
            if (!part.isEmpty()) entries << part;
    } else if (!answer.isEmpty()) {
        entries << EntryOfSingleName(answer);
    }
    ui->lsbAutoTmp->addItems(entries);
    if (names) PrinterNames += entries;
}

void TfraDownAutoTempFile::showSwitch(const QString& mode) {
    // Anything but an exact "on" shows as off.
    ui->btnSwitchAutoform->setText(mode == QLatin1String("on") ? OnCaption : OffCaption);
}

// Runs on the worker and touches no control. An empty mode afterwards means it was not asked or
// not answered; it is asked only after a whole listing with at least some text.
ListingAnswer TfraDownAutoTempFile::ReadAutoTemplates(const QByteArray& kind, bool readMode, QString& mode) {
    DrainInput();
    mode.clear();
    const ListingAnswer answer = ReadTextListing(kind, false);
    if (answer.whole() && !answer.text.isEmpty() && readMode) GetVal(CmdWord("autoform_switch"), mode);
    return answer;
}

bool TfraDownAutoTempFile::showListing(const ListingAnswer& answer, const QString& mode, bool names,
                                       bool showMode, const Keys& keys) {
    // A partial listing leaves the list box and PrinterNames as they were. A whole but empty one
    // is a success and clears the list.
    if (!answer.whole()) {
        ShowListingNotRead(StoredList::AutoTemplates, answer);
        return false;
    }
    listInto(answer.text, names, keys);
    // A switch that did not answer keeps its caption.
    if (showMode && !mode.isEmpty()) showSwitch(mode);
    return true;
}

// The pattern of the port jobs here: settings are copied first, the printer is read on the worker,
// and the list is updated in afterEnd. Printers with switch1 are not asked for the mode by this
// button.
void TfraDownAutoTempFile::btnGetAutoTmpClick() {
    const Keys keys = CurrentKeys();
    const QByteArray kind = FileKind;
    onPort(ui->btnGetAutoTmp, [this, keys, kind](const PortStage& c) {
        QString mode;
        const ListingAnswer answer = ReadAutoTemplates(kind, !keys.switch1, mode);
        c.afterEnd([this, keys, answer, mode] { showListing(answer, mode, true, !keys.switch1, keys); });
    });
}

bool TfraDownAutoTempFile::selectedOrTold() {
    QListWidgetItem* item = ui->lsbAutoTmp->currentItem();
    // Qt can have a current item that is not selected, so both are required. After true, callers
    // may use currentItem without a null test.
    if (item && item->isSelected()) return true;
    ShowBox(MsgIcon::Information, gWarnTitle, lang("msgSM"));
    return false;
}

void TfraDownAutoTempFile::btnPrintAutoTmpClick() {
    if (!selectedOrTold()) return;
    const QString name = ui->lsbAutoTmp->currentItem()->text();
    if (!NameFitsDownload(name)) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_BadFileName").replace("{0}", name));
        return;
    }
    const QByteArray kind = FileKind;
    onPort(ui->btnPrintAutoTmp, [this, kind, name](const PortStage& c) {
        // Only a failed send is reported; a print order that went out gives no message.
        if (SendDoArgText(CmdWord("print"), kind, name) != 0) c.afterEnd([this] { showWriteError(); });
    });
}

// The error texts come from members which the click handlers fill before starting, so no language
// text is looked up here. False with an empty message means the user cancelled.
bool TfraDownAutoTempFile::DeleteAutoTemplate(const PortStage& c, const QString& name, const Keys& keys,
                                              QString& message) const {
    message.clear();
    if (!NameFitsDownload(name) || SendDoArgText(CmdWord("delete"), FileKind, name) != 0) {
        message = m_writeError;
        return false;
    }
    // Without delRet the printer sends no confirmation, so a delete that was sent counts as done.
    if (!keys.delRet) return true;
    // This confirmation is read as three bytes, while WaitOk reads two.
    if (waitForOk(c, 3, OkWaitMs, PassPauseMs)) return true;
    if (!c.cancelled()) message = m_ioError;
    return false;
}

// Removes one entry, the last match, so a name listed twice stays listed once.
void TfraDownAutoTempFile::RemoveName(const QString& name) {
    const int at = PrinterNames.lastIndexOf(name);
    if (at >= 0) PrinterNames.removeAt(at);
}

bool TfraDownAutoTempFile::NameListed(const QString& name) const {
    // Letter case is ignored, so "a.prn" counts as present when the printer lists "A.PRN".
    return PrinterNames.contains(name, Qt::CaseInsensitive);
}

void TfraDownAutoTempFile::removeEntry(int row, const QString& name) {
    // The entry of the job: at its row still (nothing else changes the list while a job runs), else by name.
    QListWidgetItem* item = ui->lsbAutoTmp->item(row);
    if (!item || item->text() != name) {
        const auto found = ui->lsbAutoTmp->findItems(name, Qt::MatchExactly);
        item = found.isEmpty() ? nullptr : found.front();
    }
    // Deleting a QListWidgetItem also takes it out of its list, and deleting a null pointer does
    // nothing.
    delete item;
    RemoveName(name);
}

void TfraDownAutoTempFile::btnDeleteAutoTmpClick() {
    if (!selectedOrTold()) return;
    // Both the row and the name are kept: the row finds the entry quickly, and the name proves it
    // is still the right one.
    const int row = ui->lsbAutoTmp->currentRow();
    const QString name = ui->lsbAutoTmp->currentItem()->text();
    const Keys keys = CurrentKeys();
    m_writeError = lang("_Err_WriteData");
    m_ioError = lang("FormDownloadFont_ErrIO");
    onPort(ui->btnDeleteAutoTmp, [this, row, name, keys](const PortStage& c) {
        QString message;
        const bool deleted = DeleteAutoTemplate(c, name, keys, message);
        c.afterEnd([this, row, name, deleted, message] {
            if (deleted) removeEntry(row, name);
            if (!message.isEmpty()) ShowBox(MsgIcon::Error, gErrTitle, message);
        });
    });
}

void TfraDownAutoTempFile::btnDelAllTmpClick() {
    if (ui->lsbAutoTmp->count() == 0) return;
    // The names are copied while the controls may still be read; the worker uses only this copy.
    QStringList names;
    for (int i = 0; i < ui->lsbAutoTmp->count(); ++i)
        names << ui->lsbAutoTmp->item(i)->text();
    const Keys keys = CurrentKeys();
    m_writeError = lang("_Err_WriteData");
    m_ioError = lang("FormDownloadFont_ErrIO");
    onPort(ui->btnDelAllTmp, [this, names, keys](const PortStage& c) {
        // Going backwards keeps the remaining row numbers valid: of three entries, row 2 goes
        // first while 0 and 1 stay in place. Failed names are prepended, so the message lists them
        // in the order of the box.
        QStringList notDeleted;
        // From the last entry to the first; each leaves the list once the printer took its delete.
        for (int i = int(names.size()) - 1; i >= 0 && !c.cancelled(); --i) {
            QString message;
            const QString name = names.at(i);
            if (DeleteAutoTemplate(c, name, keys, message))
                c.afterEnd([this, i, name] { removeEntry(i, name); });
            else if (!c.cancelled())
                notDeleted.prepend(name);
        }
        // After a cancel, only the failures that came before it are reported; the entry
        // interrupted by the cancel is not among them.
        if (notDeleted.isEmpty()) return;
        c.afterEnd([this, notDeleted] {
            ShowBox(MsgIcon::Error, gErrTitle,
                    withName(lang("Lang_Xfer_TemplatesNotDeleted"), notDeleted.join(QLatin1Char(','))));
        });
    });
}

bool TfraDownAutoTempFile::WaitOk(const PortStage& c) const {
    return waitForOk(c, 2, OkWaitMs, PassPauseMs);
}

void TfraDownAutoTempFile::btnSwitchAutoformClick() {
    ToggleAutoMode();
}

// The caption picks the direction: OnCaption means the next click switches off. A selected entry
// is required for both directions, although switching off sends no name.
void TfraDownAutoTempFile::ToggleAutoMode() {
    if (!selectedOrTold()) return;
    const QString name = ui->lsbAutoTmp->currentItem()->text();
    const Keys keys = CurrentKeys();
    QAbstractButton* b = ui->btnSwitchAutoform;
    if (b->text() == OnCaption) {
        onPort(b, [this](const PortStage& c) {
            const bool sent = SendSetVal(CmdWord("autoform_switch"), "off") == 0;
            c.afterEnd([this, sent] {
                if (!sent) return showWriteError();
                ui->btnSwitchAutoform->setText(OffCaption);
            });
        });
        return;
    }
    // The name is checked only for printers that get it in the command; the others are sent a
    // plain "on".
    if (keys.switchType1 && !NameFitsDownload(name)) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_BadFileName").replace("{0}", name));
        return;
    }
    onPort(b, [this, keys, name](const PortStage& c) {
        // Without switchType1 the printer does not confirm, so a successful send alone changes the
        // caption.
        if (!keys.switchType1) {
            const bool sent = SendSetVal(CmdWord("autoform_switch"), "on") == 0;
            c.afterEnd([this, sent, keys] {
                if (!sent) return showWriteError();
                // With switchCloseType1 the caption is left alone, so this button's next click
                // switches on again instead of off.
                if (!keys.switchCloseType1) ui->btnSwitchAutoform->setText(OnCaption);
            });
            return;
        }
        // Input left from earlier is drained first, so an old "OK" is not taken for the answer to
        // this command.
        DrainInput();
        if (SendSetValLower(CmdWord("autoform_switch"), Codepage::toAnsi(name)) != 0)
            return c.afterEnd([this] { showWriteError(); });
        const bool ok = WaitOk(c);
        // A wait ended by the user is neither a success nor a failure, so nothing is shown and the
        // caption stays.
        if (c.cancelled()) return;
        c.afterEnd([this, ok, keys] {
            if (!ok) return showError(lang("Lang_Word_AutoTempFileOpenFail"));
            // Only a switch the printer confirmed shows as on.
            if (!keys.switchCloseType1) ui->btnSwitchAutoform->setText(OnCaption);
            showInfo(lang("Lang_Word_AutoTempFileOpenSucc"));
        });
    });
}

// Sends "off" whatever the other button's caption says, and needs no selected entry. Unlike that
// button it waits for the printer's OK before reporting, and it leaves the caption alone.
void TfraDownAutoTempFile::btnCloseSwitchAutoformClick() {
    onPort(ui->btnCloseSwitchAutoform, [this](const PortStage& c) {
        DrainInput();
        if (SendSetVal(CmdWord("autoform_switch"), "off") != 0)
            return c.afterEnd([this] { showWriteError(); });
        const bool ok = WaitOk(c);
        if (c.cancelled()) return;
        c.afterEnd([this, ok] {
            if (ok)
                showInfo(lang("Lang_Word_AutoTempFileCloseSucc"));
            else
                showError(lang("Lang_Word_AutoTempFileCloseFail"));
        });
    });
}

void TfraDownAutoTempFile::Button7Click() {
    const QString filter =
        hasFtn(FTNNo_AutoTemp_Filter1)
            ? QStringLiteral("FMT file(*.FMT)|*.FMT|prn file(*.prn)|*.prn|all file(*.*)|*.*")
            : QStringLiteral("*.prn|*.prn");
    QFileDialog dialog(this);
    const QString path = RunOpenDialog(dialog, filter);
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    // An empty result means the name is accepted. Being ASCII, its character count below is also
    // its byte count.
    const QString error = CheckAsciiFileName(name);
    if (!error.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, error);
        return;
    }
    // 31 characters pass, 32 are refused. The path is stored only after this test, so a refused
    // file leaves the earlier choice in place.
    if (name.size() > 31) {
        ShowBox(MsgIcon::Error, gErrTitle, withName(lang("Lang_Word_FileNameLenMax"), QStringLiteral("31")));
        return;
    }
    ui->txtFilePath->setText(path);
    FileKind = CmdWord("autoform");
}

void TfraDownAutoTempFile::cmbFileTypeChange() {
    FileTypeIndex = ui->cmbFileType->currentIndex();
    ui->cmbPPL->hide();
    ui->lblPPL_File->hide();
    // A path chosen earlier is dropped, so a new type begins without a file.
    ui->txtFilePath->clear();
    FileKind = CmdWord("autoform");
}

QString TfraDownAutoTempFile::CurrentFileName() const {
    return QFileInfo(ui->txtFilePath->text()).fileName();
}

void TfraDownAutoTempFile::btnDLFileClick() {
    if (m_transfer) {
        m_stopAsked = true;
        m_xfer.Cancel(); // its end shows the frame idle again
        return;
    }
    // The shared click handler lets this button through for its cancel role, so the busy test is
    // made here.
    if (refuseWhenBusy()) return;
    const Keys keys = CurrentKeys();
    const QString chosen = CurrentFileName();
    // The list is checked only for printers with downRetOk1. An empty name goes straight on as
    // well, because startDownload reports the missing file.
    if (!keys.downRetOk1 || chosen.isEmpty()) return startDownload();
    // The printer's list first: a name it has already is refused before anything is sent.
    const QByteArray kind = FileKind;
    // Without the printer's whole list the check cannot be made: nothing is sent.
    auto listed = std::make_shared<bool>(false);
    // Three steps in a fixed order: the work reads the list, afterEnd shows it and sets `listed`,
    // and the last callback reads that flag. A port that did not open leaves it false, so nothing
    // is sent.
    onPort(
        ui->btnDLFile,
        [this, keys, kind, listed](const PortStage& c) {
            QString mode;
            const ListingAnswer answer = ReadAutoTemplates(kind, !keys.switch1, mode);
            c.afterEnd([this, keys, answer, mode, listed] {
                *listed = showListing(answer, mode, true, !keys.switch1, keys);
            });
        },
        [this, chosen, listed] {
            if (!*listed) return;
            if (NameListed(chosen)) {
                ShowBox(MsgIcon::Information, gWarnTitle,
                        withName(lang("Lang_Word_AutoTempFileExistsD1"), chosen));
                return;
            }
            startDownload();
        });
}

// The checks and the building of the job come before any control changes, so each early return
// leaves the frame idle.
void TfraDownAutoTempFile::startDownload() {
    const Keys keys = CurrentKeys();
    const QString path = ui->txtFilePath->text();
    const QString chosen = CurrentFileName();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_FileNotExist"));
        return;
    }
    QString target = chosen;
    // With fileNType1 the printer gets the file's own name; otherwise the language is worked into
    // it.
    if (!keys.fileNType1) target = NameWithLanguage(chosen, ui->cmbPPL->currentText());
    if (target.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_NameTooShort").replace("{0}", chosen));
        return;
    }
    if (!NameFitsDownload(target)) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_BadFileName").replace("{0}", target));
        return;
    }
    TransferJob job;
    if (!OpenTransferFile(job.state.gXferData, path)) return;
    job.state.gXferFileName = target;
    job.state.gXferBlockSize = 1024;
    job.countRule = TransferState::CountRule::DivPlusOne;
    job.atLeastOneBlock = false;
    job.opening = TransferJob::Opening::DownloadStart;
    job.kindWord = FileKind;
    job.downloadName = target;
    job.timing = Timing;
    if (keys.downRetOk1) {
        // Reads of two bytes with a short pause between them, for up to StartOkWaitMs.
        const int pass = std::max(1, Timing.startReadIntervalMs + PassPauseMs);
        // With an interval of 100 and a pause of 50, a pass is 150 ms, and a wait of 3000 gives
        // 3000 / 150 + 1 = 21 tries. The lower bound of 1 keeps this division from dividing by
        // zero.
        job.timing.startReadTries = StartOkWaitMs / pass + 1;
        job.timing.startReadIntervalMs = pass;
    }
    job.readTries = Timing.blockReadTries;
    job.readIntervalMs = Timing.blockReadIntervalMs;
    job.openPort = true;
    job.closePort = true;
    job.finishWait = true;
    job.texts = XferTexts::Load();
    job.port = gPortString.get();
    // The printer's storage is not asked here; the size check is left to the
    // printer. The port is opened afresh before the start.
    const QString reopenFailed = lang("_Err_OpenPort");
    // The outcome of the reopening is read from gLastPortError, where 0 means open. The text was
    // fetched beforehand, so the worker needs no language lookup.
    job.prepare = [reopenFailed](XferExchange&, TransferState&, QString& message) {
        ReopenCurrentPort();
        if (gLastPortError.load() == 0) return true;
        message = reopenFailed;
        return false;
    };
    // Must be read before the job is moved into the worker; the progress bar needs it afterwards.
    const int32_t size = job.state.gXferData.Size();
    // Kept because onFinished may add this name to the list after the local variables are gone.
    m_target = target;
    if (!m_xfer.Start(std::move(job))) return;
    m_transfer = true;
    m_stopAsked = false;
    // One more than the whole blocks: 2500 bytes give 3, and so do exactly 2048. An empty file
    // gives 0.
    ui->ProgressBar2->setMaximum(size == 0 ? 0 : size / 1024 + 1);
    ui->ProgressBar2->setValue(0);
    ui->btnDLFile->setText(m_cancelCaption);
    // m_transfer was still false while Start ran, so the starters are asked again; now the
    // download button counts as the cancel and stays usable.
    m_starters->refresh();
}

// Restores only the display. m_transfer is not touched here, so onFinished clears it before coming
// this way.
void TfraDownAutoTempFile::setIdle() {
    ui->Label9->hide();
    ui->ProgressBar2->hide();
    ui->btnDLFile->setText(m_downloadCaption);
}

void TfraDownAutoTempFile::onFinished(TransferOutcome outcome, const QString& message) {
    if (outcome != TransferOutcome::Succeeded) {
        m_transfer = false;
        setIdle();
        // A failure shows its message. A cancel is mentioned only when the button asked for it,
        // which m_stopAsked records.
        if (outcome == TransferOutcome::Failed) ShowBox(MsgIcon::Error, gErrTitle, message);
        // What went of a template stopped by its button may sit in the printer under its name.
        if (outcome == TransferOutcome::Cancelled && m_stopAsked)
            ShowBox(MsgIcon::Warning, gMsgTitle, m_xfer.StoppedText());
        return;
    }
    const Keys keys = CurrentKeys();
    // These printers are not asked again: the name is added in upper case to both the list box and
    // PrinterNames, which keeps the two in step.
    if (keys.downOkSearch1) {
        m_transfer = false;
        ui->lsbAutoTmp->addItem(UpperName(m_target));
        PrinterNames << UpperName(m_target);
        setIdle();
        ShowBox(MsgIcon::Information, gMsgTitle, message);
        return;
    }
    // The list is read again, the mode with it, before the success is shown.
    const QByteArray kind = FileKind;
    // Cleared before the new job, so that the download button no longer acts as a transfer cancel
    // while the list is read.
    m_transfer = false;
    // No button is given, so none is tied to this job. Passing false for the names refreshes the
    // list box but leaves PrinterNames unchanged, and the mode is asked whatever switch1 says.
    const bool started = onPort(
        nullptr,
        [this, keys, kind](const PortStage& c) {
            QString mode;
            const ListingAnswer answer = ReadAutoTemplates(kind, true, mode);
            c.afterEnd([this, keys, answer, mode] { showListing(answer, mode, false, true, keys); });
        },
        [this, message] {
            setIdle();
            ShowBox(MsgIcon::Information, gMsgTitle, message);
        });
    // When the reading does not start, its end callback does not run either, so the frame is set
    // idle here.
    if (!started) setIdle();
}

void TfraDownAutoTempFile::SetCloseSwitchVisible(bool visible) {
    ui->btnCloseSwitchAutoform->setVisible(visible);
}

QRect TfraDownAutoTempFile::TemplateListGeometry() const {
    return ui->lsbAutoTmp->geometry();
}
