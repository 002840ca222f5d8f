#pragma once
// The printer panel's information and state groups: status, firmware
// version, serial number, cutter count and mileage, and the serial-number
// write. The reads run as tool jobs behind the busy panel with Cancel.
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;
class ToolBusyPanel;
class ToolJob;
struct MainWindowContext;

// The controls of the window that the panel uses (all from the main form).
struct PrinterPanelControls {
    QWidget* window = nullptr; // the main window: the busy panel's frame
    QLabel* pnlWaiting = nullptr;
    QPushButton* btnGetState = nullptr;
    QTextEdit* REStatus = nullptr;
    QPushButton* btnGetPrinterInfo = nullptr;
    QLineEdit* txtVersion = nullptr;
    QLineEdit* edtPFwCurrVer = nullptr; // the firmware page's copy of the version
    QLineEdit* txtNO = nullptr;
    QPushButton* Button11 = nullptr;
    QLineEdit* txtCutTimes1 = nullptr;
    QLineEdit* txtMileage1 = nullptr;
    // The controls of the window by their names; throws when one is missing.
    static PrinterPanelControls Of(const MainWindowContext& window);
};

class PrinterInfoPanel : public QObject {
    Q_OBJECT
public:
    // Wires the buttons and shows read versions in the version edits.
    PrinterInfoPanel(const MainWindowContext& window, QObject* owner);
    PrinterInfoPanel(const PrinterPanelControls& controls, QObject* owner);
    ~PrinterInfoPanel() override;

    void btnGetStateClick();
    void btnGetPrinterInfoClick();
    void Button11Click() { WritePrinterSerialNo(); }
    void WritePrinterSerialNo();

    // The read in progress (tests wait for it).
    ToolJob& job() { return *m_job; }
    QPushButton* cancelButton() const;

private:
    void showVersion(const QString& text);

    PrinterPanelControls c;
    ToolJob* m_job;
    ToolBusyPanel* m_busy;
};
