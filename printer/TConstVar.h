#pragma once
// Program-wide value words written with "setval", and the result codes of the
// command library's port callbacks.
#include <QString>
#include <cstdint>

class TConstVar {
public:
    TConstVar();

    QString OnWord, OffWord;
    int32_t ValueZero, ValueOne, ValueTwo;
    QString ModeTear, ModePeel, ModeCutter, ModeRollCutter, ModeNone, ModeRecycle;
    QString OnWord2, OffWord2;
    QString OnWord3, OffWord3;
    QString OnWord4, OffWord4;
    QString WifiModeSta, WifiModeAp;
    QString YesWord, NoWord;
    QString OnWord5, OffWord5;
    QString DisplayLangA, DisplayLangB, DisplayLangC;
    int32_t NumericOn, NumericOff;
    QString OneText, ZeroText;
    QString OneText2, ZeroText2;
    QString Reserved1, Reserved2, Reserved3;
    int32_t OpenResultNone, OpenResultDone, OpenResultFailed, OpenResultAlready;
    int32_t CloseResultNone, CloseResultDone, CloseResultFailed, CloseResultNotOpen;

    // OnWord2 -> OnWord3, OffWord2 -> OffWord3 (exact comparison); others unchanged.
    void MapOnOff(const QString& word, QString& result) const;
};

extern TConstVar* gConstVar;
void CreateConstVar();
void FreeConstVar();
