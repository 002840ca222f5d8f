// The language plug-in: serves the texts of the language file it was told,
// in the section of the language id it was told or is asked for.
// Standalone on purpose (no Qt): it is loaded into the program at run time.
#include "libs/lexomi/LexomiApi.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

// Reads an INI-style file into nested maps and answers key lookups from them through exported C
// functions. decode turns the file's bytes into UTF-16 and parse fills the sections; a lookup
// folds its names the same way and copies the text found into the caller's buffer. The calls share
// one state guarded by a mutex. LangInit empties that state, so it has to come before the file and
// language id are set.
#define LEXOMI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Section = std::map<std::u16string, std::u16string>;

struct State {
    std::mutex mutex;
    std::u16string languageId;
    std::map<std::u16string, Section> sections; // names folded to ASCII lower case
};

State& state() {
    static State s;
    return s;
}

// Changes only A to Z, so other letters must match in case. parse and lookup both have to use it,
// or stored names would not be found.
std::u16string fold(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
}

std::u16string trim(const std::u16string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        --b;
    return s.substr(a, b - a);
}

// Malformed input does not stop the decoding: a bad lead byte, a cut-off sequence or a wrong
// continuation byte yields U+FFFD, and reading resumes one byte further on.
std::u16string fromUtf8(const std::string& in) {
    std::u16string out;
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 6)
            n = 2, cp = c & 0x1F;
        else if ((c >> 4) == 14)
            n = 3, cp = c & 0x0F;
        else if ((c >> 3) == 30)
            n = 4, cp = c & 0x07;
        else
            n = 0;
        if (n == 0 || i + n > in.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(in[i + k]);
            if ((d >> 6) != 2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Above U+FFFF two UTF-16 units are needed. F0 9F 98 80 gives cp 0x1F600; less 0x10000
        // that is 0xF600, which splits into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += n;
    }
    return out;
}

// FF FE at the start selects little-endian UTF-16; anything else is read as UTF-8. Either mark is
// left out, since it would otherwise stick to the first line and hide a section header there.
std::u16string decode(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(char16_t(static_cast<unsigned char>(bytes[i]) |
                                   (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return out;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return fromUtf8(bytes.substr(3));
    return fromUtf8(bytes);
}

std::map<std::u16string, Section> parse(const std::u16string& text) {
    std::map<std::u16string, Section> out;
    // Points into out; a std::map keeps its elements in place when others are added, so the
    // pointer stays valid.
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == u';') continue;
        if (line[0] == u'[') {
            const size_t close = line.find(u']');
            // A header without a closing bracket leaves no current section, so the keys after it
            // are dropped until the next good header. A repeated name continues its earlier
            // section.
            current = close == std::u16string::npos ? nullptr : &out[fold(trim(line.substr(1, close - 1)))];
            continue;
        }
        const size_t eq = line.find(u'=');
        if (!current || eq == 0 || eq == std::u16string::npos) continue;
        std::u16string value = trim(line.substr(eq + 1));
        // Quotes come off after trimming, so spaces inside them survive. Both ends must carry the
        // same quote, and a lone quote character is kept.
        if (value.size() >= 2 && ((value.front() == u'"' && value.back() == u'"') ||
                                  (value.front() == u'\'' && value.back() == u'\'')))
            value = value.substr(1, value.size() - 2);
        current->emplace(fold(trim(line.substr(0, eq))), value); // the first of duplicates wins
    }
    return out;
}

std::string toUtf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (cp < 0x80)
            out.push_back(char(cp));
        else if (cp < 0x800)
            out += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
        else if (cp < 0x10000)
            out += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        else
            out += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                    char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    }
    return out;
}

std::u16string text(const char16_t* p, size_t max = 4096) {
    std::u16string s;
    if (!p) return s;
    for (size_t i = 0; i < max && p[i]; ++i)
        s.push_back(p[i]);
    return s;
}

int32_t copyOut(const std::u16string& value, char16_t* out, int32_t size) {
    if (!out || size <= 0) return 0;
    // One unit is kept for the terminator: with size 255, a text of 300 units is cut to 254, and
    // 254 is returned.
    const size_t n = std::min<size_t>(value.size(), size_t(size - 1));
    value.copy(out, n);
    out[n] = 0;
    return int32_t(n);
}

int32_t lookup(const std::u16string& section, const std::u16string& key, char16_t* out, int32_t size) {
    State& s = state();
    std::lock_guard g(s.mutex);
    // Stays empty when the section or key is missing, so the caller sees the same result as for an
    // empty value: length 0.
    std::u16string value;
    auto sec = s.sections.find(fold(trim(section)));
    if (sec != s.sections.end()) {
        auto it = sec->second.find(fold(trim(key)));
        if (it != sec->second.end()) value = it->second;
    }
    return copyOut(value, out, size);
}

} // namespace

LEXOMI_EXPORT void LangInit() {
    State& s = state();
    std::lock_guard g(s.mutex);
    s.sections.clear();
    s.languageId.clear();
}

LEXOMI_EXPORT void LangUnInit() {
    LangInit();
}

LEXOMI_EXPORT void LangSetLanguageID(const char16_t* id) {
    State& s = state();
    std::lock_guard g(s.mutex);
    s.languageId = text(id, 64);
}

// Reads and parses before taking the lock, so lookups can go on with the old texts meanwhile. A
// file that cannot be opened still replaces them, with nothing.
LEXOMI_EXPORT void LangSetLanguageFN_FullName(const char16_t* path) {
    std::ifstream f(toUtf8(text(path)), std::ios::binary);
    std::map<std::u16string, Section> parsed;
    if (f) {
        std::ostringstream bytes;
        bytes << f.rdbuf();
        parsed = parse(decode(bytes.str()));
    }
    State& s = state();
    std::lock_guard g(s.mutex);
    s.sections = std::move(parsed);
}

LEXOMI_EXPORT int32_t LangGet(const char16_t* key, char16_t* out, int32_t size) {
    std::u16string id;
    {
        // The lock ends with this block because lookup takes the same mutex, which is not
        // recursive; holding it across that call would deadlock.
        State& s = state();
        std::lock_guard g(s.mutex);
        id = s.languageId;
    }
    return lookup(id, text(key, kLexomiTextSize), out, size);
}

// The file name is ignored; texts come from the file last given to LangSetLanguageFN_FullName.
LEXOMI_EXPORT int32_t LangReadIni(const char16_t* /*file*/, const char16_t* section, char16_t* key,
                                  char16_t* out, int32_t size) {
    return lookup(text(section, kLexomiTextSize), text(key, kLexomiTextSize), out, size);
}
