#pragma once
// The pick lists of the identity dialog: makers, printer names, head makers
// and the like, one entry a line in text files of the language's code page,
// and the printer names of each maker in "PrinterList.ini". The user's copies
// live in the per-user folder; a list the user never changed is read from the
// copy shipped beside the program.
#include <QString>
#include <QStringList>

enum class PickListKind {
    ModelNames,   // "PrinterList_ZHeadClose.txt"
    Makers,       // "Manufacturer.txt"
    PrinterNames, // "PrinterList.ini", section = maker, key "PL"
    HeadMakers,   // "HeadFactory.txt"
    ScreenNames,  // "ScreenName.txt"
    HeadModels,   // "HeadModel.txt"
    AssetNumbers, // "AssetNumber.txt"
    DeviceNames,  // "DeviceName.txt"
};

class PickLists {
public:
    // own: the folder the lists are written to; shipped: the program folder.
    PickLists(QString ownFolder, QString shippedFolder);
    // The per-user folder and the program folder of the running program.
    static PickLists Current();

    static QString FileName(PickListKind kind);
    // The user's copy when there is one, else the shipped one.
    QString readPath(PickListKind kind) const;
    QString ownPath(PickListKind kind) const;
    bool exists(PickListKind kind) const;

    // Lines of a text list (CR LF or LF); a missing or unreadable file has none.
    QStringList lines(PickListKind kind) const;
    // The "PL" value of the maker's section split at every comma.
    QStringList printerNames(const QString& maker) const;

    // Saves the whole list: a text list as its entries joined by CR LF with a
    // final CR LF, the printer names as the maker's "PL" value joined by ",".
    // False with the reason in `error` when the file could not be written.
    bool save(PickListKind kind, const QStringList& entries, const QString& maker, QString* error) const;
    // Appends the value to a text list unless a line equals it (letter case
    // aside). False with the reason when the file could not be written.
    bool appendUniqueLine(PickListKind kind, const QString& value, QString* error) const;
    // Creates an empty list file when neither copy exists.
    bool createIfMissing(PickListKind kind, QString* error) const;

private:
    QString m_own;
    QString m_shipped;
};

// When the first line, blanks trimmed, is empty it is skipped; the others are
// taken unchanged.
QStringList ApplyLeadingBlankRule(const QStringList& lines);
// Every comma splits; empty pieces stay.
QStringList SplitPrinterNames(const QString& value);

// What keeps an entry out of a list: the characters of `text` that the list's
// file reserves ("" when there are none). Makers head sections of the
// printer-name list and printer names are joined by commas.
QString PickEntryRefusal(PickListKind kind, const QString& text);
// The characters of `text` that the language's code page lacks, in which the
// text lists are written ("" when it holds them all, and for printer names).
QString PickEntryOutsideCodePage(PickListKind kind, const QString& text);
// The same for the maker whose printer names are edited.
QString MakerSectionRefusal(const QString& maker);
