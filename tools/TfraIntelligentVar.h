#pragma once
// One intelligent-variable row (variables 1 to 10): reads and writes the short
// text the printer keeps as variable V00 to V09 through the device object.
#include <QFrame>
#include <functional>
#include <memory>

namespace Ui {
class TfraIntelligentVar;
}
class QLineEdit;

class TfraIntelligentVar : public QFrame {
    Q_OBJECT
public:
    explicit TfraIntelligentVar(QWidget* parent = nullptr);
    ~TfraIntelligentVar() override;

    // The row number (1 to 10), set by the window that creates the row.
    int VarNo() const { return m_varNo; }
    void SetVarNo(int varNo);
    // The printer's word of the row: "V00" for row 1 up to "V09" for row 10.
    QByteArray VarWord() const;
    QLineEdit* ValueEdit() const;
    void ApplyLanguage();

    void btnGetIntelligentVarClick();
    void btnSetIntelligentVarClick();

private:
    void run(const std::function<void()>& action);

    std::unique_ptr<Ui::TfraIntelligentVar> ui;
    int m_varNo = 0;
};
