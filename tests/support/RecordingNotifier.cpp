/*
 * Stands in for the program's notifier while it lives: boxes and modal dialogs are recorded and
 * answered from two queues in the order the test filled them, and an answer left over fails the
 * test on destruction.
 */
#include "RecordingNotifier.h"

#include "printer/PortHolder.h"

#include <gtest/gtest.h>

RecordingNotifier::RecordingNotifier() : m_previous(setNotifier(this)) {}

RecordingNotifier::~RecordingNotifier() {
    setNotifier(m_previous);
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " expected box(es) never shown";
}

void RecordingNotifier::expect(MsgAnswer answer) {
    m_answers.push_back(answer);
}

MsgAnswer RecordingNotifier::show(const MsgRequest& r) {
    boxes.push_back(r);
    portHeld.push_back(PortHolder::instance().held());
    if (!m_answers.empty()) {
        MsgAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    if (!m_allowAll)
        ADD_FAILURE() << "unexpected message box: [" << r.title.toStdString() << "] " << r.text.toStdString();
    // An unexpected box still gets an answer, so the code under test runs on after the failure is
    // noted.
    return r.defaultButton;
}

int RecordingNotifier::execDialog(QDialog& dialog) {
    ++dialogsRun;
    if (m_dialogs.empty()) {
        if (!m_allowAll) ADD_FAILURE() << "unexpected modal dialog " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a dialog opened inside it gets the next entry.
    auto f = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return f(dialog);
}
