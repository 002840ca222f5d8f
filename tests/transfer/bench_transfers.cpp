// Figures, not a test: 1 MiB to the simulator over loopback, per transfer
// form, against the printer's fixed-pause schedule and a raw copy.
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "transfer/TransferWorker.h"
#include "transfer/uDownFontLibType1Thread.h"

#include <QFile>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    sim::PrinterSim printer("SIM-200", 2);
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
    std::printf("goals: x fixed >= 1000; x raw >= 0.3 for blocks 64512\n");
    PrtLibDestroy();
    printer.stop();
    return 0;
}
