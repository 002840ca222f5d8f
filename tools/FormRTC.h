#pragma once
// The printer-clock dialog: reads and sets the printer's real-time clock.
// Generation 1 keeps the clock as seconds since 1970 ("timestamp"), shown and
// typed at a fixed UTC+8; other printers take year to second as separate
// values and, for the models that want it, the computer's zone offset.
#include <QDateTime>
#include <QDialog>
#include <array>
#include <memory>
#include <optional>

namespace Ui {
class Tfrm_RTC;
}
class QLineEdit;

class Tfrm_RTC : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_RTC(QWidget* parent = nullptr);
    ~Tfrm_RTC() override;

    void FormCreate();
    void FormShow();
    void InitLanguage();
    void ReadClock();
    void btnGetClick() { ReadClock(); }
    void btnGetNowClick();
    void btnSetupClick();
    void btnCloseClick() { close(); }

    // The printer clock of generation 1: the time the printer's timestamp
    // stands for, at the fixed UTC+8 (a date-time without a zone), and back.
    // Either way empty for a time before the clock's start or past its 32
    // bits: the clock's own writer sends nothing else.
    static std::optional<QDateTime> TimestampToClock(qint64 timestamp);
    static std::optional<qint64> ClockToTimestamp(const QDateTime& clock);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, 6> edits() const;
    void showClock(const QDateTime& t);
    std::optional<QDateTime> typedTime() const;

    std::unique_ptr<Ui::Tfrm_RTC> ui;
};
