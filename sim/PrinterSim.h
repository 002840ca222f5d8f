#pragma once
// A printer on 127.0.0.1 for tests and for trying the program without one.
// It parses the byte stream itself (text frames, key frames, raw lines),
// keeps the printer's values, answers as a printer of a chosen model and
// generation, records every frame and injects faults per exchange.
#include "sim/SimFirmware.h"
#include "sim/SimTransfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace sim {

struct Frame {
    // Packet: a font-library packet; CrcPacket: header frame, offset, length, CRC and
    // slice; Block: a numbered block. All three keep their bytes whole. Mes: a
    // production-test request (verb "MES", id = item code, value = payload).
    // Firmware: a piece of a firmware update, named by `word` ("head", "data",
    // "end", "dfu_head", "image").
    enum class Kind { Text, Key, Raw, Packet, CrcPacket, Block, Mes, Firmware };
    Kind kind = Kind::Raw;
    QByteArray verb;        // "do", "setval", "getval", "getkey", "setkey"; empty for raw lines
    QByteArray word;        // text frames: first word, quotes removed
    QList<QByteArray> args; // text frames: further words, quotes removed
    uint8_t access = 0;     // key frames
    uint16_t id = 0;        // key frames
    uint8_t length = 0;     // key frames
    QByteArray value;       // setkey value; payload of a production-test request
    QByteArray trailer;     // trailer of a production-test request
    QByteArray bytes;       // the whole frame as received (raw lines without CR LF)
    int64_t atMs = 0;       // time stamp, ms since the simulator started
    int connection = 0;     // 1 for the first accepted connection, and so on
};

struct Fault {
    enum class Kind { Silence, Delay, Split, SplitAt, Short, Wrong, Disconnect, CutOff, Endless, Reset };
    Kind kind = Kind::Silence;
    int delayMs = 0;  // Delay: before the answer; Split, SplitAt: gap between pieces
    int chunk = 1;    // Split: bytes per chunk
    int keep = 0;     // Short, CutOff: bytes kept; SplitAt: bytes of the first piece
    QByteArray bytes; // Wrong: the answer sent instead

    static Fault silence() { return {}; }
    static Fault delay(int ms) { return {Kind::Delay, ms, 1, 0, {}}; }
    static Fault split(int chunk, int gapMs) { return {Kind::Split, gapMs, chunk, 0, {}}; }
    // Two pieces: the first `first` bytes, the rest `gapMs` later.
    static Fault splitAt(int first, int gapMs) { return {Kind::SplitAt, gapMs, 1, first, {}}; }
    // Two pieces: the first `first` bytes, the rest (and every answer after
    // it) only once the test calls releaseHeld(): later than any pause, however
    // busy the machine.
    static Fault splitHeld(int first) { return {Kind::SplitAt, -1, 1, first, {}}; }
    // The whole answer held back until releaseHeld().
    static Fault held() { return splitHeld(0); }
    static Fault shortAnswer(int keep) { return {Kind::Short, 0, 1, keep, {}}; }
    // The first `keep` bytes of the answer, then the connection is closed.
    static Fault cutOff(int keep) { return {Kind::CutOff, 0, 1, keep, {}}; }
    static Fault wrong(QByteArray answer) { return {Kind::Wrong, 0, 1, 0, std::move(answer)}; }
    static Fault disconnect() { return {Kind::Disconnect, 0, 1, 0, {}}; }
    // No fault: the frame is answered as usual (fills a place in the queue).
    static Fault none() { return delay(0); }
    // The connection is reset (RST) once the frame is in: the program's next
    // write on it fails, as with a printer that was switched off.
    static Fault reset() { return {Kind::Reset, 0, 1, 0, {}}; }
    static Fault endless() { return {Kind::Endless, 0, 1, 0, {}}; }
};

// A reply of the production test (SimMes.cpp): a well-formed reply of one
// type, bytes as they are (short, wrong magic, unknown type), the request's
// own payload as text, no reply, or the connection closed.
struct MesReply {
    enum class Kind { Reply, Raw, Echo, Silence, Disconnect };
    Kind kind = Kind::Silence;
    QByteArray bytes; // Reply: type byte and value; Raw: the whole answer

    static MesReply flag(uint8_t flag) { return {Kind::Reply, QByteArray(1, char(1)) + char(flag)}; }
    static MesReply value(uint32_t v);
    // Type 3: the count (the text's size unless given), then the bytes.
    static MesReply text(const QByteArray& bytes, int count = -1);
    static MesReply raw(QByteArray bytes) { return {Kind::Raw, std::move(bytes)}; }
    static MesReply echo() { return {Kind::Echo, {}}; }
    static MesReply silence() { return {}; }
    static MesReply disconnect() { return {Kind::Disconnect, {}}; }
};
// "MES <code>", then " +<payload hex> +<trailer hex>" when the request has either.
QByteArray describeMesFrame(const Frame& f);

// How a simulator starts. The plain start is the printer a user meets: it
// answers every word and key the program asks in its generation, with values
// the program's lists hold (SimStart.cpp), and ends every text answer with a
// NUL byte. Tests that need a bare printer turn both off and load what they need.
struct SimOptions {
    bool values = true; // the plain start's values; off: only model, version and resolution
    bool nul = true;    // text answers end with a NUL byte
};
inline constexpr SimOptions kBare{false, false};

class PrinterSim {
public:
    // A bare printer of generation 1 answers key frames, one of generation 2
    // ignores them; both answer getval. The plain start answers keys in both.
    explicit PrinterSim(QString model = QStringLiteral("SIM-200"), int generation = 2,
                        SimOptions options = {});
    explicit PrinterSim(SimOptions options) : PrinterSim(QStringLiteral("SIM-200"), 2, options) {}
    ~PrinterSim();
    PrinterSim(const PrinterSim&) = delete;
    PrinterSim& operator=(const PrinterSim&) = delete;

    // Listens on 127.0.0.1:port (0 = any free port). False when that failed.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return m_port; }
    QString portString() const; // "NET,127.0.0.1,<port>"
    const QString& model() const { return m_model; }
    int generation() const { return m_generation; }

    // Printer state.
    void setText(const QByteArray& word, const QByteArray& value);
    QByteArray text(const QByteArray& word) const; // empty when unknown
    bool hasText(const QByteArray& word) const;
    void setKey(uint16_t id, const QByteArray& value);
    QByteArray key(uint16_t id) const;
    bool hasKey(uint16_t id) const;
    void setRawAnswer(const QByteArray& line, const QByteArray& answer);

    // Font-library download: do "font_download_quick" answers "OK" ("NO" while
    // refused) and turns the connection to 4108-byte packets, each acknowledged,
    // until the last one (fewer than 4096 data bytes).
    void setRefuseFontDownload(bool refuse);
    // Automatic templates: getval "autoform" names only the last one stored
    // (printers that keep one), and setval "autoform_switch" is answered "OK".
    void setAutoformSingleName(bool single);
    void setAutoformSwitchAnswer(bool answer);
    QByteArray fontLibrary() const; // data of the packets, in order
    bool fontLibraryComplete() const;

    // Key frames are answered whatever the generation (printers that take a
    // few parameters only by key).
    void setAnswerKeys(bool answer);
    // Only these key ids are answered whatever the generation.
    void setAnswerKey(uint16_t id, bool answer = true);
    // The answer the printer sends after do "<word>" (a reply left pending after a reset).
    void setDoAnswer(const QByteArray& word, const QByteArray& answer);
    // The connection drops right after the next `frames` frames (0: never).
    void setDropAfterFrames(int frames);
    // After do "<word>" the next `count` bytes are one raw frame, CR LF or not.
    void setRawAfterDo(const QByteArray& word, int count);
    // Raw input without CR LF becomes one frame once the line has been quiet
    // this long (0: it waits for CR LF).
    void setRawQuietGap(int ms);
    // After getval "<word>" the printer sends `chunk` every intervalMs until
    // the connection closes.
    void setStreamingAnswer(const QByteArray& word, const QByteArray& chunk, int intervalMs);
    // Text answers (getval) end with a NUL byte while set; at start as the options say.
    void setTextEndsWithNul(bool nul);
    // Raw data that no setRawAnswer line matches: answered with `reply`
    // (nothing while empty), or with its own bytes while echo is on.
    void setRawReply(const QByteArray& reply);
    void setRawEcho(bool echo);
    // Bytes the printer sends by itself on every new connection (none while empty).
    void setGreeting(const QByteArray& bytes);
    // After do "<word>" the printer sends the chunks in order, one every
    // intervalMs (each its own send), from the start again while `repeat`,
    // until the connection closes (SimStreams.cpp). No chunks: nothing.
    // intervalMs 0: the first chunk at once, each further one only when the
    // test lets the one before go with releaseHeld().
    void setStreamAfterDo(const QByteArray& word, const QList<QByteArray>& chunks, int intervalMs,
                          bool repeat = false);

    // Template offsets (SimStreams.cpp): setval "template" selects the
    // template named before the definition's first comma; setval
    // "template_offset" "<name>;<X>;<Y>" keeps "X;Y" for that name; getval
    // "template_offset" answers it for the template selected last, in one
    // piece ("0;0" for a template never set; nothing before a selection).
    void setTemplateOffset(const QByteArray& name, const QByteArray& offset);
    QByteArray templateOffset(const QByteArray& name) const;
    QByteArray selectedTemplate() const;
    // The fault for getval "template_offset" while that template is selected,
    // when no pushed fault waits.
    void setTemplateOffsetFault(const QByteArray& name, const Fault& fault);

    // Single-function dialogs (SimDialogs.cpp). setval "rfid_wr" "r,h,b,s,N"
    // queues 2N hex characters of the tag; do "rsa_key_download" takes the
    // next two bytes as a little-endian length and that many bytes as the key,
    // then answers `answer` (empty: silence; "OK\r\n" at start); do
    // "disp_configuration" answers the report (built from the printer's values
    // while none is set; it may hold a NUL).
    void setRfidTag(const QByteArray& hex);
    void setKeyDownloadAnswer(const QByteArray& answer);
    QByteArray rsaKey() const; // the last key received, without its length
    void setConfigurationReport(const QByteArray& report);
    // Wi-Fi certificates (SimWireless.cpp). After do "wifi_client_cert",
    // "wifi_client_key" or "wifi_root_ca" the printer takes PEM text through its
    // END line (further blocks that follow at once included) as one raw frame
    // whose word is the do-word, keeps it and answers "OK". A text frame that
    // comes before the END line ends the wait: the part is dropped, unanswered.
    std::optional<QByteArray> certificate(const QByteArray& word) const;
    // The fault for every certificate taken after do "<word>" ("NG": wrong,
    // "O" then "K": splitAt, silence, disconnect), while no pushed fault waits.
    void setCertificateFault(const QByteArray& word, const Fault& fault);

    // Stored files and transfers (SimTransfer.cpp). setval "file_info" opens a
    // file that "file" packets fill; do "download" (and the comma form of the
    // key download) opens one that numbered blocks fill. "font_download"
    // packets fill the inner-font library (kind "font_download", no name), which
    // the printer keeps only when do "reset_printer" follows them.
    void setBlockSize(uint32_t bytes);                 // B of numbered blocks; 0: 1024, 64512 or pack_length
    void setPackLength(std::optional<uint32_t> bytes); // getval "pack_length"; none: no answer
    void setCapacity(uint64_t bytes);                  // total storage; used and free follow the store
    uint64_t usedBytes() const;
    uint64_t freeBytes() const;
    void storeFile(const QByteArray& kind, const QByteArray& name, const QByteArray& bytes);
    std::optional<StoredFile> file(const QByteArray& kind, const QByteArray& name) const;
    std::vector<StoredFile> files() const;
    std::vector<StoredFile> commits() const;                       // files as committed, in order
    std::vector<DataRecord> dataRecords() const;                   // packets and blocks in the order received
    int attempts(DataRecord::Kind kind, uint32_t index) const;     // writes of one packet or block
    std::vector<std::pair<QByteArray, QByteArray>> prints() const; // do "print" kind, name
    void pushTransferFault(const XferFault& fault);
    // Reads and drops everything, answering nothing (a raw copy for comparisons).
    void setDiscard(bool discard);
    uint64_t discardedBytes() const;

    // Firmware updates (SimFirmware.cpp). The start request of the raw stream
    // is answered with `answer` (none: silence; "OK\r\n" at first); an answer
    // that does not begin with "OK" refuses the stream.
    void setFirmwareStartAnswer(std::optional<QByteArray> answer);
    // The update notice (a lone do "ota") restarts the printer: the connection
    // drops and connections are refused for refuseMs; the printer is then in
    // its update mode, where a notice restarts nothing, until an "ota" update
    // was taken. Negative: the notice changes nothing (at first).
    void setOtaRestart(int refuseMs);
    // Ends a restart under way now; the printer stays in its update mode.
    void endRestart();
    // The one-byte answers of the device firmware update: to the head (none:
    // silence; 0 at first) and the verdict (-1: 0 when the image has the
    // head's length and CRC, else 1; -2: silence; other: that byte).
    void setDfuHeadAnswer(std::optional<uint8_t> answer);
    void setDfuVerdict(int verdict);
    std::vector<FirmwareUpdate> firmwareUpdates() const;
    // The entries of the last environment image taken (zero-separated texts).
    QList<QByteArray> environment() const;
    // Screen files (SimScreen.cpp). After do "download" of a display
    // firmware, display resources, labeller firmware or logo, the raw
    // "NAME,SIZE," (or "ID,SIZE,") text gives the file its length; do
    // "lcd_logo_download" "ID" "SIZE" starts a logo of its own. The end
    // commands make the printer report its installation unasked: after do
    // "lcd_firmware", "lcd_resources", "labeller_firmware" or
    // "update_lcd_logo" 5-byte records (the total in KB, then 1 up to it),
    // after do "lcd_update"/"rfid_update" 12-byte records (KB installed in
    // bytes 4-7 from 0 up to the file's KB, byte 8 1 while working and 0 in
    // the last). `records` replaces the computed ones (empty: silence; none:
    // computed again).
    void setScreenStatus(std::optional<std::vector<QByteArray>> records);
    // A record every intervalMs (30 at first); splitAt > 0 sends each record
    // in two pieces, the rest half an interval later.
    void setScreenStatusPace(int intervalMs, int splitAt = 0);
    // getval "lcd_logo_capacity" "ID": 4 bytes little-endian (1 MiB at first); none: no answer.
    void setLogoCapacity(std::optional<uint32_t> bytes);
    std::vector<QByteArray> screenEnds() const; // the end commands taken, as frames
    static QByteArray screenRecord(bool generation1, uint32_t value, bool last);

    // Production test (SimMes.cpp): requests answer from their code's script,
    // one reply each in order, the last one again and again; a code without a
    // script answers as a sound printer (a passed flag, values inside the
    // default limits, CRCs 0, the device id echoed).
    void setMesScript(uint16_t code, std::vector<MesReply> replies);
    void clearMesScripts();
    static MesReply defaultMesReply(uint16_t code);

    // Faults apply to the following frames, one each, in the order pushed.
    void pushFault(const Fault& fault);
    // Faults for every frame of one text word or key id, while no pushed
    // fault is waiting.
    void setWordFault(const QByteArray& word, const Fault& fault);
    void setKeyFault(uint16_t id, const Fault& fault);
    void clearFaults(); // all of them; also ends endless output
    // Sends what splitHeld() and held() kept back.
    void releaseHeld();
    // While set, connection attempts are refused (nothing listens).
    void setRefuseConnections(bool refuse);
    // A printer on a slow line: at most `bytes` are taken from each connection
    // every intervalMs (0 bytes: nothing is ever taken), and the receive
    // buffer shrinks so that the sender feels it. intervalMs 0: no limit (at
    // first). Set it before start(): the buffer size holds for connections
    // accepted afterwards.
    void setReadRate(int bytes, int intervalMs);

    // Frame log.
    std::vector<Frame> frames() const;
    void clearFrames();
    bool waitForFrames(size_t count, int timeoutMs) const;
    // Waits until a recorded frame (one recorded before the call counts too) matches.
    bool waitForFrame(const std::function<bool(const Frame&)>& match, int timeoutMs) const;
    // Waits until every connection taken so far has ended and all it sent is
    // in the log: the client's last frames, those it waited for no answer to,
    // are recorded once it closed its port. False after timeoutMs.
    bool waitConnectionsEnded(int timeoutMs) const;
    // Waits until no frame has been added for quietMs: the last frames a client
    // sent without waiting for an answer are in the log. False after timeoutMs.
    bool waitFramesSettled(int quietMs, int timeoutMs) const;
    int connectionsAccepted() const;
    // Waits until every answer piece due so far has been sent (a late piece
    // of a fault included). False after timeoutMs.
    bool waitOutputSent(int timeoutMs) const;
    // Called on the simulator's thread for every frame (for the command's log).
    void setObserver(std::function<void(const Frame&)> observer);

private:
    static constexpr int64_t kHeldDue = INT64_MAX; // a piece kept back until releaseHeld()
    struct Pending {
        int64_t dueMs;
        QByteArray bytes;
        bool closeAfter = false; // the connection closes once these are sent
    };
    struct Conn {
        int fd = -1;
        int number = 0;
        QByteArray in;
        std::deque<Pending> out;
        bool endless = false;
        bool closing = false;
        bool reset = false;  // closed with RST instead of FIN
        bool ended = false;  // the program closed its side: what came is all there is
        int rawExpected = 0; // bytes of an announced raw frame still to come
        QByteArray pemWord;  // do-word whose certificate text is awaited
        int64_t lastInputMs = 0;
        std::vector<QByteArray> stream; // streaming answer: chunks, next one, interval and next time
        size_t streamNext = 0;
        bool streamRepeat = true;
        int streamIntervalMs = 0;
        int64_t streamDueMs = 0;
        detail::ConnXfer xfer;
        detail::ConnFirmware fw;
        bool keyLength = false;  // the length of a key download comes next
        bool keyPayload = false; // the announced raw frame is the key
        bool screenHead = false; // the raw "NAME,SIZE," of a screen-file start comes next
        int readBudget = -1;     // bytes still taken in this interval; -1: no limit
        int64_t readRefillMs = 0;
    };

    void run();
    // One turn of run(): requests of other threads, what to wait for, then the work.
    bool takeRequests(); // false once stop() asked
    short pollEvents(Conn& c, int64_t now, int& timeout);
    void acceptConnection();
    void serveConnection(Conn& c, short revents);
    void closeEndedConnections();
    void wake();
    bool openListener();
    void shrinkReceiveBuffer(int fd) const;
    void handleInput(Conn& c);
    void parseInput(Conn& c);
    void handleFrame(Conn& c, Frame frame);
    QByteArray answerFor(const Frame& f);
    void enqueue(Conn& c, Pending piece);
    void flush(Conn& c, int64_t now);
    int64_t nowMs() const;
    // Raw frames cut by count or by a quiet line; streaming answers (PrinterSimRaw.cpp).
    bool takeAnnouncedRaw(Conn& c, Frame& f, int& used);
    bool rawLineQuiet(const Conn& c, int64_t now) const;
    void afterFrame(Conn& c, const Frame& f);
    int64_t nextTimedEvent(const Conn& c, int64_t now) const;
    void flushStream(Conn& c, int64_t now);
    // Template offsets and do-streams (SimStreams.cpp); m_mutex held.
    bool templateOffsetAnswer(const Frame& f, QByteArray& answer);
    std::optional<Fault> templateOffsetFault(const Frame& f) const;
    void startDoStream(Conn& c, const Frame& f);
    // Dialog words (SimDialogs.cpp); m_mutex held.
    bool dialogAnswer(Conn& c, const Frame& f, QByteArray& answer);
    bool takeKeyLength(Conn& c);
    // Certificates (SimWireless.cpp).
    enum class PemCut { NeedMore, Whole, Dropped };
    PemCut takeCertificate(Conn& c, Frame& f, int& used) const;
    QByteArray certificateAnswer(const Frame& f); // m_mutex held

    // Transfers (SimTransfer.cpp).
    enum class Cut { None, NeedMore, Frame };
    // Production test (SimMes.cpp).
    Cut cutMesFrame(Conn& c, Frame& f, int& used);
    QByteArray mesAnswer(const Frame& f, bool& close); // m_mutex held
    Cut cutTransferFrame(Conn& c, Frame& f, int& used, int64_t now);
    Cut cutCrcPacket(Conn& c, Frame& f, int& used, int64_t now);
    Cut cutBlock(Conn& c, Frame& f, int& used);
    // Block sizes the next numbered block may have, smallest first.
    std::vector<uint32_t> blockSizes(const detail::ConnXfer& x) const;
    bool transferAnswer(Conn& c, const Frame& f, QByteArray& answer); // m_mutex held
    // The store's text words, each answered by one handler; m_mutex held.
    bool storeTextAnswer(Conn& c, const Frame& f, QByteArray& answer);
    bool announceFile(Conn& c, const Frame& f, QByteArray& answer);
    bool startBlockFile(Conn& c, const Frame& f, QByteArray& answer);
    bool startKeyFile(Conn& c, const Frame& f, QByteArray& answer);
    bool startFontLibrary(Conn& c, const Frame& f, QByteArray& answer);
    bool deleteFile(Conn& c, const Frame& f, QByteArray& answer);
    bool switchAutoform(Conn& c, const Frame& f, QByteArray& answer);
    bool lastAutoformName(Conn& c, const Frame& f, QByteArray& answer);
    bool formatStore(Conn& c, const Frame& f, QByteArray& answer);
    bool recordPrint(Conn& c, const Frame& f, QByteArray& answer);
    bool storeQueryAnswer(const Frame& f, QByteArray& answer);
    // Opens a file for the transfer that follows: `ok`, or `no` when it cannot be taken.
    QByteArray openFile(Conn& c, StoredFile file, detail::ConnXfer::Mode mode, const QByteArray& ok,
                        const QByteArray& no);
    // A packet or block taken or refused; the acknowledgement as it goes out. m_mutex held.
    QByteArray crcPacketAnswer(Conn& c, const Frame& f);
    QByteArray blockAnswer(Conn& c, const Frame& f);
    void takeBlock(Conn& c, bool fontLib, const QByteArray& block, uint32_t len, uint32_t size);
    void commitOpenFile(Conn& c); // m_mutex held
    // Ends an open inner-font library: kept at do "reset_printer", dropped otherwise.
    void settleInnerFont(Conn& c, bool restart); // m_mutex held
    void endConnection(Conn& c);
    int64_t transferDeadline(const Conn& c) const; // -1: none
    void countReceived(Conn& c, QByteArray& chunk, bool& ended);
    // Bytes still read before a fault's close; -1: no such fault.
    int64_t bytesBeforeClose() const;
    bool answerSilenced(const Frame& f); // m_mutex held
    // Screen files (SimScreen.cpp).
    Cut cutScreenFrame(Conn& c, Frame& f, int& used);
    bool screenAnswer(Conn& c, const Frame& f, QByteArray& answer); // m_mutex held
    // Firmware (SimFirmware.cpp).
    Cut cutFirmwareFrame(Conn& c, Frame& f, int& used);
    bool firmwareAnswer(Conn& c, const Frame& f, QByteArray& answer); // m_mutex held
    void recordOtaEnd(Conn& c, bool ended);                           // m_mutex held
    // Pictures and fonts in ZPL, DPL, TSPL and EPL (SimFiles.cpp); m_mutex held.
    QByteArray languageFilesAnswer(const Frame& f);
    // Pictures and fonts sent in a printer language, cut by their declared sizes.
    Cut cutLanguageDownload(Conn& c, Frame& f, int& used) const;
    uint64_t usedLocked(const StoredFile* replacing = nullptr) const;

    QString m_model;
    int m_generation;
    uint16_t m_port = 0;
    std::atomic<int> m_listenFd{-1}; // also looked at by waitConnectionsEnded
    int m_wakeFd = -1;
    std::thread m_thread;
    bool m_running = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_frameAdded;
    std::map<QByteArray, QByteArray> m_texts;
    std::map<uint16_t, QByteArray> m_keys;
    std::map<QByteArray, QByteArray> m_rawAnswers;
    QByteArray m_rawReply;
    bool m_rawEcho = false;
    std::deque<Fault> m_faults;
    std::map<QByteArray, Fault> m_wordFaults;
    std::map<uint16_t, Fault> m_keyFaults;
    std::map<QByteArray, Fault> m_certFaults;
    std::map<QByteArray, QByteArray> m_certificates;
    bool m_textNul = false;
    std::vector<Frame> m_frames;
    std::function<void(const Frame&)> m_observer;
    bool m_refuse = false;
    // Read by openListener(), which runs with and without m_mutex held.
    std::atomic<int> m_readBytes{0};
    std::atomic<int> m_readIntervalMs{0};
    bool m_fontRefuse = false;
    bool m_autoformSingle = false;
    bool m_autoformSwitchOk = false;
    QByteArray m_fontLib;
    bool m_fontDone = false;
    bool m_answerKeys = false;
    std::set<uint16_t> m_answeredKeys;
    std::map<QByteArray, QByteArray> m_doAnswers;
    int m_dropAfter = 0;
    QByteArray m_greeting;
    int m_rawQuietGapMs = 0;
    std::map<QByteArray, int> m_rawAfterDo;
    struct Stream {
        QByteArray chunk;
        int intervalMs = 0;
    };
    std::map<QByteArray, Stream> m_streams;
    struct DoStream {
        std::vector<QByteArray> chunks;
        int intervalMs = 0;
        bool repeat = false;
    };
    std::map<QByteArray, DoStream> m_doStreams;
    std::map<QByteArray, QByteArray> m_templateOffsets;
    std::map<QByteArray, Fault> m_templateFaults;
    std::map<uint16_t, std::deque<MesReply>> m_mesScripts;
    QByteArray m_rfidTag = "E2801160600002084C7B3A1F";
    QByteArray m_keyAnswer = "OK\r\n";
    QByteArray m_rsaKey;
    std::optional<QByteArray> m_configReport;
    bool m_stop = false;
    bool m_endlessOff = false;
    bool m_releaseHeld = false;
    int m_accepted = 0;
    int m_ended = 0;                  // connections closed, their input parsed
    std::atomic<int> m_outPending{0}; // answer pieces not yet sent, all connections
    int64_t m_startMs = 0;
    std::vector<std::unique_ptr<Conn>> m_conns;

    std::map<std::pair<QByteArray, QByteArray>, StoredFile> m_store;
    std::vector<StoredFile> m_commits;
    std::vector<DataRecord> m_records;
    std::vector<std::pair<QByteArray, QByteArray>> m_prints;
    std::deque<XferFault> m_xferFaults;
    uint32_t m_blockSize = 1024;
    uint64_t m_capacity = 8u << 20;
    int64_t m_silenceAfter = -1;    // bytes still answered; -1: no such fault
    int64_t m_disconnectAfter = -1; // bytes still taken before the close
    bool m_discard = false;
    uint64_t m_discarded = 0;

    std::optional<QByteArray> m_fwStartAnswer = QByteArray("OK\r\n");
    int m_otaRestartMs = -1;
    int64_t m_refuseUntilMs = 0;
    bool m_updateMode = false;
    std::optional<uint8_t> m_dfuHeadAnswer = uint8_t(0);
    int m_dfuVerdict = -1;
    std::vector<FirmwareUpdate> m_fwUpdates;
    std::optional<std::vector<QByteArray>> m_screenStatus;
    int m_screenIntervalMs = 30;
    int m_screenSplitAt = 0;
    std::optional<uint32_t> m_logoCapacity = 1u << 20;
    std::vector<QByteArray> m_screenEnds;
    QList<QByteArray> m_environment;
};

// Text frame prefix and key-frame verbs as the printer expects them.
inline const QByteArray kTextPrefix("\x1b\x1c\x26\x20\x56\x31\x20", 7);

// The do-words after which certificate text follows.
bool isCertificateWord(const QByteArray& word);

} // namespace sim
