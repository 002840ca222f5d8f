/*
 * Reads, prints and deletes the pictures, templates, fonts and CSV files stored in a printer, and
 * keeps the page's controls in step with its model and language. A click passes the guards in
 * connectControls; its handler then copies what it needs from widgets and globals, checks the
 * names and calls onPort. The job's code talks to the printer and hands results back through
 * job.afterEnd, where lists, labels and boxes are changed. The listings are split into a Read part
 * for the open port and a Show part for the widgets, with a query taken first where the read
 * depends on settings.
 */
#include "transfer/FilesPage.h"

#include "app/DplControlCodes.h"
#include "app/MainWindowContext.h"
#include "app/ValueLists.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PortHolder.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/FontSample.h"
#include "transfer/ListingTexts.h"
#include "transfer/TransferStarters.h"
#include "transfer/TransferState.h"
#include "transfer/TransferWorker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The pages the controls live on. Frames and dialogs of other subsystems
// reuse some of these control names, so every control is looked up on its page.
constexpr const char* kFiles = "pnlFiles";
constexpr const char* kFont = "pnlFont";
constexpr const char* kCsv = "pnlTemplate";

// DoActive_Bitmap tells these buttons apart by object name, so an entry renamed here must be
// renamed there as well.
constexpr const char* kPictureButtons[] = {"btnGetAllImage", "btnPrintImage", "btnDelCurImage",
                                           "btnDelAllImage"};
// connectControls wires this array and the next one; FillFileTypeList and InitTemplateEnable
// enable or grey each of them as a group.
constexpr const char* kTemplateButtons[] = {"btnGetAllTmp", "btnPrintTmp", "btnDelCurTmp", "btnDelAllTmp"};
constexpr const char* kAutoTmpButtons[] = {"btnGetAutoTmp", "btnPrintAutoTmp", "btnDeleteAutoTmp",
                                           "btnSwitchAutoform"};
// Storage labels by page; all show the same text.
constexpr std::pair<const char*, const char*> kSpaceLabels[] = {
    {"pnlDFU", "lblSpace"},     {kFont, "lblSpace_Font"}, {kFiles, "lblSpace_File"},
    {"pnlPDF", "lblSpace_PDF"}, {kCsv, "lblSpace_CSV"},   {"pnlRFID", "lblSpace_RFID"},
};

// True when the model is in the list that LocalModelList gives for `role`. Features are offered
// through these lists and not through model names in the callers.
bool inRole(const QString& model, const char* role) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

// Runs `after` when the scope ends, also when an exception passes.
template <class F> class Finally {
public:
    explicit Finally(F f) : m_f(std::move(f)) {}
    ~Finally() { m_f(); }
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F m_f;
};

// Qt can keep an item current after its selection was dropped, so the current item counts only
// while it is also selected. A print or delete then acts on a row the user sees marked.
QListWidgetItem* selectedItem(QListWidget* list) {
    QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

QTreeWidgetItem* selectedRow(QTreeWidget* tree) {
    QTreeWidgetItem* item = tree->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

QStringList itemTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void showInfoBox(const QString& text) {
    if (gGlobalVar)
        gGlobalVar->ShowInfo(text);
    else
        ShowBox(MsgIcon::Information, gMsgTitle, text);
}

bool askOkCancel(const QString& text) {
    return gGlobalVar ? gGlobalVar->AskOkCancel(text) : AskOkCancelBox(gMsgTitle, text, true, true);
}

// Without gQarnVar the program's own context is used, with the generation filled in from
// ProtocolGen, so the on and off values of the switch can still be looked up.
ValueListContext valueContext() {
    if (gQarnVar) return gQarnVar->ValueContext();
    ValueListContext c = TValueLists::ProgramContext();
    c.generation = ProtocolGen.load();
    return c;
}

} // namespace

FilesPage::FilesPage(MainWindowContext& context, QObject* owner)
    : QObject(owner), m_w(context), m_task(new PortTask(this)) {
    // Pages are looked up once, here. A page the window lacks is not stored, so find returns null
    // for its controls and connectControls leaves them unwired.
    for (const char* page : {kFiles, kFont, kCsv, "pnlDFU", "pnlPDF", "pnlRFID"})
        if (QWidget* p = m_w.find<QWidget>(QString::fromLatin1(page)))
            m_pages.insert(QString::fromLatin1(page), p);
    connectControls();
}

template <class T> T* FilesPage::find(const char* page, const char* name) const {
    QWidget* p = m_pages.value(QString::fromLatin1(page));
    return p ? p->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// For controls an operation cannot do without: a missing one throws, so callers use the result
// without a null test. Optional controls go through find instead.
template <class T> T* FilesPage::c(const char* page, const char* name) const {
    T* w = find<T>(page, name);
    if (!w)
        throw LablynError(QStringLiteral("The window has no control \"%1\".").arg(QString::fromLatin1(name)));
    return w;
}

// An entry of m_w.messageTexts wins; if the table is absent or the entry is empty, the text comes
// from the language file.
QString FilesPage::text(const char* key) const {
    const QString k = QString::fromLatin1(key);
    if (m_w.messageTexts) {
        const QString t = m_w.messageTexts->value(k);
        if (!t.isEmpty()) return t;
    }
    return GetLangText(gLangFileName, gLangId, k);
}

QString FilesPage::model() const {
    return gQarnVar ? gQarnVar->GetPrtModelName() : gFtnModel.get();
}

bool FilesPage::hasFtn(const char* key) const {
    QString list;
    if (gQarnVar) return gQarnVar->HasFtn(QString::fromLatin1(key), list);
    return FtnIsSupported(QString::fromLatin1(key));
}

// Serves both directions, ParseTemplateListing for the names shown and TemplateNameToPrinter for
// the names sent, so that a name read from the printer can be turned back into the form it
// expects.
TemplateNaming FilesPage::naming() const {
    return TemplateNaming::ForModel(model(), ProtocolGen.load(),
                                    hasFtn(FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN));
}

// More than a label: the caption goes into the font rows and is handed to FontDeletePrefix beside
// the row's text, so a row filled under one caption has to be deleted under the same one.
QString FilesPage::FontMemRamText() const {
    return text("cmbLakeBoart1");
}
QString FilesPage::FontMemFlashText() const {
    return text("cmbLakeBoart2");
}
QString FilesPage::AutoformOffCaption() const {
    return text("btnSwitchAutoform1");
}
// ToggleAutoformSwitch reads the switch's state back from the button by comparing with this text,
// so the button must carry exactly this caption while the switch is on.
QString FilesPage::AutoformOnCaption() const {
    return text("btnSwitchAutoform2");
}

void FilesPage::connectControls() {
    // While any job holds the port the starters are greyed; the running job's own button cancels it.
    m_starters = new TransferStarters(this, [this](QWidget* w) { return w == m_task->cancelButton(); });
    // Wires one button: an absent one is skipped, a present one joins the starters and gets the
    // guards below. The slot outlives this function, so b, tag and handler are captured by value.
    auto click = [this](const char* page, const char* name, const char* tag, auto handler) {
        QAbstractButton* b = find<QAbstractButton>(page, name);
        if (!b) return;
        m_starters->add(b);
        connect(b, &QAbstractButton::clicked, this, [this, b, tag, handler] {
            // This test comes first: the running job's own button has to reach the cancel, and the
            // port check below would turn it away while its job still holds the port.
            if (m_task->cancelledBy(b)) return;
            // A job owns the port until it ends: nothing else may talk to the printer meanwhile.
            if (RefuseWhilePortHeld()) return;
            SlotGuard(QString::fromLatin1(tag), [&] { handler(b); });
        });
    };
    for (const char* b : kPictureButtons)
        click(kFiles, b, "20240820_250101", [this](QObject* s) { DoActive_Bitmap(s); });
    for (const char* b : kTemplateButtons)
        click(kFiles, b, "20240820_250102", [this](QObject* s) { DoActive_Label(s); });
    for (const char* b : kAutoTmpButtons)
        click(kFiles, b, "20240820_250103", [this](QObject* s) { DoActive_AutoTmp(s); });
    click(kFont, "btnGetAllFont", "20240820_250104", [this](QObject*) { btnGetAllFontClick(); });
    for (const char* b : {"btnDeleteCurFont", "btnDeleteAllFont"})
        click(kFont, b, "20240820_250105", [this](QObject* s) { DoActive_Fonts(s); });
    click(kFont, "Button2", "20240820_250106", [this](QObject*) { Button2Click(); });
    click(kFont, "btnTestFont", "20240820_250111", [this](QObject*) { btnTestFontClick(); });
    if (auto* sample = find<QTextEdit>(kFont, "rtTestText"))
        connect(sample, &QTextEdit::textChanged, this, [sample] { LimitTestText(sample); });
    for (const char* b : {"btnGetCSV", "btnDeleteCSV", "btnDeleteAllCSV"})
        click(kCsv, b, "20240820_250107", [this](QObject* s) { btnGetCSVClick(s); });
    // Only a choice of the user counts; refills of the lists do not.
    if (auto* type = find<QComboBox>(kFiles, "cmbFileType"))
        connect(type, &QComboBox::activated, this,
                [this] { SlotGuard(QStringLiteral("20240820_250108"), [this] { cmbFileTypeChange(); }); });
    if (auto* ppl = find<QComboBox>(kFiles, "ComboBox2")) {
        m_starters->add(ppl); // writes the printer language
        connect(ppl, &QComboBox::activated, this,
                [this] { SlotGuard(QStringLiteral("20240820_250109"), [this] { ComboBox2Change(); }); });
    }
    if (auto* fonts = find<QTreeWidget>(kFont, "lvFonts"))
        connect(fonts, &QTreeWidget::itemSelectionChanged, this,
                [this] { SlotGuard(QStringLiteral("20240820_250110"), [this] { lvFontsClick(); }); });
}

// The common way to the port for the operations of this page. `work` runs in the job and is left
// out if the port did not open; `done` is handed to the task for the end. `work` must not touch
// widgets, so callers copy what it needs beforehand and queue their display changes with afterEnd.
bool FilesPage::onPort(QObject* sender, std::function<void(const PortStage&)> work,
                       std::function<void()> done, bool delayedClose) {
    m_task->setView(qobject_cast<QAbstractButton*>(sender));
    return m_task->start(
        [work = std::move(work), delayedClose](const PortStage& job) {
            // The port belongs to this object, so a job with an empty `work` still opens and
            // closes it, which the calls with {} rely on.
            const TaskPort port(job, delayedClose);
            if (port.ok() && work) work(job);
        },
        std::move(done));
}

// The list may have changed while the job ran, so the row counts only if it still holds the text.
// Take B deleted from row 1 of A, B, C: if the list has become C, A, B, row 1 holds A, and the
// search by text finds B at row 2.
void FilesPage::removeEntry(QListWidget* list, int row, const QString& text) {
    QListWidgetItem* item = list->item(row);
    if (!item || item->text() != text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        item = found.isEmpty() ? nullptr : found.front();
    }
    // Deleting the item also takes it out of its list. If no entry matched, item is null and
    // nothing happens.
    delete item;
}

// Runs a set-up step by its name; false tells the caller that the name is not one of this page's.
// Two of the names lead to the same refill.
bool FilesPage::RunStep(const QString& step) {
    if (step == QLatin1String("FillFileTypeList") || step == QLatin1String("FillCodePageList"))
        FillFileTypeList();
    else if (step == QLatin1String("UpdateFileTypeControls"))
        UpdateFileTypeControls();
    else if (step == QLatin1String("InitTemplateEnable"))
        InitTemplateEnable();
    else if (step == QLatin1String("HideCapacityLabels"))
        HideCapacityLabels();
    else
        return false;
    return true;
}

void FilesPage::setGroupEnabled(std::initializer_list<const char*> names, bool enabled) {
    // Names the page does not have are passed over, so a form without some of these buttons needs
    // no special case.
    for (const char* n : names)
        if (auto* b = find<QWidget>(kFiles, n)) b->setEnabled(enabled);
}

void FilesPage::showWarnBox(const char* key) const {
    ShowBox(MsgIcon::Information, gWarnTitle, text(key));
}

void FilesPage::showWriteError() const {
    ShowBox(MsgIcon::Error, gErrTitle,
            gErrTexts.WriteData.isEmpty() ? text("_Err_WriteData") : gErrTexts.WriteData);
}

// Runs before a job is started, so one bad name stops the whole operation with nothing sent: of
// three names with the second unfit, the second is reported and the first is not deleted either.
// `raw` tells whether the names go into printer-language commands or packets. An empty list
// passes.
bool FilesPage::namesFit(const QStringList& names, bool raw) const {
    const DplBytes dpl = CurrentDplBytes();
    for (const QString& n : names)
        if (!NameFitsCommand(n, raw, dpl)) {
            ShowBox(MsgIcon::Error, gErrTitle,
                    text("Lang_Xfer_BadFileName").replace(QLatin1String("{0}"), n));
            return false;
        }
    return true;
}

// ---------------------------------------------------------------- set-up and storage

FilesPage::SpaceReading FilesPage::ReadSpace(const QString& model, int generation) {
    // One flag picks both words, so that the used and the free figure are asked in the same
    // vocabulary. Generation 1 uses used_capacity and free_capacity unless the model is in
    // ThreeModel; the other generations use use_capacity and remain_capacity.
    const bool longWords = inRole(model, "ThreeModel") || generation != 1;
    SpaceReading r;
    int count = 0;
    GetValLogged(CmdWord(longWords ? "use_capacity" : "used_capacity"), r.used, count);
    // Without the used figure the free one is not asked.
    if (r.used.isEmpty()) {
        // The port error is turned into text at once: gLastPortError holds one result for the
        // whole program, and the text is shown only later.
        if (gLastPortError.load() != 0) r.portText = PrtPortErrorTextOn(gPrinterHandle.load());
        return r;
    }
    GetValLogged(CmdWord(longWords ? "remain_capacity" : "free_capacity"), r.free, count);
    // An empty used figure has already returned above, so answered stands for both figures being
    // there.
    r.answered = !r.free.isEmpty();
    if (!r.answered && gLastPortError.load() != 0) r.portText = PrtPortErrorTextOn(gPrinterHandle.load());
    return r;
}

// Strict reading of the free figure: " 2048 " gives 2048, while "12K", "-1" or an unanswered query
// give nullopt, so a caller cannot take an unread figure for zero bytes.
std::optional<qint64> FilesPage::FreeFigure(const SpaceReading& r) {
    if (!r.answered) return std::nullopt;
    bool number = false;
    const qint64 free = r.free.trimmed().toLongLong(&number);
    if (!number || free < 0) return std::nullopt;
    return free;
}

QString FilesPage::FreeUnreadText(const SpaceReading& r) {
    return ::FreeUnreadText(r.answered, r.free, r.portText);
}

// Called inside a job while its port is open: it reads at once and leaves only the display for
// afterEnd. Model and generation are arguments because the callers read them before the job began.
void FilesPage::spaceLater(const PortStage& job, const QString& model, int generation) {
    const SpaceReading r = ReadSpace(model, generation);
    job.afterEnd([this, r] { ShowSpace(r); });
}

// Returns true only when the free figure was a number and has been stored and shown. The used
// figure is for display alone: one that cannot be formatted is reported and then shown as it came.
bool FilesPage::ShowSpace(const SpaceReading& r) {
    try {
        if (!r.answered) return false;
        const QString& used = r.used;
        QString usedText = used;
        QString error;
        const QString usedFormatted = FormatIntText(used, &error);
        if (!error.isEmpty())
            showInfoBox(error);
        else
            usedText = usedFormatted;

        const QString& free = r.free;
        bool ok = false;
        const qint64 freeBytes = free.trimmed().toLongLong(&ok);
        // The figure must prove to be a number before the globals are touched, so a bad answer
        // leaves the former free space and the labels as they were.
        if (!ok) {
            showInfoBox(NotANumberText(free) + QStringLiteral("\n") + text("Lang_Xfer_FreeNotUpdated"));
            return false;
        }
        // Stored ahead of the labels, so the figure is there for its other users even where the
        // labels are hidden below.
        gPrinterFreeBytes = freeBytes;
        gPrinterFreeRead = true;
        QString freeText = free;
        const QString freeFormatted = FormatIntText(free, &error);
        if (!error.isEmpty())
            showInfoBox(error);
        else
            freeText = freeFormatted;

        const QString info = SpaceInfoText(text("SpaceInfo"), freeText, usedText);
        for (const auto& [page, name] : kSpaceLabels)
            if (auto* l = find<QLabel>(page, name)) {
                l->setText(info);
                l->show();
            }
        // The loop above has just shown each label it found, so under these settings they have to
        // be hidden again after each reading.
        if ((gToolType == QLatin1String("Zelto") && gOemCo == QLatin1String("Zelto_RAVELL")) ||
            gOemCo == QLatin1String("Zelto_QUORIN"))
            HideCapacityLabels();
        return true;
    } catch (...) {
        showInfoBox(text("Lang_Word_BreakDown") + QStringLiteral(" ") +
                    CurrentExceptionText(std::current_exception()) +
                    QStringLiteral(" (ERRNO:20200525_175901)") + QStringLiteral("\n") +
                    text("Lang_Xfer_FreeNotUpdated"));
        return false;
    }
}

// Hides three of the six labels that ShowSpace fills; those of the PDF, CSV and RFID pages stay as
// they are.
void FilesPage::HideCapacityLabels() {
    for (const auto& [page, name] : {std::pair{kFont, "lblSpace_Font"}, std::pair{kFiles, "lblSpace_File"},
                                     std::pair{"pnlDFU", "lblSpace"}})
        if (auto* l = find<QLabel>(page, name)) l->hide();
}

void FilesPage::GetPPl() {
    const QString m = model();
    if (inRole(m, "PrinterLanguageQuery")) {
        // The read hook runs first, because the combo's entry and the DPL test below both follow
        // from gPrinterLanguage.
        if (m_w.readEmulation) m_w.readEmulation();
        ::cmbPPLChange();
        QComboBox* combo = c<QComboBox>(kFiles, "ComboBox2");
        const QSignalBlocker block(combo);
        TValueLists::FillComboFromList(combo,
                                       gQarnVar ? gQarnVar->Values.List(TValueLists::Protocol) : nullptr);
        // The match is case-sensitive, hence toUpper: "dpl" is looked up as "DPL". A language that
        // is not in the list gives -1, which leaves the combo with nothing chosen instead of a
        // wrong entry.
        combo->setCurrentIndex(
            combo->findText(gPrinterLanguage.toUpper(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    const bool dplFont = inRole(m, "DplFont") && gPrinterLanguage == QLatin1String("dpl");
    for (const char* n : {"fontID", "txtId", "Label44"})
        if (auto* w = find<QWidget>(kFont, n)) w->setVisible(dplFont);
}

void FilesPage::FillFileTypeList() {
    QComboBox* type = c<QComboBox>(kFiles, "cmbFileType");
    const FileTypePlan plan = PlanFileTypes(model(), hasFtn(FTNNo_Tmp_AutoTmp_SupportStyle__02_IsN));
    {
        const QSignalBlocker block(type);
        type->clear();
        // plan.items holds positions in this table: an item of 2 adds the third text. The order
        // here and the numbers from PlanFileTypes belong together.
        static const char* const kItems[] = {"cmbFileType_1", "cmbFileType_2", "cmbFileType_3"};
        for (int i : plan.items)
            type->addItem(text(kItems[i]));
        type->setCurrentIndex(-1); // nothing chosen yet
        type->setEnabled(!plan.templateOnly);
    }
    for (const char* b : kPictureButtons)
        setGroupEnabled({b}, plan.pictureButtons);
    for (const char* b : kTemplateButtons)
        setGroupEnabled({b}, plan.templateButtons);
    for (const char* b : kAutoTmpButtons)
        setGroupEnabled({b}, plan.autoTmpButtons);
    // With templates as the only kind the combo is greyed and its entry set by code. Qt emits
    // activated only for a choice of the user, so UpdateFileTypeControls is called by hand.
    if (plan.templateOnly) {
        type->setCurrentIndex(FileTypeTemplateIndex);
        UpdateFileTypeControls();
    }
    // Does nothing if the branch above has already chosen an entry; otherwise it picks the picture
    // kind.
    InitFileTypeDefault(true);
}

void FilesPage::InitFileTypeDefault(bool refresh) {
    QComboBox* type = c<QComboBox>(kFiles, "cmbFileType");
    // An existing choice is kept, so calling this again does not wipe the path the user has picked
    // for it.
    if (type->currentIndex() >= 0) return;
    {
        const QSignalBlocker block(type);
        // A list too short to hold the picture entry is left without a choice.
        type->setCurrentIndex(type->count() > FileTypeImageIndex ? FileTypeImageIndex : -1);
    }
    c<QLineEdit>(kFiles, "txtFilePath")->clear();
    if (refresh) UpdateFileTypeControls();
}

// Each call empties the path, so a file picked for one kind is not left standing for another. With
// no kind chosen (index -1) neither branch applies, and the language label and combo keep their
// state.
void FilesPage::UpdateFileTypeControls() {
    const int type = c<QComboBox>(kFiles, "cmbFileType")->currentIndex();
    const bool picture = type == FileTypeImageIndex;
    QWidget* label = c<QWidget>(kFiles, "lblPPL_File");
    QWidget* combo = c<QWidget>(kFiles, "ComboBox2");
    if (picture) {
        const bool offered = inRole(model(), "PictureLanguage");
        label->setVisible(offered);
        combo->setVisible(offered);
        if (!offered) c<QWidget>(kFiles, "cmbPPL")->hide();
    } else if (type == FileTypeTemplateIndex || type == FileTypeAutoTemplateIndex) {
        label->hide();
        combo->hide();
    }
    c<QWidget>(kFiles, "lblImageTimes")->setVisible(picture);
    c<QWidget>(kFiles, "cmbImageTimes")->setVisible(picture);
    c<QLineEdit>(kFiles, "txtFilePath")->clear();
}

// Works from gPrinterLanguage and not from the combo, so it has to come after the language has
// changed; ComboBox2Change calls it behind the write for that reason.
void FilesPage::InitTemplateEnable() {
    const bool zpl = gPrinterLanguage == QLatin1String("zpl");
    for (const char* b : kTemplateButtons)
        setGroupEnabled({b}, zpl);
    for (const char* b : kAutoTmpButtons)
        setGroupEnabled({b}, zpl);
}

void FilesPage::ComboBox2Change() {
    // The entries were read under the former language, while a later print or delete builds its
    // command for the new one, so the lists are emptied before the language is written.
    for (const char* list : {"lsbImage", "lsbTemplate", "lsbAutoTmp"})
        c<QListWidget>(kFiles, list)->clear();
    if (m_w.writeEmulation) m_w.writeEmulation(c<QComboBox>(kFiles, "ComboBox2"));
    if (inRole(model(), "TemplateLanguage")) InitTemplateEnable();
}

// ---------------------------------------------------------------- pictures

void FilesPage::DoActive_Bitmap(QObject* sender) {
    QListWidget* list = c<QListWidget>(kFiles, "lsbImage");
    const QString name = sender->objectName();
    if (name == QLatin1String("btnGetAllImage")) {
        GetImage(sender);
        return;
    }
    // The form is settled once per click and passed on, so the name check and the command built
    // from it follow the same language.
    const PictureForm form = PictureLanguageChoice(model(), gPrinterLanguage, ProtocolGen.load());
    // Deleting all works on the whole list and leaves before the test for a selected entry.
    if (name == QLatin1String("btnDelAllImage")) {
        deleteAllPictures(sender, form);
        return;
    }
    QListWidgetItem* item = selectedItem(list);
    if (!item) {
        // The port is opened and closed again, then the box.
        onPort(sender, {}, [this] { showWarnBox("msgSI"); });
        return;
    }
    if (name == QLatin1String("btnPrintImage"))
        printPicture(sender, form, item->text());
    else if (name == QLatin1String("btnDelCurImage"))
        deletePicture(sender, form, list->row(item), item->text());
}

// Taken before the job starts, so that ReadPictures uses one consistent set of form, scope and
// control bytes even if the globals change meanwhile.
FilesPage::PictureQuery FilesPage::CurrentPictureQuery() const {
    PictureQuery q;
    q.form = PictureLanguageChoice(model(), gPrinterLanguage, ProtocolGen.load());
    q.allFiles = ZplListsAllFiles(model(), ProtocolGen.load());
    q.dpl = CurrentDplBytes();
    return q;
}

FilesPage::PictureRead FilesPage::ReadPictures(const PictureQuery& q) {
    // Bytes left from an earlier exchange would be read as the start of this listing, so they are
    // dropped first.
    DrainInput();
    PictureRead r;
    r.form = q.form;
    r.answer = q.form == PictureForm::Packet ? ReadTextListing(CmdWord("bitmaps"), true)
                                             : ReadRawListing(PictureListCommand(q.form, q.allFiles, q.dpl));
    // An incomplete answer is returned unparsed; ShowPictures tells from the answer itself what
    // went wrong.
    if (!r.answer.whole()) return r;
    r.listing = ParsePictureListing(q.form, r.answer.text, q.allFiles, q.dpl);
    // A printer-language answer that its form does not take is no list.
    if (q.form != PictureForm::Packet && !r.listing.read) r.answer = ListingAnswer::garbage();
    return r;
}

// The flag drops first and comes back only with a parsed listing. An answer that is not whole
// leaves the old entries in view, with a box unless `tell` is false.
void FilesPage::ShowPictures(const PictureRead& r, bool tell) {
    ImageListRead = false;
    if (!r.answer.whole()) {
        if (tell) ShowListingNotRead(StoredList::Pictures, r.answer);
        return;
    }
    if (r.form == PictureForm::Zpl) c<QTreeWidget>(kFont, "lvFonts")->clear();
    QListWidget* list = c<QListWidget>(kFiles, "lsbImage");
    list->clear();
    list->addItems(r.listing.entries);
    ImageListRead = r.listing.read;
}

void FilesPage::GetImage(QObject* button) {
    QAbstractButton* getAll = c<QAbstractButton>(kFiles, "btnGetAllImage");
    if (button != getAll) return;
    // Cleared before the job as well: if the port does not open, ShowPictures is not reached and
    // the flag must not vouch for the old list.
    ImageListRead = false;
    const PictureQuery q = CurrentPictureQuery();
    onPort(getAll, [this, q](const PortStage& job) {
        const PictureRead r = ReadPictures(q);
        job.afterEnd([this, r] { ShowPictures(r); });
    });
}

void FilesPage::printPicture(QObject* sender, PictureForm form, const QString& name) {
    const bool raw = form != PictureForm::Packet;
    if (!namesFit({name}, raw)) return;
    // The raw bytes are finished before the job, so the worker only writes them. The packet form
    // needs none, as SendDoArgText takes the name itself.
    const QByteArray bytes =
        raw ? Codepage::toAnsi(PicturePrintText(form, name, CurrentDplBytes())) : QByteArray();
    onPort(sender, [this, raw, bytes, name](const PortStage& job) {
        int r = 0;
        if (raw) {
            r = PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
            // This branch writes straight to the port, so its result is put into gLastPortError by
            // hand.
            gLastPortError = r;
        } else {
            r = SendDoArgText(CmdWord("print"), CmdWord("bitmaps"), name);
        }
        if (r != 0) job.afterEnd([this] { showWriteError(); });
    });
}

// Raw lines one by one; the number of lines written before the first failure.
static int sendRawLines(const QStringList& lines) {
    int sent = 0;
    for (QString line : lines) {
        // Stopping at the first failure makes the count tell which lines went out: of four lines
        // with the third failing, 2 is returned and exactly the first two were written.
        if (SendRaw(line) != 0) break;
        ++sent;
    }
    return sent;
}

// True means that the command was written, not that the printer carried it out: the answer is read
// to get it out of the input, and its text is not judged. With readAnswer false the answer is left
// to the caller.
bool FilesPage::deleteOnPort(const QByteArray& kind, const QString& name, bool readAnswer) {
    if (SendDoArgText(CmdWord("delete"), kind, name) != 0) return false;
    if (readAnswer) {
        QString answer;
        ReadAllTextExist(answer);
    }
    return true;
}

void FilesPage::deletePicture(QObject* sender, PictureForm form, int row, const QString& name) {
    const bool raw = form != PictureForm::Packet;
    if (!namesFit({name}, raw)) return;
    const QStringList lines = raw ? PictureDeleteLines(form, name, CurrentDplBytes()) : QStringList();
    // Only these two forms read the storage again after a single delete; the others just lose
    // their entry from the list.
    const bool figures = form == PictureForm::Zpl || form == PictureForm::Packet;
    const QString m = model();
    const int generation = ProtocolGen.load();
    onPort(sender, [=, this](const PortStage& job) {
        // One written line is the only success of the raw forms: a count of 0, from a failed write
        // or from no line at all, ends in the error box.
        const bool written = raw ? sendRawLines(lines) == 1 : deleteOnPort(CmdWord("bitmaps"), name, true);
        if (!written) return job.afterEnd([this] { showWriteError(); });
        // The storage query needs the port and so runs inside the job; the removal touches a
        // widget and waits for afterEnd.
        if (figures) spaceLater(job, m, generation);
        job.afterEnd([this, row, name] { removeEntry(c<QListWidget>(kFiles, "lsbImage"), row, name); });
    });
}

void FilesPage::deleteAllPictures(QObject* sender, PictureForm form) {
    const QStringList names = itemTexts(c<QListWidget>(kFiles, "lsbImage"));
    if (names.isEmpty()) {
        onPort(sender, {}); // the port is opened and closed, nothing is sent
        return;
    }
    const bool raw = form != PictureForm::Packet;
    if (!namesFit(names, raw)) return;
    const QStringList lines = raw ? PictureDeleteAllLines(form, names, CurrentDplBytes()) : QStringList();
    const QString m = model();
    const int generation = ProtocolGen.load();
    onPort(sender, [=, this](const PortStage& job) {
        // Entries whose delete went out leave the list; the others stay.
        int deleted = 0;
        bool complete = true;
        // These two forms delete everything with a single line, so it is all or nothing: deleted
        // becomes the full count or 0.
        if (form == PictureForm::Zpl || form == PictureForm::Epl) {
            complete = sendRawLines(lines) == 1;
            deleted = complete ? int(names.size()) : 0;
        } else if (raw) {
            // Here each name has a line of its own, so the lines written are also the leading
            // entries to drop. With five names and a failure at the fourth, 3 entries leave the
            // list and 2 stay.
            deleted = sendRawLines(lines);
            complete = deleted == names.size();
        } else {
            for (const QString& n : names) {
                // A cancel is looked at between two names, so a delete that has begun still gets
                // its answer read.
                if (job.cancelled() || !deleteOnPort(CmdWord("bitmaps"), n, true)) {
                    complete = false;
                    break;
                }
                ++deleted;
            }
        }
        // The deletes went out in list order from the top, so taking row 0 `deleted` times removes
        // just those entries.
        job.afterEnd([this, deleted] {
            QListWidget* list = c<QListWidget>(kFiles, "lsbImage");
            for (int i = 0; i < deleted; ++i)
                delete list->takeItem(0);
        });
        if (!complete) {
            // A cancel is no failure and gets no box; the entries deleted before it have been
            // queued for removal above.
            if (!job.cancelled()) job.afterEnd([this] { showWriteError(); });
            return;
        }
        spaceLater(job, m, generation);
        job.afterEnd([this] { c<QListWidget>(kFiles, "lsbImage")->clear(); });
    });
}

// ---------------------------------------------------------------- fonts

FilesPage::FontQuery FilesPage::CurrentFontQuery() const {
    FontQuery q;
    // The DPL font commands need both, a model of the role and DPL as the current language;
    // otherwise the fonts are read as a packet listing.
    q.dpl = inRole(model(), "FontDplModels") && gPrinterLanguage == QLatin1String("dpl");
    q.dplBytes = CurrentDplBytes();
    return q;
}

FilesPage::FontRead FilesPage::ReadFonts(const FontQuery& q) {
    FontRead r;
    r.query = q;
    DrainInput();
    r.answer =
        q.dpl ? ReadRawListing(DplFontListCommand(q.dplBytes)) : ReadTextListing(CmdWord("fonts"), false);
    return r;
}

// Parsing happens here and not in ReadFonts, as the rows take the page's memory captions.
// FontListRead turns true only once the answer has become rows; until then the old tree stays.
void FilesPage::ShowFonts(const FontRead& r, bool tell) {
    FontListRead = false;
    ListingAnswer answer = r.answer;
    std::optional<QVector<FontRow>> rows;
    if (answer.whole()) {
        if (r.query.dpl)
            rows = ParseDplFonts(answer.text, r.query.dplBytes, FontMemFlashText());
        else
            rows = ParsePacketFonts(answer.text, ProtocolGen.load(), FontMemRamText(), FontMemFlashText());
        if (!rows) answer = ListingAnswer::garbage(); // a DPL answer without its storage line
    }
    // Tested a second time because the parser may just have turned a whole answer into garbage.
    // Past this point rows holds a value, so it can be dereferenced below.
    if (!answer.whole()) {
        if (tell) ShowListingNotRead(StoredList::Fonts, answer);
        return;
    }
    c<QTreeWidget>(kFont, "lvFonts")->clear();
    FontListRead = true;
    fillFontRows(*rows);
    // A debugging aid: with gDebugAnswer set, a packet listing gets one flash row that the printer
    // did not name.
    if (gDebugAnswer && !r.query.dpl) fillFontRows({{FontMemFlashText(), QStringLiteral("SIMSUN.TTF")}});
}

void FilesPage::btnGetAllFontClick() {
    const FontQuery q = CurrentFontQuery();
    onPort(c<QAbstractButton>(kFont, "btnGetAllFont"), [this, q](const PortStage& job) {
        const FontRead r = ReadFonts(q);
        job.afterEnd([this, r] { ShowFonts(r); });
    });
}

// Column 0 is the memory caption and column 1 the name; the delete and sample code reads them back
// by these numbers. Rows are added to what is there, so ShowFonts clears the tree first.
void FilesPage::fillFontRows(const QVector<FontRow>& rows) {
    QTreeWidget* tree = c<QTreeWidget>(kFont, "lvFonts");
    for (const FontRow& r : rows)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{r.memory, r.name}));
}

void FilesPage::DoActive_Fonts(QObject* sender) {
    QTreeWidget* tree = c<QTreeWidget>(kFont, "lvFonts");
    const bool one = sender->objectName() == QLatin1String("btnDeleteCurFont");
    if (one && !selectedRow(tree)) {
        showInfoBox(text("msgSF"));
        return;
    }
    const bool dpl = inRole(model(), "FontDplModels") && gPrinterLanguage == QLatin1String("dpl");
    if (one) {
        if (dpl) return DeleteFontByStandard(sender);
        if (!askOkCancel(text("SLang_msgDeleteCurFontTip"))) return;
        // Looked up again after the question: the box runs an event loop in which the tree can
        // change, so the row tested above may be gone.
        QTreeWidgetItem* row = selectedRow(tree);
        if (!row) return;
        const QString name =
            FontDeletePrefix(ProtocolGen.load(), row->text(0), FontMemRamText()) + row->text(1);
        if (!namesFit({name}, false)) return;
        // The index is kept and not the pointer, which would dangle if the tree were refilled
        // before the job ends. For an index out of range topLevelItem gives null, and deleting
        // null does nothing.
        const int index = tree->indexOfTopLevelItem(row);
        const QString m = model();
        const int generation = ProtocolGen.load();
        onPort(sender, [=, this](const PortStage& job) {
            if (!deleteOnPort(CmdWord("fonts"), name, true))
                return job.afterEnd([this] { showWriteError(); });
            job.afterEnd([this, index] { delete c<QTreeWidget>(kFont, "lvFonts")->topLevelItem(index); });
            spaceLater(job, m, generation);
        });
        return;
    }
    if (tree->topLevelItemCount() == 0) {
        onPort(sender, {}); // the port is opened and closed, nothing is sent
        return;
    }
    if (dpl) return DeleteAllFontByStandard(sender);
    if (!askOkCancel(text("SLang_msgDeleteAllFontTip"))) return;
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = tree->topLevelItem(i);
        names << FontDeletePrefix(ProtocolGen.load(), row->text(0), FontMemRamText()) + row->text(1);
    }
    if (!namesFit(names, false)) return;
    const QString m = model();
    const int generation = ProtocolGen.load();
    onPort(sender, [=, this](const PortStage& job) {
        // From the last row to the first, so each removal leaves the lower indexes valid. With
        // rows 0, 1 and 2 and a failure at 1, row 2 goes and rows 0 and 1 stay where they were.
        for (int i = int(names.size()) - 1; i >= 0; --i) {
            // A cancel between two fonts ends the job without the storage reading; removals queued
            // so far still take place.
            if (job.cancelled()) return;
            if (!deleteOnPort(CmdWord("fonts"), names.at(i), true))
                return job.afterEnd([this] { showWriteError(); });
            job.afterEnd([this, i] { delete c<QTreeWidget>(kFont, "lvFonts")->takeTopLevelItem(i); });
        }
        spaceLater(job, m, generation);
    });
}

void FilesPage::DeleteFontByStandard(QObject* sender) {
    QTreeWidget* tree = c<QTreeWidget>(kFont, "lvFonts");
    QTreeWidgetItem* row = selectedRow(tree);
    if (!row || !namesFit({row->text(1)}, true)) {
        onPort(sender, {}); // the port is opened and closed, nothing is sent
        return;
    }
    // The DPL line is built from the name column alone, without the memory prefix that the packet
    // delete puts in front.
    const QString line = DplFontDeleteLine(row->text(1), CurrentDplBytes());
    const int index = tree->indexOfTopLevelItem(row);
    const QString m = model();
    const int generation = ProtocolGen.load();
    onPort(sender, [=, this](const PortStage& job) {
        QString answer;
        // The reply is taken in so that it does not wait in the input for the storage query. Only
        // a failed exchange counts as an error; the reply's text is not looked at.
        if (SendRawAndReadText(line, answer) != 0) return job.afterEnd([this] { showWriteError(); });
        job.afterEnd([this, index] { delete c<QTreeWidget>(kFont, "lvFonts")->topLevelItem(index); });
        spaceLater(job, m, generation);
    });
}

void FilesPage::DeleteAllFontByStandard(QObject* sender) {
    QTreeWidget* tree = c<QTreeWidget>(kFont, "lvFonts");
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        names << tree->topLevelItem(i)->text(1);
    if (!namesFit(names, true)) {
        onPort(sender, {});
        return;
    }
    const DplBytes dpl = CurrentDplBytes();
    const QString m = model();
    const int generation = ProtocolGen.load();
    onPort(sender, [=, this](const PortStage& job) {
        for (const QString& n : names) {
            if (job.cancelled()) return;
            QString answer;
            if (SendRawAndReadText(DplFontDeleteLine(n, dpl), answer) != 0)
                return job.afterEnd([this] { showWriteError(); });
            // The fonts are deleted from the top down, so by the time each queued removal runs,
            // its font is the first row.
            job.afterEnd([this] { delete c<QTreeWidget>(kFont, "lvFonts")->takeTopLevelItem(0); });
        }
        job.afterEnd([this] { c<QTreeWidget>(kFont, "lvFonts")->clear(); });
        spaceLater(job, m, generation);
    });
}

void FilesPage::lvFontsClick() {
    // The button is usable only while a row is marked, the same condition under which
    // btnTestFontClick finds a font.
    if (auto* test = find<QWidget>(kFont, "btnTestFont"))
        test->setEnabled(selectedRow(c<QTreeWidget>(kFont, "lvFonts")) != nullptr);
}

void FilesPage::btnTestFontClick() {
    const QString sample = c<QTextEdit>(kFont, "rtTestText")->toPlainText();
    if (sample.trimmed().isEmpty()) return;
    QTreeWidgetItem* row = selectedRow(c<QTreeWidget>(kFont, "lvFonts"));
    if (!row) return;
    // All that the sample needs from the page is copied here, because BuildFontSample runs in the
    // job and must not reach into widgets.
    FontSampleInput in;
    in.model = model();
    in.language = gPrinterLanguage;
    in.generation = ProtocolGen.load();
    in.name = row->text(1);
    in.memory = row->text(0);
    in.ramCaption = FontMemRamText();
    in.text = sample;
    // This combo is searched in the whole window and not on the Font page; without it the input
    // keeps its default character set.
    if (auto* charSet = m_w.find<QComboBox>(QStringLiteral("cmbCharSet"))) {
        in.charSetIndex = charSet->currentIndex();
        in.charSetCaption = charSet->currentText();
    }
    in.charSetList = m_w.charSetList;
    in.dpl = CurrentDplBytes();
    // The printer's language may have changed since the page was opened: it
    // is read again on the open port and decides the sample's form.
    std::function<std::optional<QString>()> readLanguage;
    if (m_w.emulationReader) readLanguage = m_w.emulationReader();
    struct Outcome {
        bool asked = false; // the port opened and the language was asked
        std::optional<QString> language;
        bool refused = false; // a text the form cannot carry: nothing sent
        // Starts true, so that a port that did not open or a refused text does not bring the write
        // error from the end function.
        bool written = true;
    };
    // The job writes it and the end function reads it; shared ownership keeps it alive until both
    // are gone.
    auto out = std::make_shared<Outcome>();
    onPort(
        find<QAbstractButton>(kFont, "btnTestFont"),
        [in, readLanguage, out](const PortStage&) {
            out->asked = true;
            if (readLanguage) out->language = readLanguage();
            FontSampleInput sample = in;
            // A language that could not be read leaves the one taken at the click in force.
            if (out->language) sample.language = *out->language;
            const QByteArray bytes = BuildFontSample(sample);
            if (bytes.isEmpty()) {
                out->refused = true;
                return;
            }
            out->written =
                PrtWriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())) == 0;
        },
        [this, out] {
            // Skipped when the port did not open. Otherwise the optional is passed on even when
            // empty, so the hook has to cope with a language that was not read.
            if (out->asked && m_w.applyEmulation) m_w.applyEmulation(out->language);
            if (out->refused)
                ShowBox(MsgIcon::Error, gErrTitle, text("Lang_Xfer_SampleQuote"));
            else if (!out->written)
                showWriteError();
        });
}

void LimitTestText(QTextEdit* edit) {
    const QString t = edit->toPlainText();
    if (t.size() <= kTestTextMax) return;
    // setPlainText emits textChanged, which connectControls has wired to this very function; the
    // block keeps the cut from calling it again.
    const QSignalBlocker block(edit);
    edit->setPlainText(t.left(kTestTextMax));
    // Setting the text puts the cursor at the start, where the next typed letter would land, so it
    // is moved back behind the text.
    edit->moveCursor(QTextCursor::End);
}

void FilesPage::SelectCurrentFontId() {
    QComboBox* memory = c<QComboBox>(kFont, "cmbFontID");
    const int i = memory->findText(FontMemFlashText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A combo without the flash caption keeps the entry it had.
    if (i >= 0) memory->setCurrentIndex(i);
}

// The path reaches the field only after both name checks have passed, so a refused font leaves the
// former path in place.
void FilesPage::Button2Click() {
    QFileDialog dialog(m_w.window);
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt takes the patterns from inside the parentheses; the part in front is only the caption.
    dialog.setNameFilter(QStringLiteral("*.ttf,*.prtf,*.fnt (*.ttf *.prtf *.fnt)"));
    if (notifier().execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    const QString name = QFileInfo(path).fileName();
    if (!FontFileNameFits(name)) {
        QString message = text("Lang_Word_FileNameLenMax");
        // The message carries %s as the place of the limit; a text without it gives -1 and is
        // shown unchanged.
        const int at = message.indexOf(QLatin1String("%s"));
        if (at >= 0) message.replace(at, 2, QStringLiteral("31"));
        ShowBox(MsgIcon::Error, gErrTitle, message);
        return;
    }
    // The check hands back the reason for a refusal, so an empty text means that the name is
    // accepted.
    const QString refused = CheckAsciiFileName(name);
    if (!refused.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, refused);
        return;
    }
    c<QLineEdit>(kFont, "txtFilePath_F")->setText(path);
}

// ---------------------------------------------------------------- templates and CSV

void FilesPage::fillTemplateList(QListWidget* list, const QString& answer) {
    list->clear();
    list->addItems(ParseTemplateListing(answer, naming()));
}

void FilesPage::DoActive_Label(QObject* sender) {
    const QString name = sender->objectName();
    // Listing and deleting all need no selection and leave before the test; printing and deleting
    // one entry come after it.
    if (name == QLatin1String("btnGetAllTmp")) return ListTemplates(sender);
    if (name == QLatin1String("btnDelAllTmp")) return DeleteAllTemplates(sender);
    if (!selectedItem(c<QListWidget>(kFiles, "lsbTemplate"))) {
        // The port is opened and closed again, then the box.
        onPort(sender, {}, [this] { showWarnBox("msgSM"); });
        return;
    }
    if (name == QLatin1String("btnPrintTmp"))
        PrintTemplate(sender);
    else if (name == QLatin1String("btnDelCurTmp"))
        DeleteSelectedTemplate(sender);
}

void FilesPage::DoActive_AutoTmp(QObject* sender) {
    const QString name = sender->objectName();
    if (name == QLatin1String("btnGetAutoTmp")) return ListAutoTemplates(sender);
    // The switch concerns the printer and not one template, so it too is handled before the
    // selection is looked at.
    if (name == QLatin1String("btnSwitchAutoform")) return ToggleAutoformSwitch(sender);
    if (!selectedItem(c<QListWidget>(kFiles, "lsbAutoTmp"))) {
        onPort(sender, {}, [this] { showWarnBox("msgSM"); });
        return;
    }
    if (name == QLatin1String("btnPrintAutoTmp"))
        PrintAutoTemplate(sender);
    else if (name == QLatin1String("btnDeleteAutoTmp"))
        DeleteSelectedAutoTemplate(sender);
}

ListingAnswer FilesPage::ReadTemplates() {
    DrainInput();
    return ReadTextListing(CmdWord("labels"), true);
}

void FilesPage::ShowTemplates(const ListingAnswer& answer) {
    // An answer that is not whole leaves the old entries in the list.
    if (!answer.whole()) return ShowListingNotRead(StoredList::Templates, answer);
    fillTemplateList(c<QListWidget>(kFiles, "lsbTemplate"), answer.text);
}

void FilesPage::ListTemplates(QObject* sender) {
    onPort(sender, [this](const PortStage& job) {
        const ListingAnswer answer = ReadTemplates();
        job.afterEnd([this, answer] { ShowTemplates(answer); });
    });
}

// Decides whether the switch is handled as a word under its name or as a number in a byte
// parameter. Reading and toggling both ask here, so they use the same way.
bool FilesPage::switchIsText() const {
    return !ValueLists::NumericRule(valueContext());
}

// Taken before the job, so the whole exchange works with one access value and one on value.
FilesPage::AutoQuery FilesPage::CurrentAutoQuery() const {
    AutoQuery q;
    q.switchIsText = switchIsText();
    q.access = uint8_t(gNotFactory);
    q.onValue = ValueLists::GetOnValue(valueContext());
    return q;
}

FilesPage::AutoRead FilesPage::ReadAutoTemplates(const AutoQuery& q) {
    DrainInput();
    AutoRead r;
    r.list = ReadTextListing(CmdWord("autoform"), true);
    // The switch is asked only beside templates the printer named.
    if (!r.list.whole() || r.list.text.isEmpty()) return r;
    if (q.switchIsText) {
        QString answer;
        GetVal(CmdWord("autoform_switch"), answer);
        // No answer has to stay apart from off: `on` is false in both cases, and only switchRead
        // lets ShowAutoTemplates tell them apart.
        r.switchRead = !answer.isEmpty();
        r.on = answer == QLatin1String("on");
    } else {
        uint8_t ok = 0, value = 0;
        GetKeyByte(kvtByte, ok, q.access, ParamIds::AutoTemplateSwitch, value, false);
        r.switchRead = ok == 1;
        // Compared as decimal text: if the on value is "1", a byte of 1 counts as on and a byte of
        // 0 or 2 as off.
        r.on = QString::number(value) == q.onValue;
    }
    return r;
}

void FilesPage::ShowAutoTemplates(const AutoRead& r) {
    if (!r.list.whole()) return ShowListingNotRead(StoredList::AutoTemplates, r.list);
    QListWidget* list = c<QListWidget>(kFiles, "lsbAutoTmp");
    // With no templates the switch was not asked, so only the list is emptied and the caption
    // stays.
    if (r.list.text.isEmpty()) {
        list->clear();
        return;
    }
    fillTemplateList(list, r.list.text);
    // A switch that did not answer keeps the caption it had.
    if (r.switchRead)
        c<QAbstractButton>(kFiles, "btnSwitchAutoform")
            ->setText(r.on ? AutoformOnCaption() : AutoformOffCaption());
}

void FilesPage::ListAutoTemplates(QObject* sender) {
    const AutoQuery q = CurrentAutoQuery();
    onPort(sender, [this, q](const PortStage& job) {
        const AutoRead r = ReadAutoTemplates(q);
        job.afterEnd([this, r] { ShowAutoTemplates(r); });
    });
}

void FilesPage::ToggleAutoformSwitch(QObject* sender) {
    const bool gen1 = ProtocolGen.load() == 1;
    // Generation 1 takes the unlock and the save without asking the function table; other
    // generations need the matching entry. The unlock is also left out when gNotFactory is not 0.
    const bool unlock = gNotFactory == 0 && (gen1 || hasFtn(FTNNo_DO_unlock_para__01_IsY));
    const bool save = gen1 || hasFtn(FTNNo_DO_DO_save_param_zone__01_IsY);
    const bool drain = hasFtn(FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY);
    const uint8_t access = uint8_t(gNotFactory);
    // The present state is taken from the button: with the on caption showing, the press turns the
    // switch off, and with another text it turns it on. The caption must therefore follow the
    // printer.
    const bool turnOn = c<QAbstractButton>(kFiles, "btnSwitchAutoform")->text() != AutoformOnCaption();
    const ValueListContext vc = valueContext();
    const QString value = turnOn ? ValueLists::GetOnValue(vc) : ValueLists::GetOffValue(vc);
    // This local hides the method text() for the rest of the function, so captions and messages
    // below come through other methods.
    const bool text = switchIsText();
    onPort(sender, [=, this](const PortStage& job) {
        bool failed = false;
        uint8_t ok = 0;
        // The right side of |= is evaluated in any case, so a failed unlock does not stop the
        // write or the save; failures are only gathered for one box at the end.
        if (unlock) failed |= SendDoCmd(2, ok, KeyCmdParts().UnlockPara, false) != 0;
        // The numeric way sends value.toInt(), which is 0 for a text that is no number, so the
        // value has to suit the kind that switchIsText found.
        const int written =
            text ? SendSetValLower(CmdWord("autoform_switch"), value.toLatin1())
                 : SetKeyByte(kvtByte, ok, access, ParamIds::AutoTemplateSwitch, value.toInt());
        failed |= written != 0;
        if (save) failed |= SendDoCmd(2, ok, KeyCmdParts().SaveParamZone, false) != 0;
        if (drain) DrainInput();
        job.afterEnd([this, written, turnOn, failed] {
            // The caption follows the write alone: if the write went through and the save failed,
            // the new caption appears together with the error box.
            if (written == 0)
                c<QAbstractButton>(kFiles, "btnSwitchAutoform")
                    ->setText(turnOn ? AutoformOnCaption() : AutoformOffCaption());
            if (failed) showWriteError();
        });
    });
}

void FilesPage::printEntry(QObject* sender, const QByteArray& kind, QListWidget* list) {
    QListWidgetItem* item = selectedItem(list);
    if (!item) return;
    // The list may show a name in another form than the printer uses, so it is converted back
    // before the check and the command.
    const QString name = TemplateNameToPrinter(item->text(), naming());
    if (!namesFit({name}, false)) return;
    onPort(sender, [this, kind, name](const PortStage& job) {
        if (SendDoArgText(CmdWord("print"), kind, name) != 0) job.afterEnd([this] { showWriteError(); });
    });
}

void FilesPage::deleteEntry(QObject* sender, const QByteArray& kind, QListWidget* list) {
    QListWidgetItem* item = selectedItem(list);
    if (!item) return;
    // Two forms of one name are kept: entry is the text in the list, by which removeEntry finds
    // the row again, and name is the form sent to the printer.
    const QString entry = item->text();
    const int row = list->row(item);
    const QString name = TemplateNameToPrinter(entry, naming());
    if (!namesFit({name}, false)) return;
    const QString m = model();
    const int generation = ProtocolGen.load();
    onPort(sender, [=, this](const PortStage& job) {
        if (!deleteOnPort(kind, name, true)) return job.afterEnd([this] { showWriteError(); });
        spaceLater(job, m, generation);
        job.afterEnd([list, row, entry] { removeEntry(list, row, entry); });
    });
}

void FilesPage::PrintTemplate(QObject* sender) {
    printEntry(sender, CmdWord("labels"), c<QListWidget>(kFiles, "lsbTemplate"));
}

void FilesPage::DeleteSelectedTemplate(QObject* sender) {
    deleteEntry(sender, CmdWord("labels"), c<QListWidget>(kFiles, "lsbTemplate"));
}

void FilesPage::DeleteAllTemplates(QObject* sender) {
    QListWidget* list = c<QListWidget>(kFiles, "lsbTemplate");
    QStringList names;
    for (const QString& n : itemTexts(list))
        names << TemplateNameToPrinter(n, naming());
    // An empty list passes this check; the job then sends no delete and only reads the storage.
    if (!namesFit(names, false)) return;
    const QString m = model();
    const int generation = ProtocolGen.load();
    onPort(sender, [=, this](const PortStage& job) {
        for (const QString& n : names) {
            if (job.cancelled()) return;
            if (!deleteOnPort(CmdWord("labels"), n, true)) return job.afterEnd([this] { showWriteError(); });
            // One removal is queued per delete, in list order. A failure at the third of five
            // templates thus leaves the last three in the list.
            job.afterEnd([list] { delete list->takeItem(0); });
        }
        spaceLater(job, m, generation);
        job.afterEnd([list] { list->clear(); });
    });
}

void FilesPage::PrintAutoTemplate(QObject* sender) {
    printEntry(sender, CmdWord("autoform"), c<QListWidget>(kFiles, "lsbAutoTmp"));
}

void FilesPage::DeleteSelectedAutoTemplate(QObject* sender) {
    deleteEntry(sender, CmdWord("autoform"), c<QListWidget>(kFiles, "lsbAutoTmp"));
}

ListingAnswer FilesPage::ReadCsvFiles() {
    return ReadTextListing(CmdWord("csv_file"), false);
}

void FilesPage::ShowCsvFiles(const ListingAnswer& answer) {
    if (!answer.whole()) return ShowListingNotRead(StoredList::Csv, answer);
    QListWidget* list = c<QListWidget>(kCsv, "lvCSV");
    list->clear();
    // Splitting an empty text would give one empty entry and not none, so an empty listing stops
    // after the clear.
    if (answer.text.isEmpty()) return;
    list->addItems(answer.text.split(QLatin1Char(',')));
}

void FilesPage::btnGetCSVClick(QObject* sender) {
    QListWidget* list = c<QListWidget>(kCsv, "lvCSV");
    const QString name = sender->objectName();
    // The printer's answer is read before the rest is dropped: left pending
    // it would become the answer of the storage query that follows.
    auto deleteCsv = [](const QString& entry) {
        if (!deleteOnPort(CmdWord("csv_file"), entry, true)) return false;
        // Drops what may follow the answer that was just read. Without a device object this is
        // skipped, and the delete still counts as done.
        if (gQarnVar && gQarnVar->DevPrt) gQarnVar->DevPrt->DrainInput(0);
        return true;
    };
    const QString m = model();
    const int generation = ProtocolGen.load();
    // The CSV jobs all pass true as the last argument of onPort and so ask for the delayed close,
    // which the other jobs here leave at its default.
    if (name == QLatin1String("btnGetCSV")) {
        onPort(
            sender,
            [this](const PortStage& job) {
                const ListingAnswer answer = ReadCsvFiles();
                job.afterEnd([this, answer] { ShowCsvFiles(answer); });
            },
            {}, true);
    } else if (name == QLatin1String("btnDeleteAllCSV")) {
        const QStringList entries = itemTexts(list);
        if (entries.isEmpty() || !namesFit(entries, false)) {
            onPort(sender, {}, {}, true); // the port is opened and closed, nothing is sent
            return;
        }
        onPort(
            sender,
            [=, this](const PortStage& job) {
                for (const QString& e : entries) {
                    // A cancel leaves the remaining entries in the list and skips the storage
                    // reading.
                    if (job.cancelled()) return;
                    if (!deleteCsv(e)) return job.afterEnd([this] { showWriteError(); });
                    job.afterEnd([list] { delete list->takeItem(0); });
                }
                job.afterEnd([list] { list->clear(); });
                spaceLater(job, m, generation);
            },
            {}, true);
    } else if (name == QLatin1String("btnDeleteCSV")) {
        QListWidgetItem* item = selectedItem(list);
        // The null test comes first, so the name is read only from an entry that exists; an unfit
        // name has already brought its box from namesFit.
        if (!item || !namesFit({item->text()}, false)) {
            onPort(sender, {}, {}, true);
            return;
        }
        // Text and row are copied because a refill of the list could delete the item while the job
        // runs.
        const QString entry = item->text();
        const int row = list->row(item);
        onPort(
            sender,
            [=, this](const PortStage& job) {
                if (!deleteCsv(entry)) return job.afterEnd([this] { showWriteError(); });
                job.afterEnd([list, row, entry] { removeEntry(list, row, entry); });
                spaceLater(job, m, generation);
            },
            {}, true);
    }
}
