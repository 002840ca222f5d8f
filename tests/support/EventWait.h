#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until done() or the bound; false when the bound came
// first. Use it under a gtest assertion: Qt's own wait macros report to a
// QTest run that these tests do not have, so their failures would go unseen.
template <class Done> bool SpinUntil(Done done, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
