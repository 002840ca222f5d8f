#pragma once
// The wireless dialogs against the simulator: the device object shares the
// simulator's port, frames are read back with their first argument.
#include "WindowExchanges.h"
#include "ToolFixture.h"
#include "printer/mdlDevPrt.h"

class WirelessFixture : public ToolFixture {
protected:
    explicit WirelessFixture(int generation = 2) : ToolFixture(generation) {}
    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        shareDevicePort();
    }
    // The transcript once `count` frames have come (bounded).
    QStringList sent(size_t count) const {
        printer.waitForFrames(count, 20000);
        return transcript();
    }
    // "verb word value" of each frame ("raw <word>" for certificate text).
    QStringList transcript() const {
        QStringList t;
        for (const sim::Frame& f : printer.frames()) {
            if (f.kind == sim::Frame::Kind::Key)
                t << QStringLiteral("%1 %2 %3")
                         .arg(QString::fromLatin1(f.verb))
                         .arg(f.id)
                         .arg(QString::fromLatin1(f.value.toHex()));
            else if (f.kind == sim::Frame::Kind::Raw)
                t << "raw " + QString::fromLatin1(f.word);
            else
                t << QString::fromLatin1(f.verb + " " + f.word + (f.args.isEmpty() ? "" : " " + f.args[0]))
                         .trimmed();
        }
        return t;
    }
    // The port was closed: a write finds nothing open.
    static bool portClosed() {
        const UnnotedExchanges test;
        const uint8_t b = 0;
        return PrtWriteData(&b, 1) != 0;
    }
};
