#pragma once
// A file the program could not write is reported instead of dropped: once per
// file and run in the debug log and, when it holds a choice the user made, in
// one error box.
#include <QString>

void ReportUnsavedFile(const QString& path, const QString& reason, bool userChoice);
// Forgets what was reported (tests).
void ResetUnsavedFileReports();
