#pragma once
// A file the program could not write is reported instead of dropped: once per
// file and run in the debug log and, when it holds a choice the user made, in
// one error box.
#include <QString>
#include <QStringList>

void ReportUnsavedFile(const QString& path, const QString& reason, bool userChoice);
// Forgets what was reported (tests).
void ResetUnsavedFileReports();

// While one lives on a thread, the boxes for that thread's unwritten choices
// are collected instead of shown: its owner reports them with its own outcome.
class UnsavedFileCollector {
public:
    UnsavedFileCollector();
    ~UnsavedFileCollector();
    UnsavedFileCollector(const UnsavedFileCollector&) = delete;
    UnsavedFileCollector& operator=(const UnsavedFileCollector&) = delete;
    // The box texts, one for each failed write.
    const QStringList& Messages() const { return m_messages; }

private:
    friend void ReportUnsavedFile(const QString&, const QString&, bool);
    UnsavedFileCollector* m_outer;
    QStringList m_messages;
};
