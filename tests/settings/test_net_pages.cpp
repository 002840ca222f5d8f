#include "SettingsFixture.h"
#include "mainwindow/TIPInputHelper.h"
#include "mainwindow/WindowFixture.h"
#include "settings/NetAddress.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(NetAddress, OctetsAndKeyBytesInBothOrders) {
    const QStringList shown = {"192", "168", "1", "20"};
    QByteArray bytes;
    ASSERT_TRUE(OctetsToKeyBytes(shown, OctetOrder::Direct, bytes));
    EXPECT_EQ(bytes, QByteArray("\xC0\xA8\x01\x14", 4));
    ASSERT_TRUE(OctetsToKeyBytes(shown, OctetOrder::Reversed, bytes));
    EXPECT_EQ(bytes, QByteArray("\x14\x01\xA8\xC0", 4));
    // Read back in the same order, the edits show what was sent.
    EXPECT_EQ(KeyBytesToDotted(QByteArray("\x14\x01\xA8\xC0", 4), OctetOrder::Reversed), "192.168.1.20");
    EXPECT_EQ(KeyBytesToDotted(QByteArray("\x14\x01\xA8\xC0", 4), OctetOrder::Direct), "20.1.168.192");
    EXPECT_EQ(KeyBytesToDotted(QByteArray("\x14\x01\xA8", 3), OctetOrder::Direct), "");
}

TEST(NetAddress, OnlyOctetsBecomeBytes) {
    const QStringList bad[] = {{"256", "0", "0", "1"}, {"1", "", "0", "1"},     {"1", "a", "0", "1"},
                               {"1", "-1", "0", "1"},  {"1", "1000", "0", "1"}, {"1", "2", "3"}};
    for (const QStringList& o : bad) {
        QByteArray bytes("x");
        EXPECT_FALSE(OctetsToKeyBytes(o, OctetOrder::Direct, bytes)) << o.join('.').toStdString();
        EXPECT_TRUE(bytes.isEmpty());
    }
    QByteArray bytes;
    EXPECT_TRUE(OctetsToKeyBytes({"0", "255", "007", " 9"}, OctetOrder::Direct, bytes));
    EXPECT_EQ(bytes, QByteArray("\x00\xFF\x07\x09", 4));
}

TEST(NetAddress, DottedTextFillsTheEditsOnlyWhenWhole) {
    EXPECT_EQ(OctetsOfDotted("10.0.0.1"), QStringList({"10", "0", "0", "1"}));
    EXPECT_EQ(OctetsOfDotted("1.2.3.4.5"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(OctetsOfDotted("1.2.3."), QStringList(4, QString())); // 6 characters
    EXPECT_EQ(OctetsOfDotted("10.0.0"), QStringList(4, QString()));
    EXPECT_EQ(OctetsOfDotted(""), QStringList(4, QString()));
    EXPECT_EQ(DottedOfOctets({"10", "0", "0", "1"}), "10.0.0.1");
}

TEST(NetAddress, MacTextAndGroups) {
    EXPECT_EQ(MacTextOfBytes(QByteArray("\x00\x1A\xb2\x03\xFF\x10", 6)), "00:1A:B2:03:FF:10");
    EXPECT_EQ(MacTextOfBytes(QByteArray("\x00\x1A", 2)), "");
    EXPECT_EQ(MacGroupsOfText("00:1A:B2:03:FF:10"), QStringList({"00", "1A", "B2", "03", "FF", "10"}));
    for (const char* t : {"00:1A:B2:03:FF:1", "00:1A:B2:03:FF:10:", "001A:B2:03:FF:10:1", ""})
        EXPECT_EQ(MacGroupsOfText(QString::fromLatin1(t)), QStringList(6, QString())) << t;
    QByteArray bytes;
    EXPECT_TRUE(MacGroupsToBytes({"00", "1a", " B2", "3", "FF", "10"}, bytes));
    EXPECT_EQ(bytes, QByteArray("\x00\x1A\xB2\x03\xFF\x10", 6));
    EXPECT_FALSE(MacGroupsToBytes({"00", "1G", "B2", "03", "FF", "10"}, bytes));
    EXPECT_FALSE(MacGroupsToBytes({"00", "", "B2", "03", "FF", "10"}, bytes));
    EXPECT_FALSE(MacGroupsToBytes({"00", "123", "B2", "03", "FF", "10"}, bytes));
}

namespace {
class NetWindow : public WindowTest {
protected:
    template <class T> T* w(const QString& name) { return window->findChild<T*>(name); }
};
} // namespace

TEST_F(NetWindow, EveryAddressGroupGetsOneHelper) {
    // Twice, as two model changes arm the step twice.
    window->CreateIpInputHelpers();
    window->CreateIpInputHelpers();
    for (const char* group : {"txtIP", "txtSN", "txtGate", "txtWIP", "txtWSN", "txtWGate"}) {
        QLineEdit* first = w<QLineEdit>(QLatin1String(group) + QLatin1Char('1'));
        ASSERT_NE(first, nullptr) << group;
        EXPECT_EQ(first->findChildren<TIPInputHelper*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
            << group;
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(w<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i))->maxLength(), 3);
    }
    // The DNS edits have no helper of their own.
    EXPECT_TRUE(w<QLineEdit>("txtdns1")->findChildren<TIPInputHelper*>().isEmpty());
}
