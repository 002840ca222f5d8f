#pragma once
// The protocol memo of the font-library download: one frame with the memo mmoA.
#include <QFrame>
#include <QList>
#include <QPair>
#include <memory>

class QPlainTextEdit;

namespace Ui {
class TfraProgressInfo;
}

class TfraProgressInfo : public QFrame {
    Q_OBJECT
public:
    explicit TfraProgressInfo(QWidget* parent = nullptr);
    ~TfraProgressInfo() override;

    QPlainTextEdit* mmoA() const;

    // A new line with the text.
    void AddLine(const QString& text);
    // The text at the end of the memo; a last line longer than 100 characters
    // gets a new line first.
    void Append(const QString& text);
    // Appends and new lines in their order, the memo changed once: what a
    // line-by-line Append and AddLine of each would leave.
    void Apply(const QList<QPair<bool, QString>>& appendsAndLines);
    void Clear();
    QStringList Lines() const;

private:
    std::unique_ptr<Ui::TfraProgressInfo> ui;
};
