#pragma once
// The network port dialog: four octet edits and the TCP port make "NET,a.b.c.d,port".
#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TfrmNetSet;
} // namespace Ui
class TIPInputHelper;

class TfrmNetSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNetSet(QWidget* parent = nullptr);
    ~TfrmNetSet() override;
    std::unique_ptr<Ui::TfrmNetSet> ui;
    TIPInputHelper* ipHelper = nullptr;

    void SetModelKey(const QString& model) { m_model = model; }
    QString ModelKey() const { return m_model; }
    // Captions, then the preset from the model's remembered port.
    void FormShow();
    void btnIPOKClick();
    // Key filter of the port edit: digits and backspace.
    static bool CheckImportNumber(QChar key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_model;
};

// Created once at start-up (CreatePortDialogs).
extern TfrmNetSet* frmNetSet;
