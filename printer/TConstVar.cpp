/*
 * Builds one shared table of fixed words and result codes, and creates and frees it. The global
 * pointer is null before CreateConstVar and again after FreeConstVar, so the table may be used
 * only between the two.
 */
#include "printer/TConstVar.h"

#include "libs/cendrix/Cendrix.h"

TConstVar* gConstVar = nullptr;

TConstVar::TConstVar()
    : OnWord("on"), OffWord("off"), ValueZero(0), ValueOne(1), ValueTwo(2), ModeTear("tear"),
      ModePeel("peel"), ModeCutter("cutter"), ModeRollCutter("roll_cutter"), ModeNone("none"),
      ModeRecycle("recycle"), OnWord2("on"), OffWord2("off"), OnWord3("on"), OffWord3("off"), OnWord4("on"),
      OffWord4("off"), WifiModeSta("STA"), WifiModeAp("AP"), YesWord("YES"), NoWord("NO"), OnWord5("on"),
      OffWord5("off"), DisplayLangA("7"), DisplayLangB("0"), DisplayLangC("3"), NumericOn(1), NumericOff(0),
      OneText("1"), ZeroText("0"), OneText2("1"), ZeroText2("0"), OpenResultNone(kCdxOpenNone),
      OpenResultDone(kCdxOpenDone), OpenResultFailed(kCdxOpenFailed), OpenResultAlready(kCdxOpenAlready),
      CloseResultNone(kCdxCloseNone), CloseResultDone(kCdxCloseDone), CloseResultFailed(kCdxCloseFailed),
      CloseResultNotOpen(kCdxCloseNotOpen) {}

// Case counts: "ON" is not "on" and comes back as given. The same string may be passed as word and
// result, since word is not read after the assignment.
void TConstVar::MapOnOff(const QString& word, QString& result) const {
    if (word == OnWord2)
        result = OnWord3;
    else if (word == OffWord2)
        result = OffWord3;
    else
        result = word;
}

void CreateConstVar() {
    // A repeated call keeps the existing table, so pointers to it stay good.
    if (!gConstVar) gConstVar = new TConstVar;
}

void FreeConstVar() {
    TConstVar* p = gConstVar;
    // Cleared before the delete, so the global does not point at a dying object; a second call
    // then deletes null, which does nothing.
    gConstVar = nullptr;
    delete p;
}
