/*
 * Handles the console's control-code buttons in two groups. Three buttons write a control-code set
 * to the printer on a worker, after which the set is recorded and the characters are rebuilt from
 * the shared DplControlCodes. The other five look up their character in m_chars and put it into
 * the current page. m_chars is a copy, so SetDplControlChars must run again after those shared
 * codes change.
 */
#include "tools/DplConsoleButtons.h"

#include "app/DplControlCodes.h"
#include "app/MainWindowContext.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <memory>
#include <optional>

namespace {

bool inNumericGroup(const QString& model) {
    // Being in either list is enough; SetConrolCode then saves the parameters after the write.
    return ModelInList(model, LocalModelList(QStringLiteral("NumericValue"))) ||
           ModelInList(model, LocalModelList(QStringLiteral("NumericValueSingle")));
}

} // namespace

DplConsoleControls DplConsoleControls::Of(const MainWindowContext& w) {
    DplConsoleControls c;
    auto button = [&w](const char* name) { return w.control<QPushButton>(QString::fromLatin1(name)); };
    c.btnSOH = button("btnSOH");
    c.btnSTX = button("btnSTX");
    c.btnCR = button("btnCR");
    c.btnESC = button("btnESC");
    c.btnCountBy = button("btnCountBy");
    c.btnStandard = button("btnStandard");
    c.btnAlternate = button("btnAlternate");
    c.btnAlternate2 = button("btnAlternate2");
    auto* pages = w.control<QTabWidget>(QStringLiteral("tabCommandPages"));
    // Both lambdas hold their own copy of the window context and look up the page at each call, so
    // they outlive the argument and follow the selected tab: index 1 gives "RE2" and "rb22".
    c.currentPage = [w, pages] {
        return w.find<QTextEdit>(QStringLiteral("RE%1").arg(pages->currentIndex() + 1));
    };
    c.hexView = [w, pages] {
        auto* hex = w.find<QRadioButton>(QStringLiteral("rb%1").arg(pages->currentIndex() + 1) + '2');
        return hex && hex->isChecked();
    };
    return c;
}

DplConsoleButtons::DplConsoleButtons(const DplConsoleControls& controls, QObject* owner)
    : QObject(owner), c(controls) {
    for (QPushButton* b : {c.btnStandard, c.btnAlternate, c.btnAlternate2})
        if (b)
            connect(b, &QPushButton::clicked, this,
                    [this, b] { SlotGuard(QStringLiteral("20240701_300301"), [&] { SetConrolCode(b); }); });
    for (QPushButton* b : {c.btnSOH, c.btnSTX, c.btnCR, c.btnESC, c.btnCountBy})
        if (b)
            connect(b, &QPushButton::clicked, this,
                    [this, b] { SlotGuard(QStringLiteral("20240701_300302"), [&] { CodeClick(b); }); });
    SetDplControlChars();
}

void DplConsoleButtons::UpdateDplConsoleButtons() {
    for (QPushButton* b : {c.btnSOH, c.btnSTX, c.btnCR, c.btnESC, c.btnCountBy, c.btnStandard, c.btnAlternate,
                           c.btnAlternate2})
        if (b) b->hide();
}

void DplConsoleButtons::SetConrolCode(QPushButton* sender) {
    // The index is both the argument of the key command and the source of the set's name; a button
    // outside the three leaves it at -1 and nothing is sent.
    int index = -1;
    if (sender == c.btnStandard) index = 0;
    if (sender == c.btnAlternate) index = 1;
    if (sender == c.btnAlternate2) index = 2;
    if (index < 0) return;
    if (RefuseWhilePortHeld()) return;
    // These values are read here and copied into the job, so the worker does not read the globals
    // while they may change.
    const QString model = gQarnVar ? gQarnVar->GetPrtModelName() : QString();
    const bool keyForm = ProtocolGen == 1;
    // The key form counts as numeric whatever the model, so it is always followed by a save.
    const bool numeric = keyForm || inNumericGroup(model);
    const bool factory = gNotFactory == 0;
    const uint8_t access = uint8_t(gNotFactory);
    const QString set = DplControlCodeName(index);
    // The set goes out on the console's worker; the buttons take its characters once it went.
    auto outcome = std::make_shared<std::optional<bool>>();
    RunToolWork(
        this,
        [keyForm, numeric, factory, access, index, set, outcome](const PortStage&) {
            if (!KeyOpenCurrentPort()) return;
            // The order is unlock, set, save. A failure is only noted and the later steps still
            // run, so the port is drained and closed on this path too.
            bool failed = false;
            uint8_t ok = 0;
            if (factory && numeric) failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().UnlockPara, false) != 0;
            if (keyForm)
                failed |= SetKeyByte(kvtByte, ok, access, ParamIds::DplControlCodes, index) != 0;
            else
                failed |= SendSetValLower(CmdWord("control_codes"), set.toLatin1()) != 0;
            if (numeric) failed |= SendDoCmd(kvtWord, ok, KeyCmdParts().SaveParamZone, false) != 0;
            DrainInput();
            KeyClosePort();
            *outcome = failed;
        },
        [this, set, outcome] {
            if (!outcome->has_value()) return; // the port did not open: its box was shown
            // Stored before SetDplControlChars, which reads the set to choose the count-by
            // character.
            DplControlCodes().DplControlCodeSet = set;
            SetDplControlChars();
            if (**outcome)
                ShowWriteFailed();
            else if (gGlobalVar)
                gGlobalVar->ShowMessageForm(ToolText(QStringLiteral("msgSSC")), 113, 396);
        });
}

void DplConsoleButtons::SetDplControlChars() {
    const TDplControlCodes& codes = DplControlCodes();
    // A zero byte gives an empty string, which CodeClick treats as nothing to insert.
    auto ch = [](uint8_t b) { return b ? QString(QChar(b)) : QString(); };
    m_chars[0] = ch(codes.DplSohByte);
    m_chars[1] = ch(codes.DplStxByte);
    m_chars[2] = ch(codes.DplCrByte);
    m_chars[3] = QString(QChar(0x1B));
    // The count-by character moves to "@" when "^" introduces immediate commands.
    const int set = DplControlCodeIndex(codes.DplControlCodeSet);
    // Set 0 gives "^" and sets 1 and 2 give "@"; an unknown set name gives no character, so the
    // button does nothing.
    m_chars[4] = set < 0 ? QString() : set == 0 ? QStringLiteral("^") : QStringLiteral("@");
}

QString DplConsoleButtons::GetControlCodeOfButton(QPushButton* button) const {
    // The order must match m_chars, because the position found here is used as the index there.
    const std::array<QPushButton*, 5> buttons = {c.btnSOH, c.btnSTX, c.btnCR, c.btnESC, c.btnCountBy};
    for (size_t i = 0; i < buttons.size(); ++i)
        if (button && buttons[i] == button) return m_chars[i];
    return {};
}

void DplConsoleButtons::CodeClick(QPushButton* sender) {
    const QString code = GetControlCodeOfButton(sender);
    QTextEdit* page = c.currentPage ? c.currentPage() : nullptr;
    if (code.isEmpty() || !page) return;
    if (c.hexView && c.hexView()) {
        QString hex;
        // Two upper-case digits and a space for each character: ESC becomes "1B " and "@" becomes
        // "40 ". The space keeps it apart from the next byte.
        for (QChar ch : code)
            hex += QStringLiteral("%1 ").arg(ch.unicode() & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        // In hexadecimal view the code goes in at the user's cursor and replaces a selection; in
        // text view it is added at the end of the page.
        page->textCursor().insertText(hex);
    } else {
        QTextCursor end(page->document());
        end.movePosition(QTextCursor::End);
        end.insertText(code);
    }
}
