#pragma once
// The parallel port dialog: "LPT1" to "LPT4".
#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TfrmLPTSet;
} // namespace Ui

class TfrmLPTSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLPTSet(QWidget* parent = nullptr);
    ~TfrmLPTSet() override;
    std::unique_ptr<Ui::TfrmLPTSet> ui;

    void SetModelKey(const QString& model) { m_model = model; }
    QString ModelKey() const { return m_model; }
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_model;
};

// Created once at start-up (CreatePortDialogs).
extern TfrmLPTSet* frmLPTSet;
