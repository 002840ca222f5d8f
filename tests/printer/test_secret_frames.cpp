#include "printer/KeyCmd.h"
#include "printer/PrtCmd.h"
#include "printer/SecretFrames.h"

#include <gtest/gtest.h>

namespace {
QString hexOf(const QByteArray& b) {
    return TraceFrameHex(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()));
}
// The bytes with every secret byte replaced by '*'.
QByteArray MaskSecretFrame(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (const ByteSpan& s : SecretSpans(bytes))
        for (int i = s.begin; i < s.end; ++i)
            out[i] = '*';
    return out;
}
} // namespace

TEST(SecretFrames, ValueBytesOfSecretFramesAreMasked) {
    const QByteArray pinText = BuildSetVal("\"bt_pwd\"", "1 2;");
    const QByteArray pinKey = KeyCommandFrame(true, 1, 0x69, 32, QByteArray("4711").leftJustified(32, '\0'));
    const QByteArray staKey = KeyCommandFrame(true, 0, 0x7D, 4, "abcd");
    const QByteArray name = BuildSetVal("\"bt_name\"", "1 2;");
    const QByteArray query = BuildGetVal("\"bt_pwd\"");
    // The frames one after another, as one write may carry them.
    const QByteArray all = name + pinText + query + pinKey + staKey;
    const QByteArray masked = MaskSecretFrame(all);
    EXPECT_EQ(masked.size(), all.size());
    EXPECT_TRUE(masked.startsWith(name)); // nothing secret there
    EXPECT_TRUE(masked.contains(query));
    EXPECT_EQ(masked.count("1 2;"), 1); // the Bluetooth name's, not the PIN's
    EXPECT_FALSE(masked.contains("4711"));
    EXPECT_FALSE(masked.contains("abcd"));
    // Id, length and the word stay readable.
    const KeyCmdPartsT& p = KeyCmdParts();
    EXPECT_TRUE(masked.contains(p.SetKey + p.CrLf + QByteArray("\x01\x69\x00\x20", 4)));
    EXPECT_TRUE(masked.contains("\"bt_pwd\""));
}

TEST(SecretFrames, TraceShowsStarsForSecretBytes) {
    const QByteArray frame = KeyCommandFrame(true, 1, 0x69, 4, "4711");
    const QString trace = hexOf(frame);
    EXPECT_FALSE(trace.contains(":34,")) << trace.toStdString(); // '4'
    EXPECT_FALSE(trace.contains(":37,")) << trace.toStdString(); // '7'
    EXPECT_TRUE(trace.endsWith(QStringLiteral(":**")));
    // An ordinary key keeps every byte.
    const QByteArray plain = KeyCommandFrame(true, 1, 0x68, 4, "4711");
    EXPECT_FALSE(hexOf(plain).contains(QStringLiteral("**")));
    EXPECT_TRUE(hexOf(plain).endsWith(QStringLiteral(":31")));
}
