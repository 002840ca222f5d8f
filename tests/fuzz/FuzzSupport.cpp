/*
 * Sets up one application, scratch folder and set of program globals per process, which later
 * inputs reuse. FuzzSetUp has to run before FuzzDir and FuzzFile, since their paths hang on the
 * folder it creates. Message boxes go to a notifier that counts them, and FuzzBoxesShown collects
 * the count. The printer runs on its own thread: FuzzPrinterAnswers fills a queue, the thread
 * takes from it and records what it receives, and FuzzPrinterRequests collects that, with one
 * mutex guarding both lists.
 */
#include "FuzzSupport.h"

#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolServices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> gBoxes{0};

class QuietNotifier : public Notifier {
public:
    MsgAnswer show(const MsgRequest& r) override {
        ++gBoxes;
        return r.defaultButton;
    }
    // Dialogs end as rejected and, unlike the boxes above, do not add to gBoxes.
    int execDialog(QDialog&) override { return QDialog::Rejected; }
};

std::unique_ptr<QTemporaryDir> gDir;
std::unique_ptr<TConstLangV> gLang;
std::unique_ptr<TQarnVar> gQarn;

} // namespace

void FuzzSetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "lablyn-fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    static QuietNotifier quiet;
    setNotifier(&quiet);
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    // Every FuzzDir() call below dereferences gDir, so nothing that needs a path can move above
    // this line.
    gDir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/lablyn-fuzz-XXXXXX"));
    // Files the program writes for the user stay in the scratch folder too.
    qputenv("LOCALAPPDATA", gDir->path().toUtf8());
    SetMarkerRoot(FuzzDir() + "markers");

    // The program folder with the shipped data files, in English.
    const QString app = FuzzDir() + "app/";
    QDir().mkpath(app);
    const QDir data(QStringLiteral(LABLYN_SOURCE_DIR "/data/files"));
    for (const QString& f : data.entryList(QDir::Files))
        QFile::copy(data.filePath(f), app + f);
    SetAppFolderOverride(app);
    gAppDir = gLangDir = app;
    gLangFileName = QStringLiteral("UtilityLanguage.ini");
    gLangId = QStringLiteral("1033");
    LoadCommonMessages();
    TConstLangV::Environment le;
    le.args = {QStringLiteral("lablyn"), QStringLiteral("-EN")};
    le.appFolder = app;
    gLang = std::make_unique<TConstLangV>(le);
    gLang->SetLanguageId(QStringLiteral("1033"));
    gLang->LoadTexts();
    // The program's global is a plain pointer; gLang keeps ownership and has to stay alive as long
    // as it is used.
    gConstLangV = gLang.get();
    TQarnVar::Environment qe;
    qe.appFolder = app;
    qe.userDataFolder = app;
    qe.args = {QStringLiteral("lablyn")};
    gQarn = std::make_unique<TQarnVar>(qe);
    gQarnVar = gQarn.get();
    // The tools' fixed pauses are waits for a person or a printer that is not there.
    SetToolPauseHook([](int) {});
}

QString FuzzDir() {
    return gDir->path() + QLatin1Char('/');
}

// The path comes back even when the file could not be opened. A subfolder in the name must already
// exist, because opening a file does not create folders.
QString FuzzFile(const QString& name, const QByteArray& bytes) {
    const QString path = FuzzDir() + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

// With most = 4, "a\n--\nb" gives "a", "b" and two empty parts, so a target can index up to most -
// 1 without checking.
QList<QByteArray> FuzzParts(const uint8_t* data, size_t size, int most) {
    const QByteArray all = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray kCut("\n--\n");
    QList<QByteArray> parts;
    qsizetype at = 0;
    // Stops one short of most to leave room for the rest: with most = 2, "a\n--\nb\n--\nc" gives
    // "a" and "b\n--\nc".
    while (parts.size() < most - 1) {
        const qsizetype cut = all.indexOf(kCut, at);
        if (cut < 0) break;
        // This constructor copies the bytes, so the parts do not depend on the caller's buffer,
        // which `all` only wraps.
        parts << QByteArray(all.constData() + at, cut - at);
        at = cut + kCut.size();
    }
    parts << QByteArray(all.constData() + at, all.size() - at);
    while (parts.size() < most)
        parts << QByteArray();
    return parts;
}

int FuzzBoxesShown() {
    // Reads and resets in one atomic step, so a box counted in between is not lost.
    return gBoxes.exchange(0);
}

void FuzzFail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    // abort() runs no destructors, so the scratch folder is left on disk after a failure.
    std::abort();
}

// ---- the printer on loopback ----

namespace {

class LoopbackPrinter {
public:
    LoopbackPrinter() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        // The bind used port 0, which lets the system pick a free port; getsockname tells which
        // one it was.
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // The detached thread keeps using this object, so it must never be destroyed.
        std::thread([this] { run(); }).detach(); // lives as long as the process
    }
    int port() const { return m_port; }
    void answers(const QList<QByteArray>& a) {
        std::lock_guard lock(m_mutex);
        m_answers.assign(a.begin(), a.end());
    }
    QList<QByteArray> requests() {
        std::lock_guard lock(m_mutex);
        QList<QByteArray> r = m_requests;
        m_requests.clear();
        return r;
    }

private:
    void run() {
        int client = -1;
        for (;;) {
            // Without a client only the first entry is polled, and the second keeps its zero
            // revents.
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}};
            if (::poll(fds, client >= 0 ? 2 : 1, 1000) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int fresh = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fresh >= 0) {
                    if (client >= 0) ::close(client); // the program opens one port at a time
                    client = fresh;
                }
                // fds[1] still describes the previous client, which may just have been closed; the
                // new one is polled on the next round.
                continue;
            }
            if (client < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            // One recv counts as one request. TCP keeps no message borders, so a request arriving
            // in two pieces uses up two answers.
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(client);
                client = -1;
                continue;
            }
            QByteArray answer;
            bool none = false;
            {
                std::lock_guard lock(m_mutex);
                m_requests << QByteArray(buf, int(n));
                if (!m_answers.empty()) {
                    answer = m_answers.front();
                    m_answers.pop_front();
                }
                // An empty answer in the queue is used up and closes the line too: after {"a", ""}
                // the first request gets "a" and the second a closed connection.
                none = answer.isEmpty();
            }
            // Silence would only make the program wait out its pauses: no
            // answer is a closed line instead.
            if (none) {
                ::close(client);
                client = -1;
            } else {
                ::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::deque<QByteArray> m_answers;
    QList<QByteArray> m_requests;
};

LoopbackPrinter* gPrinter = nullptr;

} // namespace

void FuzzPrinterStart() {
    // A repeated call changes nothing, so it does not restore gPortString if something has altered
    // it since.
    if (gPrinter) return;
    gPrinter = new LoopbackPrinter;
    PrtLibCreate(QStringLiteral("RQ516"));
    gPortString = QStringLiteral("NET,127.0.0.1,%1").arg(gPrinter->port());
}

// FuzzPrinterStart() must have run, as gPrinter is null until then; the same holds for
// FuzzPrinterRequests().
void FuzzPrinterAnswers(const QList<QByteArray>& answers) {
    gPrinter->answers(answers);
}

QList<QByteArray> FuzzPrinterRequests() {
    return gPrinter->requests();
}
