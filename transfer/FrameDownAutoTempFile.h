#pragma once
// The automatic-template frame of the reduced main window: the printer's
// automatic templates (list, print, delete, the automatic-label switch) and
// the download of a new one in numbered blocks.
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <QByteArray>
#include <QFrame>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui {
class TfraDownAutoTempFile;
}

class TfraDownAutoTempFile : public QFrame {
    Q_OBJECT
public:
    explicit TfraDownAutoTempFile(QWidget* parent = nullptr);
    ~TfraDownAutoTempFile() override;

    std::unique_ptr<Ui::TfraDownAutoTempFile> ui;
    TransferTiming Timing;    // the download's exchanges
    int OkWaitMs = 2000;      // WaitOk and the answer of a delete
    int StartOkWaitMs = 5000; // the start's "OK" with FTNNo_AutoTemp_DownRetOk1
    int PassPauseMs = 50;     // between two reads of those answers

    QStringList PrinterNames; // the names the printer listed
    QByteArray FileKind;      // "autoform", with its quotes
    QString OffCaption, OnCaption;
    int FileTypeImage = 0, FileTypeTemplate = 1, FileTypeAutoTemplate = 2, FileTypeIndex = 2;

    void InitLanguage();
    void ShowCloseSwitchButton();

    void btnGetAutoTmpClick();
    void btnPrintAutoTmpClick();
    void btnDeleteAutoTmpClick();
    void btnSwitchAutoformClick();
    void btnCloseSwitchAutoformClick();
    void btnDelAllTmpClick();
    void btnDLFileClick();
    void Button7Click();
    void cmbFileTypeChange();

    // False when the port could not be opened (already told).
    bool ReadAutoTemplates(bool openItself);
    void RefreshAutoTemplates();
    // False when the printer did not confirm (DelRetType1) or the frame did not go out.
    bool DeleteAutoTemplate(const QString& name, bool& failed, QString& message);
    void ToggleAutoMode();
    bool WaitOk();
    bool CheckFreeSpace();
    bool NameListed(const QString& name) const;
    void RemoveName(const QString& name);
    QString CurrentFileName() const;
    static QString UpperName(const QString& name) { return name.toUpper(); }
    // The entry a single-name answer stands for: the four characters before
    // the last four (the language part) taken out; shorter answers stay whole.
    static QString EntryOfSingleName(const QString& answer);
    // The name a chosen file goes out with when the language word is inserted:
    // empty for a name too short to carry it.
    static QString NameWithLanguage(const QString& fileName, const QString& language);

    // From the start of a download until its end has been shown.
    bool Running() const { return m_transfer || m_xfer.IsRunning(); }
    // For the host window: the close-switch button and the place of the list.
    void SetCloseSwitchVisible(bool visible);
    QRect TemplateListGeometry() const;

private:
    void connectControls();
    QString lang(const char* key) const;
    bool selectedOrTold();
    // Tells and refuses while a download (this one or another) runs.
    bool refuseWhenBusy() const;
    void showWriteError() const;
    void listInto(const QString& answer, bool names);
    void readSwitch();
    void onFinished(TransferOutcome outcome, const QString& message);
    void setIdle();

    QString m_target; // the name the running download gives the file
    QString m_downloadCaption, m_cancelCaption;
    bool m_transfer = false;
    TransferWorker m_xfer;
};
