#pragma once
// The pick-list editor of the identity dialog: adds and deletes the entries
// of one list. The list is the one whose row label the title shows; any
// other title means the printer names of the maker given with it. The editor
// closes after each of its buttons has acted.
#include "tools/PickList.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>

namespace Ui {
class TForm4;
}
class QListWidget;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // The title (a row label's text) and the maker of the printer-name list.
    void SetTexts(const QString& title, const QString& maker);

    void FormCreate();
    void FormShow();
    void ApplyLanguage();
    void btnIPOKClick(); // add
    void Button1Click(); // delete
    void Button2Click(); // delete all
    void Button3Click(); // close

    PickListKind ListKind() const;
    QStringList Entries() const;
    QListWidget* ListBox() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Saves the entries; on failure the box names the file and the list goes
    // back to `before`.
    bool saveList(const QStringList& before);
    void setEntries(const QStringList& entries);
    bool askDelete() const;

    std::unique_ptr<Ui::TForm4> ui;
    QString m_title;
    QString m_maker;
    // Texts of the row labels, in the order the title is compared with them.
    std::array<QString, 7> m_labels;
};

// Inserts the text where the sorted list wants it (letter case aside, after
// its equals); returns its row.
int InsertSorted(QStringList& list, const QString& text);
