#pragma once
// The printer panel's controls on their own (no main window), the
// application state and the English texts over a fixture program folder, and
// a printer simulator on loopback. Pauses of the tools are recorded and end
// at once.
#include "WindowExchanges.h"
#include "RecordingNotifier.h"
#include "TempDir.h"
#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Models of the catalogue's lists, first one that fits.
inline QStringList CatalogueModels() {
    QStringList all;
    for (const QString& role : ModelCatalog::instance().localRoles())
        all += ListModels(LocalModelList(role));
    all.removeDuplicates();
    all.sort();
    return all;
}
inline QString FirstModel(const std::function<bool(const QString&)>& fits) {
    for (const QString& m : CatalogueModels())
        if (fits(m)) return m;
    return {};
}
inline bool InRole(const char* role, const QString& model) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

class ToolFixture : public ::testing::Test {
protected:
    explicit ToolFixture(int generation = 2) : printer(QStringLiteral("SIM-200"), generation, sim::kBare) {}

    void SetUp() override {
        const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
        for (const QString& f : data.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(data.filePath(f), app.file(f)));
        SetAppFolderOverride(app.path());
        gAppDir = gLangDir = app.path();
        gLangFileName = QStringLiteral("UtilityLanguage.ini");
        gLangId = QStringLiteral("1033");
        LoadCommonMessages();
        TConstLangV::Environment le;
        le.args = {"lablyn", "-EN"};
        le.appFolder = app.path();
        lang = std::make_unique<TConstLangV>(le);
        lang->SetLanguageIniName();
        lang->SetLanguageId(QStringLiteral("1033"));
        lang->LoadTexts();
        gConstLangV = lang.get();
        TQarnVar::Environment qe;
        qe.appFolder = app.path();
        qe.userDataFolder = app.path();
        qe.args = {"lablyn"};
        q = std::make_unique<TQarnVar>(qe);
        gQarnVar = q.get();
        previousPause = SetToolPauseHook([this](int ms) { pauses.push_back(ms); });

        sim::loadDefaultState(printer);
        ASSERT_TRUE(printer.start(0));
        ASSERT_EQ(PrtLibCreate(QStringLiteral("RQ516")), 0);
        gPortString = printer.portString();
    }

    void TearDown() override {
        {
            const UnnotedExchanges test; // whatever the test left open
            PrtPortClose();
        }
        PrtLibDestroy();
        printer.stop();
        SetToolPauseHook(previousPause);
        gQarnVar = nullptr;
        q.reset();
        gConstLangV = nullptr;
        lang.reset();
        gFtnModel.set({});
        SetAppFolderOverride({});
        gPortString = QStringLiteral("USB");
        gPortOpen = 0;
        ProtocolGen = 0;
        gNotFactory = 1;
        gNumericModePermitted = 0;
        gUnitText = QStringLiteral("mm");
        gPrinterLanguage.clear();
    }

    // Processes events (timers, queued results) until the condition holds; false after ms.
    static bool pump(const std::function<bool()>& until, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!until()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Processes events until no tool job runs (their results and boxes are in); false after ms.
    static bool settled(int ms = 15000) {
        return pump([] { return PortJob::activeJobs() == 0; }, ms);
    }

    // The device object talks to the simulator through the shared handle.
    void shareDevicePort() {
        q->DevPrt->Handle = gPrinterHandle.load();
        q->DevPrt->LibReady = 1;
        q->DevPrt->PortString = printer.portString();
    }

    void useModel(const QString& model) {
        ASSERT_FALSE(model.isEmpty());
        q->SetPrtModelName(model);
        gFtnModel.set(model);
    }

    // "verb word" of every frame received ("getkey 1" for key frames, "raw <hex>" for raw ones).
    QStringList words() const {
        QStringList w;
        for (const sim::Frame& f : printer.frames()) {
            if (f.kind == sim::Frame::Kind::Key)
                w << QStringLiteral("%1 %2").arg(QString::fromLatin1(f.verb)).arg(f.id);
            else if (f.kind == sim::Frame::Kind::Raw)
                w << "raw " + QString::fromLatin1(f.bytes.toHex(' '));
            else
                w << QString::fromLatin1(f.verb + " " + f.word);
        }
        return w;
    }
    QStringList boxTexts() const {
        QStringList t;
        for (const MsgRequest& r : rec.boxes)
            t << r.text;
        return t;
    }

    TempDir app;
    RecordingNotifier rec;
    std::unique_ptr<TConstLangV> lang;
    std::unique_ptr<TQarnVar> q;
    sim::PrinterSim printer{sim::kBare};
    std::vector<int> pauses; // (an empty QList<int> compare trips the sanitizer in Qt)
    ToolPauseHook previousPause;
};
