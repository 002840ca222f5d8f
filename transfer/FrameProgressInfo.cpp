/*
 * Writes protocol text into a plain-text memo, as new lines or as a continuation of the last one.
 * Append and AddLine change the document on each call; Apply works out the same result for a batch
 * in one string and inserts it once. A change to the line-break rule therefore has to be made in
 * both places.
 */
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
    // The length is tested before the insert, so a line may pass 100: 95 characters plus 20 make
    // 115, and the next append starts a new line.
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

void TfraProgressInfo::Apply(const QList<QPair<bool, QString>>& appendsAndLines) {
    QPlainTextEdit* m = ui->mmoA;
    // As Append and AddLine would leave it: a new line goes into the first
    // line while the memo holds no text at all.
    bool empty = m->document()->isEmpty();
    qsizetype lastLine = m->document()->lastBlock().text().size();
    QString out;
    for (const auto& [append, text] : appendsAndLines) {
        if (append ? lastLine > 100 : !empty) {
            out += QLatin1Char('\n');
            lastLine = 0;
            empty = false;
        }
        out += text;
        if (!text.isEmpty()) empty = false;
        const qsizetype newline = text.lastIndexOf(QLatin1Char('\n'));
        // Only what follows the last line break counts: "ab\ncde" leaves a last line of 3.
        lastLine = newline < 0 ? lastLine + text.size() : text.size() - newline - 1;
    }
    if (out.isEmpty()) return;
    QTextCursor c(m->document());
    c.movePosition(QTextCursor::End);
    c.insertText(out);
}
