// The printer's acknowledgements of a transfer: the 12-byte answers to
// numbered blocks (Sum16), the 8-byte answers to CRC packets (Crc32), checked
// on their own and during a transfer of the input's file on the port.
#include "FuzzSupport.h"
#include "core/XferPackets.h"
#include "printer/mdlPrtPort.h"
#include "transfer/TransferWorker.h"
#include "transfer/XferExchange.h"

#include <atomic>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzPrinterStart();
    // The file (its first byte chooses blocks or packets), then one answer a part.
    const QList<QByteArray> parts = FuzzParts(data, size, 17);
    const QByteArray file = parts[0].left(16 * 1024);
    const bool packets = !file.isEmpty() && (uint8_t(file[0]) & 1);
    const QList<QByteArray> answers = parts.mid(1);

    static const XferTexts texts = XferTexts::Load();
    for (int i = 0; i < answers.size(); ++i) {
        const QByteArray& a = answers[i];
        const QByteArray block = BuildFileBlockPacket(uint32_t(i), file.constData(),
                                                      int(qMin<qsizetype>(file.size(), 1024)), 1024);
        const AckCheck b = CheckBlockAck(block, a);
        FUZZ_CHECK(b != AckCheck::Accepted || (a.size() == kBlockAckSize && a.left(8) == block.left(8)));
        const AckCheck f = CheckBlockAck(BuildFontLibPacket(uint32_t(i), file.constData(),
                                                            int(qMin<qsizetype>(file.size(), kFontLibData))),
                                         a);
        const AckCheck p = CheckPacketAck(a);
        FUZZ_CHECK(p != AckCheck::Accepted || a.size() == kPacketAckSize);
        for (const AckCheck c : {b, f, p}) {
            DescribeBlockFailure(texts, {FromAckCheck(c), i, a, {}});
            // A reason from the link, which may be any text, is put in as it is.
            DescribeBlockFailure(texts, {FromAckCheck(c), i, a, QString::fromLatin1(a)});
        }
    }

    // A transfer on the port: each answer is sent whole, as long as the
    // exchange reads (a shorter one is read out in full first).
    QList<QByteArray> sent;
    for (QByteArray a : answers) {
        const int want = packets ? kPacketAckSize : kBlockAckSize;
        a = a.left(want);
        if (!a.isEmpty()) a.append(QByteArray(want - a.size(), '\0'));
        sent << a;
    }
    FuzzPrinterAnswers(sent);
    TransferTiming timing;
    timing.pauseNetMs = timing.pauseDlMs = timing.pauseOtherMs = 20;
    timing.blockReadIntervalMs = timing.packetReadIntervalMs = 20;
    timing.sliceMs = 10;
    std::atomic<bool> stop{false};
    if (OpenCurrentPort()) {
        TransferState s;
        s.gXferData.SetBytes(file);
        if (s.Start(1024, TransferState::CountRule::RoundUp)) {
            XferExchange x(timing, stop, gPortString.get());
            const QByteArray header = PacketHeader("file");
            for (int i = 0; i < s.gXferBlockCount && i < answers.size(); ++i) {
                const XferOutcome o = packets
                                          ? x.SendPacket(s, header, 20, 5, 20)
                                          : x.SendBlock(s, timing.blockReadTries, timing.blockReadIntervalMs);
                if (!o.ok()) break;
                FUZZ_CHECK(o.answer.size() == (packets ? kPacketAckSize : kBlockAckSize));
            }
        }
        ClosePort();
    }
    FuzzPrinterAnswers({});
    FuzzBoxesShown();
    return 0;
}
