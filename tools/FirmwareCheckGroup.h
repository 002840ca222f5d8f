#pragma once
// The main window's two ways into the firmware version check: the system
// page's button (the version-check dialog) and the firmware page's check
// group, whose look-up is offered only when the command library grants it.
#include <QObject>
#include <QString>

struct MainWindowContext;
class QLineEdit;
class QPushButton;
class FirmwareCheckRun;

class FirmwareCheckGroup : public QObject {
public:
    FirmwareCheckGroup(MainWindowContext& w, QObject* parent);

    // System page: the version-check dialog for the current model.
    void btnCheckPrtFwVerClick();
    void ShowVersionCheckDialog();
    // Firmware page: the check with the family's name, its version also in txtVersion.
    void btnChkPrtFwVerClick();

    // The model application's verdict: the look-up offered (shown, enabled,
    // "supported" note) or not (hidden, disabled, "not supported" note).
    void OfferLookup(bool granted);
    // Not offered whatever the grant (generation 1, models without a check).
    void HideLookup();
    // The latest-version box, as the start-up's check fills it.
    void SetLatestText(const QString& text);
    void AppendLatestText(const QString& text);
    // The check under way (tests wait for it).
    FirmwareCheckRun& run() const { return *m_run; }

private:
    MainWindowContext& w;
    QPushButton* m_check = nullptr;
    QLineEdit* m_latest = nullptr;
    QLineEdit* m_note = nullptr;
    FirmwareCheckRun* m_run = nullptr;
};
