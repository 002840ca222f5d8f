#pragma once
// The command console's DPL control-code buttons. They stay hidden whatever
// the model and language; their handlers write a control-code set to the
// printer and put a control character into the console's current page.
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QPushButton;
class QTextEdit;
struct MainWindowContext;

struct DplConsoleControls {
    QPushButton *btnSOH = nullptr, *btnSTX = nullptr, *btnCR = nullptr, *btnESC = nullptr,
                *btnCountBy = nullptr, *btnStandard = nullptr, *btnAlternate = nullptr,
                *btnAlternate2 = nullptr;
    // The console's current command page and whether it shows hexadecimal codes.
    std::function<QTextEdit*()> currentPage;
    std::function<bool()> hexView;
    // The console of the window: buttons by name, the current page "RE<n>" of
    // tabCommandPages and its hexadecimal radio "rb<n>2".
    static DplConsoleControls Of(const MainWindowContext& window);
};

class DplConsoleButtons : public QObject {
    Q_OBJECT
public:
    DplConsoleButtons(const DplConsoleControls& controls, QObject* owner);

    // Hides the eight buttons.
    void UpdateDplConsoleButtons();
    // OnClick of btnStandard, btnAlternate, btnAlternate2: writes that set.
    void SetConrolCode(QPushButton* sender);
    // OnClick of btnSOH, btnSTX, btnCR, btnESC, btnCountBy: inserts its character.
    void CodeClick(QPushButton* sender);
    // The console strings of the five character buttons, from the current set.
    void SetDplControlChars();
    QString GetControlCodeOfButton(QPushButton* button) const;

private:
    DplConsoleControls c;
    // SOH, STX, CR, ESC, count-by.
    std::array<QString, 5> m_chars;
};
