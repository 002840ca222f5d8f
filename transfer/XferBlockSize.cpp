/*
 * Finds the number of data bytes per block. GetDownloadPacketSize takes a model's group from the
 * local model lists, joins the version into one number and compares it with the group's limit; the
 * small block is the answer whenever something is missing or unreadable. The three read functions
 * ask the printer on the open port for the values this needs.
 */
#include "transfer/XferBlockSize.h"

#include "catalog/mdlConst_PrtName.h"
#include "printer/PrtCmd.h"

#include <QStringList>

namespace {

constexpr int32_t kSmallBlock = 1024;
constexpr int32_t kLargeBlock = 64512; // 63 x 1024

// The three "."-separated parts joined into one number; false when the text has
// not exactly three parts or they are no number.
bool versionNumber(const QString& text, long long& n) {
    // The digits are joined without padding: "2.1.5" gives 215 and "2.1.15" gives 2115. The limits
    // below are written in the same form.
    const QStringList parts = text.split('.');
    if (parts.size() != 3) return false;
    bool ok = false;
    n = parts.join(QString()).toLongLong(&ok);
    return ok;
}

// "BETA23" gives 23. No reader or no number gives 0, which is above none of the limits.
long long betaNumber(const std::function<QString()>& readBeta) {
    if (!readBeta) return 0;
    bool ok = false;
    const long long n = readBeta().remove(QStringLiteral("BETA")).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

char PacketSizeGroup(const QString& model) {
    // The first list that holds the model decides.
    for (char g : {'A', 'B', 'C', 'D', 'E', 'F'})
        if (ModelInList(model, LocalModelList(QStringLiteral("PacketSize") + QChar(g)))) return g;
    return 0;
}

bool InVersionReadList(const QString& model) {
    return PacketSizeGroup(model) != 0;
}

int32_t GetDownloadPacketSize(const QString& model, const QString& version,
                              const std::function<QString()>& readBeta) {
    const char group = PacketSizeGroup(model);
    if (!group || version.isEmpty()) return kSmallBlock;
    long long n = 0;
    // Group B's parts are joined as they stand; the others lose the "V" first.
    if (!versionNumber(group == 'B' ? version : QString(version).remove('V'), n)) return kSmallBlock;
    struct Rule {
        long long above, at, betaAbove; // at < 0: no beta asked
    };
    Rule rule{};
    switch (group) {
    // "V2.1.6" is 216 and gets the large block at once; "V2.1.5" is equal to the limit and needs a
    // beta of 23 or more.
    case 'A':
        rule = {215, 215, 22};
        break;
    case 'B':
        rule = {10119, -1, 0};
        break;
    case 'C':
        rule = {215, 215, 28};
        break;
    case 'D':
        rule = {213, 213, 29};
        break;
    case 'E':
        rule = {213, 213, 7};
        break;
    default:
        rule = {20141, -1, 0};
        break;
    }
    if (n > rule.above) return kLargeBlock;
    if (n == rule.at && betaNumber(readBeta) > rule.betaAbove) return kLargeBlock;
    return kSmallBlock;
}

int32_t ReadPackLength(int32_t fallback) {
    uint8_t b[4] = {};
    if (GetValToBufOpen(CmdWord("pack_length"), b, 4) != 4) return fallback;
    // The low byte comes first: 00 04 00 00 is 1024. The shifts are unsigned, so a high top byte
    // does not overflow them.
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

QString ReadVersionBeta() {
    QString answer;
    int count = 0;
    GetValLogged(CmdWord("version_beta"), answer, count);
    return answer;
}

QString ReadVersion() {
    QString answer;
    int count = 0;
    GetValLogged(CmdWord("version"), answer, count);
    return answer;
}
