// Start-up figures of the program (printed, not a test): time from main() to the
// main window's first painted frame offscreen, resident memory afterwards, then
// the slowest page switch, a language change there and back, and the memory once
// every page was shown. Set LOCALAPPDATA to keep the user's own folder out of it.
// "--first-frame" stops after the first frame (for profiling the start-up alone).
#include "mainwindow/frm_SetTool.h"
#include "startup/uAppCreateF.h"
#include "ui_PageSystem.h"
#include "ui_frm_SetTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

long residentKiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    Clock::time_point when;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!painted && e->type() == QEvent::Paint) {
            painted = true;
            when = Clock::now();
            QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CaptureCommandLine(argc, argv);
    QApplication app(argc, argv);
    const Clock::time_point appReady = Clock::now();

    std::unique_ptr<QWidget> main(RunStartup(CurrentLifecycle()));
    if (!main) {
        std::printf("start-up failed\n");
        return 1;
    }
    const Clock::time_point created = Clock::now();
    FirstPaint probe;
    main->installEventFilter(&probe);
    main->show();
    QTimer::singleShot(10000, &app, [] { QApplication::quit(); }); // bounded wait
    QApplication::exec();
    main->removeEventFilter(&probe);

    auto ms = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - start).count();
    };
    std::printf("application object ready: %8.1f ms\n", ms(appReady));
    std::printf("main window created:      %8.1f ms\n", ms(created));
    if (probe.painted)
        std::printf("first frame painted:      %8.1f ms\n", ms(probe.when));
    else
        std::printf("first frame painted:      none within 10 s\n");
    std::printf("resident memory:          %8ld KiB\n", residentKiB());

    const bool firstFrameOnly = QCoreApplication::arguments().contains(QStringLiteral("--first-frame"));
    auto* window = qobject_cast<TfrmSetTool*>(main.get());
    if (window && probe.painted && !firstFrameOnly) {
        auto since = [](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        };
        // Every page bar button a model shows, each switch painted before the next.
        double slowestSwitch = 0;
        QString slowestPage;
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->objectName().startsWith(QLatin1String("btnT_")) || b->isHidden()) continue;
            const Clock::time_point t = Clock::now();
            window->TBClick(b);
            QApplication::processEvents();
            const double took = since(t);
            if (took > slowestSwitch) {
                slowestSwitch = took;
                slowestPage = b->objectName();
            }
        }
        std::printf("slowest page switch:      %8.1f ms (%s)\n", slowestSwitch, qPrintable(slowestPage));
        std::printf("memory, every page shown: %8ld KiB\n", residentKiB());
        // A language change to the next language and back, the slower of the two.
        QComboBox* languages = window->uiSystem->cbbLanguageList;
        const int home = languages->currentIndex();
        if (languages->count() > 1) {
            double slowest = 0;
            for (int to : {(home + 1) % int(languages->count()), home}) {
                const Clock::time_point t = Clock::now();
                languages->setCurrentIndex(to);
                window->cbbLanguageListChange();
                QApplication::processEvents();
                slowest = std::max(slowest, since(t));
            }
            std::printf("language change:          %8.1f ms\n", slowest);
        }
    }

    const Clock::time_point closing = Clock::now();
    main.reset(); // the window's clean-up runs the program-wide shut-down
    std::printf("shut-down:                %8.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - closing).count());
    return 0;
}
