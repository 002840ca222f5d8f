#include "startup/uAppCreateF.h"

#include <QApplication>

int main(int argc, char** argv) {
    CaptureCommandLine(argc, argv); // before QApplication takes its own options out
    QApplication app(argc, argv);
    return RunApplication();
}
