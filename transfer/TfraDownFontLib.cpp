#include "transfer/TfraDownFontLib.h"
#include "printer/CmdsIoCallbacks.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"

#include "app/CommandsDll.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "transfer/FormProgressInfo.h"
#include "transfer/FrameProgressInfo.h"
#include "transfer/OpenDialog.h"
#include "transfer/TransferStarters.h"
#include "transfer/TransferWorker.h"
#include "transfer/uDownFontLibType2_font_download_PgThread.h"
#include "ui_TfraDownFontLib.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <chrono>
#include <thread>
#include <utility>

namespace {

// The value of `key` in a record text: what follows it, up to the next key of
// the same table; nothing when the text does not hold the key.
std::optional<QString> itemValue(const QString& text, const QString& key, const QStringList& keys) {
    const int at = text.indexOf(key);
    if (at < 0) return std::nullopt;
    QString rest = text.mid(at + key.size());
    int end = int(rest.size());
    for (const QString& other : keys) {
        if (other == key) continue;
        const int o = rest.indexOf(other);
        if (o >= 0) end = std::min(end, o);
    }
    return rest.left(end);
}

std::optional<int> number(const std::optional<QString>& v) {
    if (!v) return std::nullopt;
    bool ok = false;
    const int n = v->trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

const QStringList kControlKeys{"LblPInfo.Visible:", "proA.Visible:", "proA.Position:", "proA.Max:"};
const QStringList kStateKeys{"OpenPortState:", "DownResState:",         "DownResState_2:",
                             "ThdFinished:",   "DownPkgResponseState:", "DownPkgResponseReadTimeNum:"};

QString transferProgressTemplate() {
    const QString t = gConstLangV ? gConstLangV->TransferProgressTemplate() : QString();
    return t.isEmpty() ? CurrentLangText("Lang_All_00210058_11") : t;
}

// How often the command library's download is looked at while it runs.
constexpr int kType2LookMs = 20;

// The quick download's figures. The models of the key for slower printers
// ("FTNNo_DownFontLib__PacketData_Write_After_SleepTime__Time15") get the same
// ones, so the key is not asked.
constexpr int kWaitAfterWriteMs = 50;
constexpr int kAnswerPolls = 5;

} // namespace

FontLibWays FontLibWaysOf(const QString& model) {
    FontLibWays w;
    if (model.isEmpty()) return w;
    const bool key1 = FtnIsSupportedByModel(QString::fromLatin1(FTNNo_DownloadFontLib_0_Type1), model);
    const bool key2 = FtnIsSupportedByModel(QString::fromLatin1(FTNNo_DownloadFontLib_0_Type2), model);
    w.type2 = key2 || (key1 && ModelInList(model, LocalModelList(QStringLiteral("FontLibType2"))));
    w.type1 = key1 && !w.type2;
    return w;
}

TfraDownFontLib::TfraDownFontLib(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraDownFontLib>()) {
    ui->setupUi(this);
    m_tmShowDlg = new QTimer(this);
    m_tmShowDlg->setObjectName(QStringLiteral("tmShowDlgWhenThdFinished"));
    m_tmShowDlg->setInterval(1);
    connect(m_tmShowDlg, &QTimer::timeout, this,
            [this] { SlotGuard("20200718_103602", [this] { tmShowDlgWhenThdFinishedTimer(); }); });
    connect(ui->btnSF, &QPushButton::clicked, this,
            [this] { SlotGuard("20190925_182503", [this] { btnSFClick(); }); });
    connect(ui->btnDownload, &QPushButton::clicked, this,
            [this] { SlotGuard("20190925_182501", [this] { btnDownloadClick(); }); });
    // Greyed while another job holds the port; the running download's button cancels it.
    m_starters = new TransferStarters(this, [this](QWidget* w) { return m_running && w == ui->btnDownload; });
    m_starters->add(ui->btnDownload);
    m_type2Job = new PortJob(this);
    ui->lblProgressInfo->clear();
    m_texts = TFontLibTexts::Load();
}

TfraDownFontLib::~TfraDownFontLib() {
    try {
        // The frame goes: both ways end and are waited for; nothing of them is shown.
        if (m_type1) m_type1->Terminate();
        m_type2Job->stopAndWait();
        StopType2Download();
        StopType1Thread();
    } catch (...) {
    }
}

void TfraDownFontLib::ApplyLanguage() {
    m_texts = TFontLibTexts::Load();
    m_dlText = CurrentLangText("msgDL");
    m_ccText = CurrentLangText("msgCC");
    m_title = gQarnVar ? gQarnVar->GetLangWord(QStringLiteral("Lang_Word_DownFontLib"))
                       : CurrentLangText("Lang_Word_DownFontLib");
    ui->grpTitle->setTitle(m_title);
    ui->lblSelectFile->setText(CurrentLangText("lblSelectFile"));
    setCaption(m_running);
}

void TfraDownFontLib::CreateProgressForm() {
    if (m_progressFormCreated) return;
    ApplyLanguage();
    m_progressForm = std::make_unique<TfrmProgressInfo>();
    m_progressForm->resize(610, 200);
    m_locked.ClearLockedControls();
    m_progressFormCreated = true;
}

void TfraDownFontLib::ReleaseProgressForm() {
    m_locked.ClearLockedControls();
    m_progressForm.reset();
    m_progressFormCreated = false;
}

void TfraDownFontLib::setCaption(bool running) {
    m_running = running;
    ui->btnDownload->setText(running ? m_ccText : m_dlText);
    ui->btnDownload->repaint();
}

// ---- file choice and the button ----

void TfraDownFontLib::btnSFClick() {
    QString filter;
    if (FtnIsSupported(QString::fromLatin1(FTNNo_DownloadFontLib_0_Filter1)))
        filter = QStringLiteral("prtf file(*.prtf)|*.prtf");
    else if (FtnIsSupported(QString::fromLatin1(FTNNo_DownloadFontLib_0_Filter2)))
        filter = QStringLiteral("bin file(*.bin)|*.bin");
    else
        filter = QStringLiteral("*.ttf,*.prtf,*.bin|*.ttf;*.prtf;*.bin");
    filter += QStringLiteral("|all file(*.*)|*.*");
    if (!dlgOpen) { // made on first use: a file dialog is costly to build
        dlgOpen = new QFileDialog(this);
        dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    }
    const QString path = RunOpenDialog(*dlgOpen, filter);
    if (path.isEmpty()) return;
    ui->txtFileName->setText(path);
    ui->proA->hide();
    ui->lblProgressInfo->hide();
    ui->btnDownload->setEnabled(true);
}

void TfraDownFontLib::btnDownloadClick() {
    const FontLibWays w = FontLibWaysOf(gFtnModel.get());
    if (w.type1 || w.type2 || m_running) StartOrCancel();
}

void TfraDownFontLib::StartOrCancel() {
    try {
        if (m_running) { // cancel
            // Both ways end at their next step, without the window waiting; the
            // end (the port given back) unlocks the frame and says it was stopped.
            m_cancelled = true;
            if (m_type1) m_type1->Terminate();
            m_type2Job->cancel();
            return;
        }
        ui->lblProgressInfo->clear();
        ui->proA->setValue(0);
        if (m_progressForm) m_progressForm->fraPInfo()->Clear();

        if (m_type1) {
            StopType1Thread();
            if (m_busy) {
                setCaption(false);
                m_busy = false;
            }
        }
        if (!m_opInfo) m_opInfo = std::make_unique<TDownFontLibType1OpInfo>();
        StopType2Download();

        // Nothing locks and nothing goes out unless the download can start.
        const FontLibWays w = FontLibWaysOf(gFtnModel.get());
        const QString fileName = ui->txtFileName->text().trimmed();
        if (w.type2 &&
            !(gGlobalVar && gGlobalVar->CmdsDll && gGlobalVar->CmdsDll->Cmds_PrtDown_FontLib_font_download)) {
            ShowBox(MsgIcon::Warning, gWarnTitle, CurrentLangText("Lang_FontLibNeedsCmdLib"));
            return;
        }
        {
            XferData check;
            if (!OpenTransferFile(check, fileName)) return;
        }
        if (RefuseWhilePortHeld()) return;
        m_cancelled = false;

        if (!m_busy) {
            if (IsDebugMode() && m_progressForm) m_progressForm->show();
            setCaption(true);
            m_busy = true;
        }
        LockUi();
        // Each way takes the port itself; one that cannot start leaves nothing locked.
        const bool started = w.type1 ? startType1(fileName) : w.type2 && startType2(fileName);
        if (!started) UnlockUi();
        m_starters->refresh(); // the button is the download's cancel now
    } catch (...) {
        ShowBox(MsgIcon::Error, gErrTitle,
                CurrentLangText("Lang_Word_BreakDown") + " " +
                    CurrentExceptionText(std::current_exception()) + "(ERRNO:20190925_182501)");
    }
}

bool TfraDownFontLib::startType1(const QString& fileName) {
    auto* t = new TDownFontLibType1Thread(this);
    m_type1 = t;
    t->FileName = fileName;
    t->OpInfo = *m_opInfo;
    t->WaitAfterWrite = kWaitAfterWriteMs;
    t->AnswerPolls = kAnswerPolls;
    t->Timing = Type1Timing;
    t->Device = Device;
    // Reports go to the thread object: freeing it drops those still on their way.
    connect(t, &TDownFontLibType1Thread::ReportText, t, [this](const QString& s) { SetProgressText(s); });
    connect(t, &TDownFontLibType1Thread::ReportLabelVisible, t, [this](bool v) { SetLabelVisible(v); });
    connect(t, &TDownFontLibType1Thread::ReportProgress, t, [this](int p) { SetProgressPosition(p); });
    connect(t, &TDownFontLibType1Thread::ReportProgressMax, t, [this](int m) { SetProgressMax(m); });
    // The memo's lines and appends come in batches: one change of the memo a batch.
    connect(t, &TDownFontLibType1Thread::ReportOperations, t,
            [this](const QList<QPair<QString, QString>>& ops) { ApplyOperations(ops); });
    connect(t, &TDownFontLibType1Thread::ReportOperation, t, [this](const QString& n, const QString& v) {
        if (n == TDownFontLibType1OpInfo{}.ProgressVisible) ApplyOperation(n, v);
    });
    connect(t, &TDownFontLibType1Thread::Terminated, t,
            [this] { SlotGuard("20190925_182504", [this] { Type1ThreadTerminated(); }); });
    return t->Resume();
}

bool TfraDownFontLib::startType2(const QString& fileName) {
    TCedQueue* queue = Queue ? Queue : (gQarnVar ? gQarnVar->CedQueue : nullptr);
    // Records a stopped download left behind are not this one's.
    if (queue) queue->ClearCedQueue();
    m_pump = new TDownFontLibType2_font_download_PgThread(queue, this);
    connect(m_pump, &TDownFontLibType2_font_download_PgThread::Record, m_pump, [this](const TTypCEDMsg& r) {
        try {
            HandleCedMsg(r);
        } catch (...) {
            // One record that cannot be shown does not end the display of the others.
            WriteDebugLog("ERRNO:20200718_103601,Msg:" + CurrentExceptionText(std::current_exception()));
        }
    });
    m_pump->Resume();
    m_type2Done = false;
    m_showResult = false;
    struct Start {
        QString text;
        bool started = false;
    };
    auto start = std::make_shared<Start>();
    // The library runs the download on threads of its own, which act for this
    // job while it holds the port; the job's worker starts it, waits for its
    // last record and, at a cancel, stops it. The window waits for none of it.
    return m_type2Job->start(
        QStringLiteral("20190925_182505"),
        [this, fileName, start](const PortStage& stage) {
            SetCmdsIoJob(stage.key(), &stage.stopFlag());
            struct Unset {
                ~Unset() { SetCmdsIoJob(nullptr); }
            } unset;
            int32_t number = 0;
            QByteArray id;
            start->started = gGlobalVar && gGlobalVar->FontLibDownload(fileName, start->text, number, id);
            if (!start->started) return;
            while (!m_type2Done && !stage.cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(kType2LookMs));
            // A cancel: the library's download ends (its writes hear the stop) before the port is given back.
            if (!m_type2Done) gGlobalVar->FontLibDownloadStop(id);
        },
        [this, start] {
            StopType2Download();
            UnlockUi();
            if (!start->started) {
                ShowBox(MsgIcon::Error, gErrTitle, CurrentLangText("Lang_Word_BreakDown") + " " + start->text);
                return;
            }
            if (m_cancelled) return showCancelled();
            if (m_showResult) m_tmShowDlg->start();
        });
}

void TfraDownFontLib::Type1ThreadTerminated() {
    // Its end is being told by the object itself: it goes once that is over.
    if (m_type1) m_type1->deleteLater();
    m_type1 = nullptr;
    m_opInfo.reset();
    UnlockUi();
    if (m_cancelled) showCancelled();
}

void TfraDownFontLib::showCancelled() {
    m_cancelled = false;
    SetProgressText(
        CurrentLangText("Lang_All_00210080_55").replace("{0}", CurrentLangText("Lang_All_00210080_11")));
    SetLabelVisible(true);
}

void TfraDownFontLib::StopType1Thread() {
    if (m_type1) {
        TDownFontLibType1Thread* t = m_type1;
        m_type1 = nullptr;
        delete t; // an ended download: nothing to wait for
    }
    m_opInfo.reset();
}

void TfraDownFontLib::StopType2Download() {
    if (m_pump) {
        TDownFontLibType2_font_download_PgThread* p = m_pump;
        m_pump = nullptr;
        p->Terminate();
        p->WaitFor();
        delete p;
    }
}

// ---- the locked controls ----

void TfraDownFontLib::LockUi() {
    if (!m_locked.Entries().empty()) RestoreLockedControls();
    m_locked.ClearLockedControls();
    if (OnRegisterLockedControls) OnRegisterLockedControls();
    for (QWidget* c : {static_cast<QWidget*>(ui->txtFileName), static_cast<QWidget*>(ui->btnSF)})
        AddLockedControl(c, c->isEnabled());
    DisableLockedControls();
}

void TfraDownFontLib::UnlockUi() {
    if (OnSecondCallback) OnSecondCallback();
    RestoreLockedControls();
    setCaption(false);
    m_busy = false; // the download is over, whichever way ran it: the next press starts one
}

void TfraDownFontLib::AddLockedControl(QWidget* control, bool enabled) {
    m_locked.AddLockedControl(control, enabled);
}

void TfraDownFontLib::DisableLockedControls() {
    m_locked.LockInterface();
}

void TfraDownFontLib::RestoreLockedControls() {
    m_locked.UnlockInterface();
}

// ---- what the quick download reports ----

void TfraDownFontLib::SetProgressText(const QString& text) {
    ui->lblProgressInfo->setText(text);
    ui->lblProgressInfo->repaint();
}

void TfraDownFontLib::SetLabelVisible(bool visible) {
    ui->lblProgressInfo->setVisible(visible);
}

void TfraDownFontLib::SetProgressPosition(int position) {
    ui->proA->setValue(std::clamp(position, ui->proA->minimum(), ui->proA->maximum()));
    ui->proA->repaint();
}

void TfraDownFontLib::SetProgressMax(int maximum) {
    ui->proA->setMaximum(std::max(0, maximum));
    ui->proA->repaint();
}

void TfraDownFontLib::ApplyOperation(const QString& name, const QString& value) {
    const TDownFontLibType1OpInfo names;
    if (name == names.ProgressVisible) {
        ui->proA->setVisible(value == names.True);
    } else if (name == names.MemoAdd) {
        if (m_progressForm) m_progressForm->fraPInfo()->AddLine(value);
    } else if (name == names.MemoAppend) {
        if (m_progressForm) m_progressForm->fraPInfo()->Append(value);
    }
}

void TfraDownFontLib::ApplyOperations(const QList<QPair<QString, QString>>& operations) {
    const TDownFontLibType1OpInfo names;
    QList<QPair<bool, QString>> memo;
    for (const auto& [name, value] : operations) {
        if (name == names.MemoAdd || name == names.MemoAppend)
            memo.append({name == names.MemoAppend, value});
        else
            ApplyOperation(name, value);
    }
    if (m_progressForm && !memo.isEmpty()) m_progressForm->fraPInfo()->Apply(memo);
}



// ---- the command library's records ----

void TfraDownFontLib::HandleCedMsg(const TTypCEDMsg& record) {
    if (record.Kind != 1) return;
    const auto& t = record.Texts;
    QLabel* label = ui->lblProgressInfo;
    auto setLabel = [&](const QString& text) {
        label->setText(text);
        label->repaint();
    };
    switch (record.SubKind) {
    case 1:
        setLabel(t[0]);
        break;
    case 2: {
        const QStringList keys{"CurrPkgIdx:", "TotalSize:", "DownedSizeNum:"};
        if (const auto idx = number(itemValue(t[2], "CurrPkgIdx:", keys))) SetProgressPosition(*idx + 1);
        const auto total = itemValue(t[3], "TotalSize:", keys);
        const auto done = itemValue(t[4], "DownedSizeNum:", keys);
        if (total && done)
            setLabel(TQarnVar::FormatProgressTemplate(
                transferProgressTemplate(), done->trimmed().toLongLong(), total->trimmed().toLongLong()));
        break;
    }
    case 3:
        if (const auto v = itemValue(t[1], "LblPInfo.Visible:", kControlKeys)) label->setVisible(*v == "1");
        if (const auto v = itemValue(t[1], "proA.Visible:", kControlKeys)) ui->proA->setVisible(*v == "1");
        if (const auto v = number(itemValue(t[1], "proA.Position:", kControlKeys))) SetProgressPosition(*v);
        if (const auto v = number(itemValue(t[1], "proA.Max:", kControlKeys))) SetProgressMax(*v);
        break;
    case 4:
        if (const auto v = itemValue(t[1], "OpenPortState:", kStateKeys))
            setLabel(*v == "1" ? m_texts.openPortSucc : m_texts.openPortFail);
        if (const auto v = itemValue(t[1], "DownResState:", kStateKeys)) {
            setLabel(*v == "1" ? m_texts.SuccessText()
                               : m_texts.restart + m_texts.space + m_texts.FailureText());
        }
        if (const auto v = itemValue(t[1], "DownResState_2:", kStateKeys); v && *v == "1") {
            const QString seconds = itemValue(t[2], "Res_DownSeconds:", {}).value_or(QString());
            m_pendingResult = m_texts.SuccessText() + "(" + seconds + "s)";
            setLabel(m_pendingResult);
        }
        if (const auto v = itemValue(t[1], "ThdFinished:", kStateKeys)) {
            // The job gives the port back now; its end unlocks the frame and shows the result.
            m_showResult = *v == "1";
            m_type2Done = true;
        }
        if (const auto v = itemValue(t[1], "DownPkgResponseState:", kStateKeys); v && *v == "0")
            setLabel(CurrentLangText("Lang_All_00210082_21"));
        if (const auto v = itemValue(t[1], "DownPkgResponseReadTimeNum:", kStateKeys))
            setLabel(CurrentLangText("Lang_All_00210082_24")
                         .replace("{0}", CurrentLangText("Lang_Word_Prt"))
                         .replace("{1}", *v));
        break;
    default:
        break;
    }
}

void TfraDownFontLib::tmShowDlgWhenThdFinishedTimer() {
    m_tmShowDlg->stop();
    if (m_pendingResult.isEmpty()) return;
    const QString text = m_pendingResult;
    m_pendingResult.clear();
    ShowBox(MsgIcon::Information, gMsgTitle, text);
    ui->lblProgressInfo->clear();
    ui->proA->setValue(0);
    ui->proA->hide();
}
