#pragma once
// Registers the download dialogs with the dialog factory under their class
// names ("TfrmDownFonts"; "TfrmDownPaperRollKey:1" to ":3" for the key dialog
// in each mode, "TfrmDownPaperRollKey" in mode 2) and removes them again.
#include <QObject>
#include <QStringList>

class DownloadDialogs : public QObject {
    Q_OBJECT
public:
    explicit DownloadDialogs(QObject* owner);
    ~DownloadDialogs() override;
    static const QStringList& ClassNames();
};
