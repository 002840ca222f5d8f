#pragma once
// Code-page batch print dialog of the function-test page.
#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;
class QTimer;
class ToolJob;

namespace Ui {
class FormPrintCodePage;
} // namespace Ui

// The configuration page printed once per code page, from the chosen entry
// to the end of the list, one step per tick of a single-shot timer.
class TForm24 : public QDialog {
    Q_OBJECT
public:
    explicit TForm24(QWidget* owner = nullptr);
    ~TForm24() override;
    void LoadCodePages();
    void Button1Click();
    void Button2Click();
    void timeReadTimer();
    void FormClose();
    bool running() const;
    int steps() const { return m_steps; }

    std::unique_ptr<Ui::FormPrintCodePage> ui;
    QTimer* timeRead;
    QStringList CodePages;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void stopRun(const QString& message);
    // Closes the run's port and lets go of the port once no step runs.
    void endRun();
    int m_index = 0, m_count = 0, m_steps = 0;
    bool m_portOpen = false;
    ToolJob* m_job;
};
