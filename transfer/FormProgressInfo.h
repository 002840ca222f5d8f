/*
 * A plain QWidget shell that owns its generated form, hands callers a TfraProgressInfo pointer and
 * overrides showEvent to act when it is shown.
 */
#pragma once
// The debug-mode protocol window of the font-library download.
#include <QWidget>
#include <memory>

class TfraProgressInfo;

namespace Ui {
class TfrmProgressInfo;
}

class TfrmProgressInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProgressInfo(QWidget* parent = nullptr);
    ~TfrmProgressInfo() override;

    TfraProgressInfo* fraPInfo() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmProgressInfo> ui;
};
