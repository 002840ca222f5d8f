// Figures, not a test: 1 MiB to the simulator over loopback, per transfer
// form, against the printer's fixed-pause schedule and a raw copy.
#include "app/MainWindowContext.h"
#include "core/Notifier.h"
#include "core/mdlGlobal.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "transfer/DfuThreads.h"
#include "transfer/DownloadPages.h"
#include "transfer/FilesPage.h"
#include "transfer/FirmwareFormats.h"
#include "transfer/FirmwareOtaThread.h"
#include "transfer/FirmwarePage.h"
#include "transfer/TransferWorker.h"
#include "transfer/uDownFontLibType1Thread.h"

#include <QFile>
#include <QTemporaryDir>

#include "ui_PageRFID.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

constexpr int kSize = 1 << 20;

struct Row {
    const char* name;
    bool packets;
    int block;
};

TransferJob jobFor(const Row& row, const QByteArray& data) {
    TransferJob j;
    j.state.gXferData.SetBytes(data);
    j.state.gXferFileName = "BENCH.BIN";
    j.state.gXferBlockSize = row.block;
    j.finishWait = false;
    j.texts.success = "done";
    if (row.packets) {
        j.format = TransferJob::Format::CrcPackets;
        j.packetHeader = PacketHeader("file");
        j.opening = TransferJob::Opening::Announcement;
        j.announcement = QStringLiteral("len:%1;type:labels;name:BENCH.PRN;").arg(data.size());
        j.readTries = j.timing.packetReadTries;
        j.readIntervalMs = j.timing.packetReadIntervalMs;
    } else {
        j.opening = TransferJob::Opening::DownloadStart;
        j.kindWord = "\"labels\"";
        j.downloadName = "BENCH.PRN";
        j.readTries = j.timing.blockReadTries;
        j.readIntervalMs = j.timing.blockReadIntervalMs;
    }
    return j;
}

// Milliseconds of one transfer; -1 when it failed.
double timed(const Row& row, const QByteArray& data) {
    TransferWorker w;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&w, &TransferWorker::finished, &loop, [&](TransferOutcome o, const QString& m) {
        ok = o == TransferOutcome::Succeeded;
        if (!ok) std::fprintf(stderr, "%s: %s\n", row.name, qPrintable(m));
        loop.quit();
    });
    QElapsedTimer t;
    t.start();
    if (!w.Start(jobFor(row, data))) return -1;
    loop.exec();
    return ok ? t.nsecsElapsed() / 1e6 : -1;
}

// Milliseconds to write the bytes, in pieces of `block`, to a printer that drops them.
double rawCopy(sim::PrinterSim& printer, const QByteArray& data, int block) {
    printer.setDiscard(true);
    const uint64_t before = printer.discardedBytes();
    if (PrtPortOpen(printer.portString()) != 0) return -1;
    QElapsedTimer t;
    t.start();
    for (int at = 0; at < data.size(); at += block)
        PrtWriteData(reinterpret_cast<const uint8_t*>(data.constData()) + at,
                     std::min<int>(block, int(data.size()) - at));
    while (printer.discardedBytes() - before < uint64_t(data.size()) && t.elapsed() < 10000)
        QThread::usleep(50);
    const double ms = t.nsecsElapsed() / 1e6;
    PrtPortClose();
    printer.setDiscard(false);
    return ms;
}

// The firmware transfers: the main window's raw stream and "ota" packets, the
// OTA frame's packets (mode 1) and the body of a type-1 device update.
enum class FwKind { RawStream, MainOta, FrameOta, DfuBody };
struct FwRow {
    const char* name;
    FwKind kind;
    int block;
};

// Milliseconds of one firmware transfer of `data`; -1 when it failed.
double timedFirmware(const FwRow& row, const QByteArray& data, TDevPrt& dev, const QString& folder) {
    const QString path = folder + "/fw_V1.0.bin";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    f.write(row.kind == FwKind::DfuBody ? BuildDfuHead(StandardCrc32(data), uint32_t(data.size()), 1) + data
                                        : data);
    f.close();
    QElapsedTimer t;
    QEventLoop loop;
    bool ok = false;
    if (row.kind == FwKind::RawStream || row.kind == FwKind::MainOta) {
        FirmwarePlan plan;
        plan.path = path;
        plan.ota = row.kind == FwKind::MainOta;
        TransferJob job;
        if (!BuildFirmwareJob(plan, TransferTiming{}, job)) return -1;
        TransferWorker w;
        QObject::connect(&w, &TransferWorker::finished, &loop, [&](TransferOutcome o, const QString& m) {
            ok = o == TransferOutcome::Succeeded;
            if (!ok) std::fprintf(stderr, "%s: %s\n", row.name, qPrintable(m));
            loop.quit();
        });
        t.start();
        if (!w.Start(std::move(job))) return -1;
        loop.exec();
        return ok ? t.nsecsElapsed() / 1e6 : -1;
    }
    std::unique_ptr<FirmwareThread> thread;
    if (row.kind == FwKind::FrameOta) {
        auto* ota = new TDownFirmwareOtaThread;
        ota->Mode = 1;
        thread.reset(ota);
    } else {
        thread = std::make_unique<TDFUType1Thread>();
    }
    thread->FileName = path;
    thread->Device = &dev;
    // The pause after do "dfu" is the printer's, before a write: the body's rate is what is measured.
    thread->Timing.dfuPauseMs = 0;
    QObject::connect(thread.get(), &FirmwareThread::terminated, &loop, [&] { loop.quit(); });
    t.start();
    if (!thread->Start()) return -1;
    loop.exec();
    return t.nsecsElapsed() / 1e6;
}

// Whether the printer's last update holds `size` bytes (it sees the end of an "ota" update at the close).
// Whether the simulator holds the whole update: all its bytes and, where the
// program sends one (the main window's stream and packets), the end marker. The simulator opens its record
// when the stream's head comes and fills it once the last byte is in, which can be after the program has let
// go of the port: it is watched until then.
bool arrived(const sim::PrinterSim& printer, size_t updates, int size, bool marker) {
    auto complete = [&] {
        const auto u = printer.firmwareUpdates();
        return u.size() > updates && u.back().bytes.size() == size && (!marker || u.back().ended);
    };
    QElapsedTimer t;
    t.start();
    while (!complete() && t.elapsed() < 5000)
        QThread::msleep(2);
    return complete();
}

// Milliseconds of one font-library quick download of the file; -1 when it failed.
double timedQuick(TDevPrt& dev, const QString& fileName) {
    TDownFontLibType1Thread t;
    t.FileName = fileName;
    t.Device = &dev;
    QEventLoop loop;
    QObject::connect(&t, &TDownFontLibType1Thread::Terminated, &loop, [&] { loop.quit(); });
    QElapsedTimer timer;
    timer.start();
    t.Resume();
    loop.exec();
    return t.Succeeded() ? timer.nsecsElapsed() / 1e6 : -1;
}

void quickRow(const QByteArray& data) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    TDevPrt dev;
    dev.Handle = gPrinterHandle.load();
    dev.PortString = gPortString.get();
    const int packets = int(data.size()) / 4096 + 1;
    const double ms = timedQuick(dev, write("all.bin", data));
    // The fixed schedule: 500 ms after the start, 50 ms after each packet; the
    // rest of the first 32 packets' time counts for every packet.
    const int sample = 32;
    SetFixedAnswerPauses(true);
    const double sampleMs = timedQuick(dev, write("sample.bin", data.left((sample - 1) * 4096)));
    SetFixedAnswerPauses(false);
    const double fixedMs = sampleMs + (sampleMs - 500) / sample * (packets - sample);
    std::printf("%-18s %7d %10.1f %14.0f %9.0f\n", "quick font library", packets, ms, fixedMs, fixedMs / ms);
}

// Boxes are counted, never shown.
class QuietNotifier : public Notifier {
public:
    MsgAnswer show(const MsgRequest& r) override {
        last = r.text;
        icon = r.icon;
        return MsgAnswer::Ok;
    }
    int execDialog(QDialog&) override { return 0; }
    QString last;
    MsgIcon icon = MsgIcon::None;
};

// Milliseconds of one download of the file through the RFID page (generation 2,
// numbered blocks of 1024 after a "download" start, the storage read before
// and after); -1 when it failed.
double timedPage(const QString& path) {
    QuietNotifier quiet;
    Notifier* previous = setNotifier(&quiet);
    QWidget root;
    Ui::PageRFID rfid;
    rfid.setupUi(new QFrame(&root));
    MainWindowContext ctx;
    ctx.window = &root;
    FilesPage files(ctx, &root);
    DownloadPages pages(ctx, files, &root);
    pages.Timing.finishWaitMs = 0; // the same for both schedules
    rfid.txtFilePath_RFID->setText(path);
    QElapsedTimer t;
    t.start();
    pages.btnDLRFIDClick();
    while (pages.Running() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = t.nsecsElapsed() / 1e6;
    const bool ok = quiet.icon == MsgIcon::Information; // the success box
    if (!ok) std::fprintf(stderr, "download page: %s\n", qPrintable(quiet.last));
    setNotifier(previous);
    return ok ? ms : -1;
}

void pageRow(sim::PrinterSim& printer, const QByteArray& data) {
    printer.setBlockSize(1024);
    QTemporaryDir folder;
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return path;
    };
    ProtocolGen = 2;
    const int blocks = kSize / 1024;
    const double ms = timedPage(write("bench.bin", data));
    // The fixed schedule: the cost of a block from runs of 32 and 64 blocks.
    SetFixedAnswerPauses(true);
    const double ms32 = timedPage(write("b32.bin", data.left(32 * 1024)));
    const double ms64 = timedPage(write("b64.bin", data.left(64 * 1024)));
    SetFixedAnswerPauses(false);
    const double fixedMs = ms32 + (ms64 - ms32) / 32 * (blocks - 32);
    std::printf("%-18s %7d %10.1f %14.0f %9.0f\n", "download page", blocks, ms, fixedMs, fixedMs / ms);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sim::PrinterSim printer("SIM-200", 2, sim::kBare);
    if (!printer.start(0) || PrtLibCreate("RQ516") != 0) return 1;
    gPortString = printer.portString();
    printer.setCapacity(64u << 20);
    QByteArray data(kSize, '\0');
    for (int i = 0; i < kSize; ++i)
        data[i] = char((i * 31 + 7) & 0xFF);

    const Row rows[] = {
        {"blocks 1024", false, 1024}, {"blocks 64512", false, 64512}, {"file packets 8192", true, 8192}};
    std::printf("1 MiB over loopback NET to the simulator (%s)\n", qPrintable(gPortString.get()));
    std::printf("%-18s %7s %10s %14s %9s %10s %9s\n", "row", "blocks", "time ms", "fixed ms", "x fixed",
                "raw ms", "x raw");
    for (const Row& row : rows) {
        printer.setBlockSize(uint32_t(row.block));
        const int blocks = (kSize + row.block - 1) / row.block;
        const double ms = timed(row, data);
        // The Part's schedule: every pause its full length, measured on the first 32 blocks.
        const int sample = std::min(blocks, 32);
        SetFixedAnswerPauses(true);
        const double sampleMs = timed(row, data.left(sample * row.block));
        SetFixedAnswerPauses(false);
        const double fixedMs = sampleMs * blocks / sample;
        const double rawMs = rawCopy(printer, data, row.block);
        std::printf("%-18s %7d %10.1f %14.0f %9.0f %10.2f %9.2f\n", row.name, blocks, ms, fixedMs,
                    fixedMs / ms, rawMs, rawMs / ms);
        std::fflush(stdout);
    }
    quickRow(data);
    pageRow(printer, data);
    std::printf("goals: x fixed >= 1000; x raw >= 0.3 for blocks 64512\n");

    // Firmware: answered rows against the fixed schedule, unanswered ones against a raw copy.
    std::printf("firmware arrival: the simulator's record of each update, all bytes stored and, for the\n"
                "main window's rows, the end marker seen; watched for up to 5 s after the transfer\n");
    TDevPrt dev;
    dev.Handle = gPrinterHandle.load();
    dev.LibReady = 1;
    dev.PortString = printer.portString();
    QTemporaryDir folder;
    printer.setPackLength(8192);
    const FwRow fwRows[] = {{"fw raw stream", FwKind::RawStream, 8192},
                            {"fw ota 8192", FwKind::MainOta, 8192},
                            {"fw frame ota 8192", FwKind::FrameOta, 8192},
                            {"fw dfu body", FwKind::DfuBody, 1024}};
    for (const FwRow& row : fwRows) {
        const int blocks = (kSize + row.block - 1) / row.block;
        const size_t before = printer.firmwareUpdates().size();
        const double ms = timedFirmware(row, data, dev, folder.path());
        const bool marker = row.kind == FwKind::RawStream || row.kind == FwKind::MainOta;
        if (!arrived(printer, before, kSize, marker))
            std::fprintf(stderr, "%s: the printer did not get it all\n", row.name);
        const bool answered = row.kind == FwKind::MainOta || row.kind == FwKind::FrameOta;
        double fixedMs = 0;
        if (answered) {
            // The whole file: these schedules read at once and pause only where an answer is
            // missing, so their one-off pauses (packet size, last packet) must not be scaled.
            SetFixedAnswerPauses(true);
            fixedMs = timedFirmware(row, data, dev, folder.path());
            SetFixedAnswerPauses(false);
        }
        const double rawMs = rawCopy(printer, data, row.block);
        std::printf("%-18s %7d %10.1f %14.0f %9.0f %10.2f %9.2f\n", row.name, blocks, ms, fixedMs,
                    answered ? fixedMs / ms : 0.0, rawMs, rawMs / ms);
        std::fflush(stdout);
    }
    std::printf("goals: x fixed >= 1000 for the answered firmware rows (ota); x raw >= 0.3 for the others\n");
    PrtLibDestroy();
    printer.stop();
    return 0;
}
