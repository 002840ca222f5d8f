#pragma once
// Four line edits that together take one IPv4 address: digits only, at most
// three per edit, "." and a full edit move on to the next octet.
#include <QObject>
#include <QPointer>
#include <array>

class QLineEdit;

class TIPInputHelper : public QObject {
    Q_OBJECT
public:
    // A "." in an empty edit is dropped without moving on.
    // Keeps the edits (first octet to fourth) and limits each to 3 characters.
    // Parented to the first edit, so it lives as long as the edits do.
    TIPInputHelper(QLineEdit* e1, QLineEdit* e2, QLineEdit* e3, QLineEdit* e4);
    // Gives every edit the key filter and the change handler of this object.
    void HookEdits();

    // False when the key is dropped; "." also moves the focus on.
    bool EditKeyPress(QLineEdit* edit, QChar key);
    void EditChange(QLineEdit* edit);
    void FocusNext(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int indexOf(const QObject* edit) const;
    std::array<QPointer<QLineEdit>, 4> m_edits;
};

class QKeyEvent;

// Shared key rule of the octet and port edits: digits and backspace pass.
bool IsDigitOrBackspace(QChar key);
// A key that types a character (backspace included). Esc, Enter, Tab and the
// control shortcuts are not typed input: the key filters let them through.
bool IsTypedKey(const QKeyEvent& key);
