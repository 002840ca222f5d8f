#pragma once
// The progress pump of the command library's font-library download: it takes
// every record out of the communication-event queue as soon as one is posted
// (holding the queue's lock only while it takes them) and hands each, in
// order, to the frame on the window's thread. Progress records (kind 1,
// sub-kind 2) are coalesced (ProgressGate): one the window has not shown yet
// is replaced by the next; every other record keeps its place.
#include "core/CedQueue.h"
#include "core/Worker.h"

#include <QObject>
#include <atomic>

class ProgressGate;

class TDownFontLibType2_font_download_PgThread : public QObject {
    Q_OBJECT
public:
    // `queue`: the application state's queue unless given.
    explicit TDownFontLibType2_font_download_PgThread(TCedQueue* queue = nullptr, QObject* parent = nullptr);
    // Stops the pump and waits for it.
    ~TDownFontLibType2_font_download_PgThread() override;

    void Resume();
    void Terminate();
    void WaitFor();
    bool Running() const { return m_worker.isRunning(); }

    // The longest wait for a record between two looks at the stop request.
    int SliceMs = 50;

signals:
    // One record, in queue order, emitted on the owner's thread; records of every kind come through.
    void Record(const TTypCEDMsg& record);

private:
    void Execute(const std::atomic<bool>& stop);

    std::atomic<uint8_t> m_stopFlag{0}; // cleared by the constructor, never set otherwise
    TCedQueue* m_queue = nullptr;
    Worker m_worker;
    ProgressGate* m_gate;
};
