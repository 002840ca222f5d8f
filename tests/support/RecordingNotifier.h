#pragma once
// Test notifier: records every box, answers questions from a queue, and fails
// the test on a box nobody expected.
#include "core/Notifier.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

class RecordingNotifier : public Notifier {
public:
    RecordingNotifier();           // installs itself
    ~RecordingNotifier() override; // restores the previous notifier

    // Allows the next box; its answer is given (Ok for plain boxes).
    void expect(MsgAnswer answer = MsgAnswer::Ok);
    // Allows any number of boxes, each answered with the default button.
    void allowAll(bool allow = true) { m_allowAll = allow; }
    // What the next modal dialog does instead of running its event loop.
    void onDialog(std::function<int(QDialog&)> f) { m_dialogs.push_back(std::move(f)); }

    MsgAnswer show(const MsgRequest& r) override;
    int execDialog(QDialog& dialog) override;

    std::vector<MsgRequest> boxes;
    // Whether a job held the printer port when each box showed (none may).
    std::vector<bool> portHeld;
    int dialogsRun = 0;

private:
    Notifier* m_previous;
    std::deque<MsgAnswer> m_answers;
    std::deque<std::function<int(QDialog&)>> m_dialogs;
    bool m_allowAll = false;
};
