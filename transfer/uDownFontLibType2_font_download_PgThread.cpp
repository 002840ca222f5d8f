/*
 * A worker loop waits for queue records in short slices, takes out what is there and passes a copy
 * of each to the gate, whose calls emit Record. Resume starts the loop, Terminate only asks it to
 * end, and WaitFor asks and then blocks until it has ended.
 */
#include "transfer/uDownFontLibType2_font_download_PgThread.h"

#include "app/mdlQarnVar.h"
#include "core/ProgressGate.h"

TDownFontLibType2_font_download_PgThread::TDownFontLibType2_font_download_PgThread(TCedQueue* queue,
                                                                                   QObject* parent)
    : QObject(parent), m_queue(queue), m_gate(new ProgressGate(this)) {
    if (!m_queue && gQarnVar) m_queue = gQarnVar->CedQueue;
}

TDownFontLibType2_font_download_PgThread::~TDownFontLibType2_font_download_PgThread() {
    // The loop uses the queue pointer and the gate, so it must end before this object goes.
    m_worker.stop();
}

void TDownFontLibType2_font_download_PgThread::Resume() {
    m_worker.start(QStringLiteral("ERRNO:20200718_103601"),
                   [this](const std::atomic<bool>& stop) { Execute(stop); });
}

void TDownFontLibType2_font_download_PgThread::Terminate() {
    m_worker.requestStop();
}

void TDownFontLibType2_font_download_PgThread::WaitFor() {
    m_worker.stop();
}

void TDownFontLibType2_font_download_PgThread::Execute(const std::atomic<bool>& stop) {
    // Without a queue the worker ends at once and emits nothing.
    if (!m_queue) return;
    while (!stop && !m_stopFlag) {
        if (!m_queue->WaitForCedMsgs(SliceMs)) continue;
        // Out under the lock, handed on after it is released.
        for (const auto& taken : m_queue->TakeCedMsgs()) {
            // Copied by value, because the emitting call may run after the taken list is gone.
            const TTypCEDMsg record = *taken;
            auto hand = [this, record] { emit Record(record); };
            if (record.Kind == 1 && record.SubKind == 2)
                m_gate->progress(hand);
            else
                m_gate->post(hand);
        }
    }
}
