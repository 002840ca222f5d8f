#pragma once
// The please-wait window: created at start-up, kept hidden off screen.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmWaiting;
}

class TfrmWaiting : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWaiting(QWidget* parent = nullptr);
    ~TfrmWaiting() override;
    void ApplyLanguage();
    Ui::TfrmWaiting* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TfrmWaiting> m_ui;
};
