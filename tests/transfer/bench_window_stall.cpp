// Figures, not a test: the window thread's longest stall while each operation
// that talks to the printer runs, against a silent, a slow and a fast printer.
// The rows come in tables, one per folder; a folder adds its table to
// `tables` below and its source to the bench in CMake.
#include "StallPageOps.h"
#include "StallTransferOps.h"
#include "WindowStallBench.h"

#include "app/ProtocolGeneration.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "sim/SimDefaults.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The English texts of the shipped language files.
    gLangDir = QStringLiteral(LABLYN_SOURCE_DIR "/data/files/");
    gLangFileName = QStringLiteral("UtilityLanguage.ini");
    gLangId = QStringLiteral("1033");
    gDebugAsked = true;
    gDebugAnswer = false;
    LoadCommonMessages();

    sim::PrinterSim printer(QStringLiteral("SIM-200"), 2, sim::kBare);
    sim::loadDefaultState(printer);
    if (!printer.start(0) || PrtLibCreate(QStringLiteral("RQ516")) != 0) return 1;
    gPortString = printer.portString();

    // Every folder's rows; an argument keeps only the rows whose names contain it.
    const QList<QList<stall::Operation>> tables{TransferStallOperations(), PageSwitchStallOperations()};
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QList<stall::Operation> ops;
    for (const auto& table : tables)
        for (const stall::Operation& op : table)
            if (only.isEmpty() || op.name.contains(only, Qt::CaseInsensitive)) ops << op;

    const int over = stall::RunAll(ops, printer, /*slowMs=*/300, /*goalMs=*/100);
    PrtLibDestroy();
    printer.stop();
    return over == 0 ? 0 : 2;
}
