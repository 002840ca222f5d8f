#pragma once
// Developer window: a line of hexadecimal byte values turned into characters.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmByte2Str;
}

class TfrmByte2Str : public QWidget {
    Q_OBJECT
public:
    explicit TfrmByte2Str(QWidget* parent = nullptr);
    ~TfrmByte2Str() override;

    // Throws LablynError on a pair that is not hexadecimal.
    static QString HexToText(const QString& text);
    void S2DClick();
    Ui::TfrmByte2Str* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TfrmByte2Str> m_ui;
};
