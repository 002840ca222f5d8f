// The font-library download: the file goes to the printer as 4108-byte packets
// after the start command, through the program's port callbacks; every step is
// reported as a progress record.
#include "libs/cendrix/CdxSupport.h"

#include "core/XferPackets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace cdx {

namespace {

// Total writes of one packet: the first one and up to three repeats.
constexpr int kAttempts = 4;
constexpr int kAnswerPolls = 5;
constexpr int kWaitAfterWriteMs = 50;
constexpr int kStartAnswerMs = 500;

const QByteArray kStartCommand =
    QByteArray("\x1b\x1c\x26\x20\x56\x31\x20", 7) + "do \"font_download_quick\"\r\n";

// One download, shared by its own thread and the functions at the end of the file. The plain
// fields are set before the thread starts and not changed afterwards; stop and finished cross
// threads while it runs, so they are atomic.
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

// One record of the download (see Cendrix.h).
struct Record {
    int32_t sub = kCdxSubState;
    QByteArray t1, t2, t3, t4, t5;
};

Record state(const QByteArray& item, const QByteArray& t3 = {}) {
    return {kCdxSubState, {}, item, t3, {}, {}};
}
Record controls(const QByteArray& item) {
    return {kCdxSubControls, {}, item, {}, {}, {}};
}
QByteArray num(qint64 n) {
    return QByteArray::number(n);
}

// Carries out one download on the download's thread. It keeps a reference to the Download, which
// therefore has to stay alive until the thread has been joined.
class Runner {
public:
    explicit Runner(Download& d) : m_d(d) {}

    void run() {
        QFile file(m_d.fileName);
        if (!file.open(QIODevice::ReadOnly)) return finished(false, "file not readable");
        const QByteArray data = file.readAll();
        file.close();
        // The division rounds down and one is added, so a remainder gets its own packet: 2 *
        // kFontLibData + 10 bytes give 3 packets, the last with 10. An exact multiple ends with a
        // packet of no file data, and an empty file gives one such packet.
        m_count = int(data.size() / kFontLibData) + 1;
        m_clock.start();

        Callbacks& cb = callbacks();
        // The atomics are copied to locals, so the null test and the call use the same pointer
        // even if the program registers another one in between.
        const CdxIoIsPortOpen isOpen = cb.isOpen;
        const CdxIoOpenPort open = cb.open;
        const bool wasOpen = isOpen && isOpen() != 0;
        if (!wasOpen) {
            int32_t code = kCdxOpenNone;
            const bool opened = open && open(&code) != 0;
            post(state(opened ? "OpenPortState:1" : "OpenPortState:0"));
            if (!opened) return finished(false, "port not opened");
        } else {
            post(state("OpenPortState:1"));
        }
        // transfer() runs to its end before finish() is entered, so all of its exits, stopped or
        // failed, pass through the code that closes the port.
        finish(transfer(data), wasOpen);
    }

private:
    enum class End { Done, Failed, Stopped };

    End transfer(const QByteArray& data) {
        // startCommand() returns false both for a stop and for a missing or wrong answer; the stop
        // flag tells the two apart.
        if (!startCommand()) return m_d.stop ? End::Stopped : fail("printer refused the download");
        for (const char* item : {"LblPInfo.Visible:1", "proA.Visible:1"})
            post(controls(item));
        post(controls("proA.Max:" + num(m_count)));
        post(controls("proA.Position:0"));
        int remaining = int(data.size());
        for (int i = 0; i < m_count; ++i) {
            if (m_d.stop) return End::Stopped;
            const int len = std::min(remaining, kFontLibData);
            const QByteArray packet =
                BuildFontLibPacket(uint32_t(i), data.constData() + (data.size() - remaining), len);
            remaining -= len;

            bool acked = false;
            // A repeat sends the same packet with the same index, and happens just when a complete
            // answer was not an acceptance. A failed write or an incomplete answer ends the whole
            // download at once.
            for (int attempt = 1; attempt <= kAttempts && !acked; ++attempt) {
                if (m_d.stop) return End::Stopped;
                if (!write(reinterpret_cast<const uint8_t*>(packet.constData()), int(packet.size())))
                    return fail("write failed");
                uint8_t ack[kBlockAckSize] = {};
                if (!readAnswer(ack, kBlockAckSize, true))
                    return m_d.stop ? End::Stopped : fail("no answer to a packet");
                acked = CheckBlockAck(packet, QByteArray(reinterpret_cast<const char*>(ack),
                                                         kBlockAckSize)) == AckCheck::Accepted;
                // Here 0 means accepted and 1 refused, the reverse of items such as
                // "OpenPortState:". The record still counts the packets before this one, as m_done
                // moves on later.
                post(state(acked ? "DownPkgResponseState:0" : "DownPkgResponseState:1"));
            }
            // A packet the printer keeps refusing would leave a broken font library.
            if (!acked) return fail("packet refused");
            // Set before the record is posted, so its count includes this packet while
            // "CurrPkgIdx:" starts at zero: the first packet reports index 0 and count 1.
            m_done = i + 1;
            const qint64 sent = data.size() - remaining;
            post({kCdxSubProgress,
                  {},
                  {},
                  "CurrPkgIdx:" + num(i),
                  "TotalSize:" + num(data.size()),
                  "DownedSizeNum:" + num(sent)});
        }
        return End::Done;
    }

    bool startCommand() {
        // A missing or different answer leads to a second try; a failed write does not.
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
        // Used for the start command alone; packets are limited by the number of polls instead.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartAnswerMs);
        if (packet) sleepMs(kWaitAfterWriteMs);
        int have = 0;
        for (int poll = 1;; ++poll) {
            if (m_d.stop) return false;
            int32_t got = 0;
            // The count from the callback is clamped to the space left, so a negative or too large
            // value cannot move the write position out of buf. Partial reads add up over the
            // polls.
            if (r(buf + have, size - have, &got) != 0) have += std::clamp(got, 0, size - have);
            // Tested before the limits below, so bytes that complete the answer on the last poll
            // still count.
            if (have >= size) return true;
            if (packet) {
                // Five reads with pauses of 20, 40, 60 and 80 ms between them: with the first 50
                // ms a silent printer costs about 250 ms plus the time spent in the callback.
                if (poll >= kAnswerPolls) return false;
                post(state("DownPkgResponseReadTimeNum:" + num(poll)));
                sleepMs(20 * poll);
            } else {
                // The deadline is checked after a read, so at least one read takes place. It
                // cannot interrupt a callback that blocks.
                if (std::chrono::steady_clock::now() >= deadline) return false;
                sleepMs(10);
            }
        }
    }

    // Keeps the pointer, not a copy, so the reason must be a string literal or live as long as the
    // runner.
    End fail(const char* why) {
        m_why = why;
        return End::Failed;
    }

    void finish(End end, bool wasOpen) {
        // The port stays as the program had it.
        if (!wasOpen) {
            const CdxIoClosePort close = callbacks().close;
            int32_t code = kCdxCloseNone;
            // Closed before the final records go out, so a listener that reacts to them finds the
            // port already given back. The outcome of the close does not change the result of the
            // download.
            if (close) close(&code);
        }
        finished(end == End::Done, end == End::Stopped ? "stopped" : m_why);
    }

    // The result, then the end of the download.
    void finished(bool ok, const char* why) {
        if (ok) {
            post(state("DownResState:1"));
            // Whole seconds, rounded down: 61900 ms are reported as 61.
            post(state("DownResState_2:1", "Res_DownSeconds:" + num(m_clock.elapsed() / 1000)));
        } else {
            post(state("DownResState:0", why));
        }
        // Whoever sees the last record may start the next download at once.
        m_d.finished = true;
        post(state("ThdFinished:1"));
    }

    // Calls the program's event function directly on the download's thread, so a slow handler
    // holds up the transfer. The byte pointers belong to locals and to the record: a handler that
    // wants to keep the data has to copy it.
    void post(const Record& rec) {
        const CdxCommunicationEvent ev = callbacks().event;
        if (!ev) return;
        // The integers go out by reference as copies, so a handler that writes to them does not
        // disturb the runner's counters.
        int32_t a = kCdxFontLibKind, b = rec.sub, c = m_done, d = m_count;
        const QByteArray name = QFileInfo(m_d.fileName).fileName().toUtf8();
        auto p = [](const QByteArray& x) { return reinterpret_cast<const uint8_t*>(x.constData()); };
        auto n = [](const QByteArray& x) { return int32_t(x.size()); };
        ev(kCdxRecordProgress, &a, &b, &c, &d, p(rec.t1), n(rec.t1), p(rec.t2), n(rec.t2), p(rec.t3),
           n(rec.t3), p(rec.t4), n(rec.t4), p(rec.t5), n(rec.t5), p(name), n(name), p(m_d.id), n(m_d.id));
    }

    Download& m_d;
    const char* m_why = "";
    int32_t m_done = 0;
    int32_t m_count = 0;
    QElapsedTimer m_clock;
};

// Call with gMutex held. Joins a thread that has set finished and frees the slot; a download still
// at work stays in gCurrent, which makes the next start refuse.
void reapLocked() {
    if (gCurrent && gCurrent->finished && gCurrent->thread.joinable()) {
        gCurrent->thread.join();
        gCurrent.reset();
    }
}

} // namespace

// Returns as soon as the thread is started; later failures, such as a port that does not open,
// arrive as records. When it refuses, serial is 0, id is empty and message holds the reason.
bool startFontLibDownload(const QString& fileName, QString& message, int32_t& serial, QByteArray& id) {
    serial = 0;
    id.clear();
    const Callbacks& cb = callbacks();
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
    // Counted under gMutex and after the checks, so refused starts use up no number.
    d->serial = ++gSerial;
    // The second download of process 4321 gets "FL-4321-2"; stopFontLibDownload() compares this
    // text.
    d->id = "FL-" + QByteArray::number(qint64(::getpid())) + "-" + QByteArray::number(d->serial);
    // Moving the unique_ptr into gCurrent leaves the object where it is, so the thread's pointer
    // stays valid. The thread may start before that move, which is why it is given raw and not
    // gCurrent.
    Download* raw = d.get();
    d->thread = std::thread([raw] {
        // An exception that left the thread function would end the whole program. Setting finished
        // afterwards also covers a run that broke off before its last record.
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

bool stopFontLibDownload(const QByteArray& id) {
    // The runner never takes gMutex, so waiting for it here is safe; a start
    // meanwhile waits too, and finds the port free.
    std::lock_guard g(gMutex);
    if (!gCurrent || gCurrent->id != id || gCurrent->finished) return false;
    // The runner looks at the flag before each packet, attempt and poll, so the join below waits
    // for the callback in progress and a pause of at most 80 ms, plus the closing of the port and
    // the last records.
    gCurrent->stop = true;
    // Asked from one of the download's own records: it ends by itself.
    if (gCurrent->thread.get_id() == std::this_thread::get_id()) return true;
    if (gCurrent->thread.joinable()) gCurrent->thread.join();
    gCurrent.reset();
    return true;
}

void shutdownFontLibDownload() {
    std::unique_ptr<Download> d;
    {
        std::lock_guard g(gMutex);
        // Taken out under the lock but joined after its release, so other callers are not held up.
        // A second call finds nothing and returns.
        d = std::move(gCurrent);
    }
    if (!d) return;
    d->stop = true;
    // Needed for a finished download too: destroying a std::thread that is still joinable
    // terminates the program.
    if (d->thread.joinable()) d->thread.join();
}

} // namespace cdx
