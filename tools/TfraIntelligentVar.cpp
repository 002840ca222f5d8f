/*
 * Lets the user read or set one printer variable, chosen by the row number. Both buttons go
 * through run, which turns an exception into an error box. A read has two steps that share one
 * answer string: the first fills it on the worker through a device session, the second copies it
 * into the edit. A write checks the text first and then hands word and value to WriteOnDevicePort.
 * The row number starts at 0, so SetVarNo has to be called before either button is used.
 */
#include "tools/TfraIntelligentVar.h"

#include "app/mdlQarnVar.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "tools/ToolDialogs.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_TfraIntelligentVar.h"

#include <QRegularExpressionValidator>
#include <memory>

TfraIntelligentVar::TfraIntelligentVar(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraIntelligentVar>()) {
    ui->setupUi(this);
    // QLineEdit applies this limit to setText as well, so a longer answer from the printer is cut
    // to 16 characters.
    ui->txtIntelligentVar->setMaxLength(16);
    // Letters and digits only, typed or pasted: nothing that could end the quoted value.
    ui->txtIntelligentVar->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), ui->txtIntelligentVar));
    connect(ui->btnGetIntelligentVar, &QPushButton::clicked, this,
            [this] { run([this] { btnGetIntelligentVarClick(); }); });
    connect(ui->btnSetIntelligentVar, &QPushButton::clicked, this,
            [this] { run([this] { btnSetIntelligentVarClick(); }); });
    ApplyLanguage();
}

TfraIntelligentVar::~TfraIntelligentVar() = default;

void TfraIntelligentVar::SetVarNo(int varNo) {
    m_varNo = varNo;
    // The caption contains the row number, so it has to be built again.
    ApplyLanguage();
}

QByteArray TfraIntelligentVar::VarWord() const {
    // Rows count from 1 and the words from 0: row 3 asks for index 2, which is V02.
    return TDevPrt::LanguageValue(m_varNo - 1);
}

QLineEdit* TfraIntelligentVar::ValueEdit() const {
    return ui->txtIntelligentVar;
}

void TfraIntelligentVar::ApplyLanguage() {
    ui->btnGetIntelligentVar->setText(ToolText(QStringLiteral("Lang_Word_Read")));
    ui->btnSetIntelligentVar->setText(ToolText(QStringLiteral("Lang_Word_Set")));
    ui->lblIntelligentVar->setText(
        FillFirst(ToolText(QStringLiteral("Lang_Word_IntelligentVar_21")), QString::number(m_varNo)));
}

void TfraIntelligentVar::run(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        ShowToolError(BreakDownText(CurrentExceptionText(std::current_exception()), "20200303_100101"));
    }
}

void TfraIntelligentVar::btnGetIntelligentVarClick() {
    // Read on the frame's worker; the edit shows a non-empty answer when it is in.
    auto answer = std::make_shared<QString>();
    // Taken before the work starts, so the worker does not need to touch the frame.
    const QByteArray word = VarWord();
    RunToolWork(
        this,
        [word, answer](const PortStage&) {
            ToolSession port(ToolSession::Kind::Device);
            // The answer then stays empty and the edit keeps its text.
            if (!port.ok()) return;
            int count = 0;
            GetValLogged(word, *answer, count);
        },
        [this, answer] {
            if (!answer->isEmpty()) ui->txtIntelligentVar->setText(*answer);
        });
}

void TfraIntelligentVar::btnSetIntelligentVarClick() {
    // Word and value are copied here, so typing during the write does not change what is sent.
    const QByteArray word = VarWord();
    const QString value = ui->txtIntelligentVar->text();
    if (!TextFitsCodePage(value, ui->lblIntelligentVar->text())) return;
    WriteOnDevicePort(this, [word, value] { return gQarnVar->DevPrt->SetVal(word, value); });
}
