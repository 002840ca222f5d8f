#pragma once
// The command library over the program's port callbacks, with the simulated
// printer on loopback and the communication-event queue.
#include "CmdlibFixture.h"
#include "core/CedQueue.h"
#include "printer/TConstVar.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

class CmdlibPortTest : public CmdlibTest {
protected:
    void SetUp() override {
        CmdlibTest::SetUp();
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        ASSERT_TRUE(sim.start());
        gPrinterTaskLockMode = false;
        gPortOpen = 0;
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = sim.portString();
    }
    // The program's state objects, with the build's command library or without one.
    void load(bool withLibrary) {
        if (withLibrary) installPlugin(CDX_REAL_PLUGIN, "[Permission]\n");
        CreateGlobalVar(true, false);
        CreateConstVar();
        SetCedQueue(&queue);
    }
    void TearDown() override {
        FreeGlobalVar(); // stops a running download
        SetCedQueue(nullptr);
        if (gPortOpen != 0) PrtPortClose();
        gPortOpen = 0;
        PrtLibDestroy();
        FreeConstVar();
        gPortString = "USB";
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        CmdlibTest::TearDown();
    }
    sim::PrinterSim sim{sim::kBare};
    TCedQueue queue;
    TempDir runtime, files;

private:
    QByteArray m_oldRuntime;
};
