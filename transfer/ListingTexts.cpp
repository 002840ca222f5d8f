/*
 * Turns a failed listing or a missing free-storage figure into box text by putting a translated
 * reason in place of the "{0}" of a translated sentence. ShowListingNotRead shows what
 * ListingNotReadText builds, and that in turn asks ListingFaultReason for the cause;
 * FreeUnreadText chooses its cause itself.
 */
#include "transfer/ListingTexts.h"

#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

QString ListingFaultReason(const ListingAnswer& a) {
    switch (a.fault) {
    case ListingAnswer::Fault::None:
        return {};
    case ListingAnswer::Fault::Silent:
        return CurrentLangText("Lang_Port_NoAnswer");
    case ListingAnswer::Fault::Closed:
        // The port's own words are more exact, so the general sentence is used only when there are
        // none.
        return a.portText.isEmpty() ? CurrentLangText("Lang_Port_Closed") : a.portText;
    case ListingAnswer::Fault::Cut:
        return CurrentLangText("Lang_List_Cut");
    case ListingAnswer::Fault::Garbage:
        return CurrentLangText("Lang_List_Garbage");
    }
    return {};
}

QString ListingNotReadText(StoredList list, const ListingAnswer& a) {
    // Indexed by the value of StoredList, so the order must match the enum: Fonts is 3 and takes
    // the fourth key. A list added there without a key here would read past the end.
    static const char* const kKeys[] = {"Lang_List_Pictures",      "Lang_List_Templates",
                                        "Lang_List_AutoTemplates", "Lang_List_Fonts",
                                        "Lang_List_Pdf",           "Lang_List_Csv"};
    return CurrentLangText(kKeys[int(list)]).replace(QLatin1String("{0}"), ListingFaultReason(a)) +
           QLatin1Char('\n') + CurrentLangText("Lang_List_Kept");
}

void ShowListingNotRead(StoredList list, const ListingAnswer& a) {
    ShowBox(MsgIcon::Error, gErrTitle, ListingNotReadText(list, a));
}

QString FreeUnreadText(bool answered, const QString& freeAnswer, const QString& portText) {
    QString reason;
    // An answer wins over a port text when both are given.
    if (answered)
        reason = CurrentLangText("Lang_Free_NotANumber").replace(QLatin1String("{0}"), freeAnswer.trimmed());
    else if (!portText.isEmpty())
        reason = portText;
    else
        reason = CurrentLangText("Lang_Port_NoAnswer");
    return CurrentLangText("Lang_Free_Unread").replace(QLatin1String("{0}"), reason);
}
