#pragma once
// Waits until everything the program sent is in the simulator's log, the
// frames nobody answers included.
#include "WindowExchanges.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <QByteArray>
#include <atomic>

// The word of the marker frames; logs that list frames leave them out.
inline constexpr const char* kSyncWord = "lablyn_sync";

// On a port the program still holds open: once a marker sent after its
// frames is there (the line keeps its order; each marker has a number of its
// own). On a closed port: once the simulator has seen each connection end.
inline bool SyncFrames(const sim::PrinterSim& printer, int ceilingMs = 20000) {
    static std::atomic<int> serial{0};
    const QByteArray number = QByteArray::number(++serial);
    const QByteArray marker = sim::kTextPrefix + "setval \"" + kSyncWord + "\" \"" + number + "\"\r\n";
    const bool ours = gPortString.get() == printer.portString(); // the shared port leads to this printer
    const auto sendMarker = [&] {
        const UnnotedExchanges test; // the test's own frame
        return PrtWriteData(reinterpret_cast<const uint8_t*>(marker.constData()), int(marker.size())) == 0;
    };
    if (ours && sendMarker())
        return printer.waitForFrame(
            [&](const sim::Frame& f) { return f.word == kSyncWord && f.args.value(0) == number; }, ceilingMs);
    return printer.waitConnectionsEnded(ceilingMs);
}
