#pragma once
// The function-test page: one button per maintenance, test or calibration
// function, laid out for the model in a two-column grid, and the one click
// handler DoAct that refreshes the generation and runs the button's action.
#include "core/ControlChange.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <optional>

class QDialog;
class QWidget;
class TForm3;
class TlblPressureX;
class ToolBusyPanel;
class ToolJob;
struct MainWindowContext;

// The grid state of the page (the window's fields; InitFormFields sets them).
struct TestGrid {
    int nextIndex = 0, top = 17, left = 23, rowHeight = 0, rowGap = 14;
};

// What the layout depends on, for one model.
struct TestLayoutFacts {
    int generation = 2;
    bool factory = false, debug = false, tested = false, secondListModel = false;
    // Model lists.
    bool tray = false, advancedCalibrationExcluded = false, trayPlusOne = false, paperless = false,
         versionQuery = false, rfidKey = false, configReadBack = false, arm = false, station = false,
         labelHome = false, offset12 = false, offset22 = false, offset17 = false;
    // Feature keys.
    bool noPrintTestPage = false, cutTest = false, buzzerTest = false, havePaperAutoLearn = false,
         noLabelStudy = false, yesLabelStudy = false, noBlackStudy = false, yesBlackStudy = false,
         displayLang = false;
    // The facts of a model from the catalogue; the flags as given.
    static TestLayoutFacts ForModel(const QString& model, int generation, bool factory, bool debug,
                                    bool tested, bool secondListModel);
};

// One button after the layout: shown at (left, top) in grid order, or hidden.
struct TestButtonPlace {
    QString name;
    std::optional<bool> visible; // unset: the layout leaves it
    std::optional<bool> enabled; // unset: the layout leaves it
    int left = -1, top = -1;     // -1 unless shown and placed
    bool placed() const { return top >= 0; }
};

// The layout in the order its rules run (buttons of the page, and Button9 of
// the settings panel when rule 29 sets it). buttonWidth: the width of a button.
QVector<TestButtonPlace> TestButtonLayout(const TestLayoutFacts& facts, TestGrid& grid, int buttonWidth);
ControlChanges TestButtonChanges(const QVector<TestButtonPlace>& layout);
bool AutoLearnWithPaperShown(const TestLayoutFacts& facts);
bool AutoLearnNoPaperShown(const TestLayoutFacts& facts);
bool LabelLearnShown(const TestLayoutFacts& facts);
bool BlackMarkLearnShown(const TestLayoutFacts& facts);

// Every button of the page, in the form's order.
const QStringList& TestPageButtons();

class TestPage : public QObject {
    Q_OBJECT
public:
    // Wires every button of the page to DoAct and registers the page's dialogs.
    TestPage(const MainWindowContext& window, TestGrid& grid, QObject* owner);
    ~TestPage() override;

    void LayoutTestButtons();
    void PlaceTestButton(QWidget* button);
    void UpdateLabelLearnButton();
    void UpdateBlackMarkLearnButton();
    bool UpdateAutoLearnWithPaperButton();
    bool UpdateAutoLearnNoPaperButton();
    // Runs the button's action on the page's worker (the question of the
    // station's factory reset first); its dialog, if any, opens afterwards.
    void DoAct(QObject* sender);
    // An action is under way (tests wait for it).
    bool busy() const;
    ToolJob& job() const { return *m_job; }

    // The facts of the current model and program state.
    TestLayoutFacts CurrentFacts() const;

private:
    void refreshGeneration();
    void labelTest(const QString& folder);
    void setLabelHome(const char* word);
    // Group 3 on the worker; false when a write failed.
    bool portAction(const QString& name, const TestLayoutFacts& facts, bool confirmed);
    bool factoryReset(const TestLayoutFacts& facts, bool confirmed);
    bool paperlessLearning(const TestLayoutFacts& facts);
    void showOwned(QDialog* dialog);
    QWidget* button(const QString& name) const;

    const MainWindowContext& w;
    TestGrid& m_grid;
    QPointer<QDialog> m_form23;
    QPointer<TForm3> m_form3;
    QPointer<TlblPressureX> m_pressure;
    ToolJob* m_job;
    ToolBusyPanel* m_busy;
};
