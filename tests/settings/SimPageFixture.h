#pragma once
// A settings page's reader and writer on the shared port, against the
// simulator's frame log.
#include "RecordingNotifier.h"
#include "SimSync.h"
#include "WindowExchanges.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "settings/PageContract.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class SimPageTest : public ::testing::Test {
protected:
    void start(int generation, sim::SettingsProfile profile) {
        printer = std::make_unique<sim::PrinterSim>("SIM-200", generation, sim::kBare);
        sim::loadDefaultState(*printer);
        sim::loadSettingsPrinter(*printer, profile);
        ASSERT_TRUE(printer->start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = printer->portString();
        AllowWindowThreadExchanges(
            "the test thread runs the page's reader and writer as the pass's worker does");
        ASSERT_TRUE(OpenCurrentPort());
        gParamReadCount = 0;
        gParamReadFailText.set({});
    }
    void TearDown() override {
        if (!printer) return;
        ClosePort();
        PrtLibDestroy();
        gPortString = "USB";
        printer->stop();
    }
    // What went out on the open port without an answer is in the log.
    void settle() const { ASSERT_TRUE(SyncFrames(*printer)); }
    // Every frame as "getval word", "setval word value", "getkey 0xID",
    // "setkey 0xID=value" or, for a 32-byte text, "setkey 0xID=text/32";
    // a key frame with other than user access ends in " aN".
    QStringList log(size_t atLeast = 0) const {
        if (atLeast) printer->waitForFrames(atLeast, 20000);
        QStringList out;
        for (const sim::Frame& f : printer->frames()) {
            if (f.word == kSyncWord) continue;
            if (f.kind == sim::Frame::Kind::Key) {
                QString s = QString::fromLatin1(f.verb) + " 0x" + QString::number(f.id, 16).toUpper();
                if (f.verb == "setkey") {
                    if (f.value.size() == 32) {
                        s += "=" + QString::fromLatin1(QByteArray(f.value).replace('\0', "")) + "/32";
                    } else {
                        long long v = 0;
                        for (int i = int(f.value.size()) - 1; i >= 0; --i)
                            v = (v << 8) | uint8_t(f.value[i]);
                        s += "=" + QString::number(v);
                    }
                }
                if (f.access != 1) s += QStringLiteral(" a%1").arg(f.access);
                out << s;
            } else if (f.kind == sim::Frame::Kind::Text) {
                QString s = QString::fromLatin1(f.verb) + " " + QString::fromLatin1(f.word);
                for (const QByteArray& a : f.args)
                    s += " " + QString::fromLatin1(a);
                out << s;
            }
        }
        return out;
    }
    std::unique_ptr<sim::PrinterSim> printer;
    RecordingNotifier rec;
};
