/*
 * Asks the printer for its configuration report, shows it in the memo and saves it to a text file.
 * FormShow runs at every show and empties the memo. btnReadClick starts a worker job that fills a
 * shared record, and the completion turns that record into text, messages and the return of the
 * read button. Line ends are plain LF inside the memo and CR LF in the printer's answer and the
 * saved file, so both directions convert.
 */
#include "tools/FormDispConfigurationInfo.h"

#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormDispConfigurationInfo.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextCursor>

namespace {
// After a read the button stays off this long: the printer is still printing its report.
constexpr int kReadAgainPauseMs = 1000;
} // namespace

TForm26::TForm26(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm26>()) {
    ui->setupUi(this);
    connect(ui->btnRead, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200303_100101"), [this] { btnReadClick(); }); });
    connect(ui->btnSave, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200303_100101"), [this] { btnSaveClick(); }); });
}

TForm26::~TForm26() = default;

void TForm26::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm26::FormShow() {
    setWindowTitle(ToolText(QStringLiteral("btnDispConfiguration")));
    ui->btnRead->setText(ToolText(QStringLiteral("btnGet")));
    ui->btnSave->setText(ToolText(QStringLiteral("btnSave")));
    ui->mmoReadData->clear();
}

void TForm26::btnReadClick() {
    // Disabled before the job starts, so a second click cannot ask for another report; each way
    // out below must enable it again.
    ui->btnRead->setEnabled(false);
    struct Read {
        bool opened = false;
        int result = 0;
        QString answer;
    };
    // Shared by the worker and the completion, because this method returns while the job is still
    // running.
    auto read = std::make_shared<Read>();
    // The report is read on the dialog's worker; the memo shows it when it is in.
    const bool started = RunToolWork(
        this,
        [read](const PortStage&) {
            ToolSession port;
            if (!port.ok()) return;
            read->opened = true;
            // Input left from an earlier exchange is dropped before the command goes out;
            // otherwise it could be taken for the start of the report.
            PrtDiscardStaleInput();
            read->result = SendDo(CmdWord("disp_configuration"));
            if (read->result == 0) ReadAllText(read->answer);
        },
        [this, read] {
            // With no port nothing was sent, so the button returns at once without the pause and
            // the memo keeps its text.
            if (!read->opened) {
                ui->btnRead->setEnabled(true);
                return;
            }
            // The report is text in the printer's code page; lines end in CR LF.
            QString text = Codepage::fromAnsi(read->answer.toLatin1());
            // The pair is replaced before the single CR. For A CR LF B this gives one line break;
            // the other order would give two.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
            ui->mmoReadData->setPlainText(text);
            ui->mmoReadData->moveCursor(QTextCursor::End);
            // A failed send takes precedence: it also leaves the answer empty, and would otherwise
            // be reported as a read failure.
            if (read->result != 0)
                ShowWriteFailed();
            else if (read->answer.isEmpty())
                ShowToolError(gErrTexts.ReadData);
            // The button comes back a second later.
            ToolPauseThen(this, kReadAgainPauseMs, [this] { ui->btnRead->setEnabled(true); });
        });
    // If no job started, the completion will not run, so the button is enabled here.
    if (!started) ui->btnRead->setEnabled(true);
}

void TForm26::btnSaveClick() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("digSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("*.txt"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (notifier().execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString name = dialog.selectedFiles().constFirst();
    // A name without a suffix gets one, report becoming report.txt, while a suffix the user typed
    // is kept.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    QString error;
    // The success message is reached only when the write succeeded; on failure the system's
    // reason, if there is one, follows on a second line.
    if (!SaveMemoToFile(name, &error)) {
        ShowToolError(
            FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), QDir::toNativeSeparators(name)) +
            (error.isEmpty() ? QString() : "\n" + error));
        return;
    }
    ShowToolInfo(ToolText(QStringLiteral("lang_CreateSuccess")));
}

bool TForm26::SaveMemoToFile(const QString& fileName, QString* error) {
    // The memo returns its lines separated by LF alone. Two lines A and B are written as A CR LF B
    // CR LF, so the last line is ended too.
    QString text = ui->mmoReadData->toPlainText();
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = Codepage::toAnsi(text + "\r\n");
    return WriteFileAtomically(fileName, bytes, error);
}
