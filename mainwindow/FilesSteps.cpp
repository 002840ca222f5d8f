/*
 * Hands each named step to the file pages first, then to the earlier steps.
 */
#include "mainwindow/FilesSteps.h"

#include "transfer/FilesPage.h"

FilesSteps::FilesSteps(FilesPage& page, std::unique_ptr<TModelApplySteps> previous)
    : m_page(page), m_previous(std::move(previous)) {}

void FilesSteps::Run(const QString& step) {
    m_page.RunStep(step);
    next().Run(step);
}
