// The printer's answers to text queries and to key reads of every width, each read by
// the program's own readers on the port; the resolution answer is then taken
// over as the program takes it.
#include "FuzzSupport.h"
#include "app/ProtocolGeneration.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"

#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzPrinterStart();
    const QList<QByteArray> answers = FuzzParts(data, size, 8);
    const auto noNul = [](const QString& t) { return !t.contains(QChar(0)); };
    QStringList texts;
    const std::function<void()> reads[] = {
        [&] {
            QString a;
            int count = 0;
            GetValLogged(CmdWord("printer_version"), a, count);
            FUZZ_CHECK(noNul(a));
            texts << a;
        },
        [&] {
            QString a;
            GetVal(CmdWord("dpi"), a);
            FUZZ_CHECK(noNul(a));
            texts << a;
        },
        [&] {
            uint8_t ok = 0;
            QString t;
            GetKeyText(kvtText, ok, 1, ParamIds::SerialNo, 32, t, false);
            FUZZ_CHECK(t.size() <= 32 && noNul(t));
        },
        [&] {
            uint8_t ok = 0, v = 7;
            GetKeyByte(kvtByte, ok, 1, ParamIds::Speed, v, false);
            FUZZ_CHECK(ok == 1 || v == 7);
        },
        [&] {
            uint8_t ok = 0;
            uint16_t v = 7;
            GetKeyWord(kvtWord, ok, 1, ParamIds::MaxLength, v, false);
            // A short answer gives the one byte that came as the value, ok still 0.
            FUZZ_CHECK(ok == 1 || v <= 0xFF);
        },
        [&] {
            uint8_t ok = 0, b[4] = {};
            GetKeyDwordEx(kvtDword, ok, 1, ParamIds::EthMask, b, false);
        },
        [&] {
            uint8_t ok = 0, b[6] = {};
            GetKeyBlock(kvtBlock, ok, 1, ParamIds::EthMac, 6, b, false);
        },
        [&] {
            uint8_t b[5] = {};
            const int n = GetValToBuf5(CmdWord("printer_status"), b);
            FUZZ_CHECK(n <= 5);
        },
    };
    // What each read waits for: the NUL of a text, the bytes of a key value.
    // An answer that lacks it makes the read wait out its whole pause, so
    // answers are completed unless they begin with "!".
    const int ends[] = {0, 0, 32, 1, 2, 4, 6, 5}; // 0: a NUL
    static_assert(std::size(ends) == std::size(reads));
    // One answer a read, each on a port opened for it (an answer that is
    // missing closes the line).
    for (int i = 0; i < int(std::size(reads)); ++i) {
        QByteArray answer = answers[i];
        if (answer.startsWith('!'))
            answer.remove(0, 1);
        else if (ends[i] == 0 && !answer.contains('\0'))
            answer += '\0';
        else if (answer.size() < ends[i])
            answer += QByteArray(ends[i] - answer.size(), '\0');
        FuzzPrinterAnswers({answer});
        ClosePort();
        if (!OpenCurrentPort()) continue;
        reads[i]();
    }
    ClosePort();
    FuzzPrinterAnswers({});
    for (const QString& t : texts)
        ApplyDpiText(t);
    FuzzBoxesShown();
    return 0;
}
