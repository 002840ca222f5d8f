#include "transfer/FrameDownAutoTempFile.h"

#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "transfer/LanguageDownload.h"
#include "transfer/OpenDialog.h"

#include "ui_FrameDownAutoTempFile.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QSignalBlocker>
#include <QThread>

namespace {

bool hasFtn(const char* key) {
    QString list;
    if (gQarnVar) return gQarnVar->HasFtn(QString::fromLatin1(key), list);
    return FtnIsSupported(QString::fromLatin1(key));
}

QString withName(QString format, const QString& name) {
    const int at = format.indexOf(QLatin1String("%s"));
    return at < 0 ? format + " " + name : format.replace(at, 2, name);
}

void showInfo(const QString& t) {
    if (gGlobalVar)
        gGlobalVar->ShowInfo(t);
    else
        ShowBox(MsgIcon::Information, gMsgTitle, t);
}
void showError(const QString& t) {
    if (gGlobalVar)
        gGlobalVar->ShowError(t);
    else
        ShowBox(MsgIcon::Error, gErrTitle, t);
}

// The port of one handler, closed on every way out.
struct PortScope {
    bool ok = OpenCurrentPortChecked();
    ~PortScope() {
        if (ok) ClosePort();
    }
};

} // namespace

TfraDownAutoTempFile::TfraDownAutoTempFile(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraDownAutoTempFile>()), FileKind(CmdWord("autoform")) {
    ui->setupUi(this);
    InitLanguage();
    ui->sgridA->hide();
    ui->cmbFileType->setCurrentIndex(FileTypeAutoTemplate);
    cmbFileTypeChange();
    ui->cmbFileType->setEnabled(false);
    ui->cmbPPL->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->lblPPL_File, ui->cmbPPL, ui->pagecA, ui->tabsTest1})
        w->hide();
    resize(2 * ui->gpbDLFiles->x() + ui->gpbDLFiles->width(),
           ui->btnSwitchAutoform->y() + ui->btnSwitchAutoform->height() + 8);
    setMinimumSize(size());
    connectControls();
    ShowCloseSwitchButton();
}

TfraDownAutoTempFile::~TfraDownAutoTempFile() {
    disconnect(&m_xfer, nullptr, this, nullptr);
    m_xfer.Cancel();
}

void TfraDownAutoTempFile::connectControls() {
    auto click = [this](QAbstractButton* b, const char* tag, void (TfraDownAutoTempFile::*fn)()) {
        connect(b, &QAbstractButton::clicked, this, [this, b, tag, fn] {
            // A download owns the port until it ends: nothing else may talk to the printer
            // meanwhile, nor change the file it names. Its own button cancels it.
            if (b != ui->btnDLFile && refuseWhenBusy()) return;
            SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); });
        });
    };
    click(ui->btnGetAutoTmp, "20200612_144101", &TfraDownAutoTempFile::btnGetAutoTmpClick);
    click(ui->btnPrintAutoTmp, "20200612_144102", &TfraDownAutoTempFile::btnPrintAutoTmpClick);
    click(ui->btnDeleteAutoTmp, "20200612_144103", &TfraDownAutoTempFile::btnDeleteAutoTmpClick);
    click(ui->btnSwitchAutoform, "20200612_144104", &TfraDownAutoTempFile::btnSwitchAutoformClick);
    click(ui->btnCloseSwitchAutoform, "20200612_144105", &TfraDownAutoTempFile::btnCloseSwitchAutoformClick);
    click(ui->btnDelAllTmp, "20200612_144106", &TfraDownAutoTempFile::btnDelAllTmpClick);
    click(ui->btnDLFile, "20200612_144107", &TfraDownAutoTempFile::btnDLFileClick);
    click(ui->Button7, "20200612_144108", &TfraDownAutoTempFile::Button7Click);
    ShowProgressOf(m_xfer, this, ui->Label9, ui->ProgressBar2);
    connect(&m_xfer, &TransferWorker::finished, this, [this](TransferOutcome o, const QString& m) {
        SlotGuard(QStringLiteral("20200612_144109"), [&] { onFinished(o, m); });
    });
}

QString TfraDownAutoTempFile::lang(const char* key) const {
    return CurrentLangText(key);
}

void TfraDownAutoTempFile::InitLanguage() {
    m_downloadCaption = lang("FormDownloadFont_btnDownload");
    m_cancelCaption = lang("FormDownloadFont_btnDownloadCancel");
    const bool on = !OnCaption.isEmpty() && ui->btnSwitchAutoform->text() == OnCaption;
    OffCaption = lang("btnSwitchAutoform1");
    OnCaption = lang("btnSwitchAutoform2");
    ui->gpbDLFiles->setTitle(lang("gpbDLFiles"));
    ui->lblPPL_File->setText(lang("lblPPL_File"));
    ui->lblFT_File->setText(lang("lblDFUType"));
    ui->lblFN_File->setText(lang("lblSelectFile"));
    ui->btnDLFile->setText(Running() ? m_cancelCaption : lang("msgDL"));
    {
        const QSignalBlocker block(ui->cmbFileType);
        ui->cmbFileType->clear();
        ui->cmbFileType->addItems({lang("cmbFileType_1"), lang("cmbFileType_2"), lang("cmbFileType_3")});
        ui->cmbFileType->setCurrentIndex(FileTypeIndex);
    }
    ui->lblAutoTmp_File->setText(lang("cmbFileType_3"));
    ui->btnGetAutoTmp->setText(lang("btnGetAutoTmp"));
    ui->btnPrintAutoTmp->setText(lang("btnPrintAutoTmp"));
    ui->btnDeleteAutoTmp->setText(lang("btnDeleteAutoTmp"));
    ui->btnSwitchAutoform->setText(on ? OnCaption : lang("btnSwitchAutoform"));
    ui->btnDelAllTmp->setText(lang("btnDelAllTmp"));
    ui->btnCloseSwitchAutoform->setText(lang("btnSwitchAutoform2"));
}

void TfraDownAutoTempFile::ShowCloseSwitchButton() {
    ui->btnCloseSwitchAutoform->setVisible(hasFtn(FTNNo_AutoTemp_CloseSwitchType1));
}

bool TfraDownAutoTempFile::refuseWhenBusy() const {
    return RefuseWhileTransferring(Running());
}

void TfraDownAutoTempFile::showWriteError() const {
    ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_WriteData"));
}

QString TfraDownAutoTempFile::EntryOfSingleName(const QString& answer) {
    if (answer.size() < 8) return answer;
    return answer.left(answer.size() - 8) + answer.right(4);
}

QString TfraDownAutoTempFile::NameWithLanguage(const QString& fileName, const QString& language) {
    if (fileName.size() < 4) return {};
    return fileName.left(fileName.size() - 3) + language.toLower() + ".prn";
}

void TfraDownAutoTempFile::listInto(const QString& answer, bool names) {
    ui->lsbAutoTmp->clear();
    if (names) PrinterNames.clear();
    QStringList entries;
    if (hasFtn(FTNNo_AutoTemp_GetType1)) {
        for (const QString& part : answer.split(QLatin1Char(',')))
            if (!part.isEmpty()) entries << part;
    } else {
        entries << EntryOfSingleName(answer);
    }
    ui->lsbAutoTmp->addItems(entries);
    if (names) PrinterNames += entries;
}

void TfraDownAutoTempFile::readSwitch() {
    QString mode;
    GetVal(CmdWord("autoform_switch"), mode);
    ui->btnSwitchAutoform->setText(mode == QLatin1String("on") ? OnCaption : OffCaption);
}

bool TfraDownAutoTempFile::ReadAutoTemplates(bool openItself) {
    std::unique_ptr<PortScope> port;
    if (openItself) {
        port = std::make_unique<PortScope>();
        if (!port->ok) return false;
    }
    DrainInput();
    QString answer;
    int count = 0;
    GetValLogged(FileKind, answer, count);
    if (answer.isEmpty()) return true;
    listInto(answer, true);
    if (!hasFtn(FTNNo_AutoTemp_Switch1)) readSwitch();
    return true;
}

void TfraDownAutoTempFile::RefreshAutoTemplates() {
    PortScope port;
    if (!port.ok) return;
    DrainInput();
    QString answer;
    int count = 0;
    GetValLogged(FileKind, answer, count);
    if (answer.isEmpty()) return;
    listInto(answer, false);
    readSwitch();
}

void TfraDownAutoTempFile::btnGetAutoTmpClick() {
    ReadAutoTemplates(true);
}

bool TfraDownAutoTempFile::selectedOrTold() {
    QListWidgetItem* item = ui->lsbAutoTmp->currentItem();
    if (item && item->isSelected()) return true;
    ShowBox(MsgIcon::Information, gWarnTitle, lang("msgSM"));
    return false;
}

void TfraDownAutoTempFile::btnPrintAutoTmpClick() {
    if (!selectedOrTold()) return;
    const QString name = ui->lsbAutoTmp->currentItem()->text();
    if (!NameFitsDownload(name)) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_BadFileName").replace("{0}", name));
        return;
    }
    PortScope port;
    if (!port.ok) return;
    if (SendDoArgText(CmdWord("print"), FileKind, name) != 0) showWriteError();
}

bool TfraDownAutoTempFile::DeleteAutoTemplate(const QString& name, bool& failed, QString& message) {
    failed = false;
    message.clear();
    if (!NameFitsDownload(name) || SendDoArgText(CmdWord("delete"), FileKind, name) != 0) {
        failed = true;
        message = lang("_Err_WriteData");
        return false;
    }
    if (!hasFtn(FTNNo_AutoTemp_DelRetType1)) return true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        uint8_t buffer[8] = {};
        int got = 0;
        gLastPortError = PrtReadDataTimeout(buffer, 3, got, 2, 100);
        if (got == 3 && buffer[0] == 'O' && buffer[1] == 'K') return true;
        if (clock.elapsed() > OkWaitMs) break;
        QThread::msleep(unsigned(PassPauseMs));
    }
    failed = true;
    message = lang("FormDownloadFont_ErrIO");
    return false;
}

void TfraDownAutoTempFile::RemoveName(const QString& name) {
    const int at = PrinterNames.lastIndexOf(name);
    if (at >= 0) PrinterNames.removeAt(at);
}

bool TfraDownAutoTempFile::NameListed(const QString& name) const {
    return PrinterNames.contains(name, Qt::CaseInsensitive);
}

void TfraDownAutoTempFile::btnDeleteAutoTmpClick() {
    if (!selectedOrTold()) return;
    QListWidgetItem* item = ui->lsbAutoTmp->currentItem();
    const QString name = item->text();
    bool failed = false;
    QString message;
    {
        PortScope port;
        if (!port.ok) return;
        if (DeleteAutoTemplate(name, failed, message)) {
            delete item;
            RemoveName(name);
        }
    }
    if (failed) ShowBox(MsgIcon::Error, gErrTitle, message);
}

void TfraDownAutoTempFile::btnDelAllTmpClick() {
    if (ui->lsbAutoTmp->count() == 0) return;
    QStringList notDeleted;
    {
        PortScope port;
        if (!port.ok) return;
        for (int i = ui->lsbAutoTmp->count() - 1; i >= 0; --i) {
            QListWidgetItem* item = ui->lsbAutoTmp->item(i);
            const QString name = item->text();
            bool failed = false;
            QString message;
            if (DeleteAutoTemplate(name, failed, message)) {
                delete item;
                RemoveName(name);
            } else {
                notDeleted.prepend(name);
            }
        }
    }
    if (!notDeleted.isEmpty())
        ShowBox(MsgIcon::Error, gErrTitle,
                withName(lang("Lang_Xfer_TemplatesNotDeleted"), notDeleted.join(QLatin1Char(','))));
}

bool TfraDownAutoTempFile::WaitOk() {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        uint8_t buffer[4] = {};
        int got = 0;
        gLastPortError = PrtReadDataTimeout(buffer, 2, got, 2, 100);
        if (got == 2 && buffer[0] == 'O' && buffer[1] == 'K') return true;
        if (clock.elapsed() > OkWaitMs) return false;
        QThread::msleep(unsigned(PassPauseMs));
    }
}

void TfraDownAutoTempFile::btnSwitchAutoformClick() {
    ToggleAutoMode();
}

void TfraDownAutoTempFile::ToggleAutoMode() {
    if (!selectedOrTold()) return;
    const QString name = ui->lsbAutoTmp->currentItem()->text();
    PortScope port;
    if (!port.ok) return;
    QAbstractButton* b = ui->btnSwitchAutoform;
    if (b->text() == OnCaption) {
        if (SendSetVal(CmdWord("autoform_switch"), "off") != 0) return showWriteError();
        b->setText(OffCaption);
        return;
    }
    if (hasFtn(FTNNo_AutoTemp_SwitchType1)) {
        if (!NameFitsDownload(name)) {
            ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_BadFileName").replace("{0}", name));
            return;
        }
        DrainInput();
        if (SendSetValLower(CmdWord("autoform_switch"), Codepage::toAnsi(name)) != 0) return showWriteError();
        if (!WaitOk()) return showError(lang("Lang_Word_AutoTempFileOpenFail"));
        // Only a switch the printer confirmed shows as on.
        if (!hasFtn(FTNNo_AutoTemp_SwitchCloseType1)) b->setText(OnCaption);
        showInfo(lang("Lang_Word_AutoTempFileOpenSucc"));
        return;
    }
    if (SendSetVal(CmdWord("autoform_switch"), "on") != 0) return showWriteError();
    if (!hasFtn(FTNNo_AutoTemp_SwitchCloseType1)) b->setText(OnCaption);
}

void TfraDownAutoTempFile::btnCloseSwitchAutoformClick() {
    PortScope port;
    if (!port.ok) return;
    DrainInput();
    if (SendSetVal(CmdWord("autoform_switch"), "off") != 0) return showWriteError();
    if (WaitOk())
        showInfo(lang("Lang_Word_AutoTempFileCloseSucc"));
    else
        showError(lang("Lang_Word_AutoTempFileCloseFail"));
}

void TfraDownAutoTempFile::Button7Click() {
    const QString filter =
        hasFtn(FTNNo_AutoTemp_Filter1)
            ? QStringLiteral("FMT file(*.FMT)|*.FMT|prn file(*.prn)|*.prn|all file(*.*)|*.*")
            : QStringLiteral("*.prn|*.prn");
    QFileDialog dialog(this);
    const QString path = RunOpenDialog(dialog, filter);
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    const QString error = CheckAsciiFileName(name);
    if (!error.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, error);
        return;
    }
    if (name.size() > 31) {
        ShowBox(MsgIcon::Error, gErrTitle, withName(lang("Lang_Word_FileNameLenMax"), QStringLiteral("31")));
        return;
    }
    ui->txtFilePath->setText(path);
    FileKind = CmdWord("autoform");
}

void TfraDownAutoTempFile::cmbFileTypeChange() {
    FileTypeIndex = ui->cmbFileType->currentIndex();
    ui->cmbPPL->hide();
    ui->lblPPL_File->hide();
    ui->txtFilePath->clear();
    FileKind = CmdWord("autoform");
}

QString TfraDownAutoTempFile::CurrentFileName() const {
    return QFileInfo(ui->txtFilePath->text()).fileName();
}

bool TfraDownAutoTempFile::CheckFreeSpace() {
    // The printer's storage is not asked here; the size check is left to the printer.
    ReopenCurrentPort();
    if (gLastPortError.load() == 0) return true;
    ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_OpenPort"));
    return false;
}

void TfraDownAutoTempFile::btnDLFileClick() {
    if (m_transfer) {
        m_xfer.Cancel();
        return;
    }
    if (refuseWhenBusy()) return;
    const QString path = ui->txtFilePath->text();
    const QString chosen = CurrentFileName();
    if (hasFtn(FTNNo_AutoTemp_DownRetOk1) && !chosen.isEmpty()) {
        // The open has already told its failure once.
        if (!ReadAutoTemplates(true)) return;
        if (NameListed(chosen)) {
            ShowBox(MsgIcon::Information, gWarnTitle,
                    withName(lang("Lang_Word_AutoTempFileExistsD1"), chosen));
            return;
        }
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("_Err_FileNotExist"));
        return;
    }
    QString target = chosen;
    if (!hasFtn(FTNNo_AutoTemp_FileNType1)) target = NameWithLanguage(chosen, ui->cmbPPL->currentText());
    if (target.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_NameTooShort").replace("{0}", chosen));
        return;
    }
    if (!NameFitsDownload(target)) {
        ShowBox(MsgIcon::Error, gErrTitle, lang("Lang_Xfer_BadFileName").replace("{0}", target));
        return;
    }
    TransferJob job;
    if (!OpenTransferFile(job.state.gXferData, path)) return;
    if (!OpenCurrentPortChecked()) return;
    if (!CheckFreeSpace()) {
        ClosePort();
        return;
    }
    job.state.gXferFileName = target;
    job.state.gXferBlockSize = 1024;
    job.countRule = TransferState::CountRule::DivPlusOne;
    job.atLeastOneBlock = false;
    job.opening = TransferJob::Opening::DownloadStart;
    job.kindWord = FileKind;
    job.downloadName = target;
    job.timing = Timing;
    if (hasFtn(FTNNo_AutoTemp_DownRetOk1)) {
        // Reads of two bytes with a short pause between them, for up to StartOkWaitMs.
        const int pass = std::max(1, Timing.startReadIntervalMs + PassPauseMs);
        job.timing.startReadTries = StartOkWaitMs / pass + 1;
        job.timing.startReadIntervalMs = pass;
    }
    job.readTries = Timing.blockReadTries;
    job.readIntervalMs = Timing.blockReadIntervalMs;
    job.openPort = false;
    job.closePort = false;
    job.finishWait = true;
    job.texts = XferTexts::Load();
    job.port = gPortString.get();
    const int32_t size = job.state.gXferData.Size();
    m_target = target;
    if (!m_xfer.Start(std::move(job))) {
        ClosePort();
        return;
    }
    m_transfer = true;
    ui->ProgressBar2->setMaximum(size == 0 ? 0 : size / 1024 + 1);
    ui->ProgressBar2->setValue(0);
    ui->btnDLFile->setText(m_cancelCaption);
}

void TfraDownAutoTempFile::setIdle() {
    ui->Label9->hide();
    ui->ProgressBar2->hide();
    ui->btnDLFile->setText(m_downloadCaption);
}

void TfraDownAutoTempFile::onFinished(TransferOutcome outcome, const QString& message) {
    m_transfer = false;
    if (outcome != TransferOutcome::Succeeded) {
        setIdle();
        if (outcome == TransferOutcome::Failed) ShowBox(MsgIcon::Error, gErrTitle, message);
        return;
    }
    if (hasFtn(FTNNo_AutoTemp_DownOkSearch1)) {
        ui->lsbAutoTmp->addItem(UpperName(m_target));
        PrinterNames << UpperName(m_target);
        ClosePort();
    } else {
        RefreshAutoTemplates(); // on the open port, closed at its end
    }
    setIdle();
    ShowBox(MsgIcon::Information, gMsgTitle, message);
}

void TfraDownAutoTempFile::SetCloseSwitchVisible(bool visible) {
    ui->btnCloseSwitchAutoform->setVisible(visible);
}

QRect TfraDownAutoTempFile::TemplateListGeometry() const {
    return ui->lsbAutoTmp->geometry();
}
