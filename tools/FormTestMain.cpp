/*
 * Drives a debug window whose buttons and pop-up menu send single printer commands and log or show
 * what comes back. Input is asked for and checked on the window first; then RunToolWork runs the
 * port part on the worker, and log lines and answer boxes return through job.post(). Most actions
 * hold the port through a scoped object, while the port test opens and closes it by hand.
 */
#include "tools/FormTestMain.h"

#include "app/FirmwareVersion.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/Codepage.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFormMsgBox.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormCommands.h"
#include "tools/ToolForms.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormTestMain.h"

#include <QCursor>
#include <QDateTime>
#include <QMenu>

namespace {
constexpr int kMaxLogLines = 1000;
constexpr int kDropBytes = 128;
const char kOpenPortTestPort[] = "USB,Port_#0002.Hub_#0001";

// Falls back to IsDebugMode() while the global settings object does not exist.
bool debugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

// Reads and drops what the printer has sent, up to 128 bytes.
void dropPending() {
    uint8_t buf[kDropBytes];
    // Required by the call but not used: the bytes and their count are both discarded. There is
    // one read and no loop, so anything beyond the buffer is left for a later read.
    int got = 0;
    PrtReadDataExist(buf, 0, kDropBytes, 0, 0, got);
}

// True only when the question was accepted and the word passed its check. The suggested word
// includes its quotes because the callers add none before sending.
bool askWord(QString& word) {
    return DebugWindows::AskText(QStringLiteral("Please Input StrKey"), QStringLiteral("StrKey:"),
                                 QStringLiteral("\"wlan_ssid\""), word) &&
           DebugWindows::CheckFrameWord(word);
}
} // namespace

TfrmTestMain::TfrmTestMain(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::TfrmTestMain>()) {
    m_ui->setupUi(this);
    // Makes this a window of its own even when a parent is given; a child widget would otherwise
    // be drawn inside that parent.
    setWindowFlag(Qt::Window);
    // A debug window never keeps the program running after the main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    PMenuMore = new QMenu(this);
    PMenuMore->setObjectName(QStringLiteral("PMenuMore"));
    // The name serves as object name and as SlotGuard tag, and is captured as a pointer, so it
    // must be a literal. A null fn leaves the entry unconnected, and the returned action lets the
    // caller adjust it.
    auto item = [this](QMenu* menu, const char* name, const char* text, void (TfrmTestMain::*fn)()) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        if (fn)
            connect(a, &QAction::triggered, this,
                    [this, name, fn] { SlotGuard(QString::fromLatin1(name), [&] { (this->*fn)(); }); });
        return a;
    };
    QMenu* cmds = PMenuMore->addMenu(QStringLiteral("Cmds"));
    cmds->setObjectName(QStringLiteral("mitemCmds_Menu"));
    cmds->menuAction()->setObjectName(QStringLiteral("mitemCmds"));
    item(cmds, "mitemCmd_StrKey_Get", "StrKey Get", &TfrmTestMain::mitemCmd_StrKey_GetClick);
    item(cmds, "mitemCmd_StrKey_Set", "StrKey Set", &TfrmTestMain::mitemCmd_StrKey_SetClick);
    item(cmds, "mitemCmd_ShowGFrmCommands", "Commands Window", &TfrmTestMain::mitemCmd_ShowGFrmCommandsClick);
    item(PMenuMore, "mitemFrmByte2Str", "Byte2Str", nullptr)->setEnabled(false);
    item(PMenuMore, "mitemMsgBox", "MsgBox", &TfrmTestMain::mitemMsgBoxClick);
    item(PMenuMore, "mitemOpenPortTest", "OpenPort Test", &TfrmTestMain::mitemOpenPortTestClick);

    auto click = [this](QAbstractButton* b, const char* tag, void (TfrmTestMain::*fn)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, tag, fn] { SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); }); });
    };
    click(m_ui->btnMore, "20191108_150101", &TfrmTestMain::btnMoreClick);
    click(m_ui->btnTmp_DelCur, "20191108_150102", &TfrmTestMain::btnTmp_DelCurClick);
    click(m_ui->btnReadDataEOF_1, "20191108_150103", &TfrmTestMain::btnReadDataEOF_1Click);
    FormCreate();
}

TfrmTestMain::~TfrmTestMain() = default;

void TfrmTestMain::FormCreate() {
    resize(180, height());
    m_ui->pagecA->setCurrentWidget(m_ui->tabsA);
    m_ui->pagecTool->setCurrentWidget(m_ui->tabsToolA);
    if (debugMode()) m_ui->edtTmp->setText(QStringLiteral("10080T.prn"));
}

void TfrmTestMain::AddLog(const QString& text) {
    if (!debugMode()) return;
    // The log is emptied whole rather than trimmed: once it holds more than 1000 blocks, the next
    // entry starts a fresh one.
    if (m_ui->mmoLog->blockCount() > kMaxLogLines) m_ui->mmoLog->clear();
    m_ui->mmoLog->appendPlainText(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + ":" +
        MaskSecrets(text));
}

void TfrmTestMain::btnMoreClick() {
    // popup() returns at once, so the click handler does not wait for a choice. The offset opens
    // the menu 10 pixels below the cursor.
    PMenuMore->popup(QCursor::pos() + QPoint(0, 10));
}

void TfrmTestMain::btnTmp_DelCurClick() {
    const QString name = m_ui->edtTmp->text();
    if (!DebugWindows::CheckFrameValue(name)) return;
    // A character missing from the code page would not survive toAnsi() below and could name
    // another file, so the text is tested before the port is taken.
    if (!TextFitsCodePage(name, m_ui->pagecA->tabText(m_ui->pagecA->indexOf(m_ui->tabsB)))) return;
    // The printer work runs on the window's worker.
    RunToolWork(this, [name](const PortStage&) {
        ToolSession port;
        if (!port.ok()) return;
        SendDo3("\"delete\"", "\"labels\"", Codepage::toAnsi(name));
        // Gives the printer time to respond to the delete; what it sent is then dropped so that a
        // later read does not take it for its own answer.
        ToolPause(1000);
        dropPending();
    });
}

void TfrmTestMain::btnReadDataEOF_1Click() {
    RunToolWork(this, [](const PortStage&) {
        ToolSession port;
        if (port.ok()) dropPending();
    });
}

void TfrmTestMain::mitemCmd_StrKey_GetClick() {
    // The word is asked before the port is taken: no question waits in the middle of an action.
    QString word;
    if (!askWord(word)) return;
    RunToolWork(this, [word](const PortStage& job) {
        DebugWindows::ActionPort port;
        if (!port.ok) return;
        QString answer;
        int count = 0;
        GetValLogged(Codepage::toAnsi(word), answer, count);
        // The text is composed on the worker and moved into the posted function, which then needs
        // nothing from this scope.
        job.post([text = DebugWindows::ShownAnswer(word, answer)] { DebugWindows::ShowMessageForm(text); });
    });
}

void TfrmTestMain::mitemCmd_StrKey_SetClick() {
    QString word, value;
    if (!askWord(word)) return;
    // The checks run left to right and the first refusal ends the action, with no port opened and
    // nothing sent.
    if (!DebugWindows::AskText(QStringLiteral("Please Input Value"), QStringLiteral("Value:"),
                               QStringLiteral("WifiName"), value) ||
        !DebugWindows::CheckFrameValue(value) || !TextFitsCodePage(value, word))
        return;
    // Has to come before the work is queued, since the value then goes out through the logging
    // send.
    DebugWindows::NoteSecret(word, value);
    RunToolWork(this, [word, value](const PortStage& job) {
        DebugWindows::ActionPort port;
        if (!port.ok) return;
        if (SendSetValLogged(Codepage::toAnsi(word), Codepage::toAnsi(value)) != 0) {
            ShowWriteFailed();
            return;
        }
        job.post([] { DebugWindows::ShowMessageForm(QStringLiteral("Send Cmd Finished!")); });
    });
}

void TfrmTestMain::mitemCmd_ShowGFrmCommandsClick() {
    // Must come first, as gCommandsForm is used without a test right after. raise() brings a
    // window that is already open to the front.
    EnsureCommandsForm();
    gCommandsForm->show();
    gCommandsForm->raise();
}

void TfrmTestMain::mitemMsgBoxClick() {
    TfrmFormMsgBox f(this);
    f.SetInfoText(QStringLiteral("hello..."));
    f.ShowButtons();
    notifier().execDialog(f);
}

void TfrmTestMain::mitemOpenPortTestClick() {
    // Read on the window and copied, so the worker does not touch gQarnVar.
    const QString model = gQarnVar ? gQarnVar->GetPrtModelName() : QString();
    RunToolWork(this, [this, model](const PortStage& job) {
        const QString port = QString::fromLatin1(kOpenPortTestPort);
        const int r = PrtPortOpen(port);
        // Posted before the result is tested, so a failed open leaves its code in the log as well.
        job.post([this, port, r] { AddLog(QStringLiteral("OpenPortTest %1: %2").arg(port).arg(r)); });
        if (r != 0) return;
        QString answer;
        int count = 0;
        // Both branches ask for the same word; the model decides only which reading function takes
        // the answer.
        if (InLegacyTextList(model))
            GetValLogged2("\"version\"", answer, count);
        else
            GetValLogged("\"version\"", answer, count);
        job.post([this, answer] { AddLog(QStringLiteral("OpenPortTest version: ") + answer); });
        // Pairs with the successful PrtPortOpen() above. A failed open has returned earlier and
        // has nothing to close.
        PrtPortClose();
    });
}
