#pragma once
// The system options: settings of the program itself (the firmware checks at
// start and at a model change, the per-model automatic command-set offer).
// Talks to no printer; nothing is stored before OK.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TfrmSysPara;
}
class TObj_Ult_PrtParaManage;
class QComboBox;

class TfrmSysPara : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysPara(QWidget* parent = nullptr);
    ~TfrmSysPara() override;

    void FormCreate();
    void FormDestroy();
    void btnOkClick();
    void btnCancelClick() { reject(); }

    void CreateLists();
    void BuildRows();
    void BuildCheckRows();
    void BuildCommandSetRow();
    void ApplyLanguage();
    void ShowValues();

    bool CommandSetRowShown() const { return m_autoSupport; }
    template <class T> T* control(const char* name) const { return findChild<T*>(QString::fromLatin1(name)); }

private:
    // The value of the caption chosen in the list, when the list knows it.
    static bool ChosenValue(const QComboBox* combo, const QStringList& list, QString& value);

    std::unique_ptr<Ui::TfrmSysPara> ui;
    std::unique_ptr<TObj_Ult_PrtParaManage> m_checkRows, m_commandSetRows;
    std::unique_ptr<QStringList> m_dplSwitchList, m_dplStyleList, m_autoSupportList;
    QStringList m_runList, m_selList;
    bool m_autoSupport = false;
};
