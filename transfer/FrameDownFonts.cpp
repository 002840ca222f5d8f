/*
 * Lets the user list, download, delete and test the fonts stored in a printer, and hosts the same
 * frame in a fixed-size dialog. Port exchanges run on workers: m_task takes the short ones, m_xfer
 * the download, and their results reach the controls through afterEnd, a done callback or the
 * finished signal. A download first reads the storage figures through capacityThen, which leaves
 * the port open; m_xfer sends the file on that port, and onFinished lists the fonts on it and
 * closes it. The memory captions double as keys: rows and the memory choice are compared with them
 * to pick the R_ or E_ prefix.
 */
#include "transfer/FrameDownFonts.h"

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
#include "transfer/DownloadNames.h"
#include "transfer/FilesPage.h"
#include "transfer/FontSample.h"
#include "transfer/LanguageDownload.h"
#include "transfer/ListingTexts.h"
#include "transfer/OpenDialog.h"
#include "transfer/StoredFileCommands.h"
#include "transfer/TransferStarters.h"
#include "transfer/XferExchange.h"

#include "ui_FrameDownFonts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QVector>
#include <memory>

namespace {

constexpr const char* kFontFilter = "*.ttf,*.prtf|*.ttf;*.prtf";

// Asks gQarnVar when it exists and the plain feature table otherwise; the list that HasFtn fills
// is not needed here and is dropped.
bool hasFtn(const char* key) {
    QString list;
    if (gQarnVar) return gQarnVar->HasFtn(QString::fromLatin1(key), list);
    return FtnIsSupported(QString::fromLatin1(key));
}

// Qt can keep a current item that is no longer selected, so both are checked; null means nothing
// is selected.
QTreeWidgetItem* selectedRow(QTreeWidget* tree) {
    QTreeWidgetItem* item = tree->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

// Waits for a short text answer (it ends with a byte of 32 or less) of at most
// `count` bytes; empty at a cancel.
QByteArray readShortAnswer(const PortStage& c, int waitMs, int count) {
    if (!WaitAnswerSliced(gPrinterHandle.load(), waitMs, AnswerEnd::textUpTo(count, 33), c.stopFlag(), 50))
        return {};
    // The buffer bounds count: a caller must not ask for more than 256 bytes. deleteOne asks for
    // 128.
    uint8_t buffer[256] = {};
    int got = 0;
    // A read error and a read of no bytes both come back as an empty array, just as a cancel or a
    // timeout does, so a caller that must tell them apart has to look at c.cancelled() itself.
    const int r = PrtReadDataExist(buffer, 0, count, 0, 0, got);
    gLastPortError = r;
    if (r != 0 || got <= 0) return {};
    return QByteArray(reinterpret_cast<const char*>(buffer), got);
}

// A delete-failed text: the format's "%s" filled with the names.
QString formatNames(const QString& format, const QString& names) {
    // Only the first "%s" is filled: "Failed: %s" with "A,B" gives "Failed: A,B". A format without
    // the mark gets the names appended after a space, so they are shown in either case.
    QString t = format;
    const int at = t.indexOf(QLatin1String("%s"));
    return at < 0 ? t + " " + names : t.replace(at, 2, names);
}

} // namespace

TfraDownFonts::TfraDownFonts(QWidget* parent) : TfraDownFonts(parent, Kind::Fonts) {}

// Texts and the memory choice are filled here for Kind::Fonts alone; for another kind they stay
// unfilled after this constructor. ApplyLanguage has to run before FillMemoryChoice, which adds
// the captions it loads.
TfraDownFonts::TfraDownFonts(QWidget* parent, Kind kind)
    : QFrame(parent), ui(std::make_unique<Ui::TfraDownFonts>()), m_kind(kind), m_filter(kFontFilter),
      m_task(new PortTask(this)) {
    ui->setupUi(this);
    setStartWords(CmdWord("download"), CmdWord("fonts"));
    ui->lblSpace_File->resize(573, ui->lblSpace_File->height());
    ui->lblSpace->resize(485, ui->lblSpace->height());
    ui->lblSpace_File->clear();
    ui->lblSpace->clear();
    // The file-type panel and the spare memory panel only keep their controls:
    // hidden, outside the visible width.
    ui->pnlFileType->hide();
    ui->pnlMemory->hide();
    // The left margin is repeated on the right: with the panel at x 8 and 700 wide, the frame
    // becomes 716 wide.
    setFixedWidth(2 * ui->pnlFont->x() + ui->pnlFont->width());
    connectControls();
    if (m_kind == Kind::Fonts) {
        ApplyLanguage();
        FillMemoryChoice();
    }
}

TfraDownFonts::~TfraDownFonts() {
    // Disconnected before the cancel so that the end of a stopped download cannot reach onFinished
    // in a half-destroyed frame. m_task is a child object and would otherwise be deleted by the
    // base class, after the ui member is already gone.
    disconnect(&m_xfer, nullptr, this, nullptr);
    m_xfer.Cancel();
    delete m_task; // stops its work before the controls go
}

void TfraDownFonts::connectControls() {
    // While any job holds the port the starters are greyed; the running job's own button cancels it.
    m_starters = new TransferStarters(this, [this](QWidget* w) {
        // Names the widget that stays usable during a job: the button given to setView, or the
        // download button while m_xfer runs, since m_task does not know about that transfer.
        return w == m_task->cancelButton() || (m_transfer && w == ui->btnDLFont);
    });
    auto click = [this](QAbstractButton* b, const char* tag, auto handler) {
        m_starters->add(b);
        connect(b, &QAbstractButton::clicked, this, [this, b, tag, handler] {
            // A second click on the button whose job is running is used up as its cancel; without
            // this test it would go on into the handler and be refused there because the port is
            // held.
            if (m_task->cancelledBy(b)) return;
            SlotGuard(QString::fromLatin1(tag), [&] { handler(b); });
        });
    };
    click(ui->Button2, "20200525_181501", [this](QObject*) {
        // The choice reads the figures on a fresh connection, which would cut a running download.
        if (!RefuseWhilePortHeld()) Button2Click();
    });
    click(ui->btnDLFont, "20200525_181502", [this](QObject*) { btnDLFontClick(); });
    click(ui->btnGetAllFont, "20200525_181503", [this](QObject*) { btnGetAllFontClick(); });
    // Both delete buttons share one handler, which tells them apart by the button passed as
    // sender.
    click(ui->btnDeleteCurFont, "20200525_181504", [this](QObject* s) { DeleteFonts(s); });
    click(ui->btnDeleteAllFont, "20200525_181505", [this](QObject* s) { DeleteFonts(s); });
    click(ui->btnTestFont, "20200525_181506", [this](QObject*) { btnTestFontClick(); });
    connect(ui->lvFonts, &QTreeWidget::itemSelectionChanged, this,
            [this] { SlotGuard(QStringLiteral("20200525_181511"), [this] { lvFontsClick(); }); });
    connect(ui->rtTestText, &QTextEdit::textChanged, this, [this] { LimitTestText(ui->rtTestText); });
    ShowProgressOf(m_xfer, this, ui->lblProgressInfo_F, ui->proDLFont);
    connect(&m_xfer, &TransferWorker::finished, this, [this](TransferOutcome o, const QString& m) {
        SlotGuard(QStringLiteral("20200525_181512"), [&] { onFinished(o, m); });
    });
}

QString TfraDownFonts::lang(const char* key) const {
    return CurrentLangText(key);
}

void TfraDownFonts::setStartWords(const QByteArray& command, const QByteArray& kind) {
    m_commandWord = command;
    m_kindWord = kind;
}

void TfraDownFonts::ApplyLanguage() {
    // Rows in lvFonts and entries in cmbFontID store these captions as plain text, and
    // ramSelected, DeleteFonts and btnTestFontClick compare against them. Whoever changes the
    // captions later has to refill both, or the comparison no longer finds RAM entries.
    m_ramCaption = lang("cmbLakeBoart1");
    m_flashCaption = lang("cmbLakeBoart2");
    ui->lblFontID->setText(lang("lblCarPosi"));
    // clear() drops the selection, so the index is kept across the refill. On the first call the
    // box may have no selection, index -1, and the first type is chosen.
    const int type = ui->cmbFileType->currentIndex();
    ui->cmbFileType->clear();
    ui->cmbFileType->addItems({lang("cmbFileType_1"), lang("cmbFileType_2"), lang("cmbFileType_3")});
    ui->cmbFileType->setCurrentIndex(type < 0 ? 0 : type);
    ui->lblSelectFont->setText(lang(m_kind == Kind::Fonts ? "lblSelectFont" : "Lang_Zelto_00010002_11"));
    ui->lvFonts->setHeaderLabels({lang("lvFontsItem1"), lang("lvFontsItem2")});
    ui->lblTestTextF->setText(lang("lblTestTextF"));
    ui->btnDeleteCurFont->setText(lang("btnDeleteCurFont"));
    ui->btnDeleteAllFont->setText(lang("btnDeleteAllFont"));
    ui->btnTestFont->setText(lang("btnTestFont"));
    ui->btnGetAllFont->setText(lang("Lang_GetAllFont"));
    // The wording from gQarnVar has priority; the language file's text serves when there is no
    // such object or it returns nothing.
    m_deleteFailed = gQarnVar ? gQarnVar->GetLangWord(QStringLiteral("DeleteFontFail")) : QString();
    if (m_deleteFailed.isEmpty()) m_deleteFailed = lang("DeleteFontFail");
    // During a job the button may carry its cancel caption, which must stay until the job ends.
    if (!Running()) ui->btnDLFont->setText(lang("msgDL"));
}

void TfraDownFonts::FillMemoryChoice() {
    ui->cmbFontID->clear();
    // RAM is offered unless the feature key rules it out; flash is added in both cases, so its
    // index is 1 or 0 and SelectFlashMemory has to look it up by text.
    if (!hasFtn(FTNNo_DownloadFonts_0_RE1)) ui->cmbFontID->addItem(m_ramCaption);
    ui->cmbFontID->addItem(m_flashCaption);
    SelectFlashMemory();
}

void TfraDownFonts::SelectFlashMemory() {
    ui->cmbFontID->setCurrentIndex(
        ui->cmbFontID->findText(m_flashCaption, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool TfraDownFonts::ramSelected() const {
    // The index test matters because a box without a selection returns an empty text, which would
    // equal an empty caption.
    return ui->cmbFontID->currentIndex() >= 0 && ui->cmbFontID->currentText() == m_ramCaption;
}

QString TfraDownFonts::targetName() const {
    // The frames always name the memory, whatever the protocol generation.
    return BuildFontFileNames(ui->txtFilePath_F->text(), ramSelected(), 2).downloadName;
}

void TfraDownFonts::Button2Click() {
    QFileDialog dialog(this);
    const QString path = RunOpenDialog(dialog, m_filter);
    if (path.isEmpty()) return;
    // Only the file's own name is checked, not its folders, because the name is what can go out to
    // the printer.
    const QString error = CheckAsciiFileName(QFileInfo(path).fileName());
    if (!error.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, error);
        return;
    }
    // Other kinds take the path without asking the printer. For fonts the previous path stays in
    // the box when the figures could not be read.
    if (m_kind != Kind::Fonts) {
        ui->txtFilePath_F->setText(path);
        return;
    }
    // The choice counts once the printer has told its free storage.
    capacityThen(ui->Button2, [this, path](bool read) {
        if (read) ui->txtFilePath_F->setText(path);
    });
}

void TfraDownFonts::btnDLFontClick() {
    // While the figures are being read, a click is caught by cancelledBy in connectControls; once
    // m_xfer runs, it arrives here. m_stopAsked marks the stop as the user's, which onFinished
    // needs for its warning.
    if (m_transfer) {
        m_stopAsked = true;
        m_xfer.Cancel(); // its end shows the frame idle again
        return;
    }
    if (RefuseWhilePortHeld()) return;
    // Set again before each start, because the words are shared state that setStartWords can
    // change and StartDownload branches on them.
    setStartWords(CmdWord("download"), CmdWord("fonts"));
    StartDownload();
}

void TfraDownFonts::StartDownload() {
    const QString path = ui->txtFilePath_F->text();
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_FileNotExist"));
        return;
    }
    // Any kind word other than "fonts" is handled as a key file: it gets a start frame with its
    // size in place of a named download.
    const bool keys = m_kindWord != CmdWord("fonts");
    const QString target = targetName();
    // The font's name goes out in a quoted command; a key file's name is not sent.
    if (!keys && (!CheckAsciiFileName(QFileInfo(path).fileName()).isEmpty() || !NameFitsDownload(target))) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_BadFileName").replace("{0}", target));
        return;
    }
    // Shared because the callback is stored in a std::function, which needs copyable captures, and
    // because the job must outlive this method. The file is opened before the port, so one that
    // cannot be opened costs no exchange with the printer.
    auto job = std::make_shared<TransferJob>();
    if (!OpenTransferFile(job->state.gXferData, path)) return;
    // The figures first, on the port opened for them; the download goes on on that port.
    capacityThen(
        ui->btnDLFont,
        [this, job, keys, target](bool read) {
            if (!read) return;
            // Read before the job is moved into Start, after which its state must not be used
            // here.
            const int32_t size = job->state.gXferData.Size();
            // An unknown free size refuses the download; a file that exactly fits is allowed. With
            // 5000 bytes free, 5000 passes and 5001 does not. Returning here leaves m_transfer
            // false, so capacityThen closes the port.
            if (!m_freeBytes || size > *m_freeBytes) {
                ShowBox(MsgIcon::Error, gWarnTitle, lang("_E_MRS"));
                return;
            }
            job->state.gXferFileName = target;
            job->state.gXferBlockSize = 1024;
            job->countRule = TransferState::CountRule::DivPlusOne;
            job->atLeastOneBlock = false;
            job->format = TransferJob::Format::NumberedBlocks;
            if (keys) {
                job->opening = TransferJob::Opening::StartFrame;
                job->startFrame = BuildDoCsv(m_commandWord, m_kindWord, QByteArray::number(size));
            } else {
                job->opening = TransferJob::Opening::DownloadStart;
                job->kindWord = m_kindWord;
                job->downloadName = target;
            }
            job->readTries = Timing.blockReadTries;
            job->readIntervalMs = Timing.blockReadIntervalMs;
            job->openPort = false; // open since the figures were read
            // Left open on success because onFinished goes on to list the fonts on this same
            // connection.
            job->closePort = false;
            job->finishWait = true;
            job->timing = Timing;
            job->texts = XferTexts::Load();
            job->port = gPortString.get();
            // Follows the DivPlusOne rule set above so the bar's maximum fits the block count:
            // 2500 bytes give 3, 2048 also give 3, and an empty file gives 0.
            const int blocks = size == 0 ? 0 : size / 1024 + 1;
            if (!m_xfer.Start(std::move(*job))) return; // the port kept open is closed after this
            // Must be set before this callback returns: capacityThen reads it right afterwards to
            // decide whether the port now belongs to the download or has to be closed.
            m_transfer = true;
            m_stopAsked = false;
            ui->proDLFont->setMaximum(blocks);
            ui->proDLFont->setValue(0);
            ui->btnDLFont->setText(lang("FormDownloadFont_btnDownloadCancel"));
            m_starters->refresh();
        },
        /*keepOpen=*/true);
}

// Covers both phases, the figures read by m_task and the transfer by m_xfer. m_stopAsked is not
// set, so a stop from here brings no warning about a partly stored font.
void TfraDownFonts::Cancel() {
    m_task->cancel();
    if (m_transfer) m_xfer.Cancel();
}

void TfraDownFonts::setIdle() {
    ui->lblProgressInfo_F->hide();
    ui->proDLFont->hide();
    ui->btnDLFont->setText(lang("FormDownloadFont_btnDownload"));
}

void TfraDownFonts::onFinished(TransferOutcome outcome, const QString& message) {
    // Cleared first, so that the download button is no longer taken for a cancel button while the
    // boxes below are open.
    m_transfer = false;
    if (outcome != TransferOutcome::Succeeded) {
        // The worker closed the port; the caption goes back to the download text.
        setIdle();
        if (outcome == TransferOutcome::Failed) ShowBox(MsgIcon::Error, gErrTitle, message);
        // A font stopped by its button may sit in the printer in part (a key file has no name to delete).
        if (outcome == TransferOutcome::Cancelled && m_stopAsked && m_kindWord == CmdWord("fonts"))
            ShowBox(MsgIcon::Warning, gMsgTitle, m_xfer.StoppedText());
        return;
    }
    // On the port the download left open: the list (fonts only) and the figures, then the success.
    const bool fonts = m_kindWord == CmdWord("fonts");
    // No button belongs to this follow-up job, so none turns into its cancel button.
    m_task->setView(nullptr);
    const bool started = m_task->start(
        [this, fonts](const PortStage& c) {
            // Closes the port on every way out of the work, an exception included. The results are
            // copied into the afterEnd callbacks because the controls belong to the window's
            // thread.
            struct Close {
                ~Close() { ClosePort(); }
            } close;
            if (fonts) {
                const ListingAnswer answer = ListFonts();
                c.afterEnd([this, answer] { showFontList(answer); });
            }
            const FigureReading r = readFigures();
            c.afterEnd([this, r] { showFigures(r); });
        },
        [this, message] {
            setIdle();
            ShowBox(MsgIcon::Information, gMsgTitle, message);
        });
    if (!started) {
        // No worker took over the open port, so it has to be closed here.
        ClosePort();
        setIdle();
    }
}

ListingAnswer TfraDownFonts::ListFonts() {
    // Bytes left from an earlier exchange would otherwise be read as the start of the listing. The
    // port must already be open.
    DrainInput();
    return ReadTextListing(CmdWord("fonts"), false);
}

void TfraDownFonts::showFontList(const ListingAnswer& answer) {
    // A listing that was not read whole leaves the old rows in place. An empty but whole one is a
    // valid answer and clears them.
    if (!answer.whole()) return ShowListingNotRead(StoredList::Fonts, answer);
    ui->lvFonts->clear();
    if (answer.text.isEmpty()) return;
    for (const QString& entry : answer.text.split(QLatin1Char(','))) {
        if (entry.trimmed().isEmpty()) continue;
        // The first letter chooses the memory, with anything but R counted as flash, and the first
        // two characters are cut off: "R_ABC.TTF" becomes the RAM row "ABC.TTF". DeleteFonts puts
        // the prefix back.
        auto* row = new QTreeWidgetItem(
            QStringList{entry.startsWith(QLatin1Char('R')) ? m_ramCaption : m_flashCaption, entry.mid(2)});
        ui->lvFonts->addTopLevelItem(row);
    }
    lvFontsClick();
}

TfraDownFonts::FigureReading TfraDownFonts::readFigures() {
    // A fresh connection for the figures (the open-then-reopen of the frame),
    // without marking the port as held open for others.
    FigureReading r;
    // Runs on a worker. The port is not closed here, so every caller must close it or hand it on,
    // and a connection that was open before is replaced.
    ReopenCurrentPort();
    r.opened = gLastPortError.load() == 0;
    if (!r.opened) return r;
    int count = 0;
    // The results are not judged here; showFigures treats a blank text as no answer.
    GetValLogged(CmdWord("use_capacity"), r.used, count);
    GetVal(CmdWord("remain_capacity"), r.remain);
    return r;
}

// Called from a destructor in capacityThen, where an escaping exception could end the program;
// hence noexcept and the catch-all.
void TfraDownFonts::closeKeptPort() noexcept {
    try {
        // On the worker; a port another job holds by now is that job's.
        if (PortHolder::instance().held()) return;
        m_task->setView(nullptr);
        m_task->start([](const PortStage&) { ClosePort(); });
    } catch (...) {
        // The port stays open until the next job's open.
    }
}

void TfraDownFonts::capacityThen(QAbstractButton* button, std::function<void(bool read)> next,
                                 bool keepOpen) {
    // The worker fills this object and the done callback reads it afterwards, so the two share it
    // without a lock.
    auto reading = std::make_shared<FigureReading>();
    m_task->setView(button);
    m_task->start(
        [reading, keepOpen](const PortStage&) {
            *reading = readFigures();
            // With keepOpen the port stays open only if it was opened at all; the done callback
            // then becomes responsible for it.
            if (!keepOpen || !reading->opened) ClosePort();
        },
        [this, reading, next = std::move(next), keepOpen] {
            const Figures f = showFigures(*reading);
            // showFigures has already shown a box for Told but stays silent for NoAnswer, so that
            // case is reported here.
            if (f == Figures::NoAnswer) ShowBox(MsgIcon::Error, gErrTitle, FreeUnreadText(false, {}, {}));
            // A port kept open for a download that does not start is closed again.
            struct Close {
                TfraDownFonts* self;
                bool open;
                ~Close() {
                    if (open) self->closeKeptPort();
                }
            } close{this, keepOpen && reading->opened};
            const bool read = f == Figures::Read;
            // Called after a failed reading too, with false, so the callback must test its
            // argument.
            if (next) next(read);
            if (read && m_transfer) close.open = false; // the download took it over
        });
}

// Tells the caller what is still to be done: Told means a box was shown, NoAnswer means nothing
// was shown, Read means the labels and m_freeBytes are fresh. onFinished, DeleteFonts and
// btnGetAllFontClick ignore the result.
TfraDownFonts::Figures TfraDownFonts::showFigures(const FigureReading& r) {
    if (!r.opened) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_OpenPort"));
        return Figures::Told;
    }
    const QString used = r.used.trimmed();
    const QString remain = r.remain.trimmed();
    if (used.isEmpty() || remain.isEmpty()) return Figures::NoAnswer;
    auto breakDown = [&](const QString& error) { ShowBox(MsgIcon::Information, gMsgTitle, error); };
    bool whole = false;
    // The whole text must be a number: "12a" clears the flag and "-5" fails the sign test, and
    // either one leaves m_freeBytes as it was.
    const qlonglong free = remain.toLongLong(&whole);
    if (!whole || free < 0) {
        // Not a figure: nothing is downloaded on it, and the last one is kept.
        breakDown(NotANumberText(remain) + QStringLiteral("\n") + lang("Lang_Xfer_FreeNotUpdated"));
        return Figures::Told;
    }
    // Only the free figure decides whether a file fits, so it is stored before the used one is
    // formatted. A used text that is no number is reported and then shown as it came, and the
    // reading still counts.
    m_freeBytes = free;
    QString error;
    QString usedText = FormatIntText(used, &error);
    if (!error.isEmpty()) {
        breakDown(error);
        usedText = used;
    }
    const QString freeText = FormatIntText(remain, &error);
    const QString info = SpaceInfoText(lang("SpaceInfo"), freeText, usedText);
    for (QLabel* l : {ui->lblSpace_Font, ui->lblSpace_File, ui->lblSpace}) {
        l->setText(info);
        l->show();
    }
    return Figures::Read;
}

QString TfraDownFonts::AnswerText(const QByteArray& answer) {
    QString t;
    for (char ch : answer) {
        // The cast keeps bytes above 127 from being negative where char is signed, which would end
        // the text too early. "OK" followed by a carriage return gives "OK".
        if (uint8_t(ch) <= 32) break;
        t += QChar(uint8_t(ch));
    }
    return t;
}

bool TfraDownFonts::deleteOne(const PortStage& c, const QString& target) const {
    // Drained before sending, so that a late "OK" from an earlier delete is not taken as the
    // answer to this one.
    DrainInput();
    if (SendDoArgText(CmdWord("delete"), CmdWord("fonts"), target) != 0) return false;
    const QByteArray answer = readShortAnswer(c, DeleteWaitMs, 128);
    // The text must be exactly "OK" once cut at the first blank or control byte; "OKAY" fails.
    // False can also mean a cancel, which DeleteFonts tells apart with c.cancelled().
    return answer.size() >= 2 && AnswerText(answer) == QLatin1String("OK");
}

void TfraDownFonts::DeleteFonts(QObject* sender) {
    if (RefuseWhilePortHeld()) return;
    // Any sender other than this button means delete all.
    const bool one = sender == ui->btnDeleteCurFont;
    QTreeWidgetItem* selected = selectedRow(ui->lvFonts);
    if (one && !selected) return;
    // The rows to delete, from the last to the first: index, name, target.
    struct Row {
        int index;
        QString name, target;
    };
    // The names are copied on the window's thread before the job starts, as the worker must not
    // touch the tree.
    QVector<Row> rows;
    for (int i = ui->lvFonts->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* r = ui->lvFonts->topLevelItem(i);
        if (one && r != selected) continue;
        rows.push_back(
            {i, r->text(1),
             (r->text(0) == m_ramCaption ? QStringLiteral("R_") : QStringLiteral("E_")) + r->text(1)});
    }
    auto* button = qobject_cast<QAbstractButton*>(sender);
    const int afterDelete = std::max(0, AfterDeleteMs);
    m_task->setView(button);
    m_task->start([this, one, rows, afterDelete](const PortStage& c) {
        const TaskPort port(c);
        if (!port.ok()) return;
        QStringList failed;
        bool anyDeleted = false;
        for (const Row& r : rows) {
            if (c.cancelled()) break;
            // A name that does not fit a command is never sent and is reported among the failed
            // ones.
            const bool deleted = NameFitsDownload(r.target) && deleteOne(c, r.target);
            if (deleted) {
                anyDeleted = true;
                // Rows go from the last one up, so the indexes of the others stay.
                c.afterEnd([this, r] {
                    QTreeWidgetItem* item = ui->lvFonts->topLevelItem(r.index);
                    // The name is compared again so that a different row at this index is not
                    // removed. Deleting the item also takes it out of the tree.
                    if (item && item->text(1) == r.name) delete item;
                });
            } else if (!c.cancelled()) {
                // The rows run from last to first, so prepending gives the failed names in the
                // order of the list.
                failed.prepend(r.name);
            }
        }
        // A cancel skips the figures and the failure message, but rows of fonts already deleted
        // still go, since their callbacks were queued one by one. An empty list has nothing to
        // report.
        if (rows.isEmpty() || c.cancelled()) return;
        // One font deleted: a pause before the figures; all: the figures whatever came.
        if (!one || (anyDeleted && c.pause(afterDelete))) {
            const FigureReading f = readFigures();
            c.afterEnd([this, f] { showFigures(f); });
        }
        c.afterEnd([this, failed] {
            lvFontsClick();
            if (!failed.isEmpty())
                ShowBox(MsgIcon::Information, gMsgTitle,
                        formatNames(m_deleteFailed, failed.join(QLatin1Char(','))));
        });
    });
}

void TfraDownFonts::btnGetAllFontClick() {
    if (RefuseWhilePortHeld()) return;
    m_task->setView(ui->btnGetAllFont);
    m_task->start([this](const PortStage& c) {
        struct Close {
            // Closes whatever connection is open at the end: the one made for the list, or the
            // second one readFigures replaces it with.
            ~Close() { ClosePort(); }
        } close;
        ReopenCurrentPort();
        if (gLastPortError.load() != 0) {
            c.afterEnd([this] { ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_OpenPort")); });
            return;
        }
        const ListingAnswer answer = ListFonts();
        c.afterEnd([this, answer] { showFontList(answer); });
        const FigureReading f = readFigures();
        c.afterEnd([this, f] { showFigures(f); });
    });
}

void TfraDownFonts::lvFontsClick() {
    ui->btnTestFont->setEnabled(selectedRow(ui->lvFonts) != nullptr);
}

void TfraDownFonts::btnTestFontClick() {
    QTreeWidgetItem* row = selectedRow(ui->lvFonts);
    if (!row || RefuseWhilePortHeld()) return;
    const bool ram = row->text(0) == m_ramCaption;
    const QString prefix = ram ? QStringLiteral("R_") : QStringLiteral("E_");
    const QString drive = ram ? QStringLiteral("R:") : QStringLiteral("E:");
    const QString name = row->text(1);
    // The form depends on the printer's features, and the first match wins. For a RAM font
    // "ABC.TTF" it is "R_ABC.TTF" by default, "R:R_ABC.TTF" with the first key and "R:ABC.TTF"
    // with the second.
    QString font = prefix + name;
    if (hasFtn(FTNNo_DownloadFonts_0_PrtTestTxt1))
        font = drive + prefix + name;
    else if (hasFtn(FTNNo_DownloadFonts_0_PrtTestTxt2))
        font = drive + name;
    const QByteArray codePage = hasFtn(FTNNo_DownloadFonts_0_PrtTestTxtCi1) ? "^CI14" : "^CI28";
    // Built before the job starts because it reads the text box, which belongs to the window's
    // thread.
    const QByteArray bytes =
        BuildZplFontSample(codePage, font, QStringList{ui->rtTestText->toPlainText()}, false);
    m_task->setView(ui->btnTestFont);
    m_task->start([this, bytes](const PortStage& c) {
        QString error;
        if (!OpenCurrentPortEx(error, false)) {
            c.afterEnd([error] { ShowBox(MsgIcon::Error, gErrTitle, error); });
            return;
        }
        // The result is kept in a local variable, so the message after ClosePort does not depend
        // on what closing does to gLastPortError.
        const int r = PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        gLastPortError = r;
        ClosePort();
        if (r != 0) c.afterEnd([this] { ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_WriteData")); });
    });
}

// ---- the dialog ----

TfrmDownFonts::TfrmDownFonts(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmDownFonts"));
    FormCreate();
}

TfrmDownFonts::~TfrmDownFonts() {
    FormDestroy();
}

void TfrmDownFonts::FormCreate() {
    frame = new TfraDownFonts(this);
    frame->setObjectName(QStringLiteral("fraDownFonts"));
    frame->move(0, 0);
    frame->show();
    setFixedSize(771, 509);
    // Has to follow setFixedSize, because rect() supplies half the dialog's size: 385 and 254 are
    // taken off the screen's centre.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    ApplyLanguage();
}

void TfrmDownFonts::FormDestroy() {
    // Deleted while the dialog is still whole, which also stops the frame's workers. The null
    // pointer is what reject tests.
    delete frame;
    frame = nullptr;
}

void TfrmDownFonts::ApplyLanguage() {
    setWindowTitle(GetLangText(gLangFileName, gLangId, QStringLiteral("btnT_Fonts")));
}

void TfrmDownFonts::reject() {
    // Qt routes Esc and the window's close button here as well, so a running job is cancelled
    // however the dialog is dismissed.
    if (frame) frame->Cancel();
    QDialog::reject();
}
