// The locked-control list: states restored as recorded, the debug unlock button.
#include "core/mdlGlobal.h"
#include "transfer/InterfaceLock.h"

#include <QPushButton>
#include <gtest/gtest.h>

TEST(InterfaceLock, RestoresWhatWasRecordedAndUnlocksOnEveryWayOut) {
    QWidget window;
    QPushButton on(&window), off(&window), unlock(&window);
    off.setEnabled(false);
    unlock.hide();
    TLockedControls list;
    list.SetUnlockButton(&unlock);
    {
        list.AddLockedControl(&on, on.isEnabled());
        list.AddLockedControl(&off, off.isEnabled());
        InterfaceLock lock(list);
        EXPECT_FALSE(on.isEnabled());
        EXPECT_FALSE(off.isEnabled());
        EXPECT_TRUE(unlock.isHidden()); // not in debug mode
    }
    EXPECT_TRUE(on.isEnabled());
    EXPECT_FALSE(off.isEnabled()); // locking never enables, unlocking restores
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_TRUE(unlock.isHidden());

    // Recorded twice: the later entry wins. A second unlock changes nothing.
    list.AddLockedControl(&on, true);
    list.AddLockedControl(&on, false);
    list.LockInterface();
    list.UnlockInterface();
    EXPECT_FALSE(on.isEnabled());
    on.setEnabled(true);
    list.UnlockInterface();
    EXPECT_TRUE(on.isEnabled());
}

TEST(InterfaceLock, UnlockButtonOnlyInDebugMode) {
    QWidget window;
    QPushButton a(&window), unlock(&window);
    unlock.hide();
    TLockedControls list;
    list.SetUnlockButton(&unlock);
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        gDebugAsked = true;
        gDebugAnswer = debug;
        list.AddLockedControl(&a, true);
        list.LockInterface();
        EXPECT_EQ(unlock.isHidden(), !debug);
        list.UnlockInterface(); // what the button does
        EXPECT_TRUE(a.isEnabled());
        EXPECT_TRUE(unlock.isHidden());
        EXPECT_TRUE(list.Entries().empty());
    }
    gDebugAsked = false;
    gDebugAnswer = false;
}
