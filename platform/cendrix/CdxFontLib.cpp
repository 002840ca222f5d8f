// The font-library download: the file goes to the printer as 4108-byte packets
// after the start command, through the program's port callbacks; every step is
// reported as a progress record.
#include "platform/cendrix/CdxSupport.h"

#include "core/XferPackets.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace cdx {

namespace {

// Sends of one packet in all, the first included.
constexpr int kAttempts = 4;
constexpr int kAnswerPolls = 5;
constexpr int kWaitAfterWriteMs = 50;
constexpr int kStartAnswerMs = 500;

const QByteArray kStartCommand =
    QByteArray("\x1b\x1c\x26\x20\x56\x31\x20", 7) + "do \"font_download_quick\"\r\n";

// Shared by the starting thread and its worker. The name, id and serial are set before the thread
// starts and only read afterwards; the two flags change while both sides run, so they are atomic.
struct Download {
    QString fileName;
    QByteArray id;
    int32_t serial = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::atomic<bool> finished{false};
};

std::mutex gMutex; // guards gCurrent and gSerial
std::unique_ptr<Download> gCurrent;
int32_t gSerial = 0;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class Runner {
public:
    explicit Runner(Download& d) : m_d(d) {}

    void run() {
        QFile file(m_d.fileName);
        if (!file.open(QIODevice::ReadOnly)) return post(kCdxEvFailed, 0, 0, "file not readable");
        const QByteArray data = file.readAll();
        file.close();
        // The last packet is shorter than kFontLibData, possibly empty: a file of exactly two
        // blocks gives three packets, the third without data, and an empty file gives one.
        const int count = int(data.size() / kFontLibData) + 1;

        Callbacks& cb = callbacks();
        const CdxIoIsPortOpen isOpen = cb.isOpen;
        const CdxIoOpenPort open = cb.open;
        // Without an isOpen callback the port counts as closed, so it is opened here and closed
        // again in finish.
        const bool wasOpen = isOpen && isOpen() != 0;
        if (!wasOpen) {
            int32_t code = kCdxOpenNone;
            if (!open || open(&code) == 0) return post(kCdxEvFailed, 0, count, "port not opened");
        }
        finish(transfer(data, count), count, wasOpen);
    }

private:
    enum class End { Done, Failed, Stopped };

    End transfer(const QByteArray& data, int count) {
        // startCommand also returns false after a stop request; the flag tells that from a
        // refusal.
        if (!startCommand()) return m_d.stop ? End::Stopped : fail("printer refused the download");
        post(kCdxEvStarted, 0, count, "started");
        int remaining = int(data.size());
        for (int i = 0; i < count; ++i) {
            if (m_d.stop) return End::Stopped;
            const int len = std::min(remaining, kFontLibData);
            const QByteArray packet =
                BuildFontLibPacket(uint32_t(i), data.constData() + (data.size() - remaining), len);
            remaining -= len;

            bool acked = false;
            // Only a complete answer that is not accepted leads to another send. A failed write or
            // an incomplete answer ends the download at once.
            for (int attempt = 1; attempt <= kAttempts && !acked; ++attempt) {
                if (m_d.stop) return End::Stopped;
                if (attempt > 1) post(kCdxEvRetry, i, count, "packet sent again");
                if (!write(reinterpret_cast<const uint8_t*>(packet.constData()), int(packet.size())))
                    return fail("write failed");
                uint8_t ack[kBlockAckSize] = {};
                if (!readAnswer(ack, kBlockAckSize, true))
                    return m_d.stop ? End::Stopped : fail("no answer to a packet");
                acked = CheckBlockAck(packet, QByteArray(reinterpret_cast<const char*>(ack),
                                                         kBlockAckSize)) == AckCheck::Accepted;
            }
            // A packet the printer keeps refusing would leave a broken font library.
            if (!acked) return fail("packet refused");
            // Counts acknowledged packets, while the retry record carries the index: for the first
            // packet 1 here, 0 there.
            post(kCdxEvPacket, i + 1, count, "packet acknowledged");
        }
        return End::Done;
    }

    // Sends the command at most twice, the second time when the first brought no "OK" within the
    // time limit. A failed write is not repeated.
    bool startCommand() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_d.stop) return false;
            if (!write(reinterpret_cast<const uint8_t*>(kStartCommand.constData()),
                       int(kStartCommand.size())))
                return false;
            uint8_t ok[2] = {};
            if (readAnswer(ok, 2, false) && ok[0] == 'O' && ok[1] == 'K') return true;
        }
        return false;
    }

    bool write(const uint8_t* bytes, int n) {
        const CdxIoWriteData w = callbacks().write;
        return w && w(bytes, n) != 0;
    }

    // Reads `size` bytes; packets: the fixed wait and five polls, the start
    // command: at most 500 ms. False when the answer is not complete.
    bool readAnswer(uint8_t* buf, int size, bool packet) {
        const CdxIoReadData r = callbacks().read;
        if (!r) return false;
        // Limits the start command only; packets are limited by their number of polls.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartAnswerMs);
        if (packet) sleepMs(kWaitAfterWriteMs);
        int have = 0;
        for (int poll = 1;; ++poll) {
            // Checked before each poll, so a stop request waits for one sleep or one callback, not
            // for the whole answer.
            if (m_d.stop) return false;
            int32_t got = 0;
            // Pieces add up in buf. The clamp keeps a wrong count from the callback from moving
            // past the buffer: with size 2 and have 1, a reported 5 adds 1.
            if (r(buf + have, size - have, &got) != 0) have += std::clamp(got, 0, size - have);
            if (have >= size) return true;
            if (packet) {
                if (poll >= kAnswerPolls) return false;
                // The waits grow by 20 ms: 50 + 20 + 40 + 60 + 80 gives 250 ms before the fifth
                // and last poll, besides the time spent in the callback.
                sleepMs(20 * poll);
            } else {
                // Tested after the read, so even a slow callback gets one try.
                if (std::chrono::steady_clock::now() >= deadline) return false;
                sleepMs(10);
            }
        }
    }

    // Keeps the pointer and not a copy, so pass string literals; finish posts the text later.
    End fail(const char* why) {
        m_why = why;
        return End::Failed;
    }

    // Closes the port before posting the last record, so its receiver finds the port already given
    // back.
    void finish(End end, int count, bool wasOpen) {
        // The port stays as the program had it.
        if (!wasOpen) {
            const CdxIoClosePort close = callbacks().close;
            int32_t code = kCdxCloseNone;
            if (close) close(&code);
        }
        switch (end) {
        case End::Done:
            post(kCdxEvDone, count, count, "done");
            break;
        case End::Failed:
            post(kCdxEvFailed, m_done, count, m_why);
            break;
        case End::Stopped:
            post(kCdxEvStopped, m_done, count, "stopped");
            break;
        }
    }

    void post(int32_t event, int32_t done, int32_t count, const char* message) {
        // Remembered for the Failed and Stopped records, which tell how far the download came.
        if (event == kCdxEvPacket) m_done = done;
        // Whoever sees the last record may start the next download at once.
        if (event == kCdxEvDone || event == kCdxEvFailed || event == kCdxEvStopped) m_d.finished = true;
        const CdxCommunicationEvent ev = callbacks().event;
        if (!ev) return;
        // The numbers, name and message live in locals of this call, so a receiver must copy what
        // it wants to keep.
        int32_t a = event, b = m_d.serial, c = done, d = count;
        const QByteArray name = QFileInfo(m_d.fileName).fileName().toUtf8();
        const QByteArray msg(message);
        auto p = [](const QByteArray& x) { return reinterpret_cast<const uint8_t*>(x.constData()); };
        ev(kCdxRecordProgress, &a, &b, &c, &d, p(m_d.id), int32_t(m_d.id.size()), p(name),
           int32_t(name.size()), p(msg), int32_t(msg.size()), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    }

    Download& m_d;
    const char* m_why = "";
    int32_t m_done = 0;
};

// Call with gMutex held. The join must come before the reset, because destroying a joinable
// std::thread ends the program; a finished worker has little left to do, so the wait is normally
// short.
void reapLocked() {
    if (gCurrent && gCurrent->finished && gCurrent->thread.joinable()) {
        gCurrent->thread.join();
        gCurrent.reset();
    }
}

} // namespace

bool startFontLibDownload(const QString& fileName, QString& message, int32_t& serial, QByteArray& id) {
    serial = 0;
    id.clear();
    const Callbacks& cb = callbacks();
    // These three are required; isOpen, close and event may be missing, as the worker tests them
    // before use.
    if (!cb.write.load() || !cb.read.load() || !cb.open.load()) {
        message = "port callbacks not registered";
        return false;
    }
    if (!QFileInfo(fileName).isFile()) {
        message = "file not found";
        return false;
    }
    std::lock_guard g(gMutex);
    reapLocked();
    if (gCurrent) {
        message = "a download is running";
        return false;
    }
    auto d = std::make_unique<Download>();
    d->fileName = fileName;
    d->serial = ++gSerial;
    // Process id and serial together, such as "FL-1234-2" for the second download of process 1234,
    // so an old id cannot stop a newer download.
    d->id = "FL-" + QByteArray::number(qint64(::getpid())) + "-" + QByteArray::number(d->serial);
    // The worker keeps this plain pointer while ownership moves to gCurrent; the object stays at
    // its address and is freed only after a join.
    Download* raw = d.get();
    d->thread = std::thread([raw] {
        // An exception leaving a thread function would end the program. Setting finished
        // afterwards frees the slot for the next start in that case too.
        try {
            Runner(*raw).run();
        } catch (...) {
        }
        raw->finished = true;
    });
    serial = d->serial;
    id = d->id;
    gCurrent = std::move(d);
    message = "started";
    return true;
}

// Only asks for the stop and returns without waiting; the worker notices the flag at its next
// check.
bool stopFontLibDownload(const QByteArray& id) {
    std::lock_guard g(gMutex);
    if (!gCurrent || gCurrent->id != id || gCurrent->finished) return false;
    gCurrent->stop = true;
    return true;
}

void shutdownFontLibDownload() {
    std::unique_ptr<Download> d;
    {
        std::lock_guard g(gMutex);
        // Taken out under the lock but joined without it, so an event callback that calls
        // stopFontLibDownload meanwhile cannot deadlock with the join.
        d = std::move(gCurrent);
    }
    if (!d) return;
    d->stop = true;
    if (d->thread.joinable()) d->thread.join();
}

} // namespace cdx
