/*
 * Gives each test its own TQarnVar, reachable through gQarnVar, with both of its folders in one
 * temporary directory. The remember method seeds a model's port in the same stored section that
 * the stored method reads back. The shared globals are reset before and after a test.
 */
#pragma once
// An application-state object over a temporary program folder, with the port
// strings and generation put back to their start values around each test.
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"
#include "app/mdlQarnVar.h"
#include "mainwindow/PortStrings.h"
#include "app/ProtocolGeneration.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"

#include <gtest/gtest.h>
#include <memory>

inline void ResetConnectionGlobals() {
    gUsbPortString = "USB";
    gComPortString = "COM,BAUDRATE_9600";
    gLptPortString = "LPT1";
    gNetPortString = "NET,192.168.0.33";
    gPortString = "USB";
    gPortOpen = 0;
    ProtocolGen = 0;
    // The values agree: 203 dots per inch / 25.4 is about 8 dots per mm, and 864 dots / 8 is 108
    // mm.
    gDpiText = "203";
    gDotsPerMm = 8;
    gMaxImageWidthDots = 864;
}

class ConnFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetConnectionGlobals();
        SetAppFolderOverride(dir.path());
        TQarnVar::Environment env;
        env.appFolder = dir.path();
        env.userDataFolder = dir.path();
        env.args = {"lablyn"};
        q = std::make_unique<TQarnVar>(env);
        gQarnVar = q.get();
    }
    void TearDown() override {
        // Cleared first, so the global never points at a destroyed object.
        gQarnVar = nullptr;
        q.reset();
        SetAppFolderOverride({});
        ResetConnectionGlobals();
    }
    // Takes the whole key, suffix included: after remember("M", "4", "USB"),
    // stored("M_LastPrtPort") reads the port.
    QString stored(const QString& key) {
        QString v;
        q->ReadSysPmValue("SysPm_LastPrtPort", key, v);
        return v;
    }
    void remember(const QString& model, const QString& typeId, const QString& port) {
        q->WriteSysPmValue("SysPm_LastPrtPort", model + "_LastPortTypeId", typeId);
        q->WriteSysPmValue("SysPm_LastPrtPort", model + "_LastPrtPort", port);
    }

    TempDir dir;
    RecordingNotifier rec;
    std::unique_ptr<TQarnVar> q;
};
