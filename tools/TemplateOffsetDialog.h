#pragma once
// Print offsets (X, Y) of the label templates of the tray printers: one
// dialog design for three model groups ("TForm12", "TForm22", "TForm17"),
// each with its own template catalogue. Rows and family rows are built from
// the catalogue; a reader on a worker thread reads every offset.
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ToolJob;
class PortStage;

namespace Ui {
class TemplateOffsetDialog;
} // namespace Ui

struct OffsetTemplate {
    QString name;       // also the row caption, with ":"
    QString definition; // sent with setval "template" to select it
    int family = -1;    // index into the families, -1: single template
};

struct OffsetFamily {
    QString name;
    QString setButton;  // object name of the family's Set button
    bool seriesCaption; // caption: name + "Lang_Series"; otherwise the name alone
};

struct OffsetCatalogue {
    QString className;               // "TForm12", "TForm22", "TForm17"
    QList<OffsetTemplate> templates; // reading order
    QList<OffsetFamily> families;
    int progressMax = 0;
    QPoint panelPos;
    int height = 0; // 0: two button heights below the Get button
    QList<int> members(int family) const;
};

// The three catalogues: "TForm12", "TForm22", "TForm17" (nullptr for others).
const OffsetCatalogue* OffsetCatalogueOf(const QString& className);

// An offset answer "X;Y" of two whole numbers in the offsets' range; false
// for anything else (no ";", more parts, no numbers, out of range).
bool ParseOffsetAnswer(const QString& answer, QString& x, QString& y);

class TemplateOffsetDialog;

// Reads every offset of its dialog on a worker thread.
class TSLThread : public QObject {
    Q_OBJECT
public:
    explicit TSLThread(TemplateOffsetDialog* dialog);
    void SetPanel(QWidget* panel) { m_panel = panel; }
    void SetProgressBar(QProgressBar* bar) { m_bar = bar; }
    // Starts the read; false when the port token is held elsewhere (its box shown).
    bool Start();
    bool running() const;
    // Processes events until the read has ended; false after timeoutMs.
    bool waitFinished(int timeoutMs);

private:
    void ReadAllOffsets(const PortStage& job);

    TemplateOffsetDialog* m_dialog;
    const OffsetCatalogue& m_catalogue;
    QWidget* m_panel = nullptr;
    QProgressBar* m_bar = nullptr;
    ToolJob* m_job;
};

class TemplateOffsetDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QLabel* name;
        QLineEdit* x;
        QLineEdit* y;
        QPushButton* set;
    };
    struct FamilyRow {
        QGroupBox* box;
        QLineEdit* x;
        QLineEdit* y;
        QPushButton* set;
    };

    // className: "TForm12", "TForm22" or "TForm17".
    explicit TemplateOffsetDialog(const QString& className, QWidget* owner = nullptr);
    ~TemplateOffsetDialog() override;

    void FormCreate();
    void ApplyLanguage();
    // Set of one template row / of a family row.
    void SetRowClick(int row);
    void SetFamilyClick(int family);
    // Starts the reader (btnGet).
    void btnGetClick();
    void btnCloseClick();
    // Leaving an edit: empty becomes "0", the value is kept within -60..60;
    // throws on a text that is no whole number.
    static void CheckValue(QLineEdit* edit);
    // Before a Set: empty becomes "0".
    static void CheckEdit(QLineEdit* edit);

    const OffsetCatalogue& catalogue() const { return m_catalogue; }
    bool reading() const;
    TSLThread* reader() const { return m_reader; }

    std::unique_ptr<Ui::TemplateOffsetDialog> ui;
    QList<Row> rows;
    QList<FamilyRow> familyRows;

    // The reader's results and end, on the user-interface thread.
    void showOffset(int row, const QString& x, const QString& y);
    void readingStarted();
    void readingEnded();

    // Esc and the window's close button: refused while the reader runs.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildRows();
    QLineEdit* makeEdit(QWidget* parent, const QString& name, int x, int y);
    void writeOffsets(const QList<int>& templates, QLineEdit* x, QLineEdit* y);
    void setButtonsEnabled(bool enabled);

    const OffsetCatalogue& m_catalogue;
    TSLThread* m_reader;
};

// The openers hand each dialog its own reference, one per class.
void SetForm(TemplateOffsetDialog* dialog);
void SetSlashHeight1Form(TemplateOffsetDialog* dialog);
void SetSlashHeight2Form(TemplateOffsetDialog* dialog);
