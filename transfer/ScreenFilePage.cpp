/*
 * Takes a screen file from choice to installation: Button1Click picks and checks a file,
 * Button4Click locks the window and calls start(), which turns the controls into a ScreenPlan,
 * that plan into a TransferJob, and hands the job to the worker. The worker's signals then drive
 * onProgress, onStatus and onFinished, which gives the window back. m_running ties these together:
 * it is set just before the worker starts, and reports that arrive once it is cleared are dropped.
 * Deleting a logo takes another path, a short PortTask started by Button5Click.
 */
#include "transfer/ScreenFilePage.h"

#include "app/MainWindowContext.h"
#include "app/PictureConvert.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "transfer/OpenDialog.h"
#include "transfer/ScreenFileJob.h"
#include "transfer/TransferStarters.h"
#include "transfer/ScreenFileServices.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The name comes from gQarnVar as long as that object exists, otherwise from gFtnModel.
QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : gFtnModel.get();
}

bool inList(const char* role, const QString& model) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

// Searches the whole tree below the parent by object name and type. A renamed or retyped control
// therefore throws while the page is being built, instead of leaving a null pointer for a later
// click.
template <class T> T* childOf(QWidget* parent, const char* name) {
    T* c = parent->findChild<T*>(QString::fromLatin1(name));
    if (!c) throw LablynError(QStringLiteral("The screen-file group has no control \"%1\".").arg(name));
    return c;
}

// Rounds up, so a started kilobyte counts: 1 and 1024 bytes give 1, 1025 bytes give 2. The upper
// bound keeps the cast to int from overflowing.
int kb(qint64 bytes) {
    return int(std::min<qint64>((bytes + 1023) / 1024, INT32_MAX));
}

// Progress bars take int while the worker reports 64-bit figures; negative values become 0 and
// oversized ones stop at the largest int.
int clampInt(qint64 v) {
    return int(std::clamp<qint64>(v, 0, INT32_MAX));
}

} // namespace

ScreenFilePage::ScreenFilePage(const MainWindowContext& w, TLockedControls& locks, QObject* owner)
    : QObject(owner), m_locks(locks) {
    c.window = w.window;
    c.group = w.control<QWidget>("grpDownScreenFile");
    c.tlbUtility = w.control<QWidget>("tlbUtility");
    c.pnlUtility = w.control<QWidget>("pnlUtility");
    c.pnlPrinter = w.control<QWidget>("pnlPrinter");
    c.grpCheckPrtFwVer = w.control<QWidget>("grpCheckPrtFwVer");
    c.grpDownloadEnvVar = w.control<QWidget>("grpDownloadEnvVar");
    c.grpDownDFU = w.control<QWidget>("grpDownDFU");
    c.btnSwtToTstPgm = w.control<QWidget>("btnSwtToTstPgm");
    c.ComboBox1 = childOf<QComboBox>(c.group, "ComboBox1");
    c.cmbDFUType = childOf<QComboBox>(c.group, "cmbDFUType");
    c.lblDFUType = childOf<QLabel>(c.group, "lblDFUType");
    c.lLID = childOf<QLabel>(c.group, "lLID");
    c.Label6 = childOf<QLabel>(c.group, "Label6");
    c.lU = childOf<QLabel>(c.group, "lU");
    c.Edit1 = childOf<QLineEdit>(c.group, "Edit1");
    c.Edit2 = childOf<QLineEdit>(c.group, "Edit2");
    c.Button1 = childOf<QPushButton>(c.group, "Button1");
    c.Button4 = childOf<QPushButton>(c.group, "Button4");
    c.Button5 = childOf<QPushButton>(c.group, "Button5");
    c.ProgressBar1 = childOf<QProgressBar>(c.group, "ProgressBar1");
    c.pU = childOf<QProgressBar>(c.group, "pU");
    c.Button4->setText(CurrentLangText("msgDL"));
    c.Button4->setEnabled(false); // until a file is chosen

    // While any job holds the port the starters are greyed; the running download's button cancels it.
    m_task = new PortTask(this);
    auto* starters = new TransferStarters(this, [this](QWidget* w) {
        return w == m_task->cancelButton() || (m_running && w == c.Button4);
    });
    starters->add({c.Button4, c.Button5});
    // Every click is offered to the port task first. If the task takes it as its cancel, the
    // handler is not run, so pressing the button of a running deletion does not start a second
    // one.
    auto guarded = [this](QPushButton* b, const char* tag, void (ScreenFilePage::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, b, tag, fn] {
            if (m_task->cancelledBy(b)) return;
            SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); });
        });
    };
    guarded(c.Button1, "20200410_150101", &ScreenFilePage::Button1Click);
    guarded(c.Button4, "20200410_150201", &ScreenFilePage::Button4Click);
    guarded(c.Button5, "20200410_150301", &ScreenFilePage::Button5Click);
    // activated fires for a choice by the user, not for setCurrentIndex, so code that changes the
    // entry itself has to call ComboBox1Change as well.
    connect(c.ComboBox1, &QComboBox::activated, this,
            [this] { SlotGuard("20200410_150401", [this] { ComboBox1Change(); }); });
    // The block figures are known only after the worker has prepared the job. Until then both are
    // 0 and onProgress counts in bytes.
    connect(&m_xfer, &TransferWorker::prepared, this, [this](int count, int kbPerBlock) {
        m_blockCount = count;
        m_kbPerBlock = kbPerBlock;
    });
    connect(
        &m_xfer, &TransferWorker::progress, this,
        [this](qint64 bytes, qint64 total, int, double, int blocks) { onProgress(bytes, total, blocks); });
    connect(&m_xfer, &TransferWorker::status, this,
            [this](qint64 value, qint64 total, bool first) { onStatus(value, total, first); });
    connect(&m_xfer, &TransferWorker::finished, this, [this](TransferOutcome o, const QString& m) {
        SlotGuard("20200410_150501", [&] { onFinished(o, m); });
    });
    // Brings the visible controls in line with the entry the form starts with.
    ComboBox1Change();
}

// The order matters: the signals are cut first so that no late report reaches a page being torn
// down, then the download is cancelled and the deletion task removed, and the lock is released
// last, when nothing uses the port for this page.
ScreenFilePage::~ScreenFilePage() {
    disconnect(&m_xfer, nullptr, this, nullptr);
    m_xfer.Cancel();
    delete m_task; // stops its work before the controls go
    m_lock.reset();
}

// m_running stays set here on purpose of the end path: onFinished returns at once when it is
// false, so clearing it early would leave the window locked.
void ScreenFilePage::Stop() {
    // The download ends at its next step; its end shows the page idle again.
    if (m_running) m_xfer.Cancel();
}

void ScreenFilePage::ApplyLanguage() {
    c.Button4->setText(CurrentLangText(m_running ? "msgCC" : "msgDL"));
}

// The folder is made on first use and lives as long as the page; QTemporaryDir then removes it
// with its contents. A failed creation is kept too, so later calls return the empty string without
// another attempt, and callers must test for it.
QString ScreenFilePage::LogoFolder() const {
    if (!m_logoDir) {
        auto* self = const_cast<ScreenFilePage*>(this);
        self->m_logoDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/lablyn-logo-XXXXXX");
    }
    return m_logoDir->isValid() ? m_logoDir->path() + "/" : QString();
}

// Entry 0 offers the file type, entry 1 the logo id. m_running is read here as well, so callers
// that end a download must clear it before calling this.
void ScreenFilePage::ComboBox1Change() {
    const int entry = c.ComboBox1->currentIndex();
    c.lblDFUType->setVisible(entry == 0);
    c.cmbDFUType->setVisible(entry == 0);
    c.lLID->setVisible(entry == 1);
    c.Edit2->setVisible(entry == 1);
    // Deleting a logo belongs to the logo entry only.
    c.Button5->setVisible(entry == 1 && !m_running);
}

bool ScreenFilePage::logoFits(const QString& png) {
    // The reader takes the dimensions without the picture being decoded into an image first. Width
    // is tested before height, so a picture too large both ways gives one box; a size equal to the
    // limit passes.
    const QSize size = QImageReader(png).size();
    if (size.width() > kLogoMaxWidth) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_E_PTW"));
        return false;
    }
    if (size.height() > kLogoMaxHeight) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_E_PTH"));
        return false;
    }
    return true;
}

// Button4 is switched off before the checks and on again only in the last line, so every early
// return leaves the new file unsendable.
void ScreenFilePage::Button1Click() {
    const int entry = c.ComboBox1->currentIndex();
    // The dialog is created once and reused; the main window owns it.
    if (!dlgOpen) dlgOpen = new QFileDialog(c.window);
    const QString filter = entry == 1   ? QStringLiteral("*.bmp;*.jpg;*.gif;*.png|*.bmp;*.jpg;*.gif;*.png|")
                           : entry == 2 ? QStringLiteral("*.bin|*.bin|")
                                        : QStringLiteral("*.img;*.bin|*.img;*.bin|");
    const QString path = RunOpenDialog(*dlgOpen, filter);
    // A cancelled dialog changes nothing: the former file and the state of its download button
    // stay.
    if (path.isEmpty()) return;
    c.Edit1->setText(QDir::toNativeSeparators(path));
    for (QWidget* w : std::initializer_list<QWidget*>{c.ProgressBar1, c.Label6, c.lU, c.pU})
        w->hide();
    // The new file has to pass the checks below before it can be sent.
    c.Button4->setEnabled(false);
    // This conversion only proves that the picture can be read and is small enough. The bytes that
    // are sent are produced afresh by logoImage when the download starts.
    if (entry == 1) {
        const QString folder = LogoFolder();
        if (folder.isEmpty() || !SI2P(path, folder + "CBT.png")) return;
        if (!logoFits(folder + "CBT.png")) return;
    }
    if (!fitsFreeStore(path)) return;
    c.Button4->setEnabled(true);
}

// A file exactly as large as the free store still fits: with 1000 bytes free, 1000 pass and 1001
// are refused. It is asked at the choice and again in start().
bool ScreenFilePage::fitsFreeStore(const QString& path) {
    // The printer's own figure; before any storage query there is none to refuse by.
    if (!gPrinterFreeRead || QFileInfo(path).size() <= gPrinterFreeBytes.load()) return true;
    ShowBox(MsgIcon::Error, gWarnTitle, CurrentLangText("_E_MRS"));
    return false;
}

void ScreenFilePage::Button4Click() {
    if (m_running) {
        Stop(); // the sender hears it between the pieces of its write; the port is closed then
        return;
    }
    // Refused before anything is locked, so this return has nothing to undo.
    if (RefuseWhilePortHeld()) return;
    // Everything else that talks to the printer waits while this runs.
    m_locks.ClearLockedControls();
    // Each control is recorded with its present enabled state, which has to be read before the
    // lock takes hold. Button4 is left out because it is the cancel button during the download,
    // and Button5 is hidden by start() instead.
    for (QWidget* w :
         {c.tlbUtility, c.pnlUtility, c.pnlPrinter, c.grpCheckPrtFwVer, c.grpDownloadEnvVar, c.grpDownDFU,
          c.btnSwtToTstPgm, static_cast<QWidget*>(c.ComboBox1), static_cast<QWidget*>(c.cmbDFUType),
          static_cast<QWidget*>(c.Edit1), static_cast<QWidget*>(c.Button1)})
        m_locks.AddLockedControl(w, w->isEnabled());
    m_lock.emplace(m_locks);
    // On success the lock outlives this method and is released in onFinished or endRun. On failure
    // it goes here, and the caption is set back because start() may already have changed it to the
    // cancel text.
    if (!start()) {
        m_lock.reset();
        c.Button4->setText(CurrentLangText("msgDL"));
    }
}

// Returns true only with the worker running. All checks come before the group is changed, so a
// refusal up to BuildScreenJob leaves the progress controls as they were.
bool ScreenFilePage::start() {
    const QString model = currentModel();
    const int entry = c.ComboBox1->currentIndex();
    // Display resources: the printer's port type is remembered, and some models want a word first.
    if (entry == 0 && c.cmbDFUType->currentIndex() == 1) {
        // Has to be set before the plan is built, because fixedBlockPause below reads it in the
        // same call.
        if (gGlobalVar) gGlobalVar->ChosenPortType = 1;
        if (FtnIsSupportedByModel(FTNNo_LcdScreenRes_DownBeforeTipStyle__01_IsY, model))
            ShowBox(MsgIcon::Information, gMsgTitle, CurrentLangText("Lang_All_00210249_11"));
    }
    // The file and, for a logo, its id.
    const QString path = QDir::fromNativeSeparators(c.Edit1->text().trimmed());
    if (path.isEmpty()) return false;
    const QString id = c.Edit2->text().trimmed();
    if (entry == 1 && id.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("mNID"));
        return false;
    }
    // The free figure may have changed since the file was chosen.
    if (!fitsFreeStore(path)) return false;
    // The plan of the download: what the model does before, during and after the blocks.
    ScreenPhase = 0;
    const ScreenKind kind = ScreenKindOf(entry, c.cmbDFUType->currentIndex());
    ScreenFileKind = int(kind);
    ScreenPlan plan;
    plan.kind = kind;
    plan.path = path;
    plan.name = QFileInfo(path).fileName();
    plan.id = id;
    plan.model = model;
    plan.generation1 = ProtocolGen == 1;
    plan.logoDownloadList = inList("ScreenLogoDownload", model);
    plan.ownStartWait = FtnIsSupportedByModel(FTNNo_Down_LcdResources_Wait01_Type01, model);
    // All conditions must hold together. With ChosenPortType 1 and ConnPortType 2 a waiting model
    // gets the fixed pause; with ConnPortType 3 the port's own pause remains.
    plan.fixedBlockPause = plan.ownStartWait && gGlobalVar && gGlobalVar->ChosenPortType == 1 &&
                           (gGlobalVar->ConnPortType == 1 || gGlobalVar->ConnPortType == 2);
    plan.longEndPause = inList("ScreenLongPause", model);
    // Decides how the job ends. A kind that leaves both finishAtOnce and endThenFinish false goes
    // on to the end command and then the installation reports; labeller firmware sends the end
    // command but waits for no report, whatever the model.
    switch (kind) {
    case ScreenKind::DisplayFirmware:
        plan.finishAtOnce =
            FtnIsSupportedByModel(FTNNo_Down_LcdFirmware__AfterStage01FinishCmd__Type01, model);
        break;
    case ScreenKind::DisplayResources:
        plan.finishAtOnce =
            FtnIsSupportedByModel(FTNNo_Down_LcdResources__AfterStage01FinishCmd__Type01, model);
        break;
    case ScreenKind::LabellerFirmware:
        plan.endThenFinish = true;
        break;
    case ScreenKind::Logo:
    case ScreenKind::RfidFirmware:
        plan.finishAtOnce = inList("ScreenLogoFinish", model);
        break;
    }
    if (!plan.generation1 && kind == ScreenKind::RfidFirmware) {
        // No start command is known for it in this generation: nothing is sent.
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("Lang_Xfer_NoRfidStart"));
        return false;
    }
    // A logo goes as the picture the printer takes.
    if (kind == ScreenKind::Logo) {
        if (IsDebugMode())
            AskBox(MsgIcon::Question, gMsgTitle, QString::fromUtf8("test - set pic file type？"),
                   MsgButtons::YesNo, MsgAnswer::Yes);
        // The image replaces only the bytes to send; path and name in the plan remain those of the
        // chosen file.
        if (!logoImage(plan.image)) return false;
    }
    TransferJob job;
    // A refusal has already had its box, so nothing is shown here.
    if (!BuildScreenJob(plan, Timing, job)) return false;
    // The group shows the download running.
    c.Button4->setText(CurrentLangText("msgCC"));
    // A provisional range from the data size, replaced by the first progress report. It is at
    // least 1 because a QProgressBar with the range 0 to 0 shows a busy animation.
    c.ProgressBar1->setMaximum(std::max(1, kb(job.state.gXferData.Size())));
    c.ProgressBar1->setValue(0);
    c.Label6->setText(CurrentLangText("Lang_Word_Waiting"));
    c.ProgressBar1->show();
    c.Label6->show();
    // Cleared because ScreenDownloadFinished appends to this text and the first report of later
    // generations leaves it untouched.
    c.lU->clear();
    c.pU->setValue(0);
    c.Button5->hide();
    m_generation1 = plan.generation1;
    // Otherwise the figures of the previous download would scale this one's progress until the
    // worker has prepared the job.
    m_blockCount = m_kbPerBlock = 0;
    job.closeHeldOpenFirst = true; // on the worker: a port held open for others is closed first
    m_running = true; // before the start: the holder's change finds Button4 as the download's cancel
    m_running = m_xfer.Start(std::move(job));
    // The worker refused the job: the group is restored here, the caption and the lock by
    // Button4Click.
    if (!m_running) {
        for (QWidget* w : std::initializer_list<QWidget*>{c.ProgressBar1, c.Label6})
            w->hide();
        ComboBox1Change();
    }
    return m_running;
}

// The chosen logo as the bitmap the printer takes: converted again from the
// file (any picture kind), measured, then written as a 24-bit BMP.
bool ScreenFilePage::logoImage(QByteArray& bitmap) {
    // Works from the path now in Edit1 rather than from the PNG made at the choice, so a path
    // edited afterwards is the one converted, as it is the one start() puts in the plan.
    const QString folder = LogoFolder();
    if (folder.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_E_IC"));
        return false;
    }
    const QString png = folder + "CBT.png", bmp = folder + "logo.bmp";
    // Measured before the BMP is written; both calls show their own box when they fail.
    if (!SI2P(QDir::fromNativeSeparators(c.Edit1->text().trimmed()), png) || !logoFits(png)) return false;
    if (!ConvertPngToBmp(png, bmp, 1.0f)) return false;
    QFile f(bmp);
    const bool read = f.open(QIODevice::ReadOnly);
    if (read) bitmap = f.readAll();
    f.close();
    // Only the bytes are needed from here on, so the bitmap is removed whether or not it could be
    // read. The PNG stays in the folder until the next conversion replaces it.
    QFile::remove(bmp);
    if (!read || bitmap.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_E_IC"));
        return false;
    }
    return true;
}

void ScreenFilePage::trace() {
    const QString line = QStringLiteral("Timer1Timer____x - enter____x");
    TestWindowLog(line);
    WriteDebugLog(line);
}

void ScreenFilePage::onProgress(qint64 bytes, qint64 total, int blocks) {
    if (!m_running) return; // a report on its way when the download was cancelled
    trace();
    // In KB of whole blocks, as the printer's block size counts them; by the
    // bytes themselves only when a block is smaller than 1 KB.
    const bool byBlocks = m_kbPerBlock > 0;
    // Example with blocks of 4 KB: 10 blocks give a maximum of 40, and 3 sent blocks a position of
    // 12, even if the last block is not full. Without a block size, 2100 of 5000 bytes show as 3
    // of 5.
    const int maximum = byBlocks ? clampInt(qint64(m_blockCount) * m_kbPerBlock) : kb(total);
    const int position = byBlocks ? clampInt(qint64(blocks) * m_kbPerBlock) : kb(std::min(bytes, total));
    c.ProgressBar1->setMaximum(std::max(1, maximum));
    // QProgressBar ignores a value outside its range, so an uncapped position would leave the bar
    // standing where it was.
    c.ProgressBar1->setValue(std::min(position, c.ProgressBar1->maximum()));
    c.Label6->setText(FillProgressText(CurrentLangText("ProgressInfo"), position, maximum));
    c.ProgressBar1->show();
    c.Label6->show();
}

void ScreenFilePage::onStatus(qint64 value, qint64 total, bool first) {
    if (!m_running) return; // a report on its way when the download was cancelled
    trace();
    ScreenPhase = -1;
    // The range is set before the value, since a value above the old maximum would be ignored.
    c.pU->setMaximum(std::max(1, clampInt(total)));
    // In generation 1 the first report already brings its figures to the display. Otherwise the
    // first one only reveals the empty label and the bar, and figures appear from the second on.
    // The text shows the value as reported, while the bar is capped at the total.
    if (m_generation1 || !first) {
        const char* key = m_generation1 ? "UInfo1" : "UInfo";
        c.lU->setText(FillProgressText(CurrentLangText(key), value, total));
        c.pU->setValue(clampInt(std::min(value, total)));
    }
    c.lU->show();
    c.pU->show();
}

void ScreenFilePage::ScreenDownloadFinished() {
    c.Button4->setText(CurrentLangText("msgDL"));
    c.lU->setText(c.lU->text() + CurrentLangText("mDS"));
    for (QWidget* w : std::initializer_list<QWidget*>{c.ProgressBar1, c.Label6, c.lU, c.pU})
        w->hide();
    // Set directly from the entry; the other controls that depend on the entry have not changed
    // during the download.
    c.Button5->setVisible(c.ComboBox1->currentIndex() == 1);
}

// Every end (finish, failure, cancel) gives the window back and leaves the port closed.
void ScreenFilePage::endRun() {
    // Must come before ComboBox1Change below, which keeps the delete button hidden as long as a
    // download is running.
    m_running = false;
    m_lock.reset();
    c.Button4->setText(CurrentLangText("msgDL"));
    for (QWidget* w : std::initializer_list<QWidget*>{c.ProgressBar1, c.Label6, c.lU, c.pU})
        w->hide();
    ComboBox1Change();
}

// The first end wins: later ones find m_running false and return. In both branches the lock is
// released before a box opens, so the controls are already given back while the message is on
// screen. A cancelled download ends without any box.
void ScreenFilePage::onFinished(TransferOutcome outcome, const QString& message) {
    if (!m_running) return;
    if (outcome == TransferOutcome::Succeeded) {
        m_running = false;
        ScreenDownloadFinished();
        m_lock.reset();
        ShowBox(MsgIcon::Information, gMsgTitle, message);
        return;
    }
    endRun();
    if (outcome == TransferOutcome::Failed) ShowBox(MsgIcon::Error, gErrTitle, message);
}

void ScreenFilePage::Button5Click() {
    const QString id = c.Edit2->text().trimmed();
    if (id.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("mNID"));
        return;
    }
    // A non-empty refusal text means the id cannot go into a command. Its wording is not shown;
    // the box names the id instead.
    if (!ScreenTextRefusal(id, Codepage::current()).isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("Lang_Xfer_BadFileName").replace("{0}", id));
        return;
    }
    if (RefuseWhilePortHeld()) return;
    // Taken from the edit and converted here, so the port work below gets plain bytes and touches
    // no control.
    const QByteArray value = Codepage::toAnsi(id);
    // 0: sent; 1: the port did not open (its box follows); 2: the write failed.
    auto result = std::make_shared<int>(1);
    // Both lambdas share the result and the error text, which therefore outlive this method.
    auto error = std::make_shared<QString>();
    m_task->setView(c.Button5);
    // The first function does the port work, the second turns its result into a box. An opened
    // port with a failed write, for example, leaves 2 and leads to "_Err_WriteData".
    m_task->start(
        [value, result, error](const PortStage&) {
            // Leaves the result at its starting value 1, and there is no open port to close.
            if (!OpenCurrentPortEx(*error, false)) return;
            *result = SendDoValue(CmdWord("lcd_logo_eraser"), value) == 0 ? 0 : 2;
            // Reached after a failed write as well, so the port does not stay open.
            ClosePort();
            gPortOpen = 0;
        },
        [result, error] {
            if (*result == 1)
                ShowBox(MsgIcon::Error, gErrTitle, *error);
            else if (*result == 2)
                ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_Err_WriteData"));
            else
                ShowBox(MsgIcon::Information, gWarnTitle, CurrentLangText("msgDS"));
        });
}
