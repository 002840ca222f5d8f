/*
 * Settles which of two command generations the current model uses and reads the print resolution
 * to match. Model lists decide the generation, except for models that must be asked for their
 * version on the open port. The decision goes into the shared ProtocolGen, which then selects how
 * the resolution is queried, so detection has to run before the read. The resolution travels as
 * text until ApplyDpiText derives the dot measures from it.
 */
#include "app/ProtocolGeneration.h"

#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"

QString gDpiText = QStringLiteral("203");

namespace {
bool modelIn(const QString& model, const QString& list) {
    // An empty model name belongs to no list, whatever the list holds.
    return !model.isEmpty() && ModelInList(model, list);
}
} // namespace
std::atomic<int32_t> gDotsPerMm{8};
std::atomic<int32_t> gMaxImageWidthDots{864};

QString BinaryParamModelList() {
    return LocalModelList(QStringLiteral("BinaryParameter"));
}
QString VersionQueryModelList() {
    return LocalModelList(QStringLiteral("VersionQuery"));
}
bool InBinaryParamList(const QString& model) {
    return modelIn(model, BinaryParamModelList());
}
bool InVersionQueryList(const QString& model) {
    return modelIn(model, VersionQueryModelList());
}

QString CurrentPrtModel() {
    // Without the state object the name is empty, so DetectProtocolGen settles on 2.
    return gQarnVar ? gQarnVar->GetPrtModelName() : QString();
}

int DetectProtocolGen() {
    const QString model = CurrentPrtModel();
    if (InVersionQueryList(model)) {
        QString answer;
        int count = 0;
        GetValLogged(CmdWord("printer_version"), answer, count);
        // No answer: the printer is not there; the earlier decision stands.
        if (answer.isEmpty()) return 1;
        // V20 is tested first, so it wins if both marks appear; an answer with neither also gives
        // 1.
        if (answer.contains(QLatin1String("V20")))
            ProtocolGen = 1;
        else if (answer.contains(QLatin1String("V10")))
            ProtocolGen = 2;
        else
            ProtocolGen = 1;
    } else {
        ProtocolGen = InBinaryParamList(model) ? 1 : 2;
    }
    return ProtocolGen;
}

int FirstApplyProtocolGen(const QString& model) {
    // Version-query models start at 1 until DetectProtocolGen has asked them.
    ProtocolGen = (InBinaryParamList(model) || InVersionQueryList(model)) ? 1 : 2;
    return ProtocolGen;
}

void DrainPrinterReply() {
    try {
        uint8_t buffer[256];
        int got = 0;
        gLastPortError = PrtReadDataTimeout(buffer, int(sizeof buffer), got, 2, 100);
    } catch (...) {
        // Only a leftover answer was being thrown away.
    }
}

void ReadPrinterDpi(int& answerLength, QString& text, bool* answered) {
    text.clear();
    answerLength = 0;
    if (answered) *answered = false;
    const QString model = CurrentPrtModel();
    if (ProtocolGen == 1 && modelIn(model, LocalModelList(QStringLiteral("BinaryResolution")))) {
        uint8_t ok = 0;
        uint16_t value = 0;
        GetKeyWordRaw(kvtWord, ok, uint8_t(gNotFactory), 0x00FD, value, false);
        // ok is set only when both bytes came.
        text = ok == 1 ? QString::number(int16_t(value)) : QStringLiteral("203");
        answerLength = ok == 1 ? 2 : 0;
        if (answered) *answered = ok == 1;
        return;
    }
    if (modelIn(model, LocalModelList(QStringLiteral("ThreeModel"))))
        GetValLogged2(CmdWord("dpi"), text, answerLength);
    else
        GetValLogged(CmdWord("dpi"), text, answerLength);
    // Set before the fallback below, so a substituted "203" does not count as an answer.
    if (answered) *answered = !text.isEmpty();
    if (text.isEmpty() && answerLength == 0) text = QStringLiteral("203");
}

bool QueryProtocolGenAndDpi(QString& dpiText) {
    // Drained first, so that leftover bytes are not read as the version answer.
    DrainInput();
    DetectProtocolGen();
    int length = 0;
    bool answered = false;
    ReadPrinterDpi(length, dpiText, &answered);
    return answered;
}

int ApplyDpiText(const QString& text) {
    gDpiText = text;
    // Text that is no number gives 0 and so the coarse values: " 300 " yields 12 and 1248, "abc"
    // yields 8 and 864.
    const int dpi = text.trimmed().toInt();
    const bool fine = dpi == 300;
    gDotsPerMm = fine ? 12 : 8;
    gMaxImageWidthDots = fine ? 1248 : 864;
    return dpi;
}
