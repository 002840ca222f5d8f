#include "tools/TfraRfidTest.h"

#include "app/mdlQarnVar.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolServices.h"

#include "ui_TfraRfidTest.h"

namespace {

constexpr int kPowerMax = 27;
constexpr int kReadLengthMin = 2;
constexpr int kReadLengthMax = 12;

void showPowerRange() {
    ShowBox(MsgIcon::Warning, gWarnTitle,
            FillFirst(ToolText(QStringLiteral("Lang_All_00210216_19")), {"0", QString::number(kPowerMax)}));
}

void showReadLengthRange() {
    ShowBox(MsgIcon::Warning, gWarnTitle,
            FillFirst(ToolText(QStringLiteral("Lang_All_00210216_20")),
                      {QString::number(kReadLengthMin), QString::number(kReadLengthMax)}));
}

TDevPrt* device() {
    return gQarnVar ? gQarnVar->DevPrt : nullptr;
}

} // namespace

TfraRfidTest::TfraRfidTest(QWidget* parent) : QFrame(parent), ui(std::make_unique<Ui::TfraRfidTest>()) {
    ui->setupUi(this);
    for (QLineEdit* e : {ui->edtReadPower, ui->edtWritePower, ui->edtPosOffset, ui->edtReadLength}) {
        AcceptDigitsOnly(e);
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { run("CheckValue", [&] { CheckValue(e); }); });
    }
    auto click = [this](QPushButton* b, const char* handler, void (TfraRfidTest::*fn)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler, fn] { run(handler, [&] { (this->*fn)(); }); });
    };
    click(ui->btnCalibrate, "btnCalibrateClick", &TfraRfidTest::btnCalibrateClick);
    click(ui->btnReadPower_Get, "btnReadPower_GetClick", &TfraRfidTest::btnReadPower_GetClick);
    click(ui->btnReadPower_Set, "btnReadPower_SetClick", &TfraRfidTest::btnReadPower_SetClick);
    click(ui->btnWritePower_Get, "btnWritePower_GetClick", &TfraRfidTest::btnWritePower_GetClick);
    click(ui->btnWritePower_Set, "btnWritePower_SetClick", &TfraRfidTest::btnWritePower_SetClick);
    click(ui->btnPosOffset_Get, "btnPosOffset_GetClick", &TfraRfidTest::btnPosOffset_GetClick);
    click(ui->btnPosOffset_Set, "btnPosOffset_SetClick", &TfraRfidTest::btnPosOffset_SetClick);
    click(ui->btnRfid_Get, "btnRfid_GetClick", &TfraRfidTest::btnRfid_GetClick);
    connect(ui->edtRfid, &QLineEdit::textChanged, this,
            [this] { run("edtRfidChange", [&] { edtRfidChange(); }); });
    ApplyLanguage();
    edtRfidChange();
}

TfraRfidTest::~TfraRfidTest() = default;

void TfraRfidTest::ApplyLanguage() {
    const QString read = ToolText(QStringLiteral("Lang_Word_Read"));
    const QString set = ToolText(QStringLiteral("Lang_Word_Set"));
    for (QPushButton* b :
         {ui->btnReadPower_Get, ui->btnWritePower_Get, ui->btnPosOffset_Get, ui->btnRfid_Get})
        b->setText(read);
    for (QPushButton* b : {ui->btnReadPower_Set, ui->btnWritePower_Set, ui->btnPosOffset_Set})
        b->setText(set);
    ui->lblReadLength->setText(ToolText(QStringLiteral("FrameRfidTest_lblReadLength")));
    ui->lblRfidLength->setText(ToolText(QStringLiteral("FrameRfidTest_lblRfidLength")));
    ui->lblReadPower->setText(ToolText(QStringLiteral("FrameRfidTest_lblReadPower")));
    ui->lblWritePower->setText(ToolText(QStringLiteral("FrameRfidTest_lblWritePower")));
    ui->lblPosOffset->setText(ToolText(QStringLiteral("FrameRfidTest_lblPosOffset")));
    const bool ownCalibrate = gOemCo == QLatin1String("Zelto_YSELIN") && gLangId == QLatin1String("1041");
    ui->btnCalibrate->setText(ToolText(ownCalibrate ? QStringLiteral("FrameRfidTest_btnCalibrate")
                                                    : QStringLiteral("Lang_All_00210216_18")));
    ui->cbxRfid->clear();
    ui->cbxRfid->addItem(ToolText(QStringLiteral("Lang_All_00210216_12")));
    ui->cbxRfid->addItem(ToolText(QStringLiteral("Lang_All_00210216_13")));
    ui->cbxRfid->setCurrentIndex(0);
}

// Every failure of a handler is shown with the handler's name; the frame stays usable.
void TfraRfidTest::run(const char* handler, const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        ShowToolError(ToolText(QStringLiteral("Lang_Word_BreakDown")) + " " +
                      CurrentExceptionText(std::current_exception()) + " (TfraRfidTest." +
                      QString::fromLatin1(handler) + ")");
    }
}

void TfraRfidTest::readValue(QLineEdit* edit, const QByteArray& word) {
    ToolPortGuard token;
    if (!token.ok()) return;
    ToolSession port(ToolSession::Kind::Device);
    if (!port.ok()) return;
    edit->clear();
    DrainInput();
    QString answer;
    int count = 0;
    GetValLogged(word, answer, count);
    port.close();
    if (answer.isEmpty())
        ShowToolError(gErrTexts.ReadData);
    else
        edit->setText(answer);
}

void TfraRfidTest::setValue(QLineEdit* edit, const QByteArray& word, bool power) {
    int v = 0;
    if (power && (!WholeNumber(edit->text(), v) || v < 0 || v > kPowerMax)) {
        showPowerRange();
        return;
    }
    WriteOnDevicePort([&] { return SendSetValLogged(word, Codepage::toAnsi(edit->text())); });
}

void TfraRfidTest::btnCalibrateClick() {
    WriteOnDevicePort([] { return SendDo(CmdWord("rfid_calibrate")); });
}

void TfraRfidTest::btnReadPower_GetClick() {
    readValue(ui->edtReadPower, CmdWord("rfid_read_power"));
}
void TfraRfidTest::btnReadPower_SetClick() {
    setValue(ui->edtReadPower, CmdWord("rfid_read_power"), true);
}
void TfraRfidTest::btnWritePower_GetClick() {
    readValue(ui->edtWritePower, CmdWord("rfid_write_power"));
}
void TfraRfidTest::btnWritePower_SetClick() {
    setValue(ui->edtWritePower, CmdWord("rfid_write_power"), true);
}
void TfraRfidTest::btnPosOffset_GetClick() {
    if (TDevPrt* d = device()) readValue(ui->edtPosOffset, d->WRfidPosOffset);
}
void TfraRfidTest::btnPosOffset_SetClick() {
    if (TDevPrt* d = device()) setValue(ui->edtPosOffset, d->WRfidPosOffset, false);
}

void TfraRfidTest::btnRfid_GetClick() {
    int length = 0;
    if (!WholeNumber(ui->edtReadLength->text(), length) || length < kReadLengthMin ||
        length > kReadLengthMax || length % 2 != 0) {
        showReadLengthRange();
        return;
    }
    TDevPrt* d = device();
    if (!d) return;
    ToolPortGuard token;
    if (!token.ok()) return;
    ToolSession port(ToolSession::Kind::Device);
    if (!port.ok()) return;
    ui->edtRfid->clear();
    DrainInput();
    const QString area =
        ui->cbxRfid->currentIndex() == 0 ? QStringLiteral("r,h,2,1,") : QStringLiteral("r,h,0,2,");
    const int r = d->SetVal(d->WRfidWr, area + QString::number(length));
    QString answer;
    if (r == 0) ReadAllTextExist(answer);
    port.close();
    ui->edtRfid->setText(answer);
    if (r != 0)
        ShowWriteFailed();
    else if (answer.isEmpty())
        ShowToolError(gErrTexts.ReadData);
}

void TfraRfidTest::edtRfidChange() {
    const qsizetype n = ui->edtRfid->text().size();
    ui->lblRfidInputLength->setText(n % 2 == 0 ? QString::number(n / 2) : QString());
}

void TfraRfidTest::CheckValue(QLineEdit* edit) {
    if (edit->text().trimmed().isEmpty()) edit->setText(QStringLiteral("0"));
    int v = 0;
    const bool number = WholeNumber(edit->text(), v);
    if (edit == ui->edtPosOffset) {
        if (!number || v < 0) edit->setText(QStringLiteral("0"));
    } else if (edit == ui->edtReadLength) {
        if (!number)
            showReadLengthRange();
        else if (v > kReadLengthMax)
            edit->setText(QString::number(kReadLengthMax));
        else if (v < kReadLengthMin)
            edit->setText(QString::number(kReadLengthMin));
    } else {
        if (!number)
            showPowerRange();
        else if (v > kPowerMax)
            edit->setText(QString::number(kPowerMax));
        else if (v < 0)
            edit->setText(QStringLiteral("0"));
    }
}
