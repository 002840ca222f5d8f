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
#include "core/XferPackets.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/DownloadNames.h"
#include "transfer/FilesPage.h"
#include "transfer/LanguageDownload.h"
#include "transfer/OpenDialog.h"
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
constexpr KindRow kKinds[] = {
    {"bitmaps", kFiles, "btnDLFile", "txtFilePath", "Label9", "ProgressBar2"},
    {"labels", kFiles, "btnDLFile", "txtFilePath", "Label9", "ProgressBar2"},
    {"autoform", kFiles, "btnDLFile", "txtFilePath", "Label9", "ProgressBar2"},
    {"fonts", kFont, "btnDLFont", "txtFilePath_F", "lblProgressInfo_F", "proDLFont"},
    {"application", kPdf, "btnDLPDF", "txtFilePath_PDF", "lblProgressInfo_PDF", "proDLPDF"},
    {"csv_file", kCsv, "btnDowmloadCSV", "txtFilePath_CSV", "lblProgressInfo_CSV", "proDLCSV"},
    {"rfid_firmware", kRfid, "btnDLRFID", "txtFilePath_RFID", "lblProgressInfo_RFID", "proDLRFID"},
};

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

// The current port, opened for one handler and closed on every way out
// unless handed on.
class PortScope {
public:
    PortScope() : m_open(OpenCurrentPortChecked()) {}
    ~PortScope() {
        if (m_open) ClosePort();
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;
    bool ok() const { return m_open; }
    void release() { m_open = false; }
    void close() {
        if (m_open) ClosePort();
        m_open = false;
    }

private:
    bool m_open;
};

QByteArray readFile(const QString& path, bool& ok) {
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly);
    if (!ok) return {};
    QByteArray bytes = f.readAll();
    ok = f.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

template <class T> T* DownloadPages::c(const char* page, const char* name) const {
    QWidget* p = m_w.find<QWidget>(QString::fromLatin1(page));
    T* w = p ? p->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!w)
        throw LablynError(QStringLiteral("The window has no control \"%1\".").arg(QString::fromLatin1(name)));
    return w;
}

DownloadPages::DownloadPages(MainWindowContext& context, FilesPage& files, QObject* owner)
    : QObject(owner), m_w(context), m_files(files) {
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

    auto click = [this](const char* page, const char* name, const char* tag, auto handler) {
        QWidget* p = m_w.find<QWidget>(QString::fromLatin1(page));
        auto* b = p ? p->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
        if (!b) return;
        connect(b, &QAbstractButton::clicked, this,
                [b, tag, handler] { SlotGuard(QString::fromLatin1(tag), [&] { handler(b); }); });
    };
    click(kFiles, "btnDLFile", "20240821_260102", [this](QAbstractButton* b) { btnDLFileClick(b); });
    click(kFiles, "Button7", "20240821_260103", [this](QAbstractButton*) { Button7Click(); });
    click(kFont, "btnDLFont", "20240821_260104", [this](QAbstractButton*) { btnDLFontClick(); });
    click(kPdf, "btnDLPDF", "20240821_260105", [this](QAbstractButton*) { btnDLPDFClick(); });
    click(kPdf, "Button46", "20240821_260106", [this](QAbstractButton*) { OpenPDFFilePath(); });
    for (const char* b : {"btnGetPDF", "btnDelPDF", "btnDelAllPDF"})
        click(kPdf, b, "20240821_260107", [this](QAbstractButton* s) { btnGetPDFClick(s); });
    click(kCsv, "btnDowmloadCSV", "20240821_260108", [this](QAbstractButton*) { btnDowmloadCSVClick(); });
    click(kCsv, "Button48", "20240821_260109", [this](QAbstractButton*) { OpenCSVFilePath(); });
    click(kRfid, "btnDLRFID", "20240821_260110", [this](QAbstractButton*) { btnDLRFIDClick(); });
    click(kRfid, "Button51", "20240821_260111", [this](QAbstractButton*) { Button51Click(); });
}

DownloadPages::~DownloadPages() {
    m_worker.Cancel();
}

void DownloadPages::Stop() {
    if (!m_worker.IsRunning()) return;
    m_worker.Cancel();
}

void DownloadPages::ApplyLanguage() {
    if (!m_runningKind.isEmpty()) setRunning(m_runningKind, true);
}

QString DownloadPages::text(const char* key) const {
    return m_files.text(key);
}

QString DownloadPages::model() const {
    return gQarnVar ? gQarnVar->GetPrtModelName() : gFtnModel.get();
}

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
    return QStringLiteral("autoform");
}

void DownloadPages::setRunning(const QString& kind, bool running) {
    const KindControls k = controlsOf(kind);
    if (k.button)
        k.button->setText(
            text(running ? "FormDownloadFont_btnDownloadCancel" : "FormDownloadFont_btnDownload"));
}

void DownloadPages::hideProgress(const QString& kind) {
    const KindControls k = controlsOf(kind);
    if (k.label) k.label->hide();
    if (k.bar) k.bar->hide();
}

bool DownloadPages::refuseWhenBusy() const {
    return RefuseWhileTransferring(!m_runningKind.isEmpty());
}

bool DownloadPages::badName(const QString& name) const {
    ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_BadFileName").replace(QLatin1String("{0}"), name));
    return false;
}

void DownloadPages::cancel() {
    const QString kind = m_runningKind;
    m_worker.Cancel(); // the worker leaves the port closed; its report follows and is dropped
    ++m_cancelled;
    m_runningKind.clear();
    m_fontStream = false;
    setRunning(kind, false);
    hideProgress(kind);
}

// ---------------------------------------------------------------- start

void DownloadPages::btnDLFontClick() {
    if (m_runningKind == QLatin1String("fonts")) {
        cancel();
        return;
    }
    // The list that also shows the font id the stream carries.
    if (inRole(model(), "DplFont") && gPrinterLanguage == QLatin1String("dpl")) {
        DownloadFontByStandard();
        return;
    }
    DownloadKind = QStringLiteral("fonts");
    btnDLFileClick(c<QAbstractButton>(kFont, "btnDLFont"));
}

void DownloadPages::btnDLPDFClick() {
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

void DownloadPages::btnDLFileClick(QAbstractButton* sender) {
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
        downloadStandardPPL();
        return;
    }

    // Names: announced (generation 1) and downloaded (any other).
    QString announced = FileNamePart(path);
    QString download = announced;
    if (kind == QLatin1String("fonts")) {
        QComboBox* memory = c<QComboBox>(kFont, "cmbFontID");
        const bool ram = memory->currentIndex() >= 0 && memory->currentText() == m_files.FontMemRamText();
        const FontFileNames n = BuildFontFileNames(path, ram, generation);
        announced = n.fileName;
        download = n.downloadName;
    }

    PortScope port;
    if (!port.ok()) return;
    if (!QFileInfo(path).isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle, text("_Err_FileNotExist"));
        return;
    }
    DrainInput();

    TransferJob job;
    TransferState& s = job.state;
    const bool picture = kind == QLatin1String("bitmaps");
    if (picture) {
        announced = ChangeFileExt(announced, QStringLiteral(".bmp"));
        download = ChangeFileExt(download, QStringLiteral(".bmp"));
        QTemporaryDir dir;
        const QString bmp = dir.filePath(QStringLiteral("CBT.bmp"));
        if (!dir.isValid() || !convertPicture(bmp)) return;
        m_files.GetSpace();
        bool ok = false;
        const QByteArray bytes = readFile(bmp, ok);
        if (!ok) {
            ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_FileUnusable").replace("{0}", bmp));
            return;
        }
        s.gXferData.SetBytes(bytes);
    } else {
        m_files.GetSpace();
        if (!OpenTransferFile(s.gXferData, path)) return;
    }
    s.gXferFileSize = s.gXferData.Size();
    if (s.gXferFileSize > gPrinterFreeBytes.load()) {
        ShowBox(MsgIcon::Error, gWarnTitle, text("_E_MRS"));
        return;
    }

    TransferTiming timing = Timing;
    int32_t b = 1024;
    if (generation == 1) {
        if (isTemplate(kind))
            announced = TemplateAnnouncedName(announced, inRole(m, "TemplateNoZplSuffixGen1Models"));
        announced = announced.toUpper();
        if (!NameFitsDownload(announced)) return void(badName(announced));
        b = ReadPackLength(1024);
        job.format = TransferJob::Format::CrcPackets;
        job.packetHeader = PacketHeader("file");
        job.packetPauseKind.clear();
        job.readTries = timing.packetReadTries;
        job.readIntervalMs = timing.packetReadIntervalMs;
        job.opening = TransferJob::Opening::Announcement;
        job.announcement = kind == QLatin1String("application")
                               ? BuildFileInfoAnnouncement(s.gXferFileSize, {}, {})
                               : BuildFileInfoAnnouncement(s.gXferFileSize, kind, announced);
        gXferFileName = announced;
    } else {
        download = isTemplate(kind) ? TemplateDownloadName(download) : download.toUpper();
        if (!NameFitsDownload(download)) return void(badName(download));
        const QString version = InVersionReadList(m) ? ReadVersion() : QString();
        b = GetDownloadPacketSize(m, version, [] { return ReadVersionBeta(); });
        job.format = TransferJob::Format::NumberedBlocks;
        job.readTries = timing.blockReadTries;
        job.readIntervalMs = timing.blockReadIntervalMs;
        job.opening = TransferJob::Opening::DownloadStart;
        job.kindWord = CmdWord(kind.toLatin1().constData());
        job.downloadName = download;
        gXferFileName = download;
    }
    s.gXferFileName = gXferFileName;
    s.gXferBlockSize = b;
    job.countRule = TransferState::CountRule::RoundUp;
    job.atLeastOneBlock = true;
    job.openPort = false; // open already
    job.closePort = true;
    job.finishWait = true;
    job.timing = timing;
    job.texts = XferTexts::Load();
    if (b > 0) s.Start(b, job.countRule);
    const int32_t progressMax = s.gXferProgressMax;
    m_kbPerBlock = b / 1024;

    port.release(); // the worker closes it
    if (!m_worker.Start(std::move(job))) {
        ClosePort();
        return;
    }
    m_runningKind = kind;
    m_fontStream = false;
    setRunning(kind, true);
    if (k.bar) {
        k.bar->setMaximum(std::max(progressMax, 1));
        k.bar->setValue(0);
    }
}

bool DownloadPages::convertPicture(const QString& bmpPath) {
    const QString source = c<QLineEdit>(kFiles, "txtFilePath")->text();
    bool ok = false;
    float scale = c<QComboBox>(kFiles, "cmbImageTimes")->currentText().toFloat(&ok);
    if (!ok || scale <= 0) scale = 1.0f;
    // The width is checked on the picture's own size first: nothing wider is converted.
    const int maxWidth = gMaxImageWidthDots.load();
    if (!ConvertImageToBmp(source, bmpPath, scale, maxWidth)) return false;
    return CheckBitmapWidth(bmpPath, maxWidth);
}

// ---------------------------------------------------------------- finishing

void DownloadPages::finished(TransferOutcome outcome, const QString& message) {
    if (m_cancelled > 0) {
        --m_cancelled; // the report of a transfer the user cancelled
        return;
    }
    const QString kind = m_runningKind;
    const bool fontStream = m_fontStream;
    m_runningKind.clear();
    m_fontStream = false;
    if (kind.isEmpty()) return;
    setRunning(kind, false);
    if (outcome == TransferOutcome::Cancelled) {
        hideProgress(kind);
        return;
    }
    if (outcome == TransferOutcome::Failed) {
        hideProgress(kind);
        ShowBox(MsgIcon::Error, gErrTitle, fontStream ? text("_Err_WriteData") + "\r\n" + message : message);
        return;
    }
    if (fontStream) {
        // Nothing answers the stream itself: only the printer's font listing confirms it.
        PortScope port;
        m_files.FontListRead = false;
        if (port.ok()) m_files.GetSpace();
        if (port.ok()) m_files.GetFonts();
        if (!m_files.FontListRead) {
            hideProgress(kind);
            ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_FontNotListed"));
            return;
        }
    } else {
        refresh(kind);
    }
    hideProgress(kind);
    hideProgress(QStringLiteral("bitmaps"));
    ShowBox(MsgIcon::Information, gMsgTitle, text("_DownloadSuccess"));
}

void DownloadPages::refresh(const QString& kind) {
    if (kind == QLatin1String("labels")) {
        {
            PortScope port;
            if (port.ok()) m_files.GetSpace();
        }
        m_files.ListTemplates(1); // opens and closes the port itself
        return;
    }
    PortScope port;
    if (!port.ok()) return;
    if (kind == QLatin1String("bitmaps")) {
        m_files.GetSpace();
        m_files.GetImage(c<QAbstractButton>(kFiles, "btnGetAllImage"));
    } else if (kind == QLatin1String("autoform")) {
        m_files.GetSpace();
        m_files.ListAutoTemplates();
    } else if (kind == QLatin1String("fonts")) {
        m_files.GetAllFonts();
        m_files.GetSpace();
    } else if (kind == QLatin1String("application")) {
        LoadPdfFileList();
        m_files.GetSpace();
    } else if (kind == QLatin1String("csv_file")) {
        m_files.LoadCsvFileList();
        m_files.GetSpace();
    } else {
        m_files.GetSpace();
    }
}

// ---------------------------------------------------------------- printer language

void DownloadPages::downloadStandardPPL() {
    QAbstractButton* button = c<QAbstractButton>(kFiles, "btnDLFile");
    const QString path = c<QLineEdit>(kFiles, "txtFilePath")->text();
    if (path.isEmpty()) return;
    if (!QFileInfo(path).isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle, text("_Err_FileNotExist"));
        return;
    }
    const QString m = model();
    const int generation = ProtocolGen.load();
    const PictureForm form = PictureLanguageChoice(m, gPrinterLanguage, generation);
    // By the suffix: "mypcx.png" is a PNG to convert.
    const bool pcx =
        QFileInfo(gXferFileName).suffix().compare(QLatin1String("pcx"), Qt::CaseInsensitive) == 0;
    if (pcx && form != PictureForm::Epl) {
        ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_PcxNeedsEpl"));
        return;
    }
    PortScope port;
    if (!port.ok()) return;
    // Busy only while this call runs: the button shows it, and is idle again at the end.
    button->setText(text("msgCC"));
    struct Idle {
        QAbstractButton* b;
        QString t;
        ~Idle() { b->setText(t); }
    } idle{button, text("msgDL")};

    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("CBT.bmp"));
    if (!pcx && (!dir.isValid() || !convertPicture(bmp))) return;

    QString name = gXferFileName;
    if (generation == 2 && form == PictureForm::Zpl && !inRole(m, "ImageGrfExemptModels"))
        name = ChangeFileExt(name, QStringLiteral(".GRF"));
    if (form == PictureForm::Epl && !pcx) name = ChangeFileExt(name, QStringLiteral(".PCX"));
    name = name.toUpper();
    const DplBytes dpl = CurrentDplBytes();
    if (!NameFitsLanguageDownload(name, dpl)) return void(badName(name));
    const QByteArray ansiName = Codepage::toAnsi(name);

    QByteArray command;
    QByteArray trailer;
    bool ok = true;
    switch (form) {
    case PictureForm::Zpl:
        command = ZplPictureCommand(ansiName, RasterOf(QImage(bmp)));
        break;
    case PictureForm::Dpl:
        command = DplPictureCommand(ansiName, readFile(bmp, ok), dpl);
        break;
    case PictureForm::Epl: {
        QString file = path;
        if (!pcx) {
            file = dir.filePath(QStringLiteral("TEST.PCX"));
            SaveBitmapAsPcx(QImage(bmp), file);
        }
        command = EplPictureCommand(ansiName, readFile(file, ok));
        trailer = "\r\n";
        break;
    }
    case PictureForm::Tspl:
        command = TsplPictureCommand(ansiName, RasterOf(QImage(bmp)), inRole(m, "ImageTsplTopDownModels"));
        break;
    case PictureForm::Packet:
        return;
    }
    if (!ok) {
        ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_FileUnusable").replace("{0}", path));
        return;
    }
    DrainInput();
    auto write = [](const QByteArray& bytes) {
        return PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())) == 0;
    };
    if (!write(command) || (!trailer.isEmpty() && !write(trailer))) {
        ShowBox(MsgIcon::Error, gErrTitle,
                gErrTexts.WriteData.isEmpty() ? text("_Err_WriteData") : gErrTexts.WriteData);
        return;
    }
    m_files.GetImage(c<QAbstractButton>(kFiles, "btnGetAllImage"));
    if (!m_files.ImageListRead) {
        ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_NotListed"));
        return;
    }
    m_files.GetSpace();
    button->setText(text("msgDL"));
    port.close();
    ShowBox(MsgIcon::Information, gMsgTitle, text("_DownloadSuccess"));
}

void DownloadPages::DownloadFontByStandard() {
    const QString path = c<QLineEdit>(kFont, "txtFilePath_F")->text();
    if (path.isEmpty()) return;
    if (refuseWhenBusy()) return;
    PortScope port;
    if (!port.ok()) return;
    const QFileInfo info(path);
    if (!info.isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle, text("_Err_FileNotExist"));
        return;
    }
    m_files.GetSpace(); // the free figure as it is now, as for the other downloads
    if (info.size() > gPrinterFreeBytes.load()) {
        ShowBox(MsgIcon::Error, gWarnTitle, text("_E_MRS"));
        return;
    }
    QString id = c<QLineEdit>(kFont, "txtId")->text().trimmed();
    if (id.isEmpty()) id = QStringLiteral("51");
    const QString name = ChangeFileExt(FileNamePart(path), QString()).toUpper();
    const DplBytes dpl = CurrentDplBytes();
    if (!NameFitsLanguageDownload(name, dpl)) return void(badName(name));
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
    job.openPort = false;
    job.closePort = true;
    job.finishWait = false;
    job.timing = Timing;
    job.texts = XferTexts::Load();
    job.state.Start(2048, job.countRule);
    const int32_t progressMax = job.state.gXferProgressMax;
    m_kbPerBlock = 2;

    port.release();
    if (!m_worker.Start(std::move(job))) {
        ClosePort();
        return;
    }
    m_runningKind = QStringLiteral("fonts");
    m_fontStream = true;
    setRunning(m_runningKind, true);
    const KindControls k = controlsOf(m_runningKind);
    if (k.bar) {
        k.bar->setMaximum(std::max(progressMax, 1));
        k.bar->setValue(0);
        k.bar->show();
    }
    if (k.label) k.label->show();
}

// ---------------------------------------------------------------- choosers

QString DownloadPages::choose(QPointer<QFileDialog>& dialog, const char* objectName, const QString& filter) {
    if (!dialog) {
        dialog = new QFileDialog(m_w.window); // made on first use: costly to build
        dialog->setObjectName(QString::fromLatin1(objectName));
    }
    const QString path = RunOpenDialog(*dialog, filter);
    if (path.isEmpty()) return {};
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
    if (Codepage::toAnsi(name).size() > 31) {
        QString message = text("Lang_Word_FileNameLenMax");
        const qsizetype at = message.indexOf(QLatin1String("%s"));
        if (at >= 0) message.replace(at, 2, QStringLiteral("31"));
        ShowBox(MsgIcon::Error, gErrTitle, message);
        return;
    }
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
    const QString path = choose(m_dlgOpenCSVset, "dlgOpenCSVset", QStringLiteral("*.csv|*.csv"));
    if (!path.isEmpty()) c<QLineEdit>(kCsv, "txtFilePath_CSV")->setText(path);
}

void DownloadPages::Button51Click() {
    const QString path = choose(m_dlgOpen, "dlgOpen", QStringLiteral("*.bin|*.bin"));
    if (!path.isEmpty()) c<QLineEdit>(kRfid, "txtFilePath_RFID")->setText(path);
}

// ---------------------------------------------------------------- PDF store

void DownloadPages::LoadPdfFileList() {
    QListWidget* list = c<QListWidget>(kPdf, "lvPDF");
    list->clear();
    QString answer;
    GetValUntilNul(CmdWord("application"), answer);
    if (answer.isEmpty()) return;
    list->addItems(answer.split(QLatin1Char(',')));
}

void DownloadPages::btnGetPDFClick(QObject* sender) {
    if (RefuseWhileTransferring(Running())) return;
    try {
        if (!OpenCurrentPortChecked()) return;
        struct Close {
            ~Close() { ClosePortDelayed(); }
        } close;
        QListWidget* list = c<QListWidget>(kPdf, "lvPDF");
        const QString name = sender->objectName();
        if (name == QLatin1String("btnGetPDF")) {
            LoadPdfFileList();
            return;
        }
        if (name == QLatin1String("btnDelAllPDF")) {
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names << list->item(i)->text();
            if (names.isEmpty()) return;
            deletePdf(names);
            return;
        }
        QListWidgetItem* item = list->currentItem();
        if (!item || !item->isSelected()) return;
        deletePdf({item->text()});
    } catch (const std::exception& e) {
        ShowBox(MsgIcon::None, QString(), QString::fromLocal8Bit(e.what()));
    }
}

void DownloadPages::deletePdf(const QStringList& names) {
    QListWidget* list = c<QListWidget>(kPdf, "lvPDF");
    for (const QString& n : names)
        if (!NameFitsCommand(n, false, DplBytes{})) return void(badName(n));
    int written = 0;
    for (const QString& n : names) {
        if (SendDoArgText(CmdWord("delete"), CmdWord("application"), n) != 0) break;
        // Read before the drain: left pending, it would become the storage answer.
        QString answer;
        ReadAllTextExist(answer);
        ++written;
    }
    if (gQarnVar && gQarnVar->DevPrt) gQarnVar->DevPrt->DrainInput(0);
    // Entries leave only when their delete went out.
    for (int i = 0; i < written; ++i) {
        const auto found = list->findItems(names[i], Qt::MatchExactly);
        if (!found.isEmpty()) delete found.front();
    }
    if (written < names.size())
        ShowBox(MsgIcon::Error, gErrTitle,
                gErrTexts.WriteData.isEmpty() ? text("_Err_WriteData") : gErrTexts.WriteData);
    m_files.GetSpace();
}
