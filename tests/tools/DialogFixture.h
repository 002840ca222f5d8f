#pragma once
// The tool fixture with the device object on the simulator's port, and the
// frames the simulator received written out with their arguments.
#include "SimSync.h"
#include "ToolFixture.h"
#include "printer/mdlDevPrt.h"

#include <QThread>

class DialogFixture : public ToolFixture {
protected:
    explicit DialogFixture(int generation = 2) : ToolFixture(generation) {}

    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        q->DevPrt->Handle = gPrinterHandle.load();
        q->DevPrt->PortString = printer.portString();
    }

    // "setval word arg ..." for text frames, "setkey <id> <hex>" for key
    // frames, "raw <hex>" for raw ones, once `count` frames have come.
    QStringList lines(size_t count = 0) const {
        if (count) printer.waitForFrames(count, 20000);
        QStringList out;
        for (const sim::Frame& f : printer.frames()) {
            if (f.word == kSyncWord) continue;
            if (f.kind == sim::Frame::Kind::Key) {
                QString l =
                    QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(f.verb)).arg(f.id).arg(f.access);
                if (f.verb == "setkey") l += " " + QString::fromLatin1(f.value.toHex(' '));
                out << l;
            } else if (f.kind == sim::Frame::Kind::Raw) {
                out << "raw " + QString::fromLatin1(f.bytes.left(8).toHex(' '));
            } else {
                QString l = QString::fromLatin1(f.verb + " " + f.word);
                for (const QByteArray& a : f.args)
                    l += " " + QString::fromLatin1(a);
                out << l;
            }
        }
        return out;
    }
    // Nothing reached the printer: no connection and no frame. Once no job
    // runs, whatever was sent is in the log behind a marker (or, on a closed
    // port, with its connection's end).
    void expectNoTraffic(int connectionsBefore = 0) const {
        ASSERT_TRUE(settled());
        ASSERT_TRUE(SyncFrames(printer));
        EXPECT_EQ(printer.connectionsAccepted(), connectionsBefore);
        EXPECT_TRUE(lines().isEmpty()) << lines().join(" | ").toStdString();
    }
    QString t(const char* key) const { return ToolText(QString::fromLatin1(key)); }
};
