#pragma once
// The public-key download dialog: sends a "*.pub" file to the printer after
// do "rsa_key_download" as its 16-bit length and its bytes in one write, and
// reports whether the printer answered "OK".
#include <QDialog>
#include <memory>

namespace Ui {
class TForm33;
}

class TForm33 : public QDialog {
    Q_OBJECT
public:
    explicit TForm33(QWidget* parent = nullptr);
    ~TForm33() override;

    void FormCreate();
    void Button48Click();
    void btnDowmloadRFIDClick();

    // Bytes of the length field: a larger key cannot be announced.
    static constexpr qint64 kMaxKeyBytes = 0xFFFF;
    // Two bytes of length, low byte first, then the key.
    static QByteArray KeyPacket(const QByteArray& key);

private:
    std::unique_ptr<Ui::TForm33> ui;
};
