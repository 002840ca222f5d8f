#pragma once
// What the four port dialogs share: the captions and presets of the language
// in use on every show, and a place centred on the window that opened them.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPointer>

class TPortDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void SetModelKey(const QString& model) { m_model = model; }
    // The window the next show is centred on (the main window).
    void SetOwnerWindow(QWidget* window) { m_owner = window; }
    // Captions of the current language, then the preset of the model.
    virtual void FormShow() = 0;

    // Cancel, Esc and the close box: what was typed or chosen since the
    // dialog opened is dropped, so the next show starts from the port in use.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // What the dialog shows once it is preset, and putting it back.
    virtual void KeepShown();
    virtual void RestoreShown();
    QString m_model;

private:
    QPointer<QWidget> m_owner;
    QList<QPair<QPointer<QLineEdit>, QString>> m_shownTexts;
    QList<QPair<QPointer<QComboBox>, int>> m_shownItems;
};
