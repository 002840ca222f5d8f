// lablyn-printer-sim: a printer on 127.0.0.1 for trying the program without one.
#include "sim/PrinterSim.h"
#include "sim/SimSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// The defaults are strings and go through the same conversion as typed values, so "9100" is parsed
// in ReadSizes like any other port. Options without a default are looked up with isSet, which
// keeps "not given" apart from every value.
void AddOptions(QCommandLineParser& parser) {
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
    parser.addOption(
        {"ota-restart",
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
}

// The options that need checking, checked; the others are read where they are used.
struct SimArgs {
    // 0 asks for any free port, so the number in use is known only after the printer has started.
    int port = 0;
    int generation = 0;
    uint32_t blockSize = 0; // 0: told by each block
    // Empty means no answer to the query at all, which differs from answering 0.
    std::optional<uint32_t> packLength;
    qulonglong capacity = 0;
    std::optional<sim::SettingsProfile> profile;
    // Empty when not given, since 0 ms is an accepted value.
    std::optional<int> otaRestartMs;
    int readBytes = -1, readMs = -1; // -1: no slow line
};

// The exit status of a refused option, after its message.
int Refuse(const char* message, int status = 2) {
    // Returns the status so that a check can print its message and leave in one statement.
    std::fprintf(stderr, "%s\n", message);
    return status;
}

// 0 when the listening and storage options are good, else the exit status.
int ReadSizes(const QCommandLineParser& parser, SimArgs& a) {
    // Each conversion overwrites this flag, so it has to be tested before the next one.
    bool ok = false;
    a.port = parser.value("port").toInt(&ok);
    // 0 and 65535 pass, -1 and 65536 do not. Serve narrows the port to 16 bits and relies on this
    // range.
    if (!ok || a.port < 0 || a.port > 65535) return Refuse("invalid --port");
    a.generation = parser.value("generation").toInt(&ok);
    if (!ok || (a.generation != 1 && a.generation != 2)) return Refuse("--generation must be 1 or 2");
    if (parser.value("block-size") != "auto") {
        // A typed 0 must be refused: blockSize 0 already stands for "auto", so it would be taken
        // silently as that.
        a.blockSize = parser.value("block-size").toUInt(&ok);
        if (!ok || a.blockSize == 0 || a.blockSize > 65535)
            return Refuse("--block-size must be 1 to 65535 or auto");
    }
    if (parser.value("pack-length") != "none") {
        a.packLength = parser.value("pack-length").toUInt(&ok);
        if (!ok) return Refuse("--pack-length must be a number or none");
    }
    // Any number that fits 64 bits is taken, 0 included.
    a.capacity = parser.value("capacity").toULongLong(&ok);
    if (!ok) return Refuse("invalid --capacity");
    return 0;
}

// 0 when the profile, restart and line-rate options are good, else the exit status.
int ReadBehaviour(const QCommandLineParser& parser, SimArgs& a) {
    if (parser.isSet("settings-profile")) {
        const QString p = parser.value("settings-profile");
        const std::pair<const char*, sim::SettingsProfile> profiles[] = {
            {"gen2", sim::SettingsProfile::Gen2Ordinary},
            {"gen1", sim::SettingsProfile::Gen1},
            {"v10", sim::SettingsProfile::VersionQueryV10},
            {"unlock", sim::SettingsProfile::UnlockReduced},
        };
        // The comparison is exact, so "Gen2" matches nothing, leaves the profile empty and is
        // refused below.
        for (const auto& [name, profile] : profiles)
            if (p == QLatin1String(name)) a.profile = profile;
        if (!a.profile) return Refuse("invalid --settings-profile");
    }
    if (parser.isSet("ota-restart")) {
        bool ok = false;
        // A failed conversion yields 0, a valid delay; only the flag tells "abc" from "0".
        a.otaRestartMs = parser.value("ota-restart").toInt(&ok);
        if (!ok || *a.otaRestartMs < 0) return Refuse("--ota-restart must be a number of milliseconds", 1);
    }
    if (parser.isSet("read-rate")) {
        // "960/1000" gives two parts. With "960" or "1/2/3" the parts are not read, both flags
        // stay false and the check below refuses the option.
        const QStringList parts = parser.value("read-rate").split('/');
        bool bytesOk = false, msOk = false;
        a.readBytes = parts.size() == 2 ? parts[0].toInt(&bytesOk) : -1;
        a.readMs = parts.size() == 2 ? parts[1].toInt(&msOk) : -1;
        // 0 bytes is a real rate that takes nothing, but an interval of 0 ms is refused.
        if (!bytesOk || !msOk || a.readBytes < 0 || a.readMs <= 0)
            return Refuse("--read-rate must be BYTES/MS, e.g. 960/1000");
    }
    return 0;
}

// The profile goes in first, so that a version given on the command line replaces one the profile
// may have set.
void SetUpPrinter(sim::PrinterSim& printer, const QCommandLineParser& parser, const SimArgs& a) {
    if (a.profile) sim::loadSettingsPrinter(printer, *a.profile);
    printer.setBlockSize(a.blockSize);
    printer.setPackLength(a.packLength);
    printer.setCapacity(a.capacity);
    if (parser.isSet("printer-version"))
        printer.setText("version", parser.value("printer-version").toLatin1());
    if (parser.isSet("version-beta"))
        printer.setText("version_beta", parser.value("version-beta").toLatin1());
    if (a.otaRestartMs) printer.setOtaRestart(*a.otaRestartMs);
    // -1 means the option was not given. The test must let 0 through, or 0/1000 would leave the
    // line at full speed.
    if (a.readBytes >= 0) printer.setReadRate(a.readBytes, a.readMs);
}

// One line per frame received; transfer data shows its size, not its bytes.
void PrintFrame(const sim::Frame& f) {
    using Kind = sim::Frame::Kind;
    const auto at = static_cast<long long>(f.atMs);
    // Firmware frames with a word other than "data" or "image" are not bulk data and fall through
    // to the text form at the end.
    if (f.kind == Kind::CrcPacket || f.kind == Kind::Block || f.kind == Kind::Packet ||
        (f.kind == Kind::Firmware && (f.word == "data" || f.word == "image"))) {
        const char* what = f.kind == Kind::Block ? "block" : f.kind == Kind::Firmware ? "firmware" : "packet";
        std::printf("%8lld ms  #%d  %s %s of %lld bytes\n", at, f.connection, what, f.word.constData(),
                    static_cast<long long>(f.bytes.size()));
    } else if (f.kind == Kind::Mes) {
        std::printf("%8lld ms  #%d  %s\n", at, f.connection, sim::describeMesFrame(f).constData());
    } else {
        QByteArray shown;
        // Bytes outside printable ASCII appear as hex in angle brackets, without padding: 0x1b
        // becomes <1b> and 0x0d becomes <d>.
        for (char ch : f.bytes) {
            // Where char is signed, a byte from 0x80 up is negative and would not print as its own
            // value without this cast.
            const auto u = static_cast<unsigned char>(ch);
            shown += (u >= 0x20 && u < 0x7f) ? QByteArray(1, ch)
                                             : QByteArray("<") + QByteArray::number(u, 16) + ">";
        }
        std::printf("%8lld ms  #%d  %s\n", at, f.connection, shown.constData());
    }
    // When the output goes to a pipe or a file it is buffered, and the lines would show up late.
    std::fflush(stdout);
}

// Serves until Ctrl+C or a termination signal; the signals must be blocked before any thread starts.
int Serve(sim::PrinterSim& printer, const SimArgs& a, const sigset_t& sigs) {
    if (!printer.start(uint16_t(a.port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", a.port);
        return 1;
    }
    // The port comes from the printer and not from the arguments, which may hold 0.
    std::printf("Printer %s (generation %d) listening on 127.0.0.1:%u\n"
                "Port string for the program: %s\nCtrl+C ends it.\n",
                qPrintable(printer.model()), a.generation, printer.port(), qPrintable(printer.portString()));
    std::fflush(stdout);
    int sig = 0;
    // The main thread sleeps here and runs no event loop. A signal that arrived since the mask was
    // set is still pending and is taken at once.
    sigwait(&sigs, &sig);
    printer.stop();
    return 0;
}

} // namespace

// Options are checked before the printer is built, so a refused one ends the program with its
// status and no port opened. The parser itself ends the process on --help or an unknown option.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("lablyn-printer-sim");
    QCommandLineParser parser;
    AddOptions(parser);
    parser.process(app);
    SimArgs args;
    if (const int status = ReadSizes(parser, args)) return status;
    if (const int status = ReadBehaviour(parser, args)) return status;

    // Signals are taken synchronously in Serve, so block them before any thread starts.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    // New threads inherit this mask. A thread with the signals unblocked would let their default
    // action end the process before stop() runs.
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);

    sim::SimOptions options;
    // This replaces the whole option set, so --no-nul has to be applied after it or its setting
    // would be lost.
    if (parser.isSet("bare")) options = sim::kBare;
    if (parser.isSet("no-nul")) options.nul = false;
    sim::PrinterSim printer(parser.value("model"), args.generation, options);
    SetUpPrinter(printer, parser, args);
    // Set before Serve starts the printer, so that the first frame is reported too.
    if (!parser.isSet("quiet")) printer.setObserver(PrintFrame);
    return Serve(printer, args, sigs);
}
