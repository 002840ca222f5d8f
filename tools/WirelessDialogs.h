#pragma once
// The wireless dialogs reach their openers through the dialog factory, by
// class name: "TfrmAdvancedSettings", "TfrmSet_Bt_1", "TfrmSet_Bt_svcmask"
// and "TForm28". TForm28 takes its server mode before it shows:
//   QMetaObject::invokeMethod(dialog, "SetServerMode", Q_ARG(int, mode));
#include <QObject>

// Registers the dialogs while it lives.
class WirelessDialogs : public QObject {
    Q_OBJECT
public:
    explicit WirelessDialogs(QObject* owner = nullptr);
    ~WirelessDialogs() override;
};
