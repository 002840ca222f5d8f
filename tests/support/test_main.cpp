// Test entry: a QApplication on the offscreen platform, then every test.
#include "WindowExchanges.h"

#include <QApplication>
#include <dlfcn.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command library pulls in the web client and its TLS libraries, which
    // keep thread-local storage. Unloaded with the plugin, they leave stale
    // entries that crash the leak checker at exit; held here, they stay mapped.
    ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(NewWindowExchangeCheck());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
