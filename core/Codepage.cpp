#include "core/Codepage.h"

#include "core/mdlGlobal.h"

#include <cerrno>
#include <iconv.h>

namespace Codepage {

int ofLanguage(int langId) {
    switch (langId) {
    case 2052:
        return 936;
    case 1028:
        return 950;
    case 1041:
        return 932;
    case 1042:
        return 949;
    case 1049:
        return 1251;
    case 1045:
        return 1250;
    default:
        return 1252;
    }
}

int current() {
    return ofLanguage(gLangId.toInt());
}

namespace {

QByteArray iconvName(int cp) {
    if (cp == 65001) return "UTF-8";
    return "CP" + QByteArray::number(cp);
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Converts 'in' and calls skip() on every unconvertible sequence to learn how
// many input bytes to drop; a '?' goes out in their place.
template <class Skip>
QByteArray convert(iconv_t cd, const QByteArray& in, Skip skip, const QByteArray& question) {
    QByteArray out;
    char* src = const_cast<char*>(in.constData());
    size_t left = size_t(in.size());
    char buf[4096];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, qsizetype(dst - buf));
        if (r != size_t(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: replace one input character and go on.
        size_t n = std::min(left, skip(reinterpret_cast<const unsigned char*>(src), left));
        src += n;
        left -= n;
        out += question;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room); // flush shift states
    out.append(buf, qsizetype(dst - buf));
    return out;
}

size_t utf8CharLen(const unsigned char* p, size_t left) {
    unsigned char c = p[0];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, left);
}

} // namespace

QByteArray encode(const QString& text, int codePage) {
    if (codePage == 65001) return text.toUtf8();
    Iconv cd(iconvName(codePage).constData(), "UTF-8");
    if (!cd.ok()) return text.toLatin1();
    return convert(cd.get(), text.toUtf8(), utf8CharLen, "?");
}

QString decode(const QByteArray& bytes, int codePage) {
    if (codePage == 65001) return QString::fromUtf8(bytes);
    Iconv cd("UTF-8", iconvName(codePage).constData());
    if (!cd.ok()) return QString::fromLatin1(bytes);
    return QString::fromUtf8(convert(
        cd.get(), bytes, [](const unsigned char*, size_t) { return size_t(1); }, "?"));
}

QString lacking(const QString& text, int codePage) {
    if (codePage == 65001 || decode(encode(text, codePage), codePage) == text) return {};
    // A character (a surrogate pair counts as one) that does not come back as itself.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString one = text.mid(i, n);
        i += n - 1;
        if (!out.contains(one) && decode(encode(one, codePage), codePage) != one) out += one;
    }
    // The whole text does not come back although each character does: name it whole.
    return out.isEmpty() ? text : out;
}

} // namespace Codepage
