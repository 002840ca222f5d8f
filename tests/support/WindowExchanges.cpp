#include "WindowExchanges.h"

#include "printer/PortHolder.h"

#include <gtest/gtest.h>

namespace {
std::string gAllowedFor; // empty: the running test allows none

std::string& allowedInEveryTest() {
    static std::string reason; // set before main, by a test program's own file
    return reason;
}

class WindowExchangeCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        gAllowedFor.clear();
        ResetWindowThreadExchanges();
    }
    // Runs before the result printer's end of the test (end events go to the
    // listeners in reverse), so the failure shows in the test's own report.
    void OnTestEnd(const testing::TestInfo&) override {
        const int n = WindowThreadExchanges();
        if (n > 0 && gAllowedFor.empty() && allowedInEveryTest().empty())
            ADD_FAILURE() << n << " printer exchange(s) on the window thread, the first in "
                          << FirstWindowThreadExchange().toStdString();
        gAllowedFor.clear();
        ResetWindowThreadExchanges();
    }
};
} // namespace

void AllowWindowThreadExchanges(const std::string& reason) {
    gAllowedFor = reason.empty() ? std::string("unnamed") : reason;
}

bool AllowWindowThreadExchangesInEveryTest(const std::string& reason) {
    allowedInEveryTest() = reason.empty() ? std::string("unnamed") : reason;
    return true;
}

testing::TestEventListener* NewWindowExchangeCheck() {
    return new WindowExchangeCheck;
}

UnnotedExchanges::UnnotedExchanges() {
    SuspendWindowExchangeNotes(1);
}

UnnotedExchanges::~UnnotedExchanges() {
    SuspendWindowExchangeNotes(-1);
}
