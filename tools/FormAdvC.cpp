/*
 * Takes a paper length and a gap length and sends both to the printer as calibration settings. The
 * fields are read on the dialog's thread and turned into bytes, a worker opens the port and writes
 * them, and the finishing callback closes the dialog only if both writes succeeded. A port that
 * does not open or a failed write leaves the dialog up with its values.
 */
#include "tools/FormAdvC.h"

#include "core/Codepage.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormAdvC.h"

#include <QFileInfo>
#include <QIcon>
#include <QRegularExpressionValidator>
#include <memory>

TForm3::TForm3(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormAdvC>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Freezes the size setupUi() has given, so it has to come after that call.
    setFixedSize(size());
    // Digits only (the key filter of the form); editing keys stay as they are.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    ui->Edit6->setValidator(digits);
    ui->Edit7->setValidator(digits);
    connect(ui->btnSet, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240702_310101"), [this] { btnSetClick(); }); });
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm3::FormShow() {
    const QString icon = gAppDir + "icon/icon16.ico";
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(ToolText(QStringLiteral("btnAC")));
    ui->btnSet->setText(ToolText(QStringLiteral("btnSet")));
    ui->Label18->setText(ToolText(QStringLiteral("FormAdvC_lblC_PaperHeight")));
    ui->Label19->setText(ToolText(QStringLiteral("FormAdvC_lblC_Gap")));
    // The units read as on the settings pages.
    const QString mm = ToolText(QStringLiteral("rdoMM"));
    // An empty translation leaves the units of the form in place.
    if (!mm.isEmpty())
        for (QLabel* unit : {ui->lblmm6, ui->lblmm7})
            unit->setText(mm);
}

void TForm3::btnSetClick() {
    if (!TextFitsCodePage(ui->Edit6->text(), ui->Label18->text()) ||
        !TextFitsCodePage(ui->Edit7->text(), ui->Label19->text()))
        return;
    // Copied before the work starts, because widgets may not be read from a worker thread.
    const QByteArray paper = Codepage::toAnsi(ui->Edit6->text());
    const QByteArray gap = Codepage::toAnsi(ui->Edit7->text());
    // The lengths go out on the dialog's worker; the dialog closes once both went.
    auto sent = std::make_shared<bool>(false);
    RunToolWork(
        this,
        [paper, gap, sent](const PortStage&) {
            if (!OpenCurrentPort()) return; // the dialog stays for another try
            // A non-zero result means failure. The |= below does not short-circuit, so the gap
            // length is sent even when the paper length failed, and one failure of the two is
            // enough to report.
            bool failed = SendSetValLower(CmdWord("calibration_paper_len"), paper) != 0;
            failed |= SendSetValLower(CmdWord("calibration_gap_len"), gap) != 0;
            ClosePortDelayed();
            if (failed) return ShowWriteFailed();
            *sent = true;
        },
        [this, sent] {
            if (*sent) accept();
        });
}
