#pragma once
// Services of the screen-file group: the picture-to-PNG conversion its file
// choice uses, and the debug-mode hooks on its two edits.
#include <QObject>
#include <QString>

class QLineEdit;

// Writes the picture as a PNG file, replacing the target: a .png file is copied,
// .jpg, .bmp and .gif pictures (any letter case; a GIF's first frame) are
// converted. False after an error box: "_Err_FileNotExist" for a missing
// source, "_E_IC" for another kind or a failed conversion.
bool SI2P(const QString& source, const QString& target);

// Double clicks on the file edit (Edit1) and the logo-id edit (Edit2): in debug
// mode the test error box "Edit1_xx" or "Edit2_xx", otherwise nothing.
class TScreenFileServices : public QObject {
    Q_OBJECT
public:
    TScreenFileServices(QLineEdit* edit1, QLineEdit* edit2, QObject* parent = nullptr);
    static void Edit1DblClick();
    static void Edit2DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit1;
    QLineEdit* m_edit2;
};
