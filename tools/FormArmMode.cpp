/*
 * Sends the selected arm mode and a blow time to the printer. The constructor wires the controls,
 * and FormCreate fills the captions and the mode list. Leaving the blow time box runs CheckValue,
 * which brings the number into range; btnSet runs setParam, which copies the inputs and hands them
 * to a worker job. ArmModeList ties the two ends together: the combo box is filled from it, and
 * setParam looks the chosen caption up in it again.
 */
#include "tools/FormArmMode.h"

#include "app/TValueLists.h"
#include "app/mdlQarnVar.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormArmMode.h"

#include <QRegularExpressionValidator>

namespace {
int blowTimeMin() {
    return gQarnVar ? gQarnVar->RangeBMin : 0;
}
// Without gQarnVar the range is 0 to 5000.
int blowTimeMax() {
    return gQarnVar ? gQarnVar->RangeBMax : 5000;
}
} // namespace

TForm1::TForm1(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormArmMode>()) {
    ui->setupUi(this);
    setFixedSize(size());
    // The pattern also admits an empty box and misplaced minus signs such as 5-3; CheckValue turns
    // the first into 0 and raises an error for the second.
    ui->txtArmBlowTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), this));
    connect(ui->txtArmBlowTime, &QLineEdit::editingFinished, this,
            [this] { SlotGuard(QStringLiteral("20240702_310301"), [this] { CheckValue(); }); });
    connect(ui->btnSet, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240702_310302"), [this] { setParam(); }); });
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    setWindowTitle(ToolText(QStringLiteral("btnArmMode")));
    ui->btnSet->setText(ToolText(QStringLiteral("btnSet")));
    ui->lblArmMode->setText(ToolText(QStringLiteral("lblArmMode")));
    ui->lblArmBlowTime->setText(ToolText(QStringLiteral("lblArmBlowTime")));
    ArmModeList.clear();
    // The stored number starts at 0 but the text keys at 1, so entry 0 takes lblArmMode_Item1 and
    // entry 4 takes lblArmMode_Item5.
    for (int i = 0; i < 5; ++i)
        ArmModeList << QStringLiteral("%1=%2").arg(i).arg(
            ToolText(QStringLiteral("lblArmMode_Item%1").arg(i + 1)));
    TValueLists::FillComboFromList(ui->cmbArmMode, &ArmModeList);
    ui->cmbArmMode->setCurrentIndex(0);
}

void TForm1::CheckValue() {
    QLineEdit* e = ui->txtArmBlowTime;
    if (e->text().isEmpty()) e->setText(QStringLiteral("0"));
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    if (!ok) throw LablynError(QStringLiteral("'%1' is not a valid integer value").arg(e->text()));
    // The nearer limit replaces a value outside the range: with the limits 0 and 5000, 6000
    // becomes 5000 and -5 becomes 0.
    if (v > blowTimeMax())
        e->setText(QString::number(blowTimeMax()));
    else if (v < blowTimeMin())
        e->setText(QString::number(blowTimeMin()));
}

void TForm1::setParam() {
    QString value;
    int found = 0;
    TValueLists::ValueOfCaption(ui->cmbArmMode->currentText(), &ArmModeList, value, found);
    if (!TextFitsCodePage(ui->txtArmBlowTime->text(), ui->lblArmBlowTime->text())) return;
    // The inputs are read and converted before the job starts, and the lambda captures copies, so
    // the worker touches no control.
    const QByteArray blow = Codepage::toAnsi(ui->txtArmBlowTime->text());
    // Both values go out on the dialog's worker.
    RunToolWork(this, [found, value, blow](const PortStage&) {
        if (!OpenCurrentPort()) return;
        bool failed = false;
        if (found == 1) failed |= SendSetValLower(CmdWord("arm_mode"), value.toLatin1()) != 0;
        // The |= form still evaluates its right side, so the blow time is sent even after a failed
        // mode write, and one message covers both.
        failed |= SendSetValLower(CmdWord("blow_time"), blow) != 0;
        ClosePortDelayed();
        if (failed)
            ShowWriteFailed();
        else if (found == 1)
            ShowToolInfo(SuccessText());
    });
}
