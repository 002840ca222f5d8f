/*
 * Takes three pressure values, forces them into range and sends them to the printer as one
 * comma-separated setting. Each field is checked when its editing ends, and all three again on
 * Set. The sending runs on a worker, whose shared result decides whether the dialog closes.
 */
#include "tools/FormPressureCalibration.h"

#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormPressureCalibration.h"

#include <QRegularExpressionValidator>
#include <memory>

TlblPressureX::TlblPressureX(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormPressureCalibration>()) {
    ui->setupUi(this);
    setFixedSize(size());
    // The validator limits the characters, not the number: "-" or "1-2" can still be typed, so
    // CheckValue has to parse the text.
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), this);
    for (QLineEdit* e : {ui->txtX, ui->txtY, ui->txtZ}) {
        e->setValidator(numbers);
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { SlotGuard(QStringLiteral("20240702_310201"), [&] { CheckValue(e); }); });
    }
    connect(ui->btnSet, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240702_310202"), [this] { btnSetClick(); }); });
    FormCreate();
}

TlblPressureX::~TlblPressureX() = default;

void TlblPressureX::FormCreate() {
    setWindowTitle(ToolText(QStringLiteral("lblPressureCalibration")));
    ui->btnSet->setText(ToolText(QStringLiteral("btnSet")));
    ui->Label18->setText(ToolText(QStringLiteral("lblPressureX")));
    ui->lblPressureY->setText(ToolText(QStringLiteral("lblPressureY")));
    ui->lblPressureZ->setText(ToolText(QStringLiteral("lblPressureZ")));
}

// In txtZ, 450 becomes 400, and an empty field becomes 0 and then 100. In the other two fields, 5
// becomes 1 and -3 becomes 0.
void TlblPressureX::CheckValue(QLineEdit* edit) {
    if (edit->text().isEmpty()) edit->setText(QStringLiteral("0"));
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    // Digits too large for an int, such as 99999999999, are refused here too instead of being
    // clamped.
    if (!ok) throw LablynError(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()));
    const bool z = edit == ui->txtZ;
    const int low = z ? 100 : 0, high = z ? 400 : 1;
    if (v > high)
        edit->setText(QString::number(high));
    else if (v < low)
        edit->setText(QString::number(low));
}

void TlblPressureX::btnSetClick() {
    // The values are checked before the port is taken.
    try {
        for (QLineEdit* e : {ui->txtX, ui->txtY, ui->txtZ})
            CheckValue(e);
    } catch (const LablynError& e) {
        ShowBox(MsgIcon::None, gMsgTitle, e.text()); // the message alone; the dialog stays
        return;
    }
    // The text is put together before the worker starts, since widgets belong to the window's
    // thread. Values 1, 0 and 250 give "1,0,250".
    const QString value = ui->txtX->text() + "," + ui->txtY->text() + "," + ui->txtZ->text();
    auto sent = std::make_shared<bool>(false);
    RunToolWork(
        this,
        [value, sent](const PortStage&) {
            // Without a port, sent stays false and the dialog remains open for another try.
            if (!OpenCurrentPort()) return;
            const bool failed =
                SendSetValLower(CmdWord("pressure_calibration"), Codepage::toAnsi(value)) != 0;
            if (failed)
                ShowWriteFailed();
            else
                ShowToolInfo(SuccessText());
            ClosePortDelayed();
            *sent = !failed;
        },
        [this, sent] {
            if (*sent) accept();
        });
}
