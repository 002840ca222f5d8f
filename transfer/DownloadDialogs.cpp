/*
 * Ties the dialogs' factory entries to the life of one object, whose destructor puts a null maker
 * in place of each.
 */
#include "transfer/DownloadDialogs.h"

#include "core/DialogFactory.h"
#include "transfer/FrameDownFonts.h"
#include "transfer/FrameDownPaperRollKey.h"

namespace {
// The mode is captured by value, because the maker is called long after this function has
// returned.
DialogMaker keyDialog(int mode) {
    return [mode] {
        auto* d = new TfrmDownPaperRollKey;
        d->SetDownloadType(mode);
        return d;
    };
}
} // namespace

DownloadDialogs::DownloadDialogs(QObject* owner) : QObject(owner) {
    RegisterDialog(QStringLiteral("TfrmDownFonts"), [] { return new TfrmDownFonts; });
    RegisterDialog(QStringLiteral("TfrmDownPaperRollKey"), keyDialog(2));
    for (int mode = 1; mode <= 3; ++mode)
        RegisterDialog(QStringLiteral("TfrmDownPaperRollKey:%1").arg(mode), keyDialog(mode));
}

DownloadDialogs::~DownloadDialogs() {
    for (const QString& name : ClassNames())
        RegisterDialog(name, nullptr);
}

// The destructor goes by this list alone, so a name registered in the constructor must also stand
// here.
const QStringList& DownloadDialogs::ClassNames() {
    static const QStringList names = {"TfrmDownFonts", "TfrmDownPaperRollKey", "TfrmDownPaperRollKey:1",
                                      "TfrmDownPaperRollKey:2", "TfrmDownPaperRollKey:3"};
    return names;
}
