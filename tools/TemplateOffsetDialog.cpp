/*
 * Builds one dialog from a table of label templates and moves X/Y offsets between its edits and
 * the printer. A catalogue picked by class name fixes the rows, the family boxes, the progress
 * range and the panel position. A read goes from btnGet through TSLThread to a worker, which
 * selects each template, queries its offset and posts the result back to the row. A Set copies the
 * edit texts into frames first and sends them from a worker, again selecting before each offset.
 * Both use the printer port, and while a read runs, further Sets and closing the dialog are
 * refused.
 */
#include "tools/TemplateOffsetDialog.h"

#include "app/mdlQarnVar.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/mdlDevPrt.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_TemplateOffsetDialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <utility>

namespace {

// Every failure these dialogs report carries this one place tag.
const QString kTag = QStringLiteral("ERRNO:20200303_100101");
// One range serves the edit validator, the clamp in CheckValue and the check of the printer's
// answers, so an offset read back can be sent again unchanged. The row labels spell the range as
// fixed text and have to be changed along with it.
constexpr int kLow = -60, kHigh = 60;

// ---- catalogues ----

struct TemplateSpec {
    // Serves as row caption, as first field of the definition and as first field of the offset
    // frame built in writeOffsets.
    const char* name;
    int family;          // -1: single
    const char* numbers; // "0,4", or empty for the digits-only form
    const char* digits;  // twelve binary digits
};

// Joins name, numbers and the single digits with commas. "TA-1", "0,4" and "010000000001" give
// "TA-1,0,4,0,1,0,0,0,0,0,0,0,0,0,1"; with empty numbers the digits follow the name at once, as in
// "PB-1,0,0,0,0,1,0,0,0,0,0,0,1".
QString definitionOf(const TemplateSpec& t) {
    QString d = QString::fromLatin1(t.name);
    if (*t.numbers) d += ',' + QString::fromLatin1(t.numbers);
    for (const char* c = t.digits; *c; ++c)
        d += ',' + QChar::fromLatin1(*c);
    return d;
}

// The order of the templates becomes both row order and reading order. Each template's family
// number must be a position in the families list passed here, since rows and members are matched
// by that index alone.
OffsetCatalogue makeCatalogue(const char* className, std::initializer_list<TemplateSpec> templates,
                              QList<OffsetFamily> families, int progressMax, QPoint panel, int height) {
    OffsetCatalogue c;
    c.className = QString::fromLatin1(className);
    for (const TemplateSpec& t : templates)
        c.templates.append({QString::fromLatin1(t.name), definitionOf(t), t.family});
    c.families = std::move(families);
    c.progressMax = progressMax;
    c.panelPos = panel;
    c.height = height;
    return c;
}

// Built on first use and constant from then on, so references into it stay valid; the dialog and
// its reader both hold one instead of a copy.
const QList<OffsetCatalogue>& catalogues() {
    static const QList<OffsetCatalogue> all = {
        makeCatalogue(
            "TForm12",
            {
                {"LS-01", -1, "0,3", "100000000000"},
                {"TA-1", 0, "0,4", "010000000001"},
                {"TA-2", 0, "0,4", "010000000010"},
                {"TA-3", 0, "0,4", "010000000011"},
                {"TA-4", 0, "0,4", "010000000100"},
                {"TA-5", 0, "0,4", "010000000101"},
                {"TA-6", 0, "0,4", "010000000110"},
                {"TB-1", 1, "0,4", "001000000001"},
                {"TB-2", 1, "0,4", "001000000010"},
                {"TB-3", 1, "0,4", "001000000011"},
                {"TB-4", 1, "0,4", "001000000100"},
                {"TB-5", 1, "0,4", "001000000101"},
                {"TB-6", 1, "0,4", "001000000110"},
                {"LS-02", -1, "0,0", "000000000000"},
                {"TC-1", 2, "0,0", "000000000000"},
                {"TC-2", 2, "0,0", "000000000000"},
                {"LS-03", -1, "0,0", "000000000000"},
            },
            {{"TA", "btnFamilySet1", true}, {"TB", "btnFamilySet2", true}, {"TC", "btnFamilySet3", false}},
            13, QPoint(200, 200), 700),
        makeCatalogue("TForm22",
                      {
                          {"PA-1", 0, "0,7", "000100000001"},
                          {"PA-2", 0, "0,7", "000100000010"},
                          {"PA-3", 0, "0,7", "000100000011"},
                          {"PA-4", 0, "0,7", "000100000100"},
                          {"PA-5", 0, "0,7", "000100000101"},
                          {"PA-6", 0, "0,7", "000100000110"},
                          {"PA-7", 0, "0,7", "000100000111"},
                          {"PA-8", 0, "0,7", "000100001000"},
                          {"PA-9", 0, "0,7", "000100001001"},
                          {"PB-1", 1, "", "000010000001"},
                          {"PB-2", 1, "", "000010000010"},
                          {"PB-3", 1, "", "000010000011"},
                          {"PB-4", 1, "", "000010000100"},
                          {"PB-5", 1, "", "000010000101"},
                          {"PB-6", 1, "", "000010000110"},
                          {"PB-7", 1, "", "000010000111"},
                          {"PB-8", 1, "", "000010001000"},
                      },
                      {{"PA", "BitBtn16", true}, {"PB", "BitBtn9", true}}, 17, QPoint(200, 200), 0),
        makeCatalogue("TForm17", {{"LT-01", 0, "0,0", "000000000000"}}, {{"LT", "BitBtn16", true}}, 2,
                      QPoint(100, 200), 0),
    };
    return all;
}

// ---- openers' references ----

QPointer<TemplateOffsetDialog> gForm12, gForm22, gForm17;

// ---- layout ----

constexpr int kRowTop = 12, kRowStep = 30, kEditWidth = 40, kRowHeight = 24;
// The rows' Set buttons end at x = 380, so the family boxes stand to their right. The step of 74
// leaves a gap of 10 below each box of 64.
constexpr int kFamilyLeft = 400, kFamilyStep = 74, kFamilyHeight = 64;

} // namespace

// Gives row indexes in catalogue order, so family 1 of "TForm12" yields 7 to 12. A family number
// that no template carries gives an empty list.
QList<int> OffsetCatalogue::members(int family) const {
    QList<int> m;
    for (int i = 0; i < templates.size(); ++i)
        if (templates[i].family == family) m.append(i);
    return m;
}

const OffsetCatalogue* OffsetCatalogueOf(const QString& className) {
    for (const OffsetCatalogue& c : catalogues())
        if (c.className == className) return &c;
    return nullptr;
}

// Accepts "-5; 12" and refuses "61;0", "5" and "3;4;", whose trailing semicolon makes a third,
// empty part. Numbers are written back in plain form, so "007" becomes "7".
bool ParseOffsetAnswer(const QString& answer, QString& x, QString& y) {
    const QStringList parts = answer.trimmed().split(';');
    if (parts.size() != 2) return false;
    int values[2] = {};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < kLow || values[i] > kHigh) return false;
    }
    // Written after both parts have passed, so a false return leaves the caller's x and y as they
    // were.
    x = QString::number(values[0]);
    y = QString::number(values[1]);
    return true;
}

void SetForm(TemplateOffsetDialog* dialog) {
    gForm12 = dialog;
}
void SetSlashHeight1Form(TemplateOffsetDialog* dialog) {
    gForm22 = dialog;
}
void SetSlashHeight2Form(TemplateOffsetDialog* dialog) {
    gForm17 = dialog;
}

// ---- reader ----

TSLThread::TSLThread(TemplateOffsetDialog* dialog)
    : QObject(dialog), m_dialog(dialog), m_catalogue(dialog->catalogue()), m_job(new ToolJob(this)) {}

bool TSLThread::running() const {
    return m_job->running();
}

bool TSLThread::waitFinished(int timeoutMs) {
    return m_job->waitFinished(timeoutMs);
}

// The first callable is the worker's body, the second tells the dialog that the read is over. Both
// use plain pointers to the reader and the dialog, which therefore have to live until the job
// ends.
bool TSLThread::Start() {
    return m_job->start([this](const PortStage& job) { ReadAllOffsets(job); },
                        [d = m_dialog] { d->readingEnded(); });
}

// Runs on the worker thread and so leaves the widgets alone: panel, bar, rows and message box are
// all reached through job.post.
void TSLThread::ReadAllOffsets(const PortStage& job) {
    TDevPrt* dev = gQarnVar ? gQarnVar->DevPrt : nullptr;
    // Its open-failed box reaches the window; with no port there is nothing to read.
    ToolSession port(ToolSession::Kind::Device);
    if (!port.ok() || !dev) return;
    QWidget* panel = m_panel;
    const QPoint at = m_catalogue.panelPos;
    job.post([panel, at] {
        if (!panel) return;
        panel->move(at);
        panel->raise();
    });

    const QString readError = ToolText(QStringLiteral("_Err_ReadData"));
    QString failures;
    // Stays true once set. The remaining templates still pass through the loop, so each gets its
    // "0" and its line in the failure list.
    bool lineLost = false;
    for (int k = 1; k <= m_catalogue.templates.size(); ++k) {
        // A cancel leaves without the closing post, so no failure list appears; hiding the panel
        // is then up to readingEnded.
        if (job.cancelled()) return;
        const OffsetTemplate& t = m_catalogue.templates[k - 1];
        // "TForm12" has 17 templates but a maximum of 13, and QProgressBar ignores values beyond
        // its range. The cap keeps the bar full from the 13th template on while the last rows are
        // still being read.
        const int shown = std::min(k, m_catalogue.progressMax);
        job.post([bar = m_bar, shown] {
            if (bar) bar->setValue(shown);
        });
        // Fresh for every template, so an answer to the previous one can't end up in this row.
        QString x, y;
        bool ok = false;
        // Once a write has failed the printer is gone: the rest is not asked.
        if (!lineLost && dev->SetVal(CmdWord("template"), t.definition) != 0) lineLost = true;
        // The text alone decides: an empty answer splits into one part instead of two and counts
        // as a failure.
        if (!lineLost) {
            int count = 0;
            QString answer;
            dev->GetVal(CmdWord("template_offset"), count, answer);
            ok = ParseOffsetAnswer(answer, x, y);
        }
        // A failed row looks just like a real offset of 0, so the list collected here is what
        // tells the two apart.
        if (!ok) {
            x = y = QStringLiteral("0");
            failures += t.name + ":" + readError + "\r\n";
        }
        job.post([d = m_dialog, row = k - 1, x, y] { d->showOffset(row, x, y); });
    }
    // One post does both steps, so the panel is gone before the message box appears and waits for
    // the user.
    job.post([panel, failures] {
        if (panel) panel->hide();
        if (!failures.isEmpty())
            ShowToolInfo(ToolText(QStringLiteral("Lang_Word_BreakDown")) + " \r\n" + failures + " (" + kTag +
                         ")");
    });
    port.close(true);
}

// ---- dialog ----

TemplateOffsetDialog::TemplateOffsetDialog(const QString& className, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TemplateOffsetDialog>()), m_catalogue(*[&] {
          // m_catalogue is a reference and can't be empty, so an unknown class name falls back to
          // "TForm12".
          const OffsetCatalogue* c = OffsetCatalogueOf(className);
          return c ? c : OffsetCatalogueOf(QStringLiteral("TForm12"));
      }()),
      m_reader(nullptr) {
    ui->setupUi(this);
    setObjectName(m_catalogue.className.mid(1));
    // Needs setupUi before it, because it moves the form's buttons and raises its panel.
    // FormCreate comes last: it puts captions on these rows and takes the window height from the
    // final place of btnGet.
    buildRows();
    m_reader = new TSLThread(this);
    connect(ui->btnGet, &QPushButton::clicked, this, [this] {
        ToolGuard(
            kTag, [this] { btnGetClick(); }, true);
    });
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    FormCreate();
}

TemplateOffsetDialog::~TemplateOffsetDialog() = default;

void TemplateOffsetDialog::FormCreate() {
    ApplyLanguage();
    // Without a fixed height the window ends one button height below the Get button, as y() is
    // that button's top edge.
    if (m_catalogue.height > 0)
        resize(width(), m_catalogue.height);
    else
        resize(width(), ui->btnGet->y() + 2 * ui->btnGet->height());
    TQarnVar::SetDialogBorder(this);
}

// Sets captions and leaves the edits alone, so a repeated call keeps typed offsets. Template names
// are shown untranslated.
void TemplateOffsetDialog::ApplyLanguage() {
    setWindowTitle(ToolText(QStringLiteral("btnSlashHeight")));
    ui->btnGet->setText(ToolText(QStringLiteral("btnGet")));
    ui->btnClose->setText(ToolText(QStringLiteral("FormRTC_btnClose")));
    ui->lblReading->setText(ToolText(QStringLiteral("pnlReading")));
    const QString set = ToolText(QStringLiteral("btnSet"));
    for (const Row& r : rows)
        r.set->setText(set);
    // familyRows was filled in catalogue order, so the same index fits both lists.
    for (int f = 0; f < familyRows.size(); ++f) {
        const OffsetFamily& fam = m_catalogue.families[f];
        familyRows[f].set->setText(set);
        familyRows[f].box->setTitle(fam.seriesCaption ? fam.name + ToolText(QStringLiteral("Lang_Series"))
                                                      : fam.name);
    }
}

QLineEdit* TemplateOffsetDialog::makeEdit(QWidget* parent, const QString& name, int x, int y) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, kEditWidth, kRowHeight);
    // Three characters are enough for "-60", the longest text in range.
    e->setMaxLength(3);
    // The validator tolerates unfinished input such as a lone "-", which is why CheckValue looks
    // at the text again later.
    e->setValidator(new QIntValidator(kLow, kHigh, e));
    e->setText(QStringLiteral("0"));
    e->installEventFilter(this);
    return e;
}

void TemplateOffsetDialog::buildRows() {
    auto label = [](QWidget* parent, const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(x, y, w, kRowHeight);
        return l;
    };
    int bottom = kRowTop;
    for (int i = 0; i < m_catalogue.templates.size(); ++i) {
        const OffsetTemplate& t = m_catalogue.templates[i];
        // Rows are 30 apart from 12 down: the first is at 12, the 17th at 12 + 16 * 30 = 492.
        const int y = kRowTop + i * kRowStep;
        // Object names count from 1, while the slots and lists count from 0: "btnSet1" calls
        // SetRowClick(0).
        const QString n = QString::number(i + 1);
        Row r{};
        r.name = label(this, t.name + ":", 12, y, 90);
        r.name->setObjectName("lblTemplate" + n);
        label(this, QStringLiteral("X"), 106, y, 12);
        r.x = makeEdit(this, "edtX" + n, 120, y);
        label(this, QStringLiteral("Y"), 170, y, 12);
        r.y = makeEdit(this, "edtY" + n, 184, y);
        label(this, QStringLiteral("(-60-60)"), 232, y, 64);
        r.set = new QPushButton(this);
        r.set->setObjectName("btnSet" + n);
        r.set->setGeometry(300, y, 80, kRowHeight);
        // The slot keeps the index, not r, which is a local about to be copied into the list.
        connect(r.set, &QPushButton::clicked, this, [this, i] {
            ToolGuard(
                kTag, [this, i] { SetRowClick(i); }, true);
        });
        rows.append(r);
        bottom = y + kRowStep;
    }
    for (int f = 0; f < m_catalogue.families.size(); ++f) {
        const int y = kRowTop + f * kFamilyStep;
        const QString n = QString::number(f + 1);
        FamilyRow r{};
        r.box = new QGroupBox(this);
        r.box->setObjectName("grpFamily" + n);
        r.box->setGeometry(kFamilyLeft, y, 220, kFamilyHeight);
        // Inside a box the coordinates are relative to the box, so each family uses the same ones.
        label(r.box, QStringLiteral("X"), 10, 28, 12);
        r.x = makeEdit(r.box, "edtFamilyX" + n, 24, 28);
        label(r.box, QStringLiteral("Y"), 72, 28, 12);
        r.y = makeEdit(r.box, "edtFamilyY" + n, 86, 28);
        r.set = new QPushButton(r.box);
        r.set->setObjectName(m_catalogue.families[f].setButton);
        r.set->setGeometry(134, 28, 76, kRowHeight);
        connect(r.set, &QPushButton::clicked, this, [this, f] {
            ToolGuard(
                kTag, [this, f] { SetFamilyClick(f); }, true);
        });
        familyRows.append(r);
        bottom = std::max(bottom, y + kFamilyStep);
    }
    // The reading panel sits at its fixed place: the buttons stay below it.
    const int buttons = std::max(bottom, m_catalogue.panelPos.y() + ui->Panel4->height()) + 8;
    // With the 17 rows of "TForm12", bottom is 492 + 30 = 522 and the buttons land at 530, or
    // lower if the reading panel reaches further down.
    ui->btnGet->move(kFamilyLeft, buttons);
    ui->btnClose->move(kFamilyLeft + 120, buttons);
    ui->Panel4->raise(); // over the rows built after it
}

bool TemplateOffsetDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // Digits, "-", backspace, Enter and Delete; keys that type nothing pass.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1) {
            const QChar c = text[0];
            const bool allowed =
                c.isDigit() || c == '-' || c == QChar(8) || c == QChar(13) || c == QChar(127);
            // Returning true swallows the key before the edit sees it.
            if (!allowed) return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // CheckValue throws on a text that is no number, and an exception must not leave a Qt
        // event handler, hence the guard. The event then still goes on, so the edit finishes
        // losing its focus.
        SlotGuard(kTag, [edit] { CheckValue(edit); });
    }
    return QDialog::eventFilter(watched, event);
}

void TemplateOffsetDialog::CheckEdit(QLineEdit* edit) {
    if (edit->text().isEmpty()) edit->setText(QStringLiteral("0"));
}

// Turns "" into "0", 75 into 60 and -61 into -60; a lone "-" throws and stays in the edit.
void TemplateOffsetDialog::CheckValue(QLineEdit* edit) {
    CheckEdit(edit);
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) throw LablynError(FillFirst(ToolText(QStringLiteral("Lang_Tool_NotWholeNumber")), edit->text()));
    if (v > kHigh)
        edit->setText(QString::number(kHigh));
    else if (v < kLow)
        edit->setText(QString::number(kLow));
}

// Sends one X/Y pair to all the given templates. The edits are read here, on the user-interface
// thread, and the worker gets finished texts.
void TemplateOffsetDialog::writeOffsets(const QList<int>& templates, QLineEdit* x, QLineEdit* y) {
    if (RefuseWhilePortHeld()) return;
    // A value that is no number stops the Set before anything goes out.
    CheckValue(x);
    CheckValue(y);
    // For family "TA" with X 3 and Y -2 this holds six pairs; the first offset is "TA-1;3;-2".
    QList<std::pair<QString, QString>> frames; // the selection, then the offset
    for (int i : templates) {
        const OffsetTemplate& t = m_catalogue.templates[i];
        frames << std::make_pair(t.definition, t.name + ";" + x->text() + ";" + y->text());
    }
    // The offsets go out on the dialog's worker.
    RunToolWork(this, [frames](const PortStage&) {
        ToolSession port(ToolSession::Kind::Device);
        TDevPrt* dev = gQarnVar ? gQarnVar->DevPrt : nullptr;
        if (!port.ok() || !dev) return;
        bool failed = false;
        for (const auto& [definition, offset] : frames) {
            // An offset after a selection that did not go out would land on another template.
            failed = dev->SetVal(CmdWord("template"), definition) != 0 ||
                     dev->SetVal(CmdWord("template_offset"), offset) != 0;
            // The first failure ends the run, and templates already sent keep their new offset, so
            // a family can be left partly changed.
            if (failed) break;
        }
        // Closed before the message box, so the port isn't held while the user reads it.
        port.close(true);
        if (failed)
            ShowWriteFailed();
        else
            ShowToolInfo(SuccessText());
    });
}

void TemplateOffsetDialog::SetRowClick(int row) {
    if (row < 0 || row >= rows.size() || reading()) return;
    writeOffsets({row}, rows[row].x, rows[row].y);
}

// Uses the family's own X and Y for every member. The members' row edits are not updated and show
// the new values after the next read.
void TemplateOffsetDialog::SetFamilyClick(int family) {
    if (family < 0 || family >= familyRows.size() || reading()) return;
    writeOffsets(m_catalogue.members(family), familyRows[family].x, familyRows[family].y);
}

// m_reader is still null while the constructor builds the rows.
bool TemplateOffsetDialog::reading() const {
    return m_reader && m_reader->running();
}

// The panel and the bar are handed over before Start, because the worker picks up those pointers.
// If Start is refused, the panel is hidden again and the buttons were never disabled.
void TemplateOffsetDialog::btnGetClick() {
    if (reading()) return;
    m_reader->SetPanel(ui->Panel4);
    m_reader->SetProgressBar(ui->pgbReading);
    ui->pgbReading->setRange(0, m_catalogue.progressMax);
    ui->pgbReading->setValue(0);
    ui->Panel4->show();
    if (!m_reader->Start()) {
        ui->Panel4->hide();
        return;
    }
    readingStarted();
}

void TemplateOffsetDialog::readingStarted() {
    setButtonsEnabled(false);
}

void TemplateOffsetDialog::readingEnded() {
    ui->Panel4->hide();
    setButtonsEnabled(true);
}

// The edits stay open during a read; a number typed then is overwritten when its row arrives.
void TemplateOffsetDialog::setButtonsEnabled(bool enabled) {
    ui->btnGet->setEnabled(enabled);
    ui->btnClose->setEnabled(enabled);
    for (const Row& r : rows)
        r.set->setEnabled(enabled);
    for (const FamilyRow& r : familyRows)
        r.set->setEnabled(enabled);
}

void TemplateOffsetDialog::showOffset(int row, const QString& x, const QString& y) {
    if (row < 0 || row >= rows.size()) return;
    rows[row].x->setText(x);
    rows[row].y->setText(y);
}

// The Close button, the window's close box and Esc arrive by different ways in Qt, so accept,
// closeEvent and reject each check for a running read.
void TemplateOffsetDialog::btnCloseClick() {
    if (!reading()) accept();
}

void TemplateOffsetDialog::closeEvent(QCloseEvent* event) {
    // The reader writes into this dialog: it stays until the read has ended.
    if (reading())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TemplateOffsetDialog::reject() {
    if (!reading()) QDialog::reject();
}
