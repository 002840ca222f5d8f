#pragma once
// A failed test item: test it again (Retry, result 2) or give it up (NG, 3).
#include "tools/MesForms.h"

#include <memory>

namespace Ui {
class TfrmMesError;
}

class TfrmMesError : public TMesAnswerDialog {
    Q_OBJECT
public:
    explicit TfrmMesError(QWidget* owner = nullptr);
    ~TfrmMesError() override;

private:
    std::unique_ptr<Ui::TfrmMesError> ui;
};
