#pragma once
// The settings pages' steps of the model application, in front of the steps
// installed before them: a step of the pages runs on the pages, and every
// step, theirs too, goes on to the earlier steps so that a recorder below
// still sees the whole order.
#include "mainwindow/ModelApplySteps.h"

#include <memory>

class SettingsPages;

class SettingsSteps : public TModelApplySteps {
public:
    SettingsSteps(SettingsPages& pages, std::unique_ptr<TModelApplySteps> previous);
    // Gives the earlier steps back (nullptr: the default ones).
    std::unique_ptr<TModelApplySteps> releasePrevious() { return std::move(m_previous); }

    void Run(const QString& step) override;
    void ControlRules(int first, int last) override { next().ControlRules(first, last); }
    void LoadDefaultSettings(const QString& displayName) override;
    void SetFirmwareHint(const QString& text) override { next().SetFirmwareHint(text); }
    void AppendFirmwareHint(const QString& text) override { next().AppendFirmwareHint(text); }
    void Passed(const QString& step) override { next().Passed(step); }

private:
    TModelApplySteps& next() { return m_previous ? *m_previous : DefaultModelApplySteps(); }

    SettingsPages& m_pages;
    std::unique_ptr<TModelApplySteps> m_previous;
};
