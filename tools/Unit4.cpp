/*
 * Edits one list of identity entries in a dialog. The title from SetTexts() selects the list
 * through ListKind(), so SetTexts() has to come before the dialog is shown. FormShow() loads that
 * list, sorted, into the list box, which is the working copy from then on. Adding and deleting
 * change the box first and then call saveList(), handing it the earlier entries so that a failed
 * save can be undone.
 */
#include "tools/Unit4.h"

#include "app/mdlConstLangV.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "tools/IdentityPlan.h"
#include "tools/ToolServices.h"

#include "ui_Unit4.h"

#include <QListWidget>

namespace {

// Pairs a row label with the list its text selects. m_labels uses the same index as this table, so
// a new row here needs a larger m_labels too.
struct TitledList {
    const char* label;
    PickListKind kind;
};
// The order in which the title is compared with the row labels.
constexpr std::array<TitledList, 7> kTitledLists = {{
    {"lblFactoryName", PickListKind::Makers},
    {"lblHeadFilmManuFacturerName", PickListKind::HeadMakers},
    {"lblScreenName", PickListKind::ScreenNames},
    {"lblModelName", PickListKind::ModelNames},
    {"lblHeadModel", PickListKind::HeadModels},
    {"lblAssetNumber", PickListKind::AssetNumbers},
    {"lblDeviceName", PickListKind::DeviceNames},
}};

const QString kExists = QStringLiteral("添加的项目已存在！");
const QString kAskDelete = QStringLiteral("是否确定删除？");

} // namespace

int InsertSorted(QStringList& list, const QString& text) {
    int row = 0;
    // The <= steps past equal entries: "b" going into "a", "B", "c" passes "a" and "B", stops at
    // "c" and lands in row 2.
    while (row < list.size() && QString::compare(list[row], text, Qt::CaseInsensitive) <= 0)
        ++row;
    list.insert(row, text);
    return row;
}

TForm4::TForm4(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm4>()) {
    ui->setupUi(this);
    // Wraps each handler so that accept() follows it. A handler that returns early, for example on
    // an empty text or a declined question, therefore closes the dialog as well.
    auto click = [this](QPushButton* b, void (TForm4::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] {
            SlotGuard(QStringLiteral("20200303_100101"), [&] { (this->*fn)(); });
            // Every button carries the modal result OK.
            accept();
        });
    };
    click(ui->btnIPOK, &TForm4::btnIPOKClick);
    click(ui->Button1, &TForm4::Button1Click);
    click(ui->Button2, &TForm4::Button2Click);
    click(ui->Button3, &TForm4::Button3Click);
    FormCreate();
}

// Defined here, where ui_Unit4.h makes Ui::TForm4 a complete type; the unique_ptr cannot delete it
// from the header's forward declaration.
TForm4::~TForm4() = default;

void TForm4::SetTexts(const QString& title, const QString& maker) {
    m_title = title;
    m_maker = maker;
}

// Reads the label texts once, during construction. A later title must equal one of these texts
// exactly, or ListKind() falls back to the printer names.
void TForm4::FormCreate() {
    for (size_t i = 0; i < kTitledLists.size(); ++i)
        m_labels[i] = IdentityLabel(kTitledLists[i].label);
    ApplyLanguage();
}

void TForm4::ApplyLanguage() {
    auto t = [](const char* key) { return ToolText(QString::fromLatin1(key)); };
    ui->gpbLanguage->setTitle(t("lblNewAddition"));
    ui->btnIPOK->setText(t("lblNewAddition"));
    ui->Button1->setText(t("FormScreen_btnDel"));
    ui->Button2->setText(t("lblDeleteAll"));
    ui->Button3->setText(t("FormRTC_btnClose"));
    ApplyLanguageFont(this);
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading on show, not in the constructor, lets the dialog follow the latest SetTexts() and
    // pick up the list as it is now.
    SlotGuard(QStringLiteral("20200303_100101"), [this] { FormShow(); });
}

PickListKind TForm4::ListKind() const {
    // The first match decides: if two labels had the same text, the earlier row of the table would
    // win.
    for (size_t i = 0; i < kTitledLists.size(); ++i)
        if (m_title == m_labels[i]) return kTitledLists[i].kind;
    return PickListKind::PrinterNames;
}

QListWidget* TForm4::ListBox() const {
    return ui->ListBox1;
}

QStringList TForm4::Entries() const {
    QStringList out;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        out << ui->ListBox1->item(i)->text();
    return out;
}

void TForm4::setEntries(const QStringList& entries) {
    ui->ListBox1->clear();
    ui->ListBox1->addItems(entries);
}

void TForm4::FormShow() {
    setWindowTitle(FillFirst(ToolText(QStringLiteral("Lang_Tool_PickListTitle")), m_title));
    const PickLists lists = PickLists::Current();
    const PickListKind kind = ListKind();
    const QStringList loaded =
        kind == PickListKind::PrinterNames ? lists.printerNames(m_maker) : lists.lines(kind);
    QStringList sorted;
    // Entries go in one by one through InsertSorted(), which gives the box the order that
    // btnIPOKClick() relies on when it inserts a new entry.
    for (const QString& e : ApplyLeadingBlankRule(loaded))
        InsertSorted(sorted, e);
    setEntries(sorted);
}

// Saves what the list box holds at this moment, so callers change the box first and pass the
// entries from before the change.
bool TForm4::saveList(const QStringList& before) {
    const PickListKind kind = ListKind();
    QString failed;
    if (PickLists::Current().save(kind, Entries(), m_maker, &failed)) return true;
    // The old entries return before the error box opens, so the list behind it already shows the
    // state before the change.
    setEntries(before);
    ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Word_FileNotSaved")), failed));
    return false;
}

void TForm4::btnIPOKClick() {
    const QString text = ui->Edit1->text().trimmed();
    if (text.isEmpty()) {
        ShowToolInfo(ToolText(QStringLiteral("Lang_Tool_PickListEmpty")));
        return;
    }
    const QStringList before = Entries();
    // Duplicates are matched with letter case, though sorting ignores it: with "Abc" in the list,
    // "Abc" is refused here while "abc" passes this test.
    if (before.contains(text, Qt::CaseSensitive)) {
        ShowToolError(kExists);
        return;
    }
    const PickListKind kind = ListKind();
    // Found now but reported only after the maker checks, so for printer names a missing or
    // refused maker is named before a refused entry.
    QString refused = PickEntryRefusal(kind, text);
    if (kind == PickListKind::PrinterNames) {
        // The maker heads the section the names are kept in.
        if (m_maker.trimmed().isEmpty()) {
            ShowToolInfo(QStringLiteral("选择打印机名称之前,请先选择厂家名称!"));
            return;
        }
        const QString maker = MakerSectionRefusal(m_maker);
        if (!maker.isEmpty()) {
            ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_PickListRefused")), {m_maker, maker}));
            return;
        }
    }
    if (!refused.isEmpty()) {
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_PickListRefused")), {text, refused}));
        return;
    }
    const QString lost = PickEntryOutsideCodePage(kind, text);
    if (!lost.isEmpty()) {
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_PickListNotInCodePage")), {text, lost}));
        return;
    }
    // Works on a copy, because saveList() needs `before` unchanged to restore the box.
    QStringList after = before;
    InsertSorted(after, text);
    setEntries(after);
    saveList(before);
}

bool TForm4::askDelete() const {
    return AskOkCancelBox(gWarnTitle, kAskDelete, true, true);
}

void TForm4::Button1Click() {
    const int row = ui->ListBox1->currentRow();
    // A list can have a current row that is not selected; the isSelected() test keeps such a row
    // from being deleted.
    if (row < 0 || !ui->ListBox1->currentItem() || !ui->ListBox1->currentItem()->isSelected()) return;
    if (!askDelete()) return;
    const QStringList before = Entries();
    // takeItem() removes the item from the list and passes its ownership to the caller, so it must
    // be deleted here.
    delete ui->ListBox1->takeItem(row);
    saveList(before);
}

void TForm4::Button2Click() {
    if (ui->ListBox1->count() == 0) return;
    if (!askDelete()) return;
    // Taken before the clear, since Entries() reads the list box itself and would come back empty
    // afterwards.
    const QStringList before = Entries();
    ui->ListBox1->clear();
    saveList(before);
}

// Needs no code, because the click wrapper in the constructor calls accept() after the handler.
void TForm4::Button3Click() {
    // Closing is all this button does.
}
