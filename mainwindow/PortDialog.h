#pragma once
// What the four port dialogs share: the captions and presets of the language
// in use on every show, and a place centred on the window that opened them.
#include <QDialog>
#include <QPointer>

class TPortDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void SetModelKey(const QString& model) { m_model = model; }
    QString ModelKey() const { return m_model; }
    // The window the next show is centred on (the main window).
    void SetOwnerWindow(QWidget* window) { m_owner = window; }
    // Captions of the current language, then the preset of the model.
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* event) override;
    QString m_model;

private:
    QPointer<QWidget> m_owner;
};
