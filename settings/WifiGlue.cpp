// The Wi-Fi page on the window: values put back, the writer's form, the
// handlers that keep the controls consistent, the certificate dialog.
#include "app/MainWindowContext.h"
#include "app/mdlQarnVar.h"
#include "core/DialogFactory.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "settings/PageContract.h"
#include "settings/SettingsPages.h"
#include "settings/ValueChecks.h"
#include "settings/WifiPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// Name stems of the address edits: a digit from 1 to 4 is appended, so "txtWIP" reaches txtWIP1 to
// txtWIP4. readWifi pairs this array by index with IP, mask and gateway, so the order must not
// change.
const char* const kAddressEdits[] = {"txtWIP", "txtWSN", "txtWGate"};

// Returns exactly count texts, untrimmed, with an empty string for a blank edit, so positions in
// the list stay the octet positions.
QStringList editTexts(const MainWindowContext& w, const char* prefix, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i))->text();
    return out;
}

// The list length decides how many edits are touched: text 0 goes to the edit ending in 1, and an
// empty list changes nothing.
void setEditTexts(const MainWindowContext& w, const char* prefix, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i)
        w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1))->setText(texts[i]);
}

// The twelve address edits enabled or locked, with the window or the button-face colour.
void setAddressEdits(const MainWindowContext& w, bool enabled) {
    // Without gQarnVar the colour stays invalid, and the edits are then enabled or locked with
    // their palette left alone.
    const QColor colour = gQarnVar ? (enabled ? gQarnVar->EditableColor : gQarnVar->ReadOnlyColor) : QColor();
    for (const char* prefix : kAddressEdits)
        for (int i = 1; i <= 4; ++i) {
            auto* e = w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
            e->setEnabled(enabled);
            if (colour.isValid()) {
                QPalette p = e->palette();
                p.setColor(QPalette::Base, colour);
                e->setPalette(p);
            }
        }
}

const QStringList* valueList(TValueLists::Id id) {
    return gQarnVar ? gQarnVar->Values.List(id) : nullptr;
}

} // namespace

void SettingsPages::connectWifiControls() {
    // Wraps a handler so that it runs through SlotGuard under its tag. The function is moved into
    // the returned lambda, because the connection outlives this method.
    auto guard = [](const char* tag, std::function<void()> f) {
        return [tag, f = std::move(f)] { SlotGuard(QString::fromLatin1(tag), f); };
    };
    // QComboBox emits activated only for a choice by the user, not for a selection made by code.
    // That is why readWifi calls the same handlers itself after it fills the combos.
    connect(c<QComboBox>("cmbWifiMode"), &QComboBox::activated, this,
            guard("20240710_100101", [this] { cmbWifiModeChange(); }));
    connect(c<QComboBox>("cmbWifiDhcp"), &QComboBox::activated, this,
            guard("20240710_100102", [this] { cmbWifiDhcpChange(); }));
    connect(c<QComboBox>("cmbSecretType"), &QComboBox::activated, this,
            guard("20240710_100103", [this] { cmbSecretTypeClick(); }));
    connect(c<QPushButton>("btnDownloadSecret"), &QPushButton::clicked, this,
            guard("20240710_100104", [this] { btnDownloadSecretClick(); }));
    // The name's characters follow the model's name coding, asked at every check.
    QLineEdit* name = c<QLineEdit>("txtWName");
    name->setValidator(
        new WifiNameValidator([this] { return WifiNameCharsOf(Context()); }, name, TakeCharLimit(name)));
    // A name the user typed, even cleared, is the user's: it is written.
    connect(name, &QLineEdit::textEdited, this, [this] { m_wifiNameKnown = true; });
    // A key read from the printer is not shown in the clear.
    c<QLineEdit>("txtWPWD")->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // The Wi-Fi MAC is never written: its flag must not look live.
    c<QCheckBox>("chkRwFlag_WifiMacAddr")->setEnabled(false);
}

// The printer is read at once, but the controls are filled only when the returned function runs.
// It captures the values by copy, as the local is gone by then.
PageRead SettingsPages::readWifi(const SettingsContext& ctx, ReadTally& tally) {
    const WifiValues v = ReadWifiValues(ctx, tally, gQarnVar ? gQarnVar->DevPrt : nullptr);
    return PageRead{v.result, {}, [this, v] {
                        auto select = [this](const char* combo, const std::optional<QString>& caption) {
                            if (caption) TValueLists::SelectComboText(c<QComboBox>(combo), *caption);
                        };
                        select("cmbWSwitch", v.switchCaption);
                        select("cmbWifiMode", v.modeCaption);
                        // The handler reads the combo's text, so it must come after the selection
                        // above. If the value had no caption, the mode already shown decides.
                        if (v.modeRead) cmbWifiModeChange();
                        // A name the printer did not give leaves the edit as it was.
                        if (v.name && v.nameRead) c<QLineEdit>("txtWName")->setText(*v.name);
                        // An unanswered key arrives as an empty text and empties the edit.
                        // WifiPageFilled then marks the edit unmodified, so the writer does not
                        // take it for a key the user cleared.
                        if (v.key) c<QLineEdit>("txtWPWD")->setText(*v.key);
                        select("cmbAcrossNet", v.roamingCaption);
                        select("cmbWifiDhcp", v.dhcpCaption);
                        if (v.dhcpRead) cmbWifiDhcpChange();
                        const std::optional<QStringList>* addresses[] = {&v.ip, &v.mask, &v.gateway};
                        for (int i = 0; i < 3; ++i)
                            if (*addresses[i]) setEditTexts(m_w, kAddressEdits[i], **addresses[i]);
                        if (v.mac) setEditTexts(m_w, "txtWMAC", *v.mac);
                        select("cmbWifiAP_PwdNeeded", v.pwdNeededCaption);
                        select("cmbSecretType", v.secretTypeCaption);
                        cmbSecretTypeClick();
                        // Saved first, because WifiPageFilled resets the flag.
                        const bool nameKnown = m_wifiNameKnown;
                        WifiPageFilled();
                        // Three cases: a name that was read is known; a name asked for without an
                        // answer is not; if the read ended before the name, the earlier state
                        // holds.
                        m_wifiNameKnown = v.nameRead || (nameKnown && !v.name);
                    }};
}

void SettingsPages::WifiPageFilled() {
    // What the page shows now came from the printer or a file, not from the user.
    c<QLineEdit>("txtWPWD")->setModified(false);
    m_wifiNameKnown = false;
}

// Copies the controls into plain values so that the write plan can be made without touching
// widgets.
WifiForm SettingsPages::wifiFormNow() const {
    WifiForm f;
    f.switchCaption = c<QComboBox>("cmbWSwitch")->currentText();
    f.mode = c<QComboBox>("cmbWifiMode")->currentText();
    f.name = c<QLineEdit>("txtWName")->text();
    f.nameKnown = m_wifiNameKnown;
    QLineEdit* key = c<QLineEdit>("txtWPWD");
    f.key = key->text();
    // The modified mark is set by typing and reset by setText, so empty and modified together mean
    // that the user deleted the key.
    f.keyCleared = f.key.isEmpty() && key->isModified();
    f.dhcp = c<QComboBox>("cmbWifiDhcp")->currentText();
    QComboBox* pwdNeeded = c<QComboBox>("cmbWifiAP_PwdNeeded");
    f.pwdNeeded = pwdNeeded->currentText();
    // isHidden tells whether the combo itself was hidden; isVisible would also be false whenever
    // the page around it is not on screen.
    f.pwdNeededVisible = !pwdNeeded->isHidden();
    QComboBox* secret = c<QComboBox>("cmbSecretType");
    f.secretType = secret->currentText();
    f.secretTypeIndex = secret->currentIndex();
    f.roaming = c<QComboBox>("cmbAcrossNet")->currentText();
    f.ip = editTexts(m_w, "txtWIP", 4);
    f.mask = editTexts(m_w, "txtWSN", 4);
    f.gateway = editTexts(m_w, "txtWGate", 4);
    // These names are the keys WifiWriter looks up. A name missing here reads there as unchecked,
    // and its field is silently left out of the plan.
    for (const char* name :
         {"chkRwFlag_WifiSwitch", "chkRwFlag_WifiMode", "chkRwFlag_WifiName", "chkRwFlag_WifiPwd",
          "chkRwFlag_WifiPwdNeeded", "chkRwFlag_WifiDhcp", "chkRwFlag_WifiIp", "chkRwFlag_WifiSubNetmask",
          "chkRwFlag_WifiGateway", "chkRwFlag_WifiMacAddr"})
        f.flags.insert(QString::fromLatin1(name), c<QCheckBox>(name)->isChecked());
    return f;
}

WirePlan SettingsPages::WifiPagePlan() const {
    return WifiWritePlan(wifiFormNow(), Context());
}

void SettingsPages::cmbWifiModeChange() {
    const WifiMode mode =
        WifiModeOfCaption(c<QComboBox>("cmbWifiMode")->currentText(), valueList(TValueLists::WifiMode));
    // Only a station can change DHCP here. For an access point the combo is locked, yet its text
    // still counts in the address test, so the DHCP handler runs next in either case.
    c<QComboBox>("cmbWifiDhcp")->setEnabled(mode == WifiMode::Station);
    cmbWifiDhcpChange();
}

void SettingsPages::cmbWifiDhcpChange() {
    // Addresses the writer leaves alone (DHCP on, also for an access point, or
    // no mode shown) must not look editable.
    setAddressEdits(m_w, WifiAddressesWritten(Context(), c<QComboBox>("cmbWifiMode")->currentText(),
                                              c<QComboBox>("cmbWifiDhcp")->currentText()));
}

void SettingsPages::cmbSecretTypeClick() {
    // Index 0 and the empty selection, -1, both hide the button.
    c<QPushButton>("btnDownloadSecret")->setVisible(c<QComboBox>("cmbSecretType")->currentIndex() > 0);
}

// The selected index is handed to the dialog as its server mode before the dialog is shown. The
// call goes by method name, so a renamed SetServerMode would still compile but fail at run time.
void SettingsPages::btnDownloadSecretClick() {
    const int index = c<QComboBox>("cmbSecretType")->currentIndex();
    if (index < 1) return;
    std::unique_ptr<QDialog> dlg(CreateRegisteredDialog(QStringLiteral("TForm28")));
    if (!dlg) return;
    QMetaObject::invokeMethod(dlg.get(), "SetServerMode", Q_ARG(int, index));
    notifier().execDialog(*dlg);
}
