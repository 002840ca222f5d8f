/*
 * Lets the user choose a screen file, checks it and sends it to the printer, and also reads the
 * storage figures and deletes a stored logo. Two helpers do the port work: m_xfer carries the
 * download and m_task the short jobs, with results coming back through signals or an end callback.
 * A download runs from btnDownloadClick through start(), which builds the job and locks the
 * controls, to onFinished, which calls toIdle and then reads the figures again. m_running decides
 * which role the download button has, and m_freeBytes from GetSpace limits what btnSFClick
 * accepts.
 */
#include "transfer/FormScreen.h"

#include "app/mdlConstLangV.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "transfer/OpenDialog.h"
#include "transfer/ScreenFileJob.h"
#include "transfer/ScreenFileServices.h"
#include "transfer/StoredFileCommands.h"
#include "transfer/TransferStarters.h"

#include "ui_FormScreen.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>

namespace {

// Progress bars take int, the transfer counts in qint64: 3,000,000,000 becomes 2,147,483,647 and a
// negative value becomes 0 instead of wrapping.
int clampInt(qint64 v) {
    return int(std::clamp<qint64>(v, 0, INT32_MAX));
}

} // namespace

Tfrm_Screen::Tfrm_Screen(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tfrm_Screen>()), m_task(new PortTask(this)) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // While any job holds the port the starters are greyed; the running download's button cancels it.
    auto* starters = new TransferStarters(this, [this](QWidget* w) {
        return w == m_task->cancelButton() || (m_running && w == ui->btnDownload);
    });
    // btnSF and ComboBox1 are not registered here; start() and toIdle() switch those two
    // themselves.
    starters->add({ui->btnDownload, ui->Button1});
    auto click = [this](QAbstractButton* b, const char* tag, void (Tfrm_Screen::*fn)()) {
        connect(b, &QAbstractButton::clicked, this, [this, b, tag, fn] {
            // A click that cancels the task's own job is used up here, so it does not also start
            // the button's normal action.
            if (m_task->cancelledBy(b)) return;
            SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); });
        });
    };
    click(ui->btnSF, "20200525_181101", &Tfrm_Screen::btnSFClick);
    click(ui->btnDownload, "20200525_181201", &Tfrm_Screen::btnDownloadClick);
    click(ui->Button1, "20200525_181301", &Tfrm_Screen::Button1Click);
    click(ui->btnClose, "20200525_181401", &Tfrm_Screen::btnCloseClick);
    // The activated signal comes from a user's choice, not from setCurrentIndex, so FormShow has
    // to call ComboBox1Change itself.
    connect(ui->ComboBox1, &QComboBox::activated, this,
            [this] { SlotGuard("20200525_181601", [this] { ComboBox1Change(); }); });
    // The bar counts blocks of 1024 bytes, the unit in which start() sets its maximum.
    connect(&m_xfer, &TransferWorker::progress, this, [this](qint64, qint64, int, double, int blocks) {
        ui->proDFU->setValue(blocks);
        ui->lblProgressInfo->setText(
            FillProgressText(CurrentLangText("ProgressInfo"), blocks, ui->proDFU->maximum()));
    });
    connect(&m_xfer, &TransferWorker::status, this,
            [this](qint64 value, qint64 total, bool first) { onStatus(value, total, first); });
    connect(&m_xfer, &TransferWorker::finished, this, [this](TransferOutcome o, const QString& m) {
        SlotGuard("20200525_181701", [&] { onFinished(o, m); });
    });
    FormCreate();
}

Tfrm_Screen::~Tfrm_Screen() {
    // Disconnected before the cancel, so a finished signal from the ending transfer cannot reach a
    // dialog that is being torn down.
    disconnect(&m_xfer, nullptr, this, nullptr);
    m_xfer.Cancel();
    // As a child object it would otherwise be deleted by the QObject base destructor, after the ui
    // member is gone.
    delete m_task; // stops its work before the controls go
}

void Tfrm_Screen::FormCreate() {
    const QString icon = gAppDir + "icon/icon16.ico";
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
    // The logo name label and edit box share the place of the firmware type controls;
    // ComboBox1Change shows one pair and hides the other.
    ui->lLID->move(ui->lblDFUType->pos());
    ui->Edit2->move(ui->cmbDFUType->pos());
}

void Tfrm_Screen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not reset the entry or ask the printer again.
    if (!event->spontaneous()) SlotGuard("20200525_181801", [this] { FormShow(); });
}

// The texts come first because InitLanguage fills the boxes whose entry is then chosen. GetSpace
// only starts its reading here; the figures appear when the task ends.
void Tfrm_Screen::FormShow() {
    InitLanguage();
    GetSpace();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblProgressInfo, ui->proDFU, ui->lU, ui->pU})
        w->hide();
    ui->ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
    ApplyLanguageFont(this);
}

void Tfrm_Screen::InitLanguage() {
    setWindowTitle(CurrentLangText("FormScreen_Caption"));
    ui->btnDownload->setText(CurrentLangText(m_running ? "msgCC" : "msgDL"));
    ui->lblDFUType->setText(CurrentLangText("lblDFUType"));
    ui->lblSelectFile->setText(CurrentLangText("lblSelectFile"));
    ui->lLID->setText(CurrentLangText("FormScreen_lLID"));
    ui->Label1->setText(CurrentLangText("FormScreen_Label1"));
    ui->pnl1->setTitle(CurrentLangText("FormScreen_pnl1"));
    ui->btnClose->setText(CurrentLangText("FormRTC_btnClose"));
    ui->Button1->setText(CurrentLangText("FormScreen_btnDel"));
    // An empty box reports index -1, which becomes entry 0. Otherwise the current entry survives
    // the clearing and refilling below.
    const int entry = std::max(0, ui->ComboBox1->currentIndex());
    ui->ComboBox1->clear();
    ui->ComboBox1->addItems({CurrentLangText("FormScreen_pct1"), CurrentLangText("FormScreen_pct2")});
    ui->ComboBox1->setCurrentIndex(entry);
    ui->cmbDFUType->clear();
    ui->cmbDFUType->addItems({CurrentLangText("cmbDFUType_Item2"), CurrentLangText("cmbDFUType_Item3")});
    ui->cmbDFUType->setCurrentIndex(0);
    m_UInfo = CurrentLangText("UInfo");
    m_mDS = CurrentLangText("mDS");
    m_mNID = CurrentLangText("mNID");
    m_E_PTW = CurrentLangText("_E_PTW");
    m_E_PTH = CurrentLangText("_E_PTH");
}

// Entry 1 is the logo. The delete button also depends on m_running, so this has to run again
// whenever that flag changes back.
void Tfrm_Screen::ComboBox1Change() {
    const bool logo = ui->ComboBox1->currentIndex() == 1;
    ui->lblDFUType->setVisible(!logo);
    ui->cmbDFUType->setVisible(!logo);
    ui->lLID->setVisible(logo);
    ui->Edit2->setVisible(logo);
    ui->Label1->setVisible(logo);
    ui->Button1->setVisible(logo && !m_running);
}

bool Tfrm_Screen::SI2P(const QString& source, const QString& target) {
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::SI2P(source, target);
}

// The folder is made at the first need and removed together with the dialog, since QTemporaryDir
// deletes its directory when destroyed. An empty result means it could not be made, and callers
// test for that.
QString Tfrm_Screen::LogoFolder() {
    if (!m_logoDir) m_logoDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/lablyn-logo-XXXXXX");
    return m_logoDir->isValid() ? m_logoDir->path() + "/" : QString();
}

// The reading is shared by both callbacks: the first fills it on the worker without touching a
// control, the second shows it. `then` runs after the figures, which lets onFinished hold back its
// message until the label is up to date.
void Tfrm_Screen::GetSpace(std::function<void()> then) {
    struct Reading {
        bool opened = false;
        QString used, free;
    };
    auto r = std::make_shared<Reading>();
    m_task->setView(nullptr);
    const bool started = m_task->start(
        [r](const PortStage&) {
            QString error;
            if (!OpenCurrentPortEx(error, false)) return;
            r->opened = true;
            DrainInput();
            GetVal(CmdWord("use_capacity"), r->used);
            // The free figure is asked for only after the used one was answered, so a silent
            // printer is not waited for twice.
            if (!r->used.isEmpty()) GetVal(CmdWord("remain_capacity"), r->free);
            ClosePort();
            gPortOpen = 0;
        },
        [this, r, then] {
            showSpace(r->opened, r->used, r->free);
            if (then) then();
        });
    // A task that was refused does not run its end callback, so `then` is called here and the
    // caller's follow-up is not lost.
    if (!started && then) then();
}

// A port that did not open is reported, while a missing figure leaves the label as it is without a
// message. A used figure that cannot be formatted is shown raw, but a bad free figure ends the
// update and keeps the earlier m_freeBytes.
void Tfrm_Screen::showSpace(bool opened, const QString& used, const QString& free) {
    if (!opened) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_Err_OpenPort"));
        return;
    }
    if (used.isEmpty() || free.isEmpty()) return;
    QString error;
    QString usedText = FormatIntText(used, &error);
    if (!error.isEmpty()) {
        ShowBox(MsgIcon::Information, gMsgTitle, error);
        usedText = used;
    }
    error.clear();
    QString freeText = FormatIntText(free, &error);
    bool ok = false;
    // The number is parsed from the printer's raw text, not from the formatted one. Text such as
    // "12 KB" fails here even when the formatter raised no error, and then NotANumberText supplies
    // the message.
    const qint64 freeBytes = free.trimmed().toLongLong(&ok);
    if (!error.isEmpty() || !ok) {
        ShowBox(MsgIcon::Information, gMsgTitle, error.isEmpty() ? NotANumberText(free) : error);
        return;
    }
    // The dialog keeps the printer's own figure; the program-wide one belongs to the storage queries.
    m_freeBytes = freeBytes;
    ui->lblSpace->setText(SpaceInfoText(CurrentLangText("SpaceInfo"), freeText, usedText));
    ui->lblSpace->show();
}

// Both limits are inclusive: a picture exactly kLogoMaxWidth wide passes. Width is tested first,
// so a picture too large both ways gives one message.
bool Tfrm_Screen::logoFits(const QString& png) {
    const QSize size = QImageReader(png).size();
    if (size.width() > kLogoMaxWidth) {
        ShowBox(MsgIcon::Error, gErrTitle, m_E_PTW);
        return false;
    }
    if (size.height() > kLogoMaxHeight) {
        ShowBox(MsgIcon::Error, gErrTitle, m_E_PTH);
        return false;
    }
    return true;
}

void Tfrm_Screen::btnSFClick() {
    const bool logo = ui->ComboBox1->currentIndex() == 1;
    // The dialog object is kept for later choices and deleted with its parent.
    if (!dlgOpen) dlgOpen = new QFileDialog(this);
    const QString path =
        RunOpenDialog(*dlgOpen, logo ? QStringLiteral("*.bmp;*.jpg;*.gif;*.png|*.bmp;*.jpg;*.gif;*.png|")
                                     : QStringLiteral("*.img|*.img|"));
    // A cancelled choice leaves the earlier file and the state of the download button untouched.
    if (path.isEmpty()) return;
    ui->txtFileName->setText(QDir::toNativeSeparators(path));
    m_fileName = QFileInfo(path).fileName();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblProgressInfo, ui->proDFU, ui->lU, ui->pU})
        w->hide();
    // Switched off before the checks and on again only after the last one, so each early return
    // below leaves a refused file without a start button.
    ui->btnDownload->setEnabled(false);
    if (logo) {
        const QString folder = LogoFolder();
        if (folder.isEmpty() || !SI2P(path, folder + "CBT.png") || !logoFits(folder + "CBT.png")) return;
    }
    // A negative m_freeBytes means the storage is unknown and skips the check. With 1,000,000
    // bytes free, a file of 1,000,000 passes and one of 1,000,001 is refused.
    if (m_freeBytes >= 0 && QFileInfo(path).size() > m_freeBytes) {
        ShowBox(MsgIcon::Error, gWarnTitle, CurrentLangText("_E_MRS"));
        return;
    }
    ui->btnDownload->setEnabled(true);
}

// The logo image of the converted "CBT.png": its header names the size and
// whether it carries transparency; the dots come from the loaded picture.
bool Tfrm_Screen::logoImage(QByteArray& image) {
    const QString folder = LogoFolder();
    if (folder.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_E_IC"));
        return false;
    }
    // Converted again from the file named now: the last conversion may be of
    // an earlier choice (the entry can change after a file was chosen).
    const QString png = folder + "CBT.png";
    if (!SI2P(QDir::fromNativeSeparators(ui->txtFileName->text().trimmed()), png)) return false;
    QFile f(png);
    QByteArray head;
    // The PNG signature and the complete header chunk data end at byte 29, so 32 bytes are enough
    // for the size and colour type.
    if (f.open(QIODevice::ReadOnly)) head = f.read(32);
    f.close();
    const PngHead h = ParsePngHead(head);
    const QImage picture(png, "png");
    // BuildLogoImage gets both the header and the decoded picture, so the two must agree on the
    // size before it is called.
    if (!h.ok || picture.isNull() || picture.width() != int(h.width) || picture.height() != int(h.height)) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_E_IC"));
        return false;
    }
    if (!logoFits(png)) return false;
    image = BuildLogoImage(picture, h);
    return true;
}

// One button starts and cancels. When start() returns false, toIdle puts the controls back,
// whether it stopped at an early check or after locking them.
void Tfrm_Screen::btnDownloadClick() {
    if (m_running) {
        stop(); // the port is closed on the way out
        return;
    }
    if (RefuseWhilePortHeld()) return;
    if (!start()) toIdle();
}

// Returns whether the worker is running. The input checks and the job come first, so a refusal
// there happens before the controls are locked.
bool Tfrm_Screen::start() {
    const bool logo = ui->ComboBox1->currentIndex() == 1;
    const QString id = ui->Edit2->text().trimmed();
    if (logo && id.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, m_mNID);
        return false;
    }
    const QString path = QDir::fromNativeSeparators(ui->txtFileName->text().trimmed());
    if (path.isEmpty()) return false;
    Phase = 0;
    // The logo entry wins over the hidden type box: it gives 2 whatever cmbDFUType holds.
    // Otherwise type index 1 gives 1, and index 0 gives 0.
    Kind = logo ? 2 : ui->cmbDFUType->currentIndex() == 1 ? 1 : 0;
    ScreenPlan plan;
    plan.kind = logo        ? ScreenKind::Logo
                : Kind == 1 ? ScreenKind::DisplayResources
                            : ScreenKind::DisplayFirmware;
    plan.path = path;
    // m_fileName is filled by btnSFClick; while it is empty the name is taken from the path in the
    // text field.
    plan.name = m_fileName.isEmpty() ? QFileInfo(path).fileName() : m_fileName;
    plan.id = id;
    plan.dialog = true;
    plan.startReadBytes = logo ? 2 : 5;
    if (logo) {
        if (!logoImage(plan.image)) return false;
        plan.logoCapacityLimit = 0;
    }
    TransferJob job;
    if (!BuildScreenJob(plan, Timing, job)) return false;
    const qint64 size = job.state.gXferData.Size();
    ui->btnDownload->setText(CurrentLangText("msgCC"));
    // Rounds up to whole blocks: 2500 bytes give (2500 + 1023) / 1024 = 3. The minimum of 1
    // matters because Qt draws a bar with the range 0 to 0 as a busy indicator.
    ui->proDFU->setMaximum(std::max(1, clampInt((size + 1023) / 1024)));
    ui->proDFU->setValue(0);
    ui->lblProgressInfo->setText(CurrentLangText("Lang_Word_Waiting"));
    ui->proDFU->show();
    ui->lblProgressInfo->show();
    ui->lU->clear();
    ui->Button1->hide();
    // The entry and the file must not change while the job is sending; toIdle gives both controls
    // back.
    ui->ComboBox1->setEnabled(false);
    ui->btnSF->setEnabled(false);
    // Running before the start: the holder's change finds the button as the download's cancel.
    m_running = true;
    // The real result replaces the early true, so a refused start leaves the dialog not running.
    m_running = m_xfer.Start(std::move(job));
    return m_running;
}

void Tfrm_Screen::stop() {
    // Both end at their next step; the download's end shows the dialog idle again.
    m_task->cancel();
    if (m_running) m_xfer.Cancel();
}

void Tfrm_Screen::toIdle() {
    // Cleared first, because ComboBox1Change below shows the delete button only when nothing is
    // running.
    m_running = false;
    ui->btnDownload->setText(CurrentLangText("msgDL"));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblProgressInfo, ui->proDFU, ui->lU, ui->pU})
        w->hide();
    ui->ComboBox1->setEnabled(true);
    ui->btnSF->setEnabled(true);
    ComboBox1Change();
}

// The first report only brings up the second bar with its range; later ones fill in the text and
// value. The value is capped at the total because QProgressBar ignores a value beyond its maximum:
// 120 of 100 shows as 100.
void Tfrm_Screen::onStatus(qint64 value, qint64 total, bool first) {
    Phase = -1;
    ui->pU->setMaximum(std::max(1, clampInt(total)));
    if (!first) {
        ui->lU->setText(FillProgressText(m_UInfo, value, total));
        ui->pU->setValue(clampInt(std::min(value, total)));
    }
    ui->lU->show();
    ui->pU->show();
}

void Tfrm_Screen::onFinished(TransferOutcome outcome, const QString& message) {
    // An end that arrives after the dialog was already set idle is ignored.
    if (!m_running) return;
    // Idle comes before the message boxes, which block until they are closed. A cancelled download
    // gets no message.
    toIdle();
    if (outcome == TransferOutcome::Succeeded) {
        ui->btnDownload->setText(CurrentLangText("FormDownloadFont_btnDownload"));
        ui->lU->setText(ui->lU->text() + m_mDS);
        // The text is captured by value, since the box opens after this slot has returned and its
        // reference parameter is gone.
        GetSpace([message] { ShowBox(MsgIcon::Information, gMsgTitle, message); });
    } else if (outcome == TransferOutcome::Failed) {
        ShowBox(MsgIcon::Error, gErrTitle, message);
    }
}

void Tfrm_Screen::Button1Click() {
    const QString id = ui->Edit2->text().trimmed();
    if (id.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, m_mNID);
        return;
    }
    // ScreenTextRefusal gives an empty text for an accepted name; the test uses the same code page
    // that toAnsi then encodes with.
    if (!ScreenTextRefusal(id, Codepage::current()).isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("Lang_Xfer_BadFileName").replace("{0}", id));
        return;
    }
    if (RefuseWhilePortHeld()) return;
    const QByteArray value = Codepage::toAnsi(id);
    // Starting at 1 lets the work simply return when the port does not open. The number is shared
    // because this method ends before either callback needs it.
    auto result = std::make_shared<int>(1); // 1: the port did not open; 0: sent; else the write failed
    m_task->setView(ui->Button1);
    m_task->start(
        [value, result](const PortStage&) {
            QString error;
            if (!OpenCurrentPortEx(error, false)) return;
            *result = SendDoValue(CmdWord("lcd_logo_eraser"), value) == 0 ? 0 : 2;
            // The port is closed after a failed write too, since the result is only judged in the
            // end callback.
            ClosePort();
            gPortOpen = 0;
        },
        [result] {
            if (*result == 1)
                ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_Err_OpenPort"));
            else if (*result != 0)
                ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("_Err_WriteData"));
            else
                ShowBox(MsgIcon::Information, gWarnTitle, CurrentLangText("msgDS"));
        });
}

void Tfrm_Screen::btnCloseClick() {
    close();
}

// Closing the dialog ends a running download first: nothing outlives it.
void Tfrm_Screen::closeEvent(QCloseEvent* event) {
    stop();
    QDialog::closeEvent(event);
}

// Qt ends a dialog through reject() on the Escape key, so the running work has to be stopped on
// this way out as well.
void Tfrm_Screen::reject() {
    stop();
    QDialog::reject();
}
