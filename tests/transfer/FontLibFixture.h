/*
 * Brings up one simulated printer for a test and puts the globals it borrows into a known state.
 * The language member switches the text globals in its constructor, before SetUp runs, and
 * switches them back after TearDown, when the fixture's members are destroyed. SetUp starts the
 * simulator first, because the port string, the printer handle and the device object's fields are
 * read from what the earlier steps made. TearDown goes the other way, closing the device's port
 * and the shared port before the library and the simulator end.
 */
#pragma once
// The font-library tests: English texts from the shipped language files, the
// simulated printer on loopback, and a device object on the shared handle.
#include "WindowExchanges.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "catalog/mdlFtnTable.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

inline QByteArray RandomBytes(int size) {
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// The language of the shipped files, the debug mode off.
class FontLibLanguage {
public:
    FontLibLanguage() {
        // Slots 0, 1 and 2 hold folder, file name and id, and the destructor restores by the same
        // indexes. The two debug flags are not saved: the destructor leaves both false.
        m_saved = {gLangDir, gLangFileName, gLangId};
        gLangDir = QStringLiteral(LABLYN_SOURCE_DIR "/data/files/");
        gLangFileName = QStringLiteral("UtilityLanguage.ini");
        gLangId = QStringLiteral("1033");
        gDebugAsked = true;
        gDebugAnswer = false;
    }
    ~FontLibLanguage() {
        gLangDir = m_saved[0];
        gLangFileName = m_saved[1];
        gLangId = m_saved[2];
        gDebugAsked = gDebugAnswer = false;
    }
    static QString text(const char* key) {
        QString t = GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
        // For this one key each '1' is cut from the text, so "1 1" would come back as a single
        // space.
        if (QLatin1String(key) == QLatin1String("Lang_Word_Space")) t.remove('1');
        return t;
    }

private:
    std::array<QString, 3> m_saved;
};

class FontLibTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start(0));
        ASSERT_EQ(PrtLibCreate("RQ516"), 0);
        gPortString = sim.portString();
        dev.Handle = gPrinterHandle.load();
        dev.PortString = sim.portString();
        m_savedModel = gFtnModel.get();
    }
    void TearDown() override {
        const UnnotedExchanges test; // whatever the test left open
        dev.ClosePort(false);
        ClosePort();
        PrtLibDestroy();
        gPortString = "USB";
        // The model is put back because it is a global that a test may change and that outlives
        // the fixture.
        gFtnModel.set(m_savedModel);
        sim.stop();
    }
    QString file(const QString& name, const QByteArray& bytes) {
        files.write(name, bytes);
        return files.file(name);
    }
    // Packets as the printer took them.
    std::vector<sim::DataRecord> fontLibRecords() const {
        std::vector<sim::DataRecord> out;
        for (const auto& r : sim.dataRecords())
            if (r.kind == sim::DataRecord::Kind::FontLib) out.push_back(r);
        return out;
    }
    std::vector<sim::Frame> framesOf(sim::Frame::Kind kind) const {
        std::vector<sim::Frame> out;
        for (const auto& f : sim.frames())
            if (f.kind == kind) out.push_back(f);
        return out;
    }

    FontLibLanguage language;
    sim::PrinterSim sim{"SIM-200", 2, sim::kBare};
    TDevPrt dev;
    TempDir files;
    RecordingNotifier rec;
    QString m_savedModel;
};
