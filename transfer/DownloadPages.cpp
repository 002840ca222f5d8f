/*
 * Sends files chosen on the window's pages to the printer and shows how it went. A click becomes a
 * TransferJob that `start` gives to m_worker, and a picture that needs converting passes through
 * m_converter first. The job's callbacks run on the worker and leave their readings in a shared
 * Findings, which `finished` shows on the window's thread. m_runningKind names the transfer under
 * way and selects the controls for its progress. After a success other than a picture command,
 * `refresh` reads the printer's listings as a separate port job on m_task, which also lists and
 * deletes stored PDF files.
 */
#include "transfer/DownloadPages.h"

#include "app/MainWindowContext.h"
#include "app/PictureConvert.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/Worker.h"
#include "core/XferPackets.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/DownloadNames.h"
#include "transfer/FilesPage.h"
#include "transfer/LanguageDownload.h"
#include "transfer/ListingTexts.h"
#include "transfer/OpenDialog.h"
#include "transfer/TransferStarters.h"
#include "transfer/XferBlockSize.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

constexpr const char* kFiles = "pnlFiles";
constexpr const char* kFont = "pnlFont";
constexpr const char* kPdf = "pnlPDF";
constexpr const char* kCsv = "pnlTemplate";
constexpr const char* kRfid = "pnlRFID";

// The controls of each kind: page, button, path field, progress label and bar.
struct KindRow {
    const char* kind;
    const char* page;
    const char* button;
    const char* path;
    const char* label;
    const char* bar;
};
// The first three kinds share one set of controls, so looking up "bitmaps" gives the button of the
// whole files page. The kind strings are more than keys: startBlocks also uses them for the
// announcement and for the command word sent to the printer.
constexpr KindRow kKinds[] = {
    {"bitmaps", kFiles, "btnDLFile", "txtFilePath", "Label9", "ProgressBar2"},
    {"labels", kFiles, "btnDLFile", "txtFilePath", "Label9", "ProgressBar2"},
    {"autoform", kFiles, "btnDLFile", "txtFilePath", "Label9", "ProgressBar2"},
    {"fonts", kFont, "btnDLFont", "txtFilePath_F", "lblProgressInfo_F", "proDLFont"},
    {"application", kPdf, "btnDLPDF", "txtFilePath_PDF", "lblProgressInfo_PDF", "proDLPDF"},
    {"csv_file", kCsv, "btnDowmloadCSV", "txtFilePath_CSV", "lblProgressInfo_CSV", "proDLCSV"},
    {"rfid_firmware", kRfid, "btnDLRFID", "txtFilePath_RFID", "lblProgressInfo_RFID", "proDLRFID"},
};

// Each page's file chooser.
constexpr std::pair<const char*, const char*> kChoosers[] = {
    {kFiles, "Button7"}, {kPdf, "Button46"}, {kCsv, "Button48"}, {kRfid, "Button51"}};

// Gives null for an unknown or empty kind. With nothing running, a lookup by m_runningKind
// therefore finds no controls.
const KindRow* rowOf(const QString& kind) {
    for (const KindRow& r : kKinds)
        if (kind == QLatin1String(r.kind)) return &r;
    return nullptr;
}

bool inRole(const QString& model, const char* role) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

bool isTemplate(const QString& kind) {
    return kind == QLatin1String("labels") || kind == QLatin1String("autoform");
}

// `ok` is false when the file does not open and also when reading breaks off. In the second case
// the bytes read so far are still returned, so callers have to test `ok`. An empty file is no
// failure.
QByteArray readFile(const QString& path, bool& ok) {
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly);
    if (!ok) return {};
    QByteArray bytes = f.readAll();
    ok = f.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

// What the worker found before and after the blocks. Written by the worker
// only, and read on the window's thread once the transfer has ended.
struct DownloadPages::Findings {
    bool spaceRead = false; // the storage figures before the transfer
    FilesPage::SpaceReading space;
    bool tooLarge = false;     // larger than the free storage: nothing was sent
    bool freeUnread = false;   // the printer gave no free figure: nothing was sent
    bool unusable = false;     // the picture's command could not be made: nothing was sent
    bool picturesRead = false; // a picture's listing after the transfer
    FilesPage::PictureRead pictures;
    bool spaceAfterRead = false;
    FilesPage::SpaceReading spaceAfter;
};

// Throws when the page or the control is missing, for code that cannot go on without it.
// controlsOf is the lenient way and leaves null pointers instead.
template <class T> T* DownloadPages::c(const char* page, const char* name) const {
    QWidget* p = m_w.find<QWidget>(QString::fromLatin1(page));
    T* w = p ? p->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!w)
        throw LablynError(QStringLiteral("The window has no control \"%1\".").arg(QString::fromLatin1(name)));
    return w;
}

DownloadPages::DownloadPages(MainWindowContext& context, FilesPage& files, QObject* owner)
    : QObject(owner), m_w(context), m_files(files), m_task(new PortTask(this)),
      m_converter(new Worker(this)) {
    // The continuation is moved out and the member cleared before it runs, so it runs once.
    // m_converting stays true meanwhile, which makes btnDLFileClick ignore a click that comes in
    // while the continuation is still at work.
    connect(m_converter, &Worker::finished, this, [this] {
        m_converter->stop(); // the conversion has left: frees its thread
        auto next = std::move(m_afterConvert);
        m_afterConvert = nullptr;
        if (next) SlotGuard(QStringLiteral("20240905_270302"), next);
        m_converting = false; // after the transfer it leads to has started
        showChoosers();
    });
    connect(&m_worker, &TransferWorker::prepared, this, [this](int count, int kbPerBlock) {
        // The block size is known once the worker has asked the printer.
        m_kbPerBlock = std::max(1, kbPerBlock);
        const KindControls k = controlsOf(m_runningKind);
        if (!k.bar) return;
        // The bar counts kilobytes, not blocks: 10 blocks of 2 KB give a maximum of 20. The floor
        // of 1 matters because a Qt progress bar with the range 0 to 0 shows a busy animation.
        k.bar->setMaximum(std::max(count * m_kbPerBlock, 1));
        k.bar->setValue(0);
    });
    // After a cancel m_runningKind is empty, so a late signal finds no bar and changes nothing.
    // The value is held to the maximum because the last block may be counted in full.
    connect(&m_worker, &TransferWorker::progress, this, [this](qint64, qint64, int, double, int blocks) {
        const KindControls k = controlsOf(m_runningKind);
        if (!k.bar) return;
        k.bar->setValue(std::min(blocks * m_kbPerBlock, k.bar->maximum()));
        k.bar->show();
    });
    connect(&m_worker, &TransferWorker::text, this, [this](const QString& t) {
        const KindControls k = controlsOf(m_runningKind);
        if (!k.label) return;
        k.label->setText(t);
        k.label->show();
    });
    connect(&m_worker, &TransferWorker::finished, this, [this](TransferOutcome o, const QString& message) {
        SlotGuard(QStringLiteral("20240821_260101"), [&] { finished(o, message); });
    });

    // While any job holds the port the starters are greyed; the running one's own button cancels it.
    m_starters = new TransferStarters(this, [this](QWidget* w) {
        // Two buttons can be the cancel of what runs: the one m_task was started from, and the one
        // of the running transfer's kind.
        return w == m_task->cancelButton() ||
               (!m_runningKind.isEmpty() && w == controlsOf(m_runningKind).button);
    });
    // Finds a button on its page and wires it, and passes over one the window does not have. A
    // starter is also handed to m_starters, which greys it while the port is held. `tag` is kept
    // as a bare pointer, which works because the calls below pass string literals.
    auto click = [this](const char* page, const char* name, const char* tag, bool starter, auto handler) {
        QWidget* p = m_w.find<QWidget>(QString::fromLatin1(page));
        auto* b = p ? p->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
        if (!b) return;
        if (starter) m_starters->add(b);
        connect(b, &QAbstractButton::clicked, this, [this, b, tag, handler] {
            // Comes before the handler: a click on the button whose port job is running only
            // cancels that job and must not start another.
            if (m_task->cancelledBy(b)) return;
            SlotGuard(QString::fromLatin1(tag), [&] { handler(b); });
        });
    };
    click(kFiles, "btnDLFile", "20240821_260102", true, [this](QAbstractButton* b) { btnDLFileClick(b); });
    click(kFiles, "Button7", "20240821_260103", false, [this](QAbstractButton*) { Button7Click(); });
    click(kFont, "btnDLFont", "20240821_260104", true, [this](QAbstractButton*) { btnDLFontClick(); });
    click(kPdf, "btnDLPDF", "20240821_260105", true, [this](QAbstractButton*) { btnDLPDFClick(); });
    click(kPdf, "Button46", "20240821_260106", false, [this](QAbstractButton*) { OpenPDFFilePath(); });
    // The three buttons share one handler, which tells them apart by their object names.
    for (const char* b : {"btnGetPDF", "btnDelPDF", "btnDelAllPDF"})
        click(kPdf, b, "20240821_260107", true, [this](QAbstractButton* s) { btnGetPDFClick(s); });
    click(kCsv, "btnDowmloadCSV", "20240821_260108", true,
          [this](QAbstractButton*) { btnDowmloadCSVClick(); });
    click(kCsv, "Button48", "20240821_260109", false, [this](QAbstractButton*) { OpenCSVFilePath(); });
    click(kRfid, "btnDLRFID", "20240821_260110", true, [this](QAbstractButton*) { btnDLRFIDClick(); });
    click(kRfid, "Button51", "20240821_260111", false, [this](QAbstractButton*) { Button51Click(); });
}

DownloadPages::~DownloadPages() {
    // Only asks the worker to stop. Waiting for it and for the port job is done in Stop.
    m_worker.Cancel();
}

// Returns only after both users of the port, the listing jobs and the transfer, have been stopped.
void DownloadPages::Stop() {
    m_task->stopAndWait();
    m_worker.StopAndWait();
}

void DownloadPages::ApplyLanguage() {
    // Writes the running button's cancel caption again in the language now loaded. With nothing
    // running there is no caption to restore here.
    if (!m_runningKind.isEmpty()) setRunning(m_runningKind, true);
}

QString DownloadPages::text(const char* key) const {
    return m_files.text(key);
}

// Falls back to gFtnModel while gQarnVar does not exist.
QString DownloadPages::model() const {
    return gQarnVar ? gQarnVar->GetPrtModelName() : gFtnModel.get();
}

// Each pointer may be null, and all are for an unknown kind or a missing page, so callers test the
// ones they use.
DownloadPages::KindControls DownloadPages::controlsOf(const QString& kind) const {
    KindControls k;
    const KindRow* r = rowOf(kind);
    if (!r) return k;
    QWidget* p = m_w.find<QWidget>(QString::fromLatin1(r->page));
    if (!p) return k;
    k.button = p->findChild<QAbstractButton*>(QString::fromLatin1(r->button));
    k.path = p->findChild<QLineEdit*>(QString::fromLatin1(r->path));
    k.label = p->findChild<QLabel*>(QString::fromLatin1(r->label));
    k.bar = p->findChild<QProgressBar*>(QString::fromLatin1(r->bar));
    return k;
}

QString DownloadPages::fileTypeKind() const {
    const int type = c<QComboBox>(kFiles, "cmbFileType")->currentIndex();
    if (type == m_files.FileTypeImageIndex) return QStringLiteral("bitmaps");
    if (type == m_files.FileTypeTemplateIndex) return QStringLiteral("labels");
    // An index that is neither the picture nor the template entry counts as "autoform".
    return QStringLiteral("autoform");
}

void DownloadPages::showChoosers() {
    const KindRow* running = rowOf(m_runningKind);
    for (const auto& [page, name] : kChoosers) {
        QWidget* p = m_w.find<QWidget>(QString::fromLatin1(page));
        auto* chooser = p ? p->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
        if (!chooser) continue;
        // A page's file chooser is off while a transfer of that page runs, and the one on the
        // files page also during a conversion. The state is worked out from m_runningKind and
        // m_converting, so this has to be called after either has changed.
        const bool busy = (running && qstrcmp(running->page, page) == 0) || (m_converting && page == kFiles);
        chooser->setEnabled(!busy);
    }
}

void DownloadPages::setRunning(const QString& kind, bool running) {
    showChoosers();
    const KindControls k = controlsOf(kind);
    if (!k.button) return;
    // The caption set depends on m_picture, so the code that ends a transfer calls this before
    // clearing that flag. In the other order a picture's button would get the captions of the
    // block downloads.
    if (m_picture) // the printer-language picture keeps the captions of its own
        k.button->setText(text(running ? "msgCC" : "msgDL"));
    else
        k.button->setText(
            text(running ? "FormDownloadFont_btnDownloadCancel" : "FormDownloadFont_btnDownload"));
}

void DownloadPages::hideProgress(const QString& kind) {
    const KindControls k = controlsOf(kind);
    if (k.label) k.label->hide();
    if (k.bar) k.bar->hide();
}

bool DownloadPages::refuseWhenBusy() const {
    return RefuseWhilePortHeld();
}

bool DownloadPages::badName(const QString& name) const {
    ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_BadFileName").replace(QLatin1String("{0}"), name));
    return false;
}

void DownloadPages::cancel() {
    const QString kind = m_runningKind;
    // The worker stops at its next step and leaves the port closed; the port
    // stays held (the starters greyed) until it has. Its report is dropped.
    m_worker.Cancel();
    // The cancelled transfer still sends its `finished` signal later. The count lets `finished`
    // recognise that report, although m_runningKind is already empty.
    ++m_cancelled;
    // Called while m_picture still has its value, because the caption depends on it.
    setRunning(kind, false);
    m_runningKind.clear();
    m_fontStream = false;
    m_picture = false;
    // Drops the window's reference only. The job's callbacks hold the same object through their
    // own pointers, so the worker can go on writing to it until it stops.
    m_findings.reset();
    hideProgress(kind);
    showChoosers();
    m_starters->refresh();
}

// Callers set m_picture and m_findings first, as `finished` relies on both. A refused start puts
// all of this state back and returns false.
bool DownloadPages::start(const QString& kind, TransferJob job, bool fontStream) {
    // Running before the start: the holder's change finds this kind's button as its cancel.
    m_runningKind = kind;
    m_fontStream = fontStream;
    if (!m_worker.Start(std::move(job))) {
        // A converted picture's button got its busy caption at the click, before this start, and
        // has to be set back. The other kinds have not changed theirs yet.
        if (m_picture) setRunning(kind, false);
        m_runningKind.clear();
        m_fontStream = false;
        m_picture = false;
        m_findings.reset();
        showChoosers();
        m_starters->refresh();
        return false;
    }
    setRunning(kind, true);
    const KindControls k = controlsOf(kind);
    if (k.bar) {
        // The bar stands at 0 of 1 until `prepared` brings the real number of blocks.
        k.bar->setMaximum(1);
        k.bar->setValue(0);
    }
    m_starters->refresh();
    return true;
}

// ---------------------------------------------------------------- start

void DownloadPages::btnDLFontClick() {
    // Tested first because the DPL branch below does not pass through btnDLFileClick, where the
    // other kinds are cancelled.
    if (m_runningKind == QLatin1String("fonts")) {
        cancel();
        return;
    }
    // The list that also shows the font id the stream carries.
    if (inRole(model(), "DplFont") && gPrinterLanguage == QLatin1String("dpl")) {
        DownloadFontByStandard();
        return;
    }
    // btnDLFileClick takes the kind from this member unless the files page's button was clicked,
    // so it has to be set before the call.
    DownloadKind = QStringLiteral("fonts");
    btnDLFileClick(c<QAbstractButton>(kFont, "btnDLFont"));
}

void DownloadPages::btnDLPDFClick() {
    // With a transfer running the click goes on even if the path field has been emptied, as it may
    // be meant as a cancel. The CSV and RFID buttons follow the same rule.
    if (c<QLineEdit>(kPdf, "txtFilePath_PDF")->text().isEmpty() && !Running()) return;
    DownloadKind = QStringLiteral("application");
    btnDLFileClick(c<QAbstractButton>(kPdf, "btnDLPDF"));
}

void DownloadPages::btnDowmloadCSVClick() {
    if (c<QLineEdit>(kCsv, "txtFilePath_CSV")->text().isEmpty() && !Running()) return;
    DownloadKind = QStringLiteral("csv_file");
    btnDLFileClick(c<QAbstractButton>(kCsv, "btnDowmloadCSV"));
}

void DownloadPages::btnDLRFIDClick() {
    if (c<QLineEdit>(kRfid, "txtFilePath_RFID")->text().isEmpty() && !Running()) return;
    DownloadKind = QStringLiteral("rfid_firmware");
    btnDLFileClick(c<QAbstractButton>(kRfid, "btnDLRFID"));
}

// The common entry of the block downloads. The order of the tests matters: a click during a
// conversion does nothing, then the running button cancels, and only after that are the path and
// the port looked at. A picture leaves for downloadStandardPPL unless its form is Packet.
void DownloadPages::btnDLFileClick(QAbstractButton* sender) {
    if (m_converting) return; // the picture is being converted: its transfer follows
    // The button found for "bitmaps" stands for the whole files page. The kind is then read from
    // the file type list and not from what an earlier page left in DownloadKind.
    const bool filesPage = sender && sender == controlsOf(QStringLiteral("bitmaps")).button;
    // The running page's button alone cancels; every other start waits for it.
    if (!m_runningKind.isEmpty() && controlsOf(m_runningKind).button == sender) {
        cancel();
        return;
    }
    if (filesPage) DownloadKind = fileTypeKind();
    const QString kind = DownloadKind;
    const KindControls k = controlsOf(kind);
    if (!k.path || k.path->text().isEmpty()) return;
    if (refuseWhenBusy()) return;
    const QString path = k.path->text();
    if (QWidget* filesPanel = m_w.find<QWidget>(QString::fromLatin1(kFiles)))
        if (auto* ppl = filesPanel->findChild<QComboBox*>(QStringLiteral("cmbPPL")); ppl && ppl->count() > 0)
            ppl->setCurrentIndex(0);
    if (filesPage) gXferFileName = FileNamePart(path).toUpper();

    const QString m = model();
    const int generation = ProtocolGen.load();
    if (kind == QLatin1String("bitmaps") &&
        PictureLanguageChoice(m, gPrinterLanguage, generation) != PictureForm::Packet) {
        downloadStandardPPL(path);
        return;
    }

    // Names: announced (generation 1) and downloaded (any other).
    QString announced = FileNamePart(path);
    QString download = announced;
    if (kind == QLatin1String("fonts")) {
        QComboBox* memory = c<QComboBox>(kFont, "cmbFontID");
        // RAM is recognised by the entry's text, and the index test keeps an empty selection from
        // matching. In generation 2, "arial.ttf" becomes "R_arial.ttf" with RAM chosen and
        // "E_arial.ttf" otherwise. startBlocks then puts it in upper case.
        const bool ram = memory->currentIndex() >= 0 && memory->currentText() == m_files.FontMemRamText();
        const FontFileNames n = BuildFontFileNames(path, ram, generation);
        announced = n.fileName;
        download = n.downloadName;
    }
    if (!FileCanBeSent(path)) return;
    // The other kinds are sent straight from their file, so no bytes are passed along.
    if (kind != QLatin1String("bitmaps")) return startBlocks(kind, path, announced, download, {});
    // A picture goes as its converted BMP, made on a worker first.
    announced = ChangeFileExt(announced, QStringLiteral(".bmp"));
    download = ChangeFileExt(download, QStringLiteral(".bmp"));
    // The folder is not used here, but convertThen keeps it alive during this call, so the BMP
    // still exists while it is read. Its bytes go into the job, and the folder may vanish
    // afterwards.
    convertThen(path, [this, kind, path, announced, download](const std::shared_ptr<QTemporaryDir>&,
                                                              const QString& bmp) {
        bool ok = false;
        const QByteArray bytes = readFile(bmp, ok);
        if (!ok) {
            ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_FileUnusable").replace("{0}", bmp));
            return;
        }
        startBlocks(kind, path, announced, download, bytes);
    });
}

// Builds and starts a transfer in blocks. `picture` is used for "bitmaps" alone; other kinds are
// opened from `path`. Both names come in because the generation is read here, and it decides which
// of them counts: `announced` for 1, `download` for any other.
void DownloadPages::startBlocks(const QString& kind, const QString& path, QString announced, QString download,
                                const QByteArray& picture) {
    const QString m = model();
    const int generation = ProtocolGen.load();
    TransferJob job;
    TransferState& s = job.state;
    if (kind == QLatin1String("bitmaps"))
        s.gXferData.SetBytes(picture);
    else if (!OpenTransferFile(s.gXferData, path))
        return;
    s.gXferFileSize = s.gXferData.Size();

    TransferTiming timing = Timing;
    // Generation 1 announces size, kind and name and then sends packets with a CRC. Any other
    // opens with a download command and sends numbered blocks. In both branches the name is
    // brought to its final form before NameFitsDownload sees it, so the length tested is the
    // length sent.
    if (generation == 1) {
        if (isTemplate(kind))
            announced = TemplateAnnouncedName(announced, inRole(m, "TemplateNoZplSuffixGen1Models"));
        announced = announced.toUpper();
        if (!NameFitsDownload(announced)) return void(badName(announced));
        job.format = TransferJob::Format::CrcPackets;
        job.packetHeader = PacketHeader("file");
        job.packetPauseKind.clear();
        job.readTries = timing.packetReadTries;
        job.readIntervalMs = timing.packetReadIntervalMs;
        job.opening = TransferJob::Opening::Announcement;
        // A PDF is announced by its size alone, with the kind and the name left empty.
        job.announcement = kind == QLatin1String("application")
                               ? BuildFileInfoAnnouncement(s.gXferFileSize, {}, {})
                               : BuildFileInfoAnnouncement(s.gXferFileSize, kind, announced);
        gXferFileName = announced;
    } else {
        // A template "label1.prn" becomes "LABEL1.ZPL.PRN"; other names are only put in upper
        // case.
        download = isTemplate(kind) ? TemplateDownloadName(download) : download.toUpper();
        if (!NameFitsDownload(download)) return void(badName(download));
        job.format = TransferJob::Format::NumberedBlocks;
        job.readTries = timing.blockReadTries;
        job.readIntervalMs = timing.blockReadIntervalMs;
        job.opening = TransferJob::Opening::DownloadStart;
        job.kindWord = CmdWord(kind.toLatin1().constData());
        job.downloadName = download;
        gXferFileName = download;
    }
    // The job carries its own copy of the name, because the global is written again by the next
    // click.
    s.gXferFileName = gXferFileName;
    job.countRule = TransferState::CountRule::RoundUp;
    job.atLeastOneBlock = true;
    job.openPort = true;
    job.closePort = true;
    job.finishWait = true;
    job.timing = timing;
    job.texts = XferTexts::Load();

    // On the worker, once the port is open: the storage figures (a file larger
    // than the free storage goes nowhere) and the block size the printer takes.
    auto findings = std::make_shared<Findings>();
    // What the callback needs from the model lists and the texts is fetched here, on the window's
    // thread, and captured by value. The callback itself uses neither the window object nor a
    // control.
    const bool versionRead = InVersionReadList(m);
    const qint64 size = s.gXferFileSize;
    const QString badSize = text("Lang_Xfer_BadBlockSize");
    job.prepare = [findings, m, generation, versionRead, size, badSize](XferExchange& x, TransferState& st,
                                                                        QString& message) {
        // Bytes left from earlier traffic would otherwise be read as the start of the storage
        // answer.
        DrainInput();
        findings->space = FilesPage::ReadSpace(m, generation);
        findings->spaceRead = true;
        // Only a figure the printer gave now can refuse a file; without one nothing goes.
        const std::optional<qint64> free = FilesPage::FreeFigure(findings->space);
        if (!free) {
            findings->freeUnread = true;
            return false;
        }
        // A file exactly as large as the free storage still goes.
        if (size > *free) {
            findings->tooLarge = true;
            return false;
        }
        // Generation 1 asks for the pack length. Any other works the size out from the model and,
        // for the models in the version list, the version read now; the beta version is passed as
        // a function for the callee to call. 1024 stands until one of them has answered.
        int32_t b = 1024;
        if (generation == 1)
            b = ReadPackLength(1024);
        else
            b = GetDownloadPacketSize(m, versionRead ? ReadVersion() : QString(),
                                      [] { return ReadVersionBeta(); });
        // The queries above take time, so a cancel is looked for once more before the size is
        // judged. It returns without a message, as there is nothing to explain.
        if (x.Cancelled()) return false;
        // The size has to be usable and the state has to accept it. If either fails, the message
        // names the number, so the user sees what the printer asked for.
        if (UsablePacketSize(b) && st.Start(b, TransferState::CountRule::RoundUp)) return true;
        message = QString(badSize).replace("{0}", QString::number(b));
        return false;
    };
    // Both members are set before `start`, since they shape the button's caption and the report in
    // `finished`.
    m_picture = false;
    m_findings = findings;
    start(kind, std::move(job), false);
}

// Converts `source` to a BMP in a temporary folder on a worker. The window's thread then calls
// `then` with the folder and the file, or `failed`, if given, when the conversion did not succeed.
void DownloadPages::convertThen(
    const QString& source,
    std::function<void(const std::shared_ptr<QTemporaryDir>& folder, const QString& bmp)> then,
    std::function<void()> failed) {
    bool number = false;
    // toFloat reads the C locale, so "0.5" halves the picture while "0,5" is no number. Text that
    // is no number, zero and negative values all mean the original size.
    float scale = c<QComboBox>(kFiles, "cmbImageTimes")->currentText().toFloat(&number);
    if (!number || scale <= 0) scale = 1.0f;
    const int maxWidth = gMaxImageWidthDots.load();
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) return;
    const QString bmp = folder->filePath(QStringLiteral("CBT.bmp"));
    // Written by the worker and read by the continuation only after the worker's `finished`
    // signal, so no lock is needed.
    auto ok = std::make_shared<bool>(false);
    // The conversion holds no port: its boxes (a picture that does not read,
    // one too wide) reach the window from the worker.
    m_afterConvert = [folder, bmp, ok, then = std::move(then), failed = std::move(failed)] {
        if (*ok)
            then(folder, bmp);
        else if (failed)
            failed();
    };
    // Set before the worker starts, so that a second click is already ignored and the files page's
    // chooser goes grey.
    m_converting = true;
    showChoosers();
    m_converter->start(QStringLiteral("ERRNO:20240905_270301"), [source, bmp, scale, maxWidth,
                                                                 ok](const std::atomic<bool>&) {
        // The width is checked on the picture's own size first: nothing wider is converted.
        *ok = ConvertImageToBmp(source, bmp, scale, maxWidth) && CheckBitmapWidth(bmp, maxWidth);
    });
}

// ---------------------------------------------------------------- finishing

void DownloadPages::finished(TransferOutcome outcome, const QString& message) {
    // The report of a cancelled transfer is used up here and must not touch the members below,
    // because they no longer belong to it. Apart from the two boxes nothing is shown: the controls
    // were reset when the user cancelled.
    if (m_cancelled > 0) {
        --m_cancelled; // the report of a transfer the user cancelled
        // Unless its last block had gone: the file is in the printer, and that is said.
        if (outcome == TransferOutcome::Succeeded && !message.isEmpty())
            ShowBox(MsgIcon::Information, gMsgTitle, message);
        // Otherwise what went may sit in the printer under the file's name.
        if (outcome == TransferOutcome::Cancelled)
            ShowBox(MsgIcon::Warning, gMsgTitle, m_worker.StoppedText());
        return;
    }
    // The state is copied and cleared before a box opens below. Should a new transfer start while
    // a box is up, it finds the members free, and the rest of this function still works on its own
    // copies.
    const QString kind = m_runningKind;
    const bool fontStream = m_fontStream;
    const bool picture = m_picture;
    const std::shared_ptr<Findings> findings = std::move(m_findings);
    if (kind.isEmpty()) return;
    // Has to come before m_picture is cleared, as the caption depends on that flag.
    setRunning(kind, false);
    m_runningKind.clear();
    m_fontStream = false;
    m_picture = false;
    showChoosers();
    // A reading without a free figure is told once, by the box below.
    if (findings && findings->spaceRead && !findings->freeUnread) m_files.ShowSpace(findings->space);
    if (outcome == TransferOutcome::Cancelled) {
        hideProgress(kind);
        return;
    }
    if (outcome == TransferOutcome::Failed) {
        hideProgress(kind);
        // The causes found by `prepare` come first, because nothing was sent in those cases. The
        // write-error text goes in front of the message only for the two raw streams, the DPL font
        // and the picture command. A picture whose command could not be made has a full message
        // already.
        if (findings && findings->freeUnread)
            ShowBox(MsgIcon::Error, gErrTitle, FilesPage::FreeUnreadText(findings->space));
        else if (findings && findings->tooLarge)
            ShowBox(MsgIcon::Error, gWarnTitle, text("_E_MRS"));
        else
            ShowBox(MsgIcon::Error, gErrTitle,
                    fontStream || (picture && !(findings && findings->unusable))
                        ? text("_Err_WriteData") + "\r\n" + message
                        : message);
        return;
    }
    if (picture) {
        // The listing came on the transfer's port: only a listing the printer answered confirms it
        // (the box below says when it did not).
        if (findings && findings->picturesRead) m_files.ShowPictures(findings->pictures, false);
        hideProgress(kind);
        // The picture command gets no answer of its own. A listing that was not read is therefore
        // an error for the user, even though the whole command was written.
        if (!m_files.ImageListRead) {
            ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_NotListed"));
            return;
        }
        if (findings && findings->spaceAfterRead) m_files.ShowSpace(findings->spaceAfter);
        ShowBox(MsgIcon::Information, gMsgTitle, text("_DownloadSuccess"));
        return;
    }
    // "dplfont" exists only for `refresh`: it asks for the font listing as the proof of success,
    // which a block transfer does not need.
    refresh(fontStream ? QStringLiteral("dplfont") : kind, text("_DownloadSuccess"));
}

// Reads the listing that belongs to `kind` and the storage figures, then shows `success`. The
// queries are taken on the window's thread and handed to the job by value, so the reads on the
// worker do not depend on the controls.
void DownloadPages::refresh(const QString& kind, const QString& success) {
    // Read on a job of its own, the same way the page's buttons read them.
    const QString m = m_files.Model();
    const int generation = ProtocolGen.load();
    const FilesPage::PictureQuery pictures = m_files.CurrentPictureQuery();
    FilesPage::FontQuery fonts = m_files.CurrentFontQuery();
    if (kind == QLatin1String("fonts")) fonts.dpl = false; // the packet listing after a block transfer
    const FilesPage::AutoQuery autos = m_files.CurrentAutoQuery();
    // Cleared first, so that `done` sees the result of this listing and not of one read earlier.
    if (kind == QLatin1String("dplfont")) m_files.FontListRead = false;
    // Runs on the port job's thread. The reads happen here, and each result is handed to afterEnd,
    // which shows it once the job has ended. An unopened port ends the job without a reading.
    auto work = [this, kind, m, generation, pictures, fonts, autos](const PortStage& job) {
        const TaskPort port(job);
        if (!port.ok()) return;
        auto space = [&] {
            const FilesPage::SpaceReading r = FilesPage::ReadSpace(m, generation);
            job.afterEnd([this, r] { m_files.ShowSpace(r); });
        };
        if (kind == QLatin1String("labels")) {
            space();
            const ListingAnswer answer = FilesPage::ReadTemplates();
            job.afterEnd([this, answer] { m_files.ShowTemplates(answer); });
        } else if (kind == QLatin1String("bitmaps")) {
            space();
            const FilesPage::PictureRead r = FilesPage::ReadPictures(pictures);
            job.afterEnd([this, r] { m_files.ShowPictures(r); });
        } else if (kind == QLatin1String("autoform")) {
            space();
            const FilesPage::AutoRead r = FilesPage::ReadAutoTemplates(autos);
            job.afterEnd([this, r] { m_files.ShowAutoTemplates(r); });
        } else if (kind == QLatin1String("fonts") || kind == QLatin1String("dplfont")) {
            // Nothing answers the DPL stream itself: only the printer's font listing confirms it.
            if (kind == QLatin1String("dplfont")) space();
            // After the DPL stream the box of the failed confirmation says it once.
            const FilesPage::FontRead r = FilesPage::ReadFonts(fonts);
            // The flag keeps ShowFonts from reporting a failed listing after a DPL stream, where
            // `done` reports it instead.
            const bool tell = kind == QLatin1String("fonts");
            job.afterEnd([this, r, tell] { m_files.ShowFonts(r, tell); });
            if (kind == QLatin1String("fonts")) space();
        } else if (kind == QLatin1String("application")) {
            const ListingAnswer answer = LoadPdfFileList();
            job.afterEnd([this, answer] { ShowPdfFiles(answer); });
            space();
        } else if (kind == QLatin1String("csv_file")) {
            const ListingAnswer answer = FilesPage::ReadCsvFiles();
            job.afterEnd([this, answer] { m_files.ShowCsvFiles(answer); });
            space();
        } else {
            space();
        }
    };
    // Tests FontListRead, so it relies on the ShowFonts call queued by the job having run before
    // it.
    auto done = [this, kind, success] {
        // "dplfont" has no row in kKinds; its progress controls are those of "fonts".
        const QString shown = kind == QLatin1String("dplfont") ? QStringLiteral("fonts") : kind;
        hideProgress(shown);
        if (kind == QLatin1String("dplfont") && !m_files.FontListRead) {
            ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_FontNotListed"));
            return;
        }
        hideProgress(QStringLiteral("bitmaps"));
        ShowBox(MsgIcon::Information, gMsgTitle, success);
    };
    // This job was started by no button, unlike the PDF actions, which pass the one clicked.
    m_task->setView(nullptr);
    if (!m_task->start(work, done)) hideProgress(kind);
}

// ---------------------------------------------------------------- printer language

void DownloadPages::downloadStandardPPL() {
    downloadStandardPPL(c<QLineEdit>(kFiles, "txtFilePath")->text());
}

// Settles the form and the name, then sends a PCX as it is or converts the picture first. The name
// test stands before the conversion because it needs only the name and the printer's current
// bytes.
void DownloadPages::downloadStandardPPL(const QString& path) {
    if (path.isEmpty()) return;
    if (!FileCanBeSent(path)) return;
    const QString m = model();
    const int generation = ProtocolGen.load();
    const PictureForm form = PictureLanguageChoice(m, gPrinterLanguage, generation);
    // By the suffix: "mypcx.png" is a PNG to convert.
    gXferFileName = FileNamePart(path).toUpper();
    // Only the last suffix counts: "logo.pcx.png" is converted.
    const bool pcx =
        QFileInfo(gXferFileName).suffix().compare(QLatin1String("pcx"), Qt::CaseInsensitive) == 0;
    // Only the EPL command takes PCX data, and there is no conversion from PCX for the other
    // forms.
    if (pcx && form != PictureForm::Epl) {
        ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_PcxNeedsEpl"));
        return;
    }

    // The name first: one the printer cannot take is refused before anything is done.
    QString name = gXferFileName;
    // For "logo.png", ZPL in generation 2 gives "LOGO.GRF", except for the exempt models, which
    // keep "LOGO.PNG". EPL gives "LOGO.PCX", since the data is sent as PCX.
    if (generation == 2 && form == PictureForm::Zpl && !inRole(m, "ImageGrfExemptModels"))
        name = ChangeFileExt(name, QStringLiteral(".GRF"));
    if (form == PictureForm::Epl && !pcx) name = ChangeFileExt(name, QStringLiteral(".PCX"));
    name = name.toUpper();
    if (!NameFitsLanguageDownload(name, CurrentDplBytes())) return void(badName(name));

    // A PCX needs no conversion. The folder passed here stays empty and merely fills the
    // parameter.
    if (pcx) return sendPicture(std::make_shared<QTemporaryDir>(), path, QString(), name, true);
    // Busy from the click: the picture is converted on a worker, then sent.
    QAbstractButton* button = c<QAbstractButton>(kFiles, "btnDLFile");
    // Set directly, because m_picture is not on yet and setRunning would choose the other
    // captions. The failure callback below sets the idle caption again.
    button->setText(text("msgCC"));
    // The converted picture's folder lives until the worker has built the command from it.
    convertThen(
        path,
        [this, path, name](const std::shared_ptr<QTemporaryDir>& folder, const QString& bmp) {
            sendPicture(folder, path, bmp, name, false);
        },
        [this, button] { button->setText(text("msgDL")); });
}

// Makes the one command that stores a picture and sends it as a raw stream. The names, the model's
// options and the texts are settled here; `prepare` builds the command on the worker, and
// `finishStep` reads the listing on the same port.
void DownloadPages::sendPicture(const std::shared_ptr<QTemporaryDir>& folder, const QString& path,
                                const QString& bmp, const QString& name, bool pcx) {
    const QString m = model();
    const int generation = ProtocolGen.load();
    const PictureForm form = PictureLanguageChoice(m, gPrinterLanguage, generation);
    const DplBytes dpl = CurrentDplBytes();
    const QByteArray ansiName = Codepage::toAnsi(name);

    // The command is built on the worker, from the converted picture (the
    // dots of a large picture make a command of half a megabyte).
    const QString bmpPath = bmp;
    auto findings = std::make_shared<Findings>();
    const bool topDown = inRole(m, "ImageTsplTopDownModels");
    // EPL alone gets a line end, which goes out after the picture data as the job's trailer.
    const QByteArray trailer = form == PictureForm::Epl ? QByteArray("\r\n") : QByteArray();
    const QString unusable = text("Lang_Xfer_FileUnusable").replace("{0}", path);
    // The one command goes out as it is, in pieces: the window shows how far
    // it is, and a cancel is seen between two pieces. Nothing answers it; the
    // printer's listing of its pictures confirms it.
    TransferJob job;
    job.state.gXferFileName = name;
    // At least 1, whatever PicturePieceBytes says: with pieces of 0 bytes the stream could not
    // advance. The pause is held at 0 or more in the same way.
    job.state.gXferBlockSize = std::max(1, PicturePieceBytes);
    job.countRule = TransferState::CountRule::RoundUp;
    job.format = TransferJob::Format::Raw;
    job.rawPauseMs = std::max(0, PicturePiecePauseMs);
    job.atLeastOneBlock = false;
    job.openPort = true;
    job.closePort = true;
    // Nothing answers the command, so there is no final answer to wait for. The listing in
    // finishStep takes that place.
    job.finishWait = false;
    job.trailer = trailer;
    job.timing = Timing;
    job.texts = XferTexts::Load();
    const int32_t piece = job.state.gXferBlockSize;
    // The copy capture includes the folder's shared pointer. This keeps the converted BMP on disk
    // until the job lets go of the callback. An unusable picture ends here, before a byte of the
    // command is sent.
    job.prepare = [=](XferExchange&, TransferState& st, QString& message) {
        QByteArray command;
        bool ok = true;
        try {
            switch (form) {
            case PictureForm::Zpl:
                command = ZplPictureCommand(ansiName, RasterOf(QImage(bmpPath)));
                break;
            case PictureForm::Dpl:
                // readFile sets `ok` by reference. A command made from a file that failed to read
                // is thrown away by the test after the switch.
                command = DplPictureCommand(ansiName, readFile(bmpPath, ok), dpl);
                break;
            case PictureForm::Epl: {
                QString file = path;
                // A picture that is not a PCX is saved as one next to the BMP and read back, so
                // both cases end in the same command. The folder removes the extra file with the
                // rest.
                if (!pcx) {
                    file = folder->filePath(QStringLiteral("TEST.PCX"));
                    SaveBitmapAsPcx(QImage(bmpPath), file);
                }
                command = EplPictureCommand(ansiName, readFile(file, ok));
                break;
            }
            case PictureForm::Tspl:
                command = TsplPictureCommand(ansiName, RasterOf(QImage(bmpPath)), topDown);
                break;
            // Packet has no command here. If it gets this far, it is refused like an unusable
            // picture.
            case PictureForm::Packet:
                ok = false;
                break;
            }
        } catch (...) {
            // An exception from a builder must not leave the worker's callback; it counts as a
            // picture that cannot be used.
            ok = false;
        }
        // An empty command is refused because it would otherwise count as a finished transfer of
        // nothing. 0x7FFF0000 is 65,536 below 2^31, so a size that passes fits a signed 32-bit
        // number.
        if (!ok || command.isEmpty() || command.size() > 0x7FFF0000) {
            findings->unusable = true;
            message = unusable;
            return false;
        }
        st.gXferData.SetBytes(command);
        st.gXferFileSize = st.gXferData.Size();
        // Clears what is still waiting on the port, so that old bytes do not end up in the listing
        // read after the command.
        DrainInput();
        return st.Start(piece, TransferState::CountRule::RoundUp);
    };
    const FilesPage::PictureQuery q = m_files.CurrentPictureQuery();
    // Runs on the worker while the port is still open. It returns true even without a listing,
    // since the data has gone, and leaves the verdict to `finished`. The storage is read only
    // after the listing came, as a printer that did not answer the first would only cost more
    // waiting.
    job.finishStep = [findings, q, m, generation](XferExchange&, TransferState&, QString&,
                                                  const std::function<void(qint64, qint64, bool)>&) {
        findings->pictures = FilesPage::ReadPictures(q);
        findings->picturesRead = true;
        if (findings->pictures.listing.read) {
            findings->spaceAfter = FilesPage::ReadSpace(m, generation);
            findings->spaceAfterRead = true;
        }
        return true;
    };
    m_picture = true;
    m_findings = findings;
    // `start` clears the flag when it refuses, and it must not stay set for the next block
    // transfer.
    if (!start(QStringLiteral("bitmaps"), std::move(job), false)) m_picture = false;
}

// Sends a font as one DPL stream that carries the id, the name and the font data. The file is read
// and the stream built before the job starts; only the storage check is left for the worker.
void DownloadPages::DownloadFontByStandard() {
    const QString path = c<QLineEdit>(kFont, "txtFilePath_F")->text();
    if (path.isEmpty()) return;
    if (refuseWhenBusy()) return;
    if (!FileCanBeSent(path)) return;
    const QFileInfo info(path);
    QString id = c<QLineEdit>(kFont, "txtId")->text().trimmed();
    // An empty id field means "51".
    if (id.isEmpty()) id = QStringLiteral("51");
    // The stream carries the name without its extension: "C:/f/arial.ttf" gives "ARIAL".
    const QString name = ChangeFileExt(FileNamePart(path), QString()).toUpper();
    const DplBytes dpl = CurrentDplBytes();
    if (!NameFitsLanguageDownload(name, dpl)) return void(badName(name));
    // The id is tested like the name, because both are set into the same stream.
    if (!NameFitsLanguageDownload(id, dpl)) return void(badName(id));
    bool ok = false;
    const QByteArray font = readFile(path, ok);
    if (!ok || font.size() > 0x7FFF0000) {
        ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_FileUnusable").replace("{0}", path));
        return;
    }
    gXferFileName = name;

    TransferJob job;
    job.state.gXferFileName = name;
    job.state.gXferData.SetBytes(DplFontStream(Codepage::toAnsi(id), Codepage::toAnsi(name), font, dpl));
    job.state.gXferBlockSize = 2048;
    job.countRule = TransferState::CountRule::DivPlusOne;
    job.format = TransferJob::Format::Raw;
    job.rawPauseMs = FontPieceMs;
    job.atLeastOneBlock = false;
    job.openPort = true;
    job.closePort = true;
    job.finishWait = false;
    job.timing = Timing;
    job.texts = XferTexts::Load();
    // The free figure as it is now, as for the other downloads, read on the worker.
    auto findings = std::make_shared<Findings>();
    const QString m = model();
    const int generation = ProtocolGen.load();
    // The size of the font file is compared with the free storage, not the slightly different size
    // of the stream built around it.
    const qint64 size = info.size();
    job.prepare = [findings, m, generation, size](XferExchange&, TransferState&, QString&) {
        findings->space = FilesPage::ReadSpace(m, generation);
        findings->spaceRead = true;
        const std::optional<qint64> free = FilesPage::FreeFigure(findings->space);
        // Of the two flags at most one is set, and `finished` picks its box by them. No message is
        // returned, as these boxes have texts of their own.
        findings->freeUnread = !free;
        findings->tooLarge = free && size > *free;
        return free && !findings->tooLarge;
    };
    m_picture = false;
    m_findings = findings;
    if (!start(QStringLiteral("fonts"), std::move(job), true)) return;
    // `start` has set m_runningKind to "fonts" by now, so this finds the font page's bar and
    // label.
    const KindControls k = controlsOf(m_runningKind);
    if (k.bar) k.bar->show();
    if (k.label) k.label->show();
}

// ---------------------------------------------------------------- choosers

QString DownloadPages::choose(QPointer<QFileDialog>& dialog, const char* objectName, const QString& filter) {
    // The dialog is kept for later calls. A QPointer turns null when its object is deleted, so a
    // dialog deleted with its parent window is made anew and not used again.
    if (!dialog) {
        dialog = new QFileDialog(m_w.window); // made on first use: costly to build
        dialog->setObjectName(QString::fromLatin1(objectName));
    }
    const QString path = RunOpenDialog(*dialog, filter);
    if (path.isEmpty()) return {};
    // The check returns the text of the refusal, or an empty string for a name that may be used. A
    // refused file counts like no choice, and the caller leaves its path field as it was.
    const QString refused = CheckAsciiFileName(FileNamePart(path));
    if (!refused.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, refused);
        return {};
    }
    return path;
}

void DownloadPages::Button7Click() {
    const bool picture = c<QComboBox>(kFiles, "cmbFileType")->currentIndex() == m_files.FileTypeImageIndex;
    const QString patterns =
        picture ? QStringLiteral("*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.pcx") : QStringLiteral("*.prn");
    const QString path = choose(m_dlgOpen, "dlgOpen", patterns + QLatin1Char('|') + patterns);
    if (path.isEmpty()) return;
    const QString name = FileNamePart(path);
    // The limit is in bytes of the ANSI code page and includes the extension. A name of 31 bytes
    // passes and one of 32 does not; a character that takes two bytes counts twice.
    if (Codepage::toAnsi(name).size() > 31) {
        QString message = text("Lang_Word_FileNameLenMax");
        const qsizetype at = message.indexOf(QLatin1String("%s"));
        // Only the first "%s" is filled, and a translation without one is shown as it stands.
        if (at >= 0) message.replace(at, 2, QStringLiteral("31"));
        ShowBox(MsgIcon::Error, gErrTitle, message);
        return;
    }
    // One dot is allowed: "label.prn" leaves "label" and passes, "my.label.prn" leaves "my.label"
    // and is refused.
    if (ChangeFileExt(name, QString()).contains(QLatin1Char('.'))) {
        ShowBox(MsgIcon::Error, gErrTitle, text("msgExcessSymbols"));
        return;
    }
    c<QLineEdit>(kFiles, "txtFilePath")->setText(path);
}

void DownloadPages::OpenPDFFilePath() {
    const QString path = choose(m_dlgOpen, "dlgOpen", QStringLiteral("*.*|*.*"));
    if (!path.isEmpty()) c<QLineEdit>(kPdf, "txtFilePath_PDF")->setText(path);
}

void DownloadPages::OpenCSVFilePath() {
    // The CSV page keeps a dialog of its own, while the other three choosers share m_dlgOpen.
    const QString path = choose(m_dlgOpenCSVset, "dlgOpenCSVset", QStringLiteral("*.csv|*.csv"));
    if (!path.isEmpty()) c<QLineEdit>(kCsv, "txtFilePath_CSV")->setText(path);
}

void DownloadPages::Button51Click() {
    const QString path = choose(m_dlgOpen, "dlgOpen", QStringLiteral("*.bin|*.bin"));
    if (!path.isEmpty()) c<QLineEdit>(kRfid, "txtFilePath_RFID")->setText(path);
}

// ---------------------------------------------------------------- PDF store

ListingAnswer DownloadPages::LoadPdfFileList() {
    // Touches no control, so the port jobs can call it on their worker. The result is shown by
    // ShowPdfFiles.
    return ReadTextListing(CmdWord("application"), false);
}

void DownloadPages::ShowPdfFiles(const ListingAnswer& answer) {
    // An answer that is not whole is reported and the old rows stay.
    if (!answer.whole()) return ShowListingNotRead(StoredList::Pdf, answer);
    QListWidget* list = c<QListWidget>(kPdf, "lvPDF");
    list->clear();
    // Splitting an empty text gives one empty string, which would show as a blank row.
    if (answer.text.isEmpty()) return;
    list->addItems(answer.text.split(QLatin1Char(',')));
}

// Serves the list, delete and delete-all buttons. The names are collected here, on the window's
// thread, because the job must not read the list control.
void DownloadPages::btnGetPDFClick(QObject* sender) {
    if (RefuseWhilePortHeld()) return;
    QListWidget* list = c<QListWidget>(kPdf, "lvPDF");
    const QString name = sender->objectName();
    QStringList names;
    if (name == QLatin1String("btnDelAllPDF")) {
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
    } else if (name == QLatin1String("btnDelPDF")) {
        QListWidgetItem* item = list->currentItem();
        if (item && item->isSelected()) names << item->text();
    }
    // A delete with no names goes on below, where the job opens the port, reads nothing and ends.
    if (name != QLatin1String("btnGetPDF") && !names.isEmpty()) return deletePdf(sender, names);
    const bool listing = name == QLatin1String("btnGetPDF");
    // The port is opened (and, with nothing to delete, closed again) on the worker.
    m_task->setView(qobject_cast<QAbstractButton*>(sender));
    m_task->start([this, listing](const PortStage& job) {
        const TaskPort port(job, true);
        if (!port.ok()) return;
        if (!listing) return;
        const ListingAnswer answer = LoadPdfFileList();
        job.afterEnd([this, answer] { ShowPdfFiles(answer); });
    });
}

void DownloadPages::deletePdf(QObject* sender, const QStringList& names) {
    // All names are tested before the job starts, so one that cannot be sent stops the whole
    // action and not half of it.
    for (const QString& n : names)
        if (!NameFitsCommand(n, false, DplBytes{})) return void(badName(n));
    const QString m = model();
    const int generation = ProtocolGen.load();
    m_task->setView(qobject_cast<QAbstractButton*>(sender));
    m_task->start([this, names, m, generation](const PortStage& job) {
        const TaskPort port(job, true);
        if (!port.ok()) return;
        // The names go out in order and the loop stops at the first failure, so the first
        // `written` entries are those whose delete was sent. If the third of five fails, `written`
        // is 2.
        int written = 0;
        for (const QString& n : names) {
            if (job.cancelled()) break;
            if (SendDoArgText(CmdWord("delete"), CmdWord("application"), n) != 0) break;
            // Read before the drain: left pending, it would become the storage answer.
            QString answer;
            ReadAllTextExist(answer);
            ++written;
        }
        // Clears what is left on the port before the storage figures are read below.
        if (gQarnVar && gQarnVar->DevPrt) gQarnVar->DevPrt->DrainInput(0);
        // Entries leave only when their delete went out.
        job.afterEnd([this, names, written] {
            QListWidget* list = c<QListWidget>(kPdf, "lvPDF");
            for (int i = 0; i < written; ++i) {
                const auto found = list->findItems(names[i], Qt::MatchExactly);
                // Deleting a QListWidgetItem also takes it out of its list. One row goes for each
                // name, so equal names remove one row each.
                if (!found.isEmpty()) delete found.front();
            }
            if (written < names.size())
                ShowBox(MsgIcon::Error, gErrTitle,
                        gErrTexts.WriteData.isEmpty() ? text("_Err_WriteData") : gErrTexts.WriteData);
        });
        // After a cancel that left names over, the storage is not read. If the cancel came too
        // late to stop a delete, the new figures are still fetched.
        if (job.cancelled() && written < names.size()) return;
        const FilesPage::SpaceReading r = FilesPage::ReadSpace(m, generation);
        job.afterEnd([this, r] { m_files.ShowSpace(r); });
    });
}
