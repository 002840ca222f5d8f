/*
 * Converts texts between the C interface and Qt, reads settings from the INI file next to the
 * library, parses hexadecimal text and asks a web service for firmware data. A query checks the
 * address, loads the HTTP client once per process, collects a size-limited body and hands it to
 * the answer parser, which fills the result or leaves it empty. The port callbacks live here as
 * one shared set that the C entries fill and the download thread reads. Failures come back as
 * empty values or false.
 */
#include "libs/cendrix/CdxSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace cdx {

// Stops at the terminator or after maxLen units, whichever comes first, so a buffer without a
// terminator is not read beyond maxLen. Null gives an empty text.
QString fromC(const CdxChar* text, int maxLen) {
    if (!text) return {};
    int n = 0;
    while (n < maxLen && text[n])
        ++n;
    return QString::fromUtf16(text, n);
}

void toC(const QString& text, CdxChar* out, int len) {
    if (!out || len <= 0) return;
    qsizetype n = std::min<qsizetype>(text.size(), len - 1);
    // A cut must not split a surrogate pair. With len 4 and two letters followed by an emoji (4
    // units), n starts at 3, unit 2 is the first half of the pair, and n drops to 2.
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate()) --n;
    std::copy_n(reinterpret_cast<const CdxChar*>(text.utf16()), n, out);
    out[n] = 0;
}

QString iniPath() {
    Dl_info info{};
    // Asks the loader which file contains this very function. That is the library, not the
    // program, so the INI file is found wherever the library is installed.
    if (!::dladdr(reinterpret_cast<void*>(&iniPath), &info) || !info.dli_fname) return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + "/Cendrix.ini";
}

// Opens and scans the file on each call, so an edited setting takes effect without a restart. A
// missing file, section or key gives the same empty text as an empty value.
QString iniValue(const QString& section, const QString& key) {
    QFile f(iniPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    // At most 1 MiB is read; anything after that is ignored.
    QByteArray all = f.read(1 << 20);
    // A UTF-8 byte order mark would otherwise stick to the first line and hide a section header
    // there.
    if (all.startsWith("\xEF\xBB\xBF")) all.remove(0, 3);
    bool inSection = false;
    for (const QByteArray& raw : all.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            const int end = line.indexOf(']');
            // A header without a closing bracket matches no section, so the keys below it are
            // skipped.
            inSection = end > 0 && line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const int eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
        QString v = line.mid(eq + 1).trimmed();
        // One pair of quotes is removed, which preserves blanks inside them; the length test keeps
        // a single quote character as it is.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
        return v; // first one wins
    }
    return {};
}

// Separators are dropped before the digits are paired, so "1b, 1c" and "1 b1c" both give two
// bytes. Text without digits is valid and gives no bytes; ok tells this from an error.
QByteArray parseHex(const QString& text, bool* ok) {
    QByteArray digits;
    for (QChar c : text) {
        if (c.isSpace() || c == ',') continue;
        // isxdigit is defined just for unsigned char values and EOF, so characters from 128 up are
        // replaced by 0, which is no digit.
        if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0)) {
            if (ok) *ok = false;
            return {};
        }
        digits += char(c.unicode());
    }
    // fromHex would accept an odd number of digits, so it is refused here.
    if (digits.size() % 2 != 0) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return QByteArray::fromHex(digits);
}

// ---- release service ----

namespace {

constexpr size_t kMaxAnswer = 64 * 1024;

size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<QByteArray*>(user);
    const size_t len = size * n;
    // Returning less than was offered makes libcurl break off the transfer, and perform reports an
    // error. A body of exactly 64 KiB still passes.
    if (size_t(body->size()) + len > kMaxAnswer) return 0; // too long: abort
    body->append(data, qsizetype(len));
    return len;
}

bool isWebUrl(const QString& text) {
    const QUrl u(text, QUrl::StrictMode);
    return u.isValid() && !u.host().isEmpty() && (u.scheme() == "http" || u.scheme() == "https");
}

} // namespace

bool parseFirmwareAnswer(const QByteArray& body, FirmwareInfo& info) {
    info = {};
    for (const QByteArray& raw : body.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const int eq = line.indexOf('=');
        // One line without a key spoils the whole answer, which rejects an HTML page, for example.
        // Unknown keys are skipped.
        if (eq <= 0) return false;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        QString* field = key == "version"    ? &info.version
                         : key == "url"      ? &info.url
                         : key == "date"     ? &info.date
                         : key == "checksum" ? &info.checksum
                         : key == "notes"    ? &info.notes
                                             : nullptr;
        // The first non-empty value of a key wins.
        if (field && field->isEmpty()) *field = value;
    }
    if (info.version.isEmpty() || (!info.url.isEmpty() && !isWebUrl(info.url))) {
        info = {};
        return false;
    }
    // Each value takes one line, so line breaks in the notes arrive as a backslash and an n.
    info.notes.replace("\\n", "\n");
    return true;
}

namespace {

// The HTTP client is loaded on the first look-up, not with the library: it
// pulls in some thirty libraries, which would slow every start of the program.
struct HttpClient {
    // decltype takes the signatures from the curl header without calling the functions, so the
    // library needs no link to libcurl.
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    QString error;
    bool ready() const { return globalInit && init && setopt && perform && getinfo && cleanup && strerror; }
};

const HttpClient& httpClient() {
    static HttpClient client;
    static std::once_flag once;
    // Runs once per process and keeps a failure too: later queries report the same error without
    // another try. The loaded library is not closed, so the pointers stay valid.
    std::call_once(once, [] {
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) lib = ::dlopen("libcurl-gnutls.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            // Read into a variable because dlerror clears its message: a second call would return
            // null.
            const char* why = ::dlerror();
            client.error = "no HTTP client: " + QString::fromLocal8Bit(why ? why : "libcurl.so.4");
            return;
        }
        auto bind = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        };
        bind(client.globalInit, "curl_global_init");
        bind(client.init, "curl_easy_init");
        bind(client.setopt, "curl_easy_setopt");
        bind(client.perform, "curl_easy_perform");
        bind(client.getinfo, "curl_easy_getinfo");
        bind(client.cleanup, "curl_easy_cleanup");
        bind(client.strerror, "curl_easy_strerror");
        if (!client.ready()) {
            client.error = QStringLiteral("no HTTP client: libcurl.so.4 lacks an entry");
            return;
        }
        // Inside call_once, as the global setup belongs before the first handle and must not run
        // from two threads at once.
        client.globalInit(CURL_GLOBAL_DEFAULT);
    });
    return client;
}

} // namespace

// Blocks the calling thread for up to about timeoutMs. info is emptied first and filled just on
// success.
bool queryFirmware(const QString& serviceUrl, const QString& family, int timeoutMs, FirmwareInfo& info,
                   QString* error) {
    info = {};
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!isWebUrl(serviceUrl)) return fail("no service address");
    const HttpClient& http = httpClient();
    if (!http.ready()) return fail(http.error);

    QUrl url(serviceUrl);
    QString query = url.query(QUrl::FullyEncoded);
    // Keeps a query already in the address: "?a=1" becomes "?a=1&model=...". The family is
    // percent-encoded, so an "&" in it does not start a new parameter.
    if (!query.isEmpty()) query += '&';
    query += "model=" + QString::fromLatin1(QUrl::toPercentEncoding(family));
    url.setQuery(query, QUrl::StrictMode);
    const QByteArray target = url.toEncoded();

    CURL* c = http.init();
    if (!c) return fail("no HTTP client");
    QByteArray body;
    long status = 0;
    http.setopt(c, CURLOPT_URL, target.constData());
    http.setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; it comes back as a 3xx status and is refused below.
    http.setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    http.setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Connecting may take 3000 ms at most: a limit of 5000 leaves 3000 for it, a limit of 800
    // leaves 800.
    http.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(timeoutMs, 3000)));
    http.setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    http.setopt(c, CURLOPT_WRITEFUNCTION, collect);
    http.setopt(c, CURLOPT_WRITEDATA, &body);
    http.setopt(c, CURLOPT_USERAGENT, "Cendrix/1");
    const CURLcode r = http.perform(c);
    http.getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Released before the results are judged, so the returns below need no cleanup of their own.
    http.cleanup(c);
    if (r != CURLE_OK) return fail(QString::fromUtf8(http.strerror(r)));
    if (status != 200) return fail("HTTP status " + QString::number(status));
    if (!parseFirmwareAnswer(body, info)) return fail("bad answer");
    return true;
}

// Created on the first call, which the language makes thread-safe. The members are atomic one by
// one; the set as a whole is not changed in one step.
Callbacks& callbacks() {
    static Callbacks c;
    return c;
}

} // namespace cdx
