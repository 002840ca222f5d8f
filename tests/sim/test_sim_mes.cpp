// The simulator's production-test side, driven by a raw socket client that
// builds every byte itself: requests cut by their item code, scripted replies.
#include "RawClient.h"
#include "sim/PrinterSim.h"

#include <gtest/gtest.h>
#include <thread>

using sim::Frame;
using sim::MesReply;
using sim::PrinterSim;

namespace {

const QByteArray kMagic = QByteArray::fromHex("12B9574554504D5443");

// The nine magic bytes are followed by the item code, low byte first: 237 becomes ED 00.
QByteArray request(uint16_t code, const QByteArray& rest = {}) {
    return kMagic + char(code & 0xFF) + char(code >> 8) + rest;
}
// A reply opens with the same magic and code as its request, so only the bytes after them are
// given, in hex.
QByteArray reply(uint16_t code, const char* hexRest) {
    return request(code) + QByteArray::fromHex(hexRest);
}

class SimMes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printer.start(0));
        // The port is known only after the start, so the client is made here and not as a plain
        // member.
        client = std::make_unique<RawClient>(printer.port());
        ASSERT_TRUE(client->connected());
    }
    // The client goes first, so the printer stops with no test connection open.
    void TearDown() override {
        client.reset();
        printer.stop();
    }
    // Keeps the production-test frames in the order they came, as copies that later traffic does
    // not change.
    std::vector<Frame> mes() const {
        std::vector<Frame> out;
        for (const Frame& f : printer.frames())
            if (f.kind == Frame::Kind::Mes) out.push_back(f);
        return out;
    }
    PrinterSim printer{sim::kBare};
    std::unique_ptr<RawClient> client;
};

} // namespace

TEST_F(SimMes, RequestsAreCutByTheirItemCode) {
    // Back to back in one write, then one request in three pieces.
    const QByteArray all = request(24) + request(237, "AB\xC3\xA9\n") +
                           request(242, QByteArray::fromHex("0010000000200000")) + request(3);
    // No separator stands between the four requests. Codes 24 and 3 carry nothing, 237 runs to its
    // newline, and 242 takes 4 + 4 bytes.
    ASSERT_TRUE(client->send(all));
    ASSERT_TRUE(printer.waitForFrames(4, 20000));
    const QByteArray split = request(237, "XY\n");
    // The request is 9 + 2 + 3 = 14 bytes. The first cut falls inside the magic, the second after
    // "X" at offset 12.
    for (const QByteArray& piece : {split.left(5), split.mid(5, 7), split.mid(12)}) {
        ASSERT_TRUE(client->send(piece));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Frames are counted from the start, so the split request is the fifth and not a new first.
    ASSERT_TRUE(printer.waitForFrames(5, 20000));

    const auto f = mes();
    ASSERT_EQ(f.size(), 5u);
    // The closing newline and the second half of 242 are kept apart from the payload as the
    // trailer, and the log prints both in hex.
    const struct {
        uint16_t code;
        QByteArray payload, trailer, log;
    } expected[] = {
        {24, {}, {}, "MES 24"},
        {237, "AB\xC3\xA9", "\n", "MES 237 +4142c3a9 +0a"},
        {242, QByteArray::fromHex("00100000"), QByteArray::fromHex("00200000"),
         "MES 242 +00100000 +00200000"},
        {3, {}, {}, "MES 3"},
        {237, "XY", "\n", "MES 237 +5859 +0a"},
    };
    for (size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f[i].verb, "MES");
        EXPECT_EQ(f[i].id, expected[i].code);
        EXPECT_EQ(f[i].value, expected[i].payload);
        EXPECT_EQ(f[i].trailer, expected[i].trailer);
        EXPECT_EQ(sim::describeMesFrame(f[i]), expected[i].log);
    }
}

TEST_F(SimMes, ScriptsAnswerInOrderAndRepeatTheirLast) {
    // Two steps are scripted and three requests sent, so the third gets flag 1 again.
    printer.setMesScript(202, {MesReply::flag(2), MesReply::flag(1)});
    // The value goes out low byte first, as 01 00 00 80; its top bit is set to show that all 32
    // bits survive.
    printer.setMesScript(5, {MesReply::value(0x80000001u)});
    // The 5 is sent as given, although only two letters follow it.
    printer.setMesScript(9, {MesReply::text("OK", 5)});
    // Raw bytes go out without magic or code in front.
    printer.setMesScript(10, {MesReply::raw("junk")});
    const struct {
        QByteArray sent;
        QByteArray answer;
    } rounds[] = {
        {request(202), reply(202, "0102")},
        {request(202), reply(202, "0101")},
        {request(202), reply(202, "0101")},
        {request(5), reply(5, "0201000080")},
        {request(9), reply(9, "03054F4B")},
        {request(10), "junk"},
        {request(237, "abc\n"), reply(237, "0303616263")}, // the id echoed
        {request(4), reply(4, "0219000000")},              // a sound printer's temperature
        {request(31), reply(31, "0101")},
    };
    // The rounds share one connection and must keep their order, as the replies for 202 depend on
    // it. Codes 237, 4 and 31 have no script here and show the built-in answers.
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.sent.toHex().toStdString());
        ASSERT_TRUE(client->send(r.sent));
        EXPECT_EQ(client->read(int(r.answer.size()), 1000), r.answer);
    }
}

TEST_F(SimMes, SilenceAndDisconnect) {
    printer.setMesScript(36, {MesReply::silence()});
    printer.setMesScript(8, {MesReply::disconnect()});
    ASSERT_TRUE(client->send(request(36)));
    EXPECT_TRUE(client->collect(200).isEmpty());
    // The same connection is used again, so silence has left it open.
    ASSERT_TRUE(client->send(request(8)));
    EXPECT_TRUE(client->peerClosed(1000));
    // Both requests are recorded, though neither got a reply.
    EXPECT_EQ(mes().size(), 2u);
}
