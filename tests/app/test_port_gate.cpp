// The greying of job starters (PortGate): greyed while any job holds the
// port, and back in the state their own logic wants once it is free.
#include "RecordingNotifier.h"
#include "app/PortGate.h"
#include "printer/PortHolder.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

PortHolder& holder() {
    return PortHolder::instance();
}

// The starters are greyed while any job holds the port; once it is free each
// has the state its own logic last asked for, also when that logic spoke
// while the port was held.
TEST(PortGateTest, StartersGreyWhileHeldAndComeBackAsTheirLogicWants) {
    struct Case {
        const char* name;
        bool before;
        int during; // -1: nothing, 0: its logic disables it, 1: enables it
        bool after;
    } const cases[] = {
        {"enabled, untouched", true, -1, true},
        {"disabled, untouched", false, -1, false},
        {"disabled meanwhile", true, 0, false},
        {"enabled meanwhile", false, 1, true},
    };
    QWidget window;
    PortGate gate;
    int job = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = new QPushButton(&window);
        button->setEnabled(c.before);
        gate.add(button);
        EXPECT_EQ(button->isEnabled(), c.before);
        ASSERT_TRUE(holder().take(&job));
        EXPECT_FALSE(button->isEnabled());
        if (c.during >= 0) button->setEnabled(c.during == 1);
        EXPECT_FALSE(button->isEnabled()) << "never live while the port is held";
        holder().give(&job);
        EXPECT_EQ(button->isEnabled(), c.after);
        // A starter added while the port is held is greyed at once.
        ASSERT_TRUE(holder().take(&job));
        auto* late = new QPushButton(&window);
        gate.add(late);
        EXPECT_FALSE(late->isEnabled());
        holder().give(&job);
        EXPECT_TRUE(late->isEnabled());
    }
    // A parent enabled again while the port is held does not wake a starter.
    auto* box = new QWidget(&window);
    auto* inner = new QPushButton(box);
    gate.add(inner);
    ASSERT_TRUE(holder().take(&job));
    box->setEnabled(false);
    box->setEnabled(true);
    EXPECT_FALSE(inner->isEnabled());
    holder().give(&job);
    EXPECT_TRUE(inner->isEnabled());
}

} // namespace
