#pragma once
// The buttons of a transfer page or frame that start printer jobs: greyed
// while any job holds the port, back when it ends. The running job's own
// button (its cancel) stays as it is; a starter that was disabled for a
// reason of its page is not enabled by the end of a job.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class TransferStarters : public QObject {
    Q_OBJECT
public:
    // keep: true for a starter that stays as it is (the running job's cancel).
    explicit TransferStarters(QObject* owner, std::function<bool(QWidget*)> keep = {});
    void add(QWidget* starter);
    void add(std::initializer_list<QWidget*> starters);
    // Greys or restores after the holder's state; runs by itself on every change.
    void refresh();

private:
    std::function<bool(QWidget*)> m_keep;
    QList<QPointer<QWidget>> m_starters;
    QList<QPointer<QWidget>> m_greyed; // disabled here, enabled again at the end
};
