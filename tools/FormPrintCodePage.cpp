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
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormPrintCodePage.h"

#include <QCloseEvent>
#include <QIntValidator>
#include <QTimer>
#include <memory>
#include <optional>

namespace {
constexpr int kMinPause = 100, kMaxPause = 60000;
constexpr uint16_t kCodePageId = 0x0142;
} // namespace

TForm24::TForm24(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormPrintCodePage>()), timeRead(new QTimer(this)),
      m_job(new ToolJob(this)) {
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

TForm24::~TForm24() {
    try {
        FormClose();
    } catch (...) {
        // Nothing more to release.
    }
}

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
    // The run holds the port from its start to its end; its steps run on the dialog's worker.
    if (m_job->running() || !m_job->holdPort()) return;
    const bool startWas = ui->Button1->isEnabled(), stopWas = ui->Button2->isEnabled();
    ui->Button1->setEnabled(false);
    ui->Button2->setEnabled(true);
    m_index = chosen;
    m_count = int(CodePages.size());
    m_steps = 0;
    auto opened = std::make_shared<bool>(false);
    const bool started = m_job->start(
        [opened](const PortStage&) {
            *opened = gQarnVar && gQarnVar->DevPrt && gQarnVar->DevPrt->OpenPort(true);
        },
        [this, opened, pause, startWas, stopWas] {
            m_portOpen = *opened;
            if (!m_portOpen || ui->Button1->isEnabled()) {
                // The port did not open (its box said so), or Stop came meanwhile.
                if (!m_portOpen) {
                    ui->Button1->setEnabled(startWas);
                    ui->Button2->setEnabled(stopWas);
                }
                return endRun();
            }
            timeRead->setInterval(pause);
            timeRead->start();
        });
    if (!started) {
        ui->Button1->setEnabled(startWas);
        ui->Button2->setEnabled(stopWas);
        m_job->releasePort();
    }
}

void TForm24::Button2Click() {
    ui->Button1->setEnabled(true);
    ui->Button2->setEnabled(false);
    timeRead->stop();
    // A step under way is asked to stop; its end closes the port.
    if (m_job->running()) return m_job->cancel();
    endRun();
}

void TForm24::endRun() {
    timeRead->stop();
    TDevPrt* d = gQarnVar ? gQarnVar->DevPrt : nullptr;
    const bool open = m_portOpen && d;
    m_portOpen = false;
    if (!open) return m_job->releasePort();
    // No step runs now: the port is closed on the dialog's worker, still under
    // the run's holding, and a failure is told once the port is free.
    auto failure = std::make_shared<QString>();
    const bool started = m_job->start([d, failure](const PortStage&) { d->ClosePortEx(*failure, false); },
                                      [this, failure] {
                                          m_job->releasePort();
                                          if (!failure->isEmpty()) ShowToolError(*failure);
                                      });
    if (!started) m_job->releasePort();
}

void TForm24::FormClose() {
    // Closing ends the run: the step under way ends at its stop, then the
    // worker closes the port and gives it back.
    timeRead->stop();
    TDevPrt* d = gQarnVar ? gQarnVar->DevPrt : nullptr;
    m_portOpen = false;
    if (!m_job->active()) return;
    // A step still opening the port may open it yet: the close looks for itself.
    m_job->stop([d](const PortStage&) {
        QString failure;
        if (d) d->ClosePortEx(failure, false);
    });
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
    // The run ends with its port closed and free; the box follows then.
    ui->Button1->setEnabled(true);
    ui->Button2->setEnabled(false);
    endRun();
    ShowToolError(message);
}

void TForm24::timeReadTimer() {
    if (m_job->running() || !m_portOpen) return;
    timeRead->stop();
    ++m_steps;
    if (m_index >= m_count) {
        ShowToolInfo(QString::fromUtf8("全部执行完成"));
        return;
    }
    const QString line = CodePages.value(m_index);
    const QString caption = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    const bool gen1 = ProtocolGen == 1;
    const bool factory = gNotFactory == 0;
    const auto access = uint8_t(gNotFactory);
    std::optional<uint16_t> key;
    QByteArray page;
    if (gen1) {
        QString value;
        int found = 0;
        TValueLists::ValueOfCaption(caption, &CodePages, value, found);
        bool number = false;
        const uint v = value.toUInt(&number);
        if (found == 1 && number && v <= 0xFFFF) key = uint16_t(v);
    } else {
        page = caption.section(QLatin1Char(':'), 1, 1).trimmed().toLatin1();
    }
    // One step on the dialog's worker; the next is armed once it has ended. A
    // step refused has shown the busy box, and the run waits for Stop.
    auto failed = std::make_shared<bool>(false);
    m_job->start(
        [gen1, factory, access, key, page, failed](const PortStage&) {
            bool bad = false;
            uint8_t ok = 0;
            if (gen1) {
                if (factory) bad |= SendDoCmd(kvtWord, ok, KeyCmdParts().UnlockPara, false) != 0;
                // 16 bits, low byte first, as the settings page writes the code page.
                if (key) bad |= SetKeyWord(kvtWord, ok, access, kCodePageId, *key) != 1;
                bad |= SendDoCmd(kvtWord, ok, KeyCmdParts().SaveParamZone, false) != 0;
            } else {
                bad |= SendSetVal2(CmdWord("code_page"), page) != 0;
            }
            bad |= SendDoOpen(CmdWord("configguration_page")) != 0;
            *failed = bad;
        },
        [this, caption, failed] {
            ui->Edit2->setText(caption);
            ui->Edit5->setText(QString::number(m_steps));
            if (ui->Button1->isEnabled()) return endRun(); // stopped meanwhile
            if (*failed) return stopRun(gErrTexts.WriteData + "\n" + caption);
            ++m_index;
            timeRead->start(); // re-armed only after the step
        });
}
