/*
 * Lets the user pick a key file, checks it and sends it to the printer from a worker. The picker
 * only puts a path into the text field; the download button reads that field again and validates
 * the file itself. The worker then sends the command, the length-prefixed key and, after a pause,
 * reads the answer. Success needs both sends to work and the answer to begin with "OK".
 */
#include "tools/FormDownloadRFIDFile.h"

#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormDownloadRFIDFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// The printer takes the key in this time before it answers.
constexpr int kKeyAnswerPauseMs = 2000;
// This is both the buffer size and the most that is read of the answer; the verdict needs just its
// first two bytes.
constexpr int kKeyAnswerBytes = 128;
} // namespace

TForm33::TForm33(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm33>()) {
    ui->setupUi(this);
    connect(ui->Button48, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200303_100101"), [this] { Button48Click(); }); });
    connect(ui->btnDowmloadRFID, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200303_100101"), [this] { btnDowmloadRFIDClick(); }); });
    FormCreate();
}

TForm33::~TForm33() = default;

void TForm33::FormCreate() {
    setWindowTitle(ToolText(QStringLiteral("btnDownloadRfid")));
    ui->btnDowmloadRFID->setText(ToolText(QStringLiteral("msgDL")));
    ui->Label51->setText(ToolText(QStringLiteral("lblSelectFile")));
}

void TForm33::Button48Click() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("*.pub"));
    if (notifier().execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    // An empty result means the name is accepted. The file name alone is checked here, not its
    // folder.
    const QString refused = CheckAsciiFileName(QFileInfo(path).fileName());
    if (!refused.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, refused);
        return;
    }
    ui->txtFilePath_RFID->setText(path);
}

QByteArray TForm33::KeyPacket(const QByteArray& key) {
    QByteArray packet;
    // A key of 451 bytes (0x01C3) starts with C3 01, followed by the key itself.
    packet += char(key.size() & 0xFF);
    packet += char((key.size() >> 8) & 0xFF);
    return packet + key;
}

void TForm33::btnDowmloadRFIDClick() {
    // The file is checked whole before anything goes out.
    const QString path = ui->txtFilePath_RFID->text();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        ShowToolError(ToolText(QStringLiteral("_Err_FileNotExist")));
        return;
    }
    const QString refused = FillFirst(ToolText(QStringLiteral("Lang_Tool_KeyFileRefused")),
                                      {QDir::toNativeSeparators(path), QString::number(kMaxKeyBytes)});
    // The size is tested before reading, so an oversized file is never loaded into memory.
    if (info.size() <= 0 || info.size() > kMaxKeyBytes) {
        ShowToolError(refused);
        return;
    }
    QFile file(path);
    QByteArray key;
    if (file.open(QIODevice::ReadOnly)) key = file.readAll();
    // The bytes actually read are tested again, because the file can change after the size check.
    // A failed open also ends here, since it leaves an error and an empty key.
    if (file.error() != QFileDevice::NoError || key.isEmpty() || key.size() > kMaxKeyBytes) {
        ShowToolError(refused);
        return;
    }

    // The key goes out on the dialog's worker; closing the dialog stops the wait for the answer.
    RunToolWork(this, [key](const PortStage& job) {
        ToolSession port;
        if (!port.ok()) return;
        // Leftover input has to go first: old bytes ahead of the answer would hide its "OK", and
        // an old "OK" would pass for a new one.
        PrtDiscardStaleInput();
        const QByteArray packet = KeyPacket(key);
        bool sent = SendDo(CmdWord("rsa_key_download")) == 0;
        sent = sent &&
               PrtWriteData(reinterpret_cast<const uint8_t*>(packet.constData()), int(packet.size())) == 0;
        QByteArray answer;
        if (sent) {
            ToolPause(kKeyAnswerPauseMs);
            uint8_t buf[kKeyAnswerBytes] = {};
            int got = 0;
            // A read that fails or brings nothing leaves the answer empty, which counts as a
            // failed download.
            if (!job.cancelled() && PrtReadData(buf, kKeyAnswerBytes, got) == 0 && got > 0)
                answer = QByteArray(reinterpret_cast<const char*>(buf), std::min(got, kKeyAnswerBytes));
        }
        // The port is closed before a box opens, so it is not held while the user reads the
        // message.
        port.close();
        if (job.cancelled()) return;
        // Only the beginning counts: "OK" followed by a line break passes, while "ERROR" fails.
        if (sent && answer.startsWith("OK"))
            ShowBox(MsgIcon::Information, gMsgTitle, ToolText(QStringLiteral("msgUS")));
        else
            ShowBox(MsgIcon::Error, gErrTitle, ToolText(QStringLiteral("msgUF")));
    });
}
