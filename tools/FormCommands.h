#pragma once
// The key get/set window: reads and writes the printer's Wi-Fi text
// parameters by name.
#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmFormCommands;
}

class TfrmFormCommands : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFormCommands(QWidget* parent = nullptr);
    ~TfrmFormCommands() override;

    // The key list: the quoted word and the caption shown, nine rows in order.
    struct Key {
        const char* word;
        QString caption;
    };
    static const QList<Key>& KeyList();
    // The word of a caption of the list; empty when the caption is not there.
    static QString WordOfCaption(const QString& caption);

    void FormCreate();
    void btnGetClick();
    void btnSetClick();

    Ui::TfrmFormCommands* ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TfrmFormCommands> m_ui;
};
