#pragma once
// How long the pauses before the printer's answers last. The program always
// keeps the real schedule; a test fixture may shorten it, so that a printer
// that answers nothing costs milliseconds instead of seconds. Neither an
// option nor the environment reaches it.

// The pause as it is to last: ms times the scale, at least 1 ms for a pause
// that is not 0.
int ScaledPauseMs(int ms);

// Tests only: the scale in thousandths (1000, the real schedule, when none is set).
class ScopedPauseScale {
public:
    explicit ScopedPauseScale(int perMille);
    ~ScopedPauseScale();
    ScopedPauseScale(const ScopedPauseScale&) = delete;
    ScopedPauseScale& operator=(const ScopedPauseScale&) = delete;

private:
    int m_previous;
};
