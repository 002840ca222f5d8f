/*
 * Reads or writes one printer parameter chosen by its caption. KeyList is the single table behind
 * it: FormCreate fills the combo box from the captions, and both buttons turn the caption back
 * into its command word through WordOfCaption. Each button copies its inputs and starts a worker
 * job that opens the port, and results are shown through calls posted from that job. A write is
 * followed by a printer restart.
 */
#include "tools/FormCommands.h"

#include "core/Codepage.h"
#include "core/SlotGuard.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolForms.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormCommands.h"

// Built once on first use and returned by reference. The words carry their quotation marks as part
// of the text, so they go into a command as they are.
const QList<TfrmFormCommands::Key>& TfrmFormCommands::KeyList() {
    static const QList<Key> keys = {
        {"\"wlan_ssid\"", QStringLiteral("WIFI名称")},
        {"\"wlan_key\"", QStringLiteral("WIFI密码")},
        {"\"wlan_mod\"", QStringLiteral("WIFI - 工作模式 (R:AP,STA)(W:ap,sta)")},
        {"\"wlan_dhcp\"", QStringLiteral("WIFI - 自动获取IP (R:ON,OFF)(W:on,off)")},
        {"\"wlan_ip\"", QStringLiteral("WIFI - IP地址")},
        {"\"wlan_mask\"", QStringLiteral("WIFI - 子网掩码")},
        {"\"wlan_gateway\"", QStringLiteral("WIFI - 默认网关")},
        {"\"wlan_mac\"", QStringLiteral("WIFI - MAC地址")},
        {"\"wlan_switch\"", QStringLiteral("WIFI - WIFI开关")},
    };
    return keys;
}

QString TfrmFormCommands::WordOfCaption(const QString& caption) {
    // The match is exact and the first hit wins, so captions must stay unique and equal to those
    // in the combo box.
    for (const Key& k : KeyList())
        if (k.caption == caption) return QString::fromLatin1(k.word);
    return {};
}

TfrmFormCommands::TfrmFormCommands(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TfrmFormCommands>()) {
    m_ui->setupUi(this);
    // Makes this a window of its own even when it has a parent; a plain QWidget would be drawn
    // inside it.
    setWindowFlag(Qt::Window);
    // Closing or leaving open this window does not decide whether the application quits.
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(m_ui->btnGet, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20191108_160101"), [this] { btnGetClick(); }); });
    connect(m_ui->btnSet, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20191108_160102"), [this] { btnSetClick(); }); });
    FormCreate();
}

TfrmFormCommands::~TfrmFormCommands() = default;

void TfrmFormCommands::FormCreate() {
    // Clearing first keeps the list free of duplicates if this runs again.
    m_ui->cmbStrKey->clear();
    for (const Key& k : KeyList())
        m_ui->cmbStrKey->addItem(k.caption);
    m_ui->cmbStrKey->setCurrentIndex(0);
    m_ui->PageControlA->setCurrentWidget(m_ui->TabSheet2);
}

void TfrmFormCommands::btnGetClick() {
    const QString word = WordOfCaption(m_ui->cmbStrKey->currentText());
    // The read runs on the window's worker; a caption not in the list opens the port and reads nothing.
    RunToolWork(this, [word](const PortStage& job) {
        DebugWindows::ActionPort port;
        if (!port.ok || word.isEmpty()) return;
        QString answer;
        int count = 0;
        GetValLogged(word.toLatin1(), answer, count);
        // The answer is formatted on the worker and the finished text moves into the posted call,
        // which therefore does not refer to the job's locals.
        job.post([text = DebugWindows::ShownAnswer(word, answer)] { DebugWindows::ShowMessageForm(text); });
    });
}

void TfrmFormCommands::btnSetClick() {
    // A value that would end the frame never reaches the port.
    const QString value = m_ui->edtSKValue->text();
    if (!DebugWindows::CheckFrameValue(value)) return;
    if (!TextFitsCodePage(value, m_ui->cmbStrKey->currentText())) return;
    const QString word = WordOfCaption(m_ui->cmbStrKey->currentText());
    // Done before the job starts, so the word and its value are noted before the logged send that
    // carries them.
    if (!word.isEmpty()) DebugWindows::NoteSecret(word, value);
    RunToolWork(this, [word, value](const PortStage& job) {
        DebugWindows::ActionPort port;
        if (!port.ok) return;
        // A failed write returns before the restart command, so the printer is not restarted for a
        // value it did not take.
        if (!word.isEmpty() && SendSetValLogged(word.toLatin1(), Codepage::toAnsi(value)) != 0) {
            ShowWriteFailed();
            return;
        }
        // The printer takes the new values when it restarts.
        if (SendDoLogged("\"reset_printer\"") != 0) {
            ShowWriteFailed();
            return;
        }
        job.post([] { DebugWindows::ShowMessageForm(QStringLiteral("Send Cmd Finished!")); });
    });
}
