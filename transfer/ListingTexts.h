#pragma once
// What the user reads when a list of stored files did not come whole, and
// when the printer's free storage could not be read: which list, why, and
// that the list on screen is the one read before.
#include "printer/ListingRead.h"

// The lists, each with its own sentence.
enum class StoredList { Pictures, Templates, AutoTemplates, Fonts, Pdf, Csv };

// Why the listing failed, in the user's language.
QString ListingFaultReason(const ListingAnswer& a);
// The box text: the list that was not read, why, and that what it shows is older.
QString ListingNotReadText(StoredList list, const ListingAnswer& a);
// The box shown for it (error icon).
void ShowListingNotRead(StoredList list, const ListingAnswer& a);

// The box text when the printer gave no free figure before a download: the
// answer that is no number (`answered`), else the port's reason, else silence;
// and that nothing was sent.
QString FreeUnreadText(bool answered, const QString& freeAnswer, const QString& portText);
