/*
 * Makes the four wireless dialogs available by class name through the dialog factory for as long
 * as a WirelessDialogs object lives, and replaces their creators with null when it is destroyed.
 */
#include "tools/WirelessDialogs.h"

#include "core/DialogFactory.h"
#include "tools/FormAdvancedSettings.h"
#include "tools/FormSet_Bt_1.h"
#include "tools/FormSet_Bt_svcmask.h"
#include "tools/FrameWiFiSecret.h"

namespace {
// Must match the names the constructor registers, or a creator would outlive this object.
const char* const kNames[] = {"TfrmAdvancedSettings", "TfrmSet_Bt_1", "TfrmSet_Bt_svcmask", "TForm28"};
}

WirelessDialogs::WirelessDialogs(QObject* owner) : QObject(owner) {
    RegisterDialog(QStringLiteral("TfrmAdvancedSettings"), [] { return new TfrmAdvancedSettings; });
    RegisterDialog(QStringLiteral("TfrmSet_Bt_1"), [] { return new TfrmSet_Bt_1; });
    RegisterDialog(QStringLiteral("TfrmSet_Bt_svcmask"), [] { return new TfrmSet_Bt_svcmask; });
    RegisterDialog(QStringLiteral("TForm28"), [] { return new TForm28; });
}

WirelessDialogs::~WirelessDialogs() {
    for (const char* name : kNames)
        RegisterDialog(QString::fromLatin1(name), nullptr);
}
