#pragma once
// The factory identity dialog: model name, maker, printer name, print-head
// maker and model, screen type and name, asset number, device name and the
// two self-test switches. It reads the printer when it is shown and writes
// every ticked row on Set; the drop-down lists come from the pick lists.
#include "tools/IdentityPlan.h"
#include "tools/PickList.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TForm5;
}
class QButtonGroup;
class QComboBox;
class ToolJob;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // Set once a write has reached the printer (the opener refreshes then).
    bool FSetDone = false;

    void FormCreate();
    void FormShow();
    void ApplyLanguage();
    void btnIPOKClick();
    void btnIPCancelClick();
    void ComboBox1Change();
    void ComboBox2Enter();
    void cmbZHeadCloseChange();
    void LoadModelNameList();
    // Once the maker is in: the printer names of the chosen maker.
    void FillPrinterNamesAndRead();
    // The printer name the reading brought.
    void ReadPrinterName(const IdentityAnswer& answer);
    // The edit buttons.
    void btnZHeadCloseClick();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void btnHeadClick();
    void Button7Click();
    void Button8Click();
    // Reloads when a list is entered.
    void ComboBox3Enter();
    void ComboBox4Enter();
    void ComboBox6Enter();
    void cmbAssetNumberEnter();
    void cmbDeviceNameEnter();

    const IdentityFacts& Facts() const { return m_facts; }
    // The reading or a write runs on the dialog's worker.
    bool busy() const;
    // What Set would write with the dialog as it is.
    IdentityInput Input() const;
    // 0 "lblDisabled", 1 "lblEnabled", -1 none chosen.
    int EthIndex() const;
    int ComIndex() const;
    void SetEthIndex(int index);
    void SetComIndex(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAnswer(const IdentityExchange& e, const IdentityAnswer& a);
    void applyRead(const IdentityExchange& e, const IdentityAnswer& a);
    void fillPrinterNames();
    void appendAndSelect(QComboBox* combo, PickListKind kind, const QString& value);
    void reloadIfAny(QComboBox* combo, PickListKind kind);
    void openEditor(const char* titleKey, const QString& maker);
    void writeIdentity(const IdentityWritePlan& plan);

    std::unique_ptr<Ui::TForm5> ui;
    IdentityFacts m_facts;
    QStringList m_screenTypes; // "value=caption"
    QStringList m_headTypes;
    QButtonGroup* m_eth = nullptr;
    QButtonGroup* m_com = nullptr;
    bool m_shown = false;
    bool m_namesFilled = false;
    QString m_printerModelName; // the model name the printer gave
    ToolJob* m_job;
};

// Selects the entry equal to the text (letter case aside when asked) in a
// sorted list, adding it first when there is none; returns its row.
int SelectOrAddSorted(QComboBox* combo, const QString& text, bool ignoreCase = false);
