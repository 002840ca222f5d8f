/*
 * A value written to an ini file reads back whatever the letter case of its section and key.
 */
#include "TempDir.h"
#include "app/IniFile.h"

#include <gtest/gtest.h>

TEST(IniFile, Smoke) {
    TempDir d;
    EXPECT_TRUE(IniFile::write(d.file("a.ini"), "S", "k", "v"));
    EXPECT_EQ(IniFile::read(d.file("a.ini"), "s", "K"), "v");
}
