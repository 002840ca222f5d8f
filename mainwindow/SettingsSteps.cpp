/*
 * Runs a step on the settings pages first and passes it down afterwards, so the earlier steps see
 * it when the pages' call has returned.
 */
#include "mainwindow/SettingsSteps.h"

#include "settings/SettingsPages.h"

SettingsSteps::SettingsSteps(SettingsPages& pages, std::unique_ptr<TModelApplySteps> previous)
    : m_pages(pages), m_previous(std::move(previous)) {}

void SettingsSteps::Run(const QString& step) {
    m_pages.RunStep(step);
    next().Run(step);
}

void SettingsSteps::LoadDefaultSettings(const QString& displayName) {
    m_pages.LoadDefaultSettings(displayName);
    next().LoadDefaultSettings(displayName);
}
