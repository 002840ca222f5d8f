#pragma once
// One intelligent-variable row (variables 1 to 10). The tools fill in its actions.
#include <QFrame>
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

    int VarNo() const { return m_varNo; }
    void SetVarNo(int varNo);
    QLineEdit* ValueEdit() const;
    void ApplyLanguage();

private:
    std::unique_ptr<Ui::TfraIntelligentVar> ui;
    int m_varNo = 0;
};
