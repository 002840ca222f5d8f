#pragma once
// Every test fails when it leaves a printer exchange made on the window thread
// (test_main installs the check), unless it says at its start why it expects one.
#include <string>

namespace testing {
class TestEventListener;
}

// The test that calls this may exchange on the window thread: a test of the
// port layer itself, or of a caller that still does. The reason is shown with
// the exchanges the test made.
void AllowWindowThreadExchanges(const std::string& reason);

// The same for every test of the program that calls it (at its start-up): the
// port layer's own tests, where the test thread is the caller by design.
bool AllowWindowThreadExchangesInEveryTest(const std::string& reason);

// The check test_main installs: resets the record before each test and fails
// a test that left one it did not allow.
testing::TestEventListener* NewWindowExchangeCheck();

// While one lives, the window thread's exchanges are not noted: those a test
// makes itself (preparing the printer, tidying up) are not the program's.
class UnnotedExchanges {
public:
    UnnotedExchanges();
    ~UnnotedExchanges();
    UnnotedExchanges(const UnnotedExchanges&) = delete;
    UnnotedExchanges& operator=(const UnnotedExchanges&) = delete;
};
