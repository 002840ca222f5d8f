// lablyn-printer-sim: a printer on 127.0.0.1 for trying the program without one.
#include "sim/PrinterSim.h"
#include "sim/SimSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("lablyn-printer-sim");
    QCommandLineParser parser;
    parser.setApplicationDescription("Simulated label printer on 127.0.0.1.");
    parser.addHelpOption();
    parser.addOption({"port", "TCP port to listen on (0 = any free port).", "port", "9100"});
    parser.addOption(
        {"generation", "Command generation: 1 (key parameters) or 2 (text commands).", "gen", "2"});
    parser.addOption({"model", "Model name the printer reports.", "model", "SIM-200"});
    parser.addOption({"quiet", "Do not print the frames received."});
    parser.addOption({"block-size",
                      "Data bytes of a numbered block: a number (1024, 64512, ...) or \"auto\" "
                      "(1024, 64512 or the pack_length value, told by each block).",
                      "bytes", "auto"});
    parser.addOption({"pack-length", "Answer to getval \"pack_length\" (bytes), or \"none\" for no answer.",
                      "bytes", "4096"});
    parser.addOption({"capacity", "Total storage in bytes; used and free figures follow the stored files.",
                      "bytes", "8388608"});
    parser.addOption({"printer-version", "Answer to getval \"version\".", "text"});
    parser.addOption({"version-beta", "Answer to getval \"version_beta\" (e.g. BETA23).", "text"});
    parser.addOption({"bare", "A bare printer: no values beyond model, version and resolution, keys only in "
                              "generation 1, and text answers without the NUL byte at their end."});
    parser.addOption({"no-nul", "Text answers without the NUL byte at their end."});
    parser.addOption({"ota-restart",
                      "The firmware update notice (do \"ota\") restarts the printer: the connection drops and "
                      "connections are refused for this many ms.",
                      "ms"});
    parser.addOption({"settings-profile",
                      "Settings pages' values other than the generation's own: \"gen2\", \"gen1\" (300 dpi), "
                      "\"v10\" or \"unlock\".",
                      "profile"});
    parser.addOption(
        {"read-rate",
         "A printer on a slow line: takes at most BYTES every MS milliseconds (960/1000 is about "
         "9600 Bd; 0/1000 takes nothing).",
         "BYTES/MS"});
    parser.process(app);

    bool ok = false;
    const int port = parser.value("port").toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "invalid --port\n");
        return 2;
    }
    const int generation = parser.value("generation").toInt(&ok);
    if (!ok || (generation != 1 && generation != 2)) {
        std::fprintf(stderr, "--generation must be 1 or 2\n");
        return 2;
    }

    uint32_t blockSize = 0;
    if (parser.value("block-size") != "auto") {
        blockSize = parser.value("block-size").toUInt(&ok);
        if (!ok || blockSize == 0 || blockSize > 65535) {
            std::fprintf(stderr, "--block-size must be 1 to 65535 or auto\n");
            return 2;
        }
    }
    std::optional<uint32_t> packLength;
    if (parser.value("pack-length") != "none") {
        packLength = parser.value("pack-length").toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "--pack-length must be a number or none\n");
            return 2;
        }
    }
    const qulonglong capacity = parser.value("capacity").toULongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "invalid --capacity\n");
        return 2;
    }

    // Signals are taken synchronously below, so block them before any thread starts.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);

    sim::SimOptions options;
    if (parser.isSet("bare")) options = sim::kBare;
    if (parser.isSet("no-nul")) options.nul = false;
    sim::PrinterSim printer(parser.value("model"), generation, options);
    if (parser.isSet("settings-profile")) {
        const QString p = parser.value("settings-profile");
        const std::pair<const char*, sim::SettingsProfile> profiles[] = {
            {"gen2", sim::SettingsProfile::Gen2Ordinary},
            {"gen1", sim::SettingsProfile::Gen1},
            {"v10", sim::SettingsProfile::VersionQueryV10},
            {"unlock", sim::SettingsProfile::UnlockReduced},
        };
        bool known = false;
        for (const auto& [name, profile] : profiles)
            if (p == QLatin1String(name)) {
                sim::loadSettingsPrinter(printer, profile);
                known = true;
            }
        if (!known) {
            std::fprintf(stderr, "invalid --settings-profile\n");
            return 2;
        }
    }
    printer.setBlockSize(blockSize);
    printer.setPackLength(packLength);
    printer.setCapacity(capacity);
    if (parser.isSet("printer-version"))
        printer.setText("version", parser.value("printer-version").toLatin1());
    if (parser.isSet("version-beta"))
        printer.setText("version_beta", parser.value("version-beta").toLatin1());
    if (parser.isSet("ota-restart")) {
        const int ms = parser.value("ota-restart").toInt(&ok);
        if (!ok || ms < 0) {
            std::fprintf(stderr, "--ota-restart must be a number of milliseconds\n");
            return 1;
        }
        printer.setOtaRestart(ms);
    }
    if (parser.isSet("read-rate")) {
        const QStringList parts = parser.value("read-rate").split('/');
        bool bytesOk = false, msOk = false;
        const int bytes = parts.size() == 2 ? parts[0].toInt(&bytesOk) : -1;
        const int ms = parts.size() == 2 ? parts[1].toInt(&msOk) : -1;
        if (!bytesOk || !msOk || bytes < 0 || ms <= 0) {
            std::fprintf(stderr, "--read-rate must be BYTES/MS, e.g. 960/1000\n");
            return 2;
        }
        printer.setReadRate(bytes, ms);
    }
    if (!parser.isSet("quiet")) {
        printer.setObserver([](const sim::Frame& f) {
            QByteArray shown;
            if (f.kind == sim::Frame::Kind::CrcPacket || f.kind == sim::Frame::Kind::Block ||
                f.kind == sim::Frame::Kind::Packet ||
                (f.kind == sim::Frame::Kind::Firmware && (f.word == "data" || f.word == "image"))) {
                // Transfer data: its size, not its bytes.
                const char* what = f.kind == sim::Frame::Kind::Block      ? "block"
                                   : f.kind == sim::Frame::Kind::Firmware ? "firmware"
                                                                          : "packet";
                std::printf("%8lld ms  #%d  %s %s of %lld bytes\n", static_cast<long long>(f.atMs),
                            f.connection, what, f.word.constData(), static_cast<long long>(f.bytes.size()));
                std::fflush(stdout);
                return;
            }
            if (f.kind == sim::Frame::Kind::Mes) {
                std::printf("%8lld ms  #%d  %s\n", static_cast<long long>(f.atMs), f.connection,
                            sim::describeMesFrame(f).constData());
                std::fflush(stdout);
                return;
            }
            for (char ch : f.bytes) {
                const auto u = static_cast<unsigned char>(ch);
                shown += (u >= 0x20 && u < 0x7f) ? QByteArray(1, ch)
                                                 : QByteArray("<") + QByteArray::number(u, 16) + ">";
            }
            std::printf("%8lld ms  #%d  %s\n", static_cast<long long>(f.atMs), f.connection,
                        shown.constData());
            std::fflush(stdout);
        });
    }
    if (!printer.start(uint16_t(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("Printer %s (generation %d) listening on 127.0.0.1:%u\n"
                "Port string for the program: %s\nCtrl+C ends it.\n",
                qPrintable(printer.model()), generation, printer.port(), qPrintable(printer.portString()));
    std::fflush(stdout);
    int sig = 0;
    sigwait(&sigs, &sig);
    printer.stop();
    return 0;
}
