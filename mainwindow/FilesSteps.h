#pragma once
// The file pages' steps of the model and language application, in front of
// the steps installed before them: a step of the pages runs on the pages, and
// every step goes on to the earlier steps so that a recorder below still sees
// the whole order.
#include "mainwindow/ModelApplySteps.h"

#include <memory>

class FilesPage;

class FilesSteps : public TModelApplySteps {
public:
    FilesSteps(FilesPage& page, std::unique_ptr<TModelApplySteps> previous);
    // Gives the earlier steps back (nullptr: the default ones).
    std::unique_ptr<TModelApplySteps> releasePrevious() { return std::move(m_previous); }

    void Run(const QString& step) override;
    void ControlRules(int first, int last) override { next().ControlRules(first, last); }
    void LoadDefaultSettings(const QString& displayName) override { next().LoadDefaultSettings(displayName); }
    void SetFirmwareHint(const QString& text) override { next().SetFirmwareHint(text); }
    void AppendFirmwareHint(const QString& text) override { next().AppendFirmwareHint(text); }
    void Passed(const QString& step) override { next().Passed(step); }

private:
    TModelApplySteps& next() { return m_previous ? *m_previous : DefaultModelApplySteps(); }

    FilesPage& m_page;
    std::unique_ptr<TModelApplySteps> m_previous;
};
