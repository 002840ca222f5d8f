#pragma once
// The automatic-template frame of the reduced main window: the printer's
// automatic templates (list, print, delete, the automatic-label switch) and
// the download of a new one in numbered blocks. Every exchange runs on a
// worker that holds the port; the button that started it cancels it.
#include "printer/ListingRead.h"
#include "transfer/PortTask.h"
#include "transfer/TransferTiming.h"
#include "transfer/TransferWorker.h"

#include <QByteArray>
#include <QFrame>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TfraDownAutoTempFile;
}
class QAbstractButton;
class TransferStarters;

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

    // The feature keys the frame goes by, read on the window's thread for a job's worker.
    struct Keys {
        bool getType1 = false, switch1 = false, delRet = false, switchType1 = false, switchCloseType1 = false,
             downRetOk1 = false, fileNType1 = false, downOkSearch1 = false;
    };
    static Keys CurrentKeys();
    // The listing on the open port (a worker's): the printer's list, and the
    // switch's word when readMode and the list names any (empty when unread).
    static ListingAnswer ReadAutoTemplates(const QByteArray& kind, bool readMode, QString& mode);
    // The delete of one template on the open port and, with DelRetType1, the
    // wait for its "OK". False with the message when it failed (or was cancelled: no message).
    bool DeleteAutoTemplate(const PortStage& c, const QString& name, const Keys& keys,
                            QString& message) const;
    // Two bytes "OK" within OkWaitMs on the open port; false when they did not come or at a cancel.
    bool WaitOk(const PortStage& c) const;
    void ToggleAutoMode();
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

    // From the start of a job (a download, a listing, a delete, a switch) until its end has been shown.
    bool Running() const { return m_transfer || m_xfer.IsRunning() || m_task->running(); }
    // For the host window: the close-switch button and the place of the list.
    void SetCloseSwitchVisible(bool visible);
    QRect TemplateListGeometry() const;

private:
    void connectControls();
    QString lang(const char* key) const;
    bool selectedOrTold();
    // Tells and refuses while a job (this frame's or another) holds the port.
    bool refuseWhenBusy() const;
    void showWriteError() const;
    void listInto(const QString& answer, bool names, const Keys& keys);
    // A whole listing into the list (and the switch's caption when showMode);
    // otherwise the box that says why, the list kept. True when shown.
    bool showListing(const ListingAnswer& answer, const QString& mode, bool names, bool showMode,
                     const Keys& keys);
    void showSwitch(const QString& mode);
    // Runs work on the task with the current port open (its failure told once
    // the port is given back) and closed at the end.
    bool onPort(QAbstractButton* button, std::function<void(const PortStage&)> work,
                std::function<void()> done = {});
    void removeEntry(int row, const QString& name);
    void startDownload();
    void onFinished(TransferOutcome outcome, const QString& message);
    void setIdle();

    QString m_target;                // the name the running download gives the file
    QString m_writeError, m_ioError; // the texts of a failed delete, for the worker
    QString m_downloadCaption, m_cancelCaption;
    bool m_transfer = false;
    bool m_stopAsked = false; // the user stopped the running download with its button
    TransferWorker m_xfer;
    PortTask* m_task;
    TransferStarters* m_starters;
};
