/*
 * Builds one row of caption, value and range-hint edits for each entry of a fixed table of user
 * codes, and fills the value edits from the printer. A build call picks its table entry by index
 * and files the row under the entry's name. A read works from a context taken beforehand, asks for
 * one code after another and emits ValueRead, whose slot looks the row up again by name. The
 * scroll box, the column positions and the colour must be set before a build call, because the
 * edits take them over when they are created.
 */
#include "settings/mdlPub_Obj_Ult_DynamicPara.h"

#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlFtnTable.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobalFunc.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace {

// A key whose loaded text is empty is looked up a second time through ReadCurrentText. Without a
// language object the result is empty, so a row can still be built, only with bare captions.
QString langText(const QString& key) {
    if (!gConstLangV) return {};
    const QString t = gConstLangV->Text(key);
    return t.isEmpty() ? gConstLangV->ReadCurrentText(key) : t;
}

// The pointer leads into the static table, so it outlives every row and can be handed to a worker.
// An unknown name gives nullptr, which callers have to test.
const TDplUserCode* codeOfRow(const QString& rowName) {
    for (const auto& c : DplUserCodes())
        if (rowName == QLatin1String(c.rowName)) return &c;
    return nullptr;
}

QLineEdit* newLabelEdit(QWidget* parent, const QColor& color) {
    auto* e = new QLineEdit(parent);
    if (gGlobalFunc)
        gGlobalFunc->MakeReadOnlyEdit(e);
    else
        e->setReadOnly(true);
    QPalette pal = e->palette();
    // A default-constructed QColor is invalid, so an EditColor that was never set leaves the
    // style's own background.
    if (color.isValid()) pal.setColor(QPalette::Base, color);
    e->setPalette(pal);
    e->setFrame(false);
    return e;
}

} // namespace

const std::vector<TDplUserCode>& DplUserCodes() {
    // The order is fixed: the BuildUserCode methods address the entries by index 0 to 3. The table
    // is built once and never changes, so pointers to its entries stay good.
    static const std::vector<TDplUserCode> codes = {
        {"DynamicPara_UserCodeSoh", "FTNNo_DplUserCodeSoh_GetAndSetStyle__01_RIsY_WIsY", "soh_code",
         ParamIds::DplSohCode, "Lang_All_00210353_11"},
        {"DynamicPara_UserCodeStx", "FTNNo_DplUserCodeStx_GetAndSetStyle__01_RIsY_WIsY", "stx_code",
         ParamIds::DplStxCode, "Lang_All_00210353_12"},
        {"DynamicPara_UserCodeCr", "FTNNo_DplUserCodeCr_GetAndSetStyle__01_RIsY_WIsY", "cr_code",
         ParamIds::DplCrCode, "Lang_All_00210353_13"},
        {"DynamicPara_UserCodeCntby", "FTNNo_DplUserCodeCntby_GetAndSetStyle__01_RIsY_WIsY", "cntby_code",
         ParamIds::DplCountByCode, "Lang_All_00210353_14"},
    };
    return codes;
}

void SetDynamicParaText(TObj_Ult_CtlOfDynamicPara* holder, const QString& text) {
    if (!holder) return;
    // The control is a QPointer, so an edit already deleted along with its page reads as null here
    // and the text is dropped.
    if (auto* e = qobject_cast<QLineEdit*>(holder->Control.data())) e->setText(text);
}

QString GetDynamicParaText(TObj_Ult_CtlOfDynamicPara* holder) {
    if (!holder) return {};
    if (auto* e = qobject_cast<QLineEdit*>(holder->Control.data())) return e->text();
    return {};
}

TObj_Ult_DynamicPara::~TObj_Ult_DynamicPara() {
    // Clear() can throw, and an exception that left a destructor would end the program.
    try {
        Clear();
    } catch (...) {
        // A foreign holder is left to its owner; the rest is freed below.
    }
    Controls.clear();
}

void TObj_Ult_DynamicPara::Clear() {
    while (!Controls.empty()) {
        TObj_Ult_CtlOfDynamicPara* h = Controls.back().get();
        // The test comes before the delete: when it throws, the holders behind this one are
        // already gone, while this one and those in front of it are still in the list. A control
        // that Qt has already deleted is null and passes.
        if (h->Control && !qobject_cast<QLineEdit*>(h->Control.data()))
            throw LablynError(QStringLiteral("ERRNO:20210722_161900"));
        delete h->Control.data();
        Controls.pop_back();
    }
}

TObj_Ult_CtlOfDynamicPara* TObj_Ult_DynamicPara::ValueHolder() const {
    for (const auto& h : Controls)
        if (h->IsValue) return h.get();
    return nullptr;
}

TObj_Ult_DynamicParaManage::TObj_Ult_DynamicParaManage()
    : HasFeature([](const QString& key) { return FtnIsSupported(key); }) {
    // Direct on the window thread; queued from a worker, which never waits for it.
    connect(this, &TObj_Ult_DynamicParaManage::ValueRead, this, &TObj_Ult_DynamicParaManage::showValue);
}

TObj_Ult_DynamicParaManage::~TObj_Ult_DynamicParaManage() {
    Clear();
}

void TObj_Ult_DynamicParaManage::Clear() {
    while (!Rows.empty())
        Rows.pop_back();
    // The edits were deleted with their rows. These are plain pointers and would dangle if they
    // were not reset.
    SohLabel = SohValue = SohHint = nullptr;
    StxLabel = StxValue = StxHint = nullptr;
    CrLabel = CrValue = CrHint = nullptr;
    CntbyLabel = CntbyValue = CntbyHint = nullptr;
}

// The index must lie within the table, as it is not checked. The three references are the members
// of the calling build method, so they point to the new edits afterwards. Call Clear() before
// building again, or a second row of the same name is added.
void TObj_Ult_DynamicParaManage::buildRow(int index, QLineEdit*& label, QLineEdit*& value, QLineEdit*& hint) {
    const TDplUserCode& code = DplUserCodes()[index];
    // A code the model lacks still gets its row; its edits are only disabled, and ReadContext()
    // leaves it out.
    const bool enabled = HasFeature(QString::fromLatin1(code.featureKey));
    const QString caption = langText("Lang_All_00210352_13") + "(" + langText(code.nameKey) + ")";

    label = newLabelEdit(ScrollBox, EditColor);
    // Named as the page's other caption boxes, so that the caption pass gives it
    // the room its text needs; it shows the text from its start.
    label->setObjectName("edtlbl_" + QString::fromLatin1(code.rowName));
    label->setText(caption + langText("Lang_All_00010002_11"));
    // The caption box ends 4 pixels before the value column: LabelLeft 10 and ValueLeft 210 give a
    // width of 196. The lower bound of 0 covers columns set too close together.
    label->setGeometry(LabelLeft, label->y(), std::max(0, ValueLeft - LabelLeft - 4), label->height());
    label->setCursorPosition(0);
    label->setEnabled(enabled);

    value = new QLineEdit(ScrollBox);
    value->setObjectName(QString::fromLatin1(code.rowName) + "_Value");
    value->setAccessibleName(caption); // its caption is a box, not a label
    value->setGeometry(ValueLeft, value->y(), ValueWidth, value->sizeHint().height());
    value->setEnabled(enabled);
    value->installEventFilter(this);
    // A paste is held to the keys' rule: one character the filter refuses refuses it whole.
    value->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), value));
    connect(value, &QLineEdit::textChanged, this, &TObj_Ult_DynamicParaManage::UpperCaseOnChange);

    hint = newLabelEdit(ScrollBox, EditColor);
    hint->setText(QStringLiteral("00~FF"));
    hint->move(HintLeft, hint->y());
    hint->setEnabled(enabled);

    auto* row = new TObj_Ult_DynamicPara;
    row->Name = QString::fromLatin1(code.rowName);
    row->Visible = true;
    row->Caption = caption;
    row->Height = value->height();
    for (QLineEdit* e : {label, value, hint}) {
        auto* h = new TObj_Ult_CtlOfDynamicPara;
        // The scroll box is the edit's Qt parent, yet the row deletes it too. Whichever goes
        // first, the QPointer turns null and the edit is not freed twice.
        h->Control = e;
        h->IsValue = e == value;
        row->AddCtl(h);
    }
    AddRow(row);
}

void TObj_Ult_DynamicParaManage::BuildUserCodeSoh() {
    buildRow(0, SohLabel, SohValue, SohHint);
}
void TObj_Ult_DynamicParaManage::BuildUserCodeStx() {
    buildRow(1, StxLabel, StxValue, StxHint);
}
void TObj_Ult_DynamicParaManage::BuildUserCodeCr() {
    buildRow(2, CrLabel, CrValue, CrHint);
}
void TObj_Ult_DynamicParaManage::BuildUserCodeCntby() {
    buildRow(3, CntbyLabel, CntbyValue, CntbyHint);
}

TDplReadContext TObj_Ult_DynamicParaManage::ReadContext() const {
    TDplReadContext context;
    for (const auto& row : Rows) {
        const TDplUserCode* code = codeOfRow(row->Name);
        // The feature test runs here and not in ReadValues(), which then touches neither Rows nor
        // HasFeature and can run on a worker.
        if (code && HasFeature(QString::fromLatin1(code->featureKey)))
            context.rows.push_back({row->Name, code});
    }
    return context;
}

void TObj_Ult_DynamicParaManage::ReadValues(const TDplReadContext& context, bool count, int& counter,
                                            uint8_t access, int generation, bool& ok,
                                            const std::atomic<bool>* stop) {
    // An empty context never enters the loop, so a model with none of the codes returns false.
    ok = false;
    bool failed = false;
    for (const auto& [name, code] : context.rows) {
        if (failed) break;
        if (stop && stop->load()) {
            ok = false;
            break;
        }
        // Counted before the exchange, so a failed read counts as well: if the second of three
        // rows fails, the counter has grown by 2, the first value is shown and ok is false.
        if (count) ++counter;
        QString value;
        if (generation == 1) {
            uint8_t ok1 = 0, byte = 0;
            GetKeyByte(kvtByte, ok1, access, code->paramId, byte, false);
            // The getter's result counts a silent printer as done; only its ok flag tells.
            if (ok1 != 1)
                failed = true;
            else
                value = QString::number(byte);
        } else {
            // The text protocol gives no separate result, so an empty answer is taken as a failed
            // read.
            GetVal(CmdWord(code->word), value);
            if (value.isEmpty()) failed = true;
        }
        if (!failed) emit ValueRead(name, value);
        ok = !failed;
    }
}

// Setting the text also triggers UpperCaseOnChange, so a value that arrives as 1b is shown as 1B.
void TObj_Ult_DynamicParaManage::showValue(const QString& rowName, const QString& value) {
    // The rows may have been rebuilt meanwhile: the value goes to the row of that name, if any.
    for (const auto& row : Rows)
        if (row->Name == rowName) SetDynamicParaText(row->ValueHolder(), value);
}

bool TObj_Ult_DynamicParaManage::IsHexKey(QChar key) {
    return TQarnVar::IsHexKey(key);
}

bool TObj_Ult_DynamicParaManage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Backspace) return false;
        // Returning true swallows the key. Control characters are not printable and pass, so a
        // paste by keyboard still reaches the edit, where the validator judges it.
        const QString t = ke->text();
        // Keys without a character (arrows, delete) keep their editing role.
        if (!t.isEmpty() && t.at(0).isPrint() && !IsHexKey(t.at(0))) return true;
    }
    return QObject::eventFilter(watched, event);
}

void TObj_Ult_DynamicParaManage::UpperCaseOnChange() {
    auto* e = qobject_cast<QLineEdit*>(sender());
    if (!e) return;
    const QString up = e->text().toUpper();
    // The setText below emits textChanged again; that nested call finds the text already in upper
    // case and ends here.
    if (up == e->text()) return;
    // setText moves the cursor to the end, which would throw off somebody typing in the middle of
    // the text.
    const int pos = e->cursorPosition();
    e->setText(up);
    e->setCursorPosition(pos);
}
