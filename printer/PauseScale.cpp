/*
 * Scales pauses by one program-wide factor, which nested scopes replace and restore.
 */
#include "printer/PauseScale.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> gPerMille{1000};
}

int ScaledPauseMs(int ms) {
    const int perMille = gPerMille.load();
    if (ms <= 0 || perMille == 1000) return ms;
    // At scale 10, 20 ms computes to 0 and becomes 1.
    return int(std::max<long long>(1, (long long)ms * perMille / 1000));
}

ScopedPauseScale::ScopedPauseScale(int perMille) : m_previous(gPerMille.exchange(std::max(0, perMille))) {}

ScopedPauseScale::~ScopedPauseScale() {
    gPerMille = m_previous;
}
