#pragma once
// The DPL control-code set of the connected printer and the three control
// bytes that follow from it. The raw DPL commands of the file and font pages
// begin with the STX byte and end with the CR byte; the set is read again
// whenever the printer language has just been read or chosen.
#include <QString>
#include <cstdint>
#include <functional>

struct TDplControlCodes {
    QString DplControlCodeSet; // "standard", "alternate", "alternate-2"; empty until read
    uint8_t DplStxByte = 0;
    uint8_t DplCrByte = 0;
    uint8_t DplSohByte = 0;
};

// The main window's one set (user-interface thread). Nothing resets it on a
// change of model or port: a later DPL command uses the bytes of the last read.
TDplControlCodes& DplControlCodes();

// The three bytes of the named set; another name leaves them as they are.
void SetDplControlBytes(TDplControlCodes& codes);
// The set's value in the key parameter (0, 1, 2), -1 for another name.
int DplControlCodeIndex(const QString& set);
QString DplControlCodeName(int index); // empty outside 0..2

// Reads the set on the port the caller holds open when the language is "dpl":
// key 0x145 under generation 1 and for the legacy-text models, "control_codes"
// for the DPL text list, nothing for other models; then the bytes. Other
// languages send nothing and change nothing.
void ReadDplControlCodeSet(TDplControlCodes& codes, const QString& language, const QString& model);
bool InDplControlCodeTextList(const QString& model);

// cmbPPLChange of the main window: the read above for gPrinterLanguage and the
// current model into DplControlCodes(), then the console's control-code
// buttons are refreshed through the registered updater.
void cmbPPLChange();
// While one lives, cmbPPLChange() takes this set, read ahead on a job's worker
// with the language it read, instead of asking the printer on the window's
// thread; then it refreshes the buttons as usual.
class DplControlCodesReadAhead {
public:
    explicit DplControlCodesReadAhead(const TDplControlCodes& codes);
    ~DplControlCodesReadAhead();
    DplControlCodesReadAhead(const DplControlCodesReadAhead&) = delete;
    DplControlCodesReadAhead& operator=(const DplControlCodesReadAhead&) = delete;

private:
    TDplControlCodes m_codes;
    const TDplControlCodes* m_previous;
};
void SetDplConsoleButtonsUpdater(std::function<void()> update);
void UpdateDplConsoleButtons();
