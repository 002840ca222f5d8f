#pragma once
// The steps of the model application that belong to other subsystems
// (settings-page fills, model control rules, default settings, layouts). The
// model application calls them by name, in its order; until a subsystem
// installs its own, the default does nothing. Passed() reports the model
// application's own steps, so that a recorder sees the whole order.
#include <QString>
#include <memory>

class TModelApplySteps {
public:
    virtual ~TModelApplySteps() = default;
    // A step of another subsystem, by the name of its method ("FillPaperSensorCombo");
    // an argument other than the usual one follows a colon ("FillPaperSensorCombo:1").
    virtual void Run(const QString& step) { (void)step; }
    // Model control rules first..last.
    virtual void ControlRules(int first, int last) {
        (void)first;
        (void)last;
    }
    // Default settings of the display model (factory mode).
    virtual void LoadDefaultSettings(const QString& displayName) { (void)displayName; }
    // The latest-version box (edtPFwLastOutVer) of the firmware page.
    virtual void SetFirmwareHint(const QString& text) { (void)text; }
    virtual void AppendFirmwareHint(const QString& text) { (void)text; }
    // One of the model application's own steps has been done.
    virtual void Passed(const QString& step) { (void)step; }
};

TModelApplySteps& ModelApplySteps();
// Without installed steps: the model control rules on the main window.
TModelApplySteps& DefaultModelApplySteps();
// nullptr restores the default.
void SetModelApplySteps(std::unique_ptr<TModelApplySteps> steps);
// Takes the installed steps out (nullptr when the default is in use).
std::unique_ptr<TModelApplySteps> TakeModelApplySteps();
