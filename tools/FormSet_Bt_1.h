#pragma once
// The Bluetooth module's settings that the Bluetooth page does not carry:
// simple pairing, multiple connections, random address, service mask and
// version, and the module's update mode and parameter restore.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>
#include <optional>

class QComboBox;
class PortStage;

namespace Ui {
class FormSet_Bt_1;
} // namespace Ui

class TfrmSet_Bt_1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSet_Bt_1(QWidget* owner = nullptr);
    ~TfrmSet_Bt_1() override;

    void FormCreate();
    void ApplyLanguage();
    // Each row shows only when the model has its feature key.
    void ShowByFeatures();

    void btnGetClick();
    void btnSetClick();
    void btnBt_enter_otaClickClick();
    void btnBt_para_resetClick();

    // What a read brought: the answers of the switch rows the model has, in
    // order, then the mask and the version when asked and given.
    struct BtRead {
        bool opened = false;
        QStringList switches;
        std::optional<QString> svcmask, version;
    };
    // On the open device port, in the dialog's worker. Reading stops at the
    // first value the printer does not give; writing reports whether every
    // frame went out.
    static void ReadSettings(const QList<QByteArray>& words, bool svcmask, bool version, BtRead& read,
                             const PortStage& job);
    static bool WriteSettings(const QList<QPair<QByteArray, QByteArray>>& values,
                              const std::optional<QString>& mask);
    // The read's answers into the lists and edits.
    void ShowSettings(const BtRead& read);
    // False (after its message) when the shown service mask is not 4 characters.
    bool CheckSvcMask();

    std::unique_ptr<Ui::FormSet_Bt_1> ui;
};

// setval "bt_svcmask" with the mask on the device object's open port; false
// when the frame did not go out.
bool SendBtSvcMask(const QString& mask);
