#pragma once
// The key download frame and its dialog: an RFID public-key file for paper
// rolls (mode 2) or ribbons (mode 3), or a font (mode 1), in numbered blocks.
// The font download frame with a mode; only the start and the captions differ.
#include "transfer/FrameDownFonts.h"

#include <QDialog>
#include <QList>

class TfraDownPaperRollKey : public TfraDownFonts {
    Q_OBJECT
public:
    explicit TfraDownPaperRollKey(QWidget* parent = nullptr);

    void SetMode(int mode);
    void SetSelectLabel(int mode);
    void btnUdClick();
    void Button2Click() override;
    void btnDLFontClick() override;

    int Mode() const { return mode(); }
    static constexpr int kShortHeight = 106;

private:
    void takeModeWords();
    // Folded, the frame shows its file row only.
    void setFolded(bool folded);
    int m_fullHeight = 0;
    QList<QWidget*> m_foldedAway; // hidden by the fold, shown again by unfolding
};

class TfrmDownPaperRollKey : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownPaperRollKey(QWidget* parent = nullptr);
    ~TfrmDownPaperRollKey() override;
    void FormCreate();
    void FormDestroy();
    void ApplyLanguage();
    // 1 fonts, 2 paper-roll key, 3 ribbon key: caption, file label, filter and start.
    Q_INVOKABLE void SetDownloadType(int mode);

    TfraDownPaperRollKey* frame = nullptr;

protected:
    void reject() override; // a running download is cancelled first
};
