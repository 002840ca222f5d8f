#pragma once
// The font-library update frame. The shell hosts it; the font transfers fill it in.
#include <QFrame>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class TfraDownFontLib;
}

class TfraDownFontLib : public QFrame {
    Q_OBJECT
public:
    explicit TfraDownFontLib(QWidget* parent = nullptr);
    ~TfraDownFontLib() override;

    // Bound by the window: the first registers the window's controls to lock
    // during a download, the second has nothing to do.
    std::function<void()> OnRegisterLockedControls;
    std::function<void()> OnSecondCallback;

    void ApplyLanguage();
    // Once per frame, after the language is applied.
    void CreateProgressForm();
    // May throw; the window reports it with its own tags.
    virtual void StopType2Download();
    virtual void StopType1Thread();
    void ReleaseProgressForm();

    QString Title() const { return m_title; }
    QString ProgressText() const { return m_progressText; }
    bool ProgressFormCreated() const { return m_progressFormCreated; }

private:
    std::unique_ptr<Ui::TfraDownFontLib> ui;
    QString m_title;
    QString m_progressText;
    bool m_progressFormCreated = false;
};
