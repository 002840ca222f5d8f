#include "tools/FormPrintCodePage.h"

#include "app/TValueLists.h"
#include "app/mdlQarnVar.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolServices.h"

#include "ui_FormPrintCodePage.h"

#include <QCloseEvent>
#include <QIntValidator>
#include <QTimer>

namespace {
constexpr int kMinPause = 100, kMaxPause = 60000;
constexpr uint16_t kCodePageId = 0x0142;
} // namespace

TForm24::TForm24(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormPrintCodePage>()), timeRead(new QTimer(this)) {
    ui->setupUi(this);
    setFixedSize(size());
    timeRead->setObjectName(QStringLiteral("timeRead"));
    timeRead->setSingleShot(true);
    ui->txtPrintTime->setValidator(new QIntValidator(kMinPause, kMaxPause, this));
    connect(timeRead, &QTimer::timeout, this,
            [this] { SlotGuard(QStringLiteral("20240702_310401"), [this] { timeReadTimer(); }); });
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240702_310402"), [this] { Button1Click(); }); });
    connect(ui->Button2, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240702_310403"), [this] { Button2Click(); }); });
}

TForm24::~TForm24() = default;

void TForm24::LoadCodePages() {
    CodePages.clear();
    if (gQarnVar) gQarnVar->Values.FillCountryCodePageList(&CodePages);
    TValueLists::FillComboFromList(ui->cmbCodepage, &CodePages);
    ui->cmbCodepage->setCurrentIndex(-1);
}

bool TForm24::running() const {
    return !ui->Button1->isEnabled();
}

void TForm24::Button1Click() {
    const int chosen = ui->cmbCodepage->currentIndex();
    if (chosen < 0) {
        ShowToolInfo(QString::fromUtf8("请选择代码页开始打印，代码页顺序从上而下"));
        return;
    }
    bool ok = false;
    const int pause = ui->txtPrintTime->text().trimmed().toInt(&ok);
    if (!ok || pause < kMinPause || pause > kMaxPause) {
        ShowToolError(
            QStringLiteral("%1 %2..%3").arg(ui->lblZLeftPosition->text()).arg(kMinPause).arg(kMaxPause));
        return;
    }
    const bool startWas = ui->Button1->isEnabled(), stopWas = ui->Button2->isEnabled();
    ui->Button1->setEnabled(false);
    ui->Button2->setEnabled(true);
    m_index = chosen;
    m_count = int(CodePages.size());
    m_steps = 0;
    if (!gQarnVar || !gQarnVar->DevPrt || !gQarnVar->DevPrt->OpenPort(true)) {
        ui->Button1->setEnabled(startWas);
        ui->Button2->setEnabled(stopWas);
        return;
    }
    timeRead->setInterval(pause);
    timeRead->start();
}

void TForm24::Button2Click() {
    ui->Button1->setEnabled(true);
    ui->Button2->setEnabled(false);
    if (gQarnVar && gQarnVar->DevPrt) gQarnVar->DevPrt->ClosePort(true);
    timeRead->stop();
}

void TForm24::FormClose() {
    timeRead->stop();
}

void TForm24::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TForm24::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TForm24::stopRun(const QString& message) {
    timeRead->stop();
    ShowToolError(message);
}

void TForm24::timeReadTimer() {
    // A box of a step runs its own event loop; a tick meanwhile must not start a second step.
    if (m_inStep) return;
    m_inStep = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_inStep};

    timeRead->stop();
    ++m_steps;
    if (m_index >= m_count) {
        ShowToolInfo(QString::fromUtf8("全部执行完成"));
        return;
    }
    const QString line = CodePages.value(m_index);
    const QString caption = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    bool failed = false;
    uint8_t ok = 0;
    if (ProtocolGen == 1) {
        const uint8_t access = uint8_t(gNotFactory);
        if (gNotFactory == 0) failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().UnlockPara, false) != 0;
        QString value;
        int found = 0;
        TValueLists::ValueOfCaption(caption, &CodePages, value, found);
        bool number = false;
        const uint v = value.toUInt(&number);
        // 16 bits, low byte first, as the settings page writes the code page.
        if (found == 1 && number && v <= 0xFFFF)
            failed |= SetKeyWord(kvtWord, ok, access, kCodePageId, uint16_t(v)) != 1;
        failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().SaveParamZone, false) != 0;
    } else {
        const QString page = caption.section(QLatin1Char(':'), 1, 1).trimmed();
        failed |= SendSetVal2(CmdWord("code_page"), page.toLatin1()) != 0;
    }
    failed |= SendDoOpen(CmdWord("configguration_page")) != 0;
    ui->Edit2->setText(caption);
    ui->Edit5->setText(QString::number(m_steps));
    ui->Edit2->repaint();
    ui->Edit5->repaint();
    if (failed) {
        stopRun(gErrTexts.WriteData + "\n" + caption);
        return;
    }
    ++m_index;
    timeRead->start(); // re-armed only after the step
}
