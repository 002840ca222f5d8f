#pragma once
// The Wi-Fi page: a reader that asks the printer and hands back what the
// controls are to show (it touches no control, so the read pass can run it on
// its thread), the frames its writer sends, and the rules of its edits.
#include "settings/WirePlan.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QValidator>
#include <functional>
#include <optional>

struct SettingsContext;
class ReadTally;
class TDevPrt;
class QLineEdit;

// Which parameter ids a field of two ids takes.
enum class WifiMode { None, Station, AccessPoint };
// The mode of a value read from the printer ("2"/"STA", "1"/"AP").
WifiMode WifiModeOfValue(const QString& value);
// The mode whose caption a combo shows, by the working-mode value list.
WifiMode WifiModeOfCaption(const QString& caption, const QStringList* modeList);

struct WifiValues {
    // Captions to select; an empty optional leaves the combo as it is.
    std::optional<QString> switchCaption, modeCaption, roamingCaption, dhcpCaption, pwdNeededCaption,
        secretTypeCaption;
    // Texts for the edits (set even when empty, as read).
    std::optional<QString> name, key;
    // The edits' texts: four per address, six for the MAC (emptied when the read gave nothing usable).
    std::optional<QStringList> ip, mask, gateway, mac;
    bool nameRead = false; // the printer answered for the name (by key, an empty name is an answer)
    bool modeRead = false; // the mode's handler runs after its caption
    bool dhcpRead = false; // the DHCP handler runs after its caption
    int result = -1;       // the page never fails the read pass
};
// Asks the printer on the port the caller holds open; `device` reads the
// switch and the access-point password choice. Counts eleven fields.
WifiValues ReadWifiValues(const SettingsContext& c, ReadTally& tally, TDevPrt* device);

struct WifiForm {
    QString switchCaption, mode, name, key, dhcp, pwdNeeded, secretType, roaming;
    int secretTypeIndex = -1;
    bool pwdNeededVisible = false;
    // The user emptied the key edit since the page was last filled.
    bool keyCleared = false;
    // The name shown was read from the printer or typed: only then is an empty one written.
    bool nameKnown = false;
    QStringList ip, mask, gateway; // four edit texts each
    QHash<QString, bool> flags;    // read/write flags by name
};
// The writer's frames in its order. An empty key that the user did not clear
// is left out (and logged as skipped, without a value).
WirePlan WifiWritePlan(const WifiForm& f, const SettingsContext& c);

// The name and key go by key (one id per working mode), not by word.
bool WifiNameByKey(const SettingsContext& c);
// The network name as the printer stores it: URL-encoded UTF-8 for the models
// that take it so, else the text as entered.
QString WifiNameOnWire(const SettingsContext& c, const QString& name);
// The network name goes by key and would not fit its 32 bytes: the text to
// show, else empty. Checked before any connection.
QString WifiNameTooLong(const SettingsContext& c, const QString& name, const QString& modeCaption,
                        bool nameFlag);

// The name would go out with characters the language's code page lacks (they
// would arrive as "?"): the text to show, else empty. Checked before any connection.
QString WifiNameNotEncodable(const SettingsContext& c, const QString& name, const QString& modeCaption,
                             bool nameFlag);
// The writer sends the three addresses: a mode shown and DHCP showing off.
// The address edits are editable exactly then.
bool WifiAddressesWritten(const SettingsContext& c, const QString& modeCaption, const QString& dhcpCaption);

// Characters the network-name edit takes, by the model's name coding.
enum class WifiNameChars { Any, Ascii, Alnum };
WifiNameChars WifiNameCharsOf(const SettingsContext& c);
bool WifiNameAccepts(const QString& text, WifiNameChars chars);

// The network-name edit's filter: the character set is asked at every check
// (the model can change while the edit lives). Like a key filter it judges
// what a change brings: a name shown from the printer or a file that holds
// characters the set refuses stays editable, but no new one can be typed or pasted.
class WifiNameValidator : public QValidator {
public:
    // maxChars (0: none): as the settings edits' FieldValidator takes it.
    WifiNameValidator(std::function<WifiNameChars()> chars, QLineEdit* edit, int maxChars = 0);
    State validate(QString& input, int& pos) const override;

private:
    std::function<WifiNameChars()> m_chars;
    int m_maxChars = 0;
    QString m_shown; // the edit's text before the change being judged
};
