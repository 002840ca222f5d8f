/*
 * Finds out which DPL control-code set the printer uses and derives the three control bytes from
 * its name. cmbPPLChange is where the paths meet: it fills the shared set from a read-ahead copy
 * if one is alive, otherwise by asking the printer, and then runs the registered button updater.
 * The shared state is unguarded and belongs to the window's thread.
 */
#include "app/DplControlCodes.h"

#include "app/FirmwareVersion.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"

namespace {
std::function<void()> gButtonsUpdater;
const TDplControlCodes* gReadAhead = nullptr; // window's thread only

struct SetBytes {
    const char* name;
    uint8_t stx, cr, soh;
};
// The row number is the value of the key parameter, so the rows must keep their order. The loop
// and range check use a fixed 3.
constexpr SetBytes kSets[] = {
    {"standard", 0x02, 0x0D, 0x01},
    {"alternate", 0x7E, 0x0D, 0x5E},
    {"alternate-2", 0x7E, 0x7C, 0x5E},
};
} // namespace

TDplControlCodes& DplControlCodes() {
    static TDplControlCodes codes;
    return codes;
}

int DplControlCodeIndex(const QString& set) {
    for (int i = 0; i < 3; ++i)
        if (set == QLatin1String(kSets[i].name)) return i;
    return -1;
}

QString DplControlCodeName(int index) {
    return index >= 0 && index < 3 ? QString::fromLatin1(kSets[index].name) : QString();
}

void SetDplControlBytes(TDplControlCodes& codes) {
    const int i = DplControlCodeIndex(codes.DplControlCodeSet);
    if (i < 0) return;
    codes.DplStxByte = kSets[i].stx;
    codes.DplCrByte = kSets[i].cr;
    codes.DplSohByte = kSets[i].soh;
}

bool InDplControlCodeTextList(const QString& model) {
    return ModelInList(model, LocalModelList(QStringLiteral("DplControlCodeText")));
}

void ReadDplControlCodeSet(TDplControlCodes& codes, const QString& language, const QString& model) {
    if (language != QLatin1String("dpl")) return;
    if (ProtocolGen == 1 || InLegacyTextList(model)) {
        uint8_t ok = 0;
        uint8_t value = 0;
        GetKeyByte(kvtByte, ok, uint8_t(gNotFactory), ParamIds::DplControlCodes, value, false);
        // Value 1 gives "alternate" and so 7E, 0D, 5E. A failed read or a value above 2 keeps the
        // earlier name.
        const QString name = ok == 1 ? DplControlCodeName(value) : QString();
        if (!name.isEmpty()) codes.DplControlCodeSet = name;
    } else if (InDplControlCodeTextList(model)) {
        QString answer;
        int count = 0;
        GetValLogged(CmdWord("control_codes"), answer, count);
        // Stored as it came, even when empty; an unknown name then leaves the old bytes in place.
        codes.DplControlCodeSet = answer;
    }
    SetDplControlBytes(codes);
}

void SetDplConsoleButtonsUpdater(std::function<void()> update) {
    gButtonsUpdater = std::move(update);
}

void UpdateDplConsoleButtons() {
    if (gButtonsUpdater) gButtonsUpdater();
}

void cmbPPLChange() {
    if (gReadAhead)
        DplControlCodes() = *gReadAhead;
    else
        ReadDplControlCodeSet(DplControlCodes(), gPrinterLanguage,
                              gQarnVar ? gQarnVar->GetPrtModelName() : QString());
    UpdateDplConsoleButtons();
}

DplControlCodesReadAhead::DplControlCodesReadAhead(const TDplControlCodes& codes)
    : m_codes(codes), m_previous(gReadAhead) {
    // Points into this object, which is why it cannot be copied. Nested objects must end in
    // reverse order for the destructor to restore the right one.
    gReadAhead = &m_codes;
}

DplControlCodesReadAhead::~DplControlCodesReadAhead() {
    gReadAhead = m_previous;
}
