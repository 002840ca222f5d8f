#include "transfer/FrameProgressInfo.h"

#include "ui_FrameProgressInfo.h"

#include <QTextBlock>
#include <QTextCursor>

TfraProgressInfo::TfraProgressInfo(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::TfraProgressInfo>()) {
    ui->setupUi(this);
}

TfraProgressInfo::~TfraProgressInfo() = default;

QPlainTextEdit* TfraProgressInfo::mmoA() const {
    return ui->mmoA;
}

void TfraProgressInfo::AddLine(const QString& text) {
    ui->mmoA->appendPlainText(text);
}

void TfraProgressInfo::Append(const QString& text) {
    QPlainTextEdit* m = ui->mmoA;
    if (m->document()->lastBlock().text().size() > 100) m->appendPlainText(QString());
    QTextCursor c(m->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

void TfraProgressInfo::Clear() {
    ui->mmoA->clear();
}

QStringList TfraProgressInfo::Lines() const {
    return ui->mmoA->toPlainText().split('\n');
}
