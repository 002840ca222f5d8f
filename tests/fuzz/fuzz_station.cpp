// The production test station: its limits file as the station window loads
// it, then a whole test run in which the printer's replies to the test
// packets are the input's later parts.
#include "FuzzSupport.h"
#include "core/IniFile.h"
#include "tools/MesRun.h"
#include "tools/frm_MesMain.h"
#include "tools/glo_MesGlobal.h"
#include "tools/unit_MesUnit.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

// Answers every question: a failed item is given up, an operator item passes.
class Operator : public MesOperator {
public:
    void AppendLine(const QString&) override {}
    int AskRetry(const QString&) override { return Ng; }
    int AskOperator(const QString&) override { return Pass; }
    bool Cancelled() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzPrinterStart();
    static TfrmMesMain* station = new TfrmMesMain; // reads the paths and texts once
    // The limits file, then one reply a part.
    const QList<QByteArray> parts = FuzzParts(data, size, 40);
    QDir().mkpath(QFileInfo(gMesPaths.ParamFile).absolutePath());
    QFile limitsFile(gMesPaths.ParamFile);
    if (limitsFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) limitsFile.write(parts[0]);
    limitsFile.close();
    station->LoadLimits();

    QHash<QString, QString> limits;
    for (const MesLimitKey& k : kMesLimitKeys) {
        const QString key = QString::fromLatin1(k.key);
        limits.insert(key, station->LimitEdit(key)->text());
        MesParseUInt32(limits.value(key));
    }
    MesDeviceIdPayload(limits.value(QStringLiteral("Mes_DeviceId")));

    QList<QByteArray> replies = parts.mid(1);
    while (!replies.isEmpty() && replies.constLast().isEmpty())
        replies.removeLast();
    for (const QByteArray& r : replies) {
        TPacketInfo info;
        TMesUnit::ParseReply(r, info);
        if (info.Valid) FUZZ_CHECK(info.DataOffset + info.DataLength <= r.size());
        const int length =
            TMesUnit::ReplyLength(reinterpret_cast<const uint8_t*>(r.constData()), int(r.size()));
        // A reply that says its length is valid once that much of it is in.
        if (length > 0 && r.size() >= length) {
            TMesUnit::ParseReply(r.left(length), info);
            FUZZ_CHECK(info.Valid);
        }
        bool pass = false;
        uint32_t value = 0;
        QString text;
        TMesUnit::ReadBool(r, pass);
        TMesUnit::ReadInt(r, value);
        TMesUnit::ReadText(r, text);
    }

    FuzzPrinterAnswers(replies);
    Operator op;
    MesRun(op, gMesTexts, limits).Run();
    FuzzPrinterAnswers({});
    FuzzBoxesShown();
    return 0;
}
