#pragma once
// An item the operator judges: passed (result 1), test again (Retry, 2) or
// not passed (NG, 3).
#include "tools/MesForms.h"

#include <memory>

namespace Ui {
class TfrmMesDialog;
}

class TfrmMesDialog : public TMesAnswerDialog {
    Q_OBJECT
public:
    explicit TfrmMesDialog(QWidget* owner = nullptr);
    ~TfrmMesDialog() override;

    void btn_Mes_PassClick() { done(1); }

private:
    std::unique_ptr<Ui::TfrmMesDialog> ui;
};
