// The port layer's own tests call it on the test thread, which is the
// application's main thread here: that is the layer under test, not a window
// exchanging with the printer.
#include "WindowExchanges.h"

namespace {
const bool kAllowed =
    AllowWindowThreadExchangesInEveryTest("the port layer's own tests call it on the test thread");
} // namespace
