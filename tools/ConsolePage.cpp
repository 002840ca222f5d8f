/*
 * Runs the command console: what the user types or loads into one of five pages is captured,
 * checked, turned into bytes and handed to a ConsoleEngine, which calls back through hooks to show
 * answers, counts and the end of the work. ConsolePageText and ConsoleHexView hold the captured
 * page, and tabCommandPagesChange must fill them before CreateSendByteArray reads them. One button
 * is both Send and Stop, and the engine's busy() decides which. ApplyLanguage has to run before
 * the first send, because the captions and the count word are empty until then.
 */
#include "tools/ConsolePage.h"

#include "app/MainWindowContext.h"
#include "app/TValueLists.h"
#include "app/mdlQarnVar.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "tools/PortStarters.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

ConsolePageControls ConsolePageControls::Of(const MainWindowContext& w) {
    ConsolePageControls c;
    c.tabCommandPages = w.control<QTabWidget>(QStringLiteral("tabCommandPages"));
    for (int i = 0; i < 5; ++i) {
        c.RE[i] = w.control<QTextEdit>(QStringLiteral("RE%1").arg(i + 1));
        // The first digit is the page and the second the view: i = 2 gives "rb31" for text and
        // "rb32" for hexadecimal.
        const QString pair = QStringLiteral("rb") + QString::number(i + 1);
        c.textView[i] = w.control<QRadioButton>(pair + '1');
        c.hexView[i] = w.control<QRadioButton>(pair + '2');
    }
    c.btnLoadFile = w.control<QPushButton>(QStringLiteral("btnLoadFile"));
    c.txtLoadFileName = w.control<QLineEdit>(QStringLiteral("txtLoadFileName"));
    c.cmbFileLoadMethod = w.control<QComboBox>(QStringLiteral("cmbFileLoadMethod"));
    c.edtlbl_FileLoadMethod = w.control<QLineEdit>(QStringLiteral("edtlbl_FileLoadMethod"));
    c.chkRecycle = w.control<QCheckBox>(QStringLiteral("chkRecycle"));
    c.Edit3 = w.control<QLineEdit>(QStringLiteral("Edit3"));
    c.txtSleepTime = w.control<QLineEdit>(QStringLiteral("txtSleepTime"));
    c.chkReconnectAfterDct = w.control<QCheckBox>(QStringLiteral("chkReconnectAfterDct"));
    c.lblRecycleTimes = w.control<QLabel>(QStringLiteral("lblRecycleTimes"));
    c.chkSendAndRead = w.control<QCheckBox>(QStringLiteral("chkSendAndRead"));
    c.txtReadLen = w.control<QLineEdit>(QStringLiteral("txtReadLen"));
    c.btnSend = w.control<QPushButton>(QStringLiteral("btnSend"));
    c.lblSendTip = w.control<QLabel>(QStringLiteral("lblSendTip"));
    c.btnReadData = w.control<QPushButton>(QStringLiteral("btnReadData"));
    c.txtReadData = w.control<QTextEdit>(QStringLiteral("txtReadData"));
    c.btnClearCurTab = w.control<QPushButton>(QStringLiteral("btnClearCurTab"));
    c.btnClearAllTab = w.control<QPushButton>(QStringLiteral("btnClearAllTab"));
    c.timSend = w.control<QTimer>(QStringLiteral("timSend"));
    c.timHintTip = w.control<QTimer>(QStringLiteral("timHintTip"));
    return c;
}

ConsolePage::ConsolePage(const MainWindowContext& window, QObject* owner)
    : QObject(owner), c(ConsolePageControls::Of(window)), m_texts(window.messageTexts) {
    // The hooks read the controls when the engine calls them, so a box ticked or cleared during a
    // run counts from the next call on.
    ConsoleEngine::Hooks hooks;
    hooks.readBack = [this] { return c.chkSendAndRead->isChecked(); };
    hooks.reconnect = [this] { return c.chkReconnectAfterDct->isChecked(); };
    hooks.stopCount = [this] { return stopCount(); };
    hooks.appendRead = [this](const QString& text) { appendRead(text); };
    hooks.sendCounted = [this](int n) {
        c.chkRecycle->setText(ConsoleEngine::CountCaption(
            ToolText(QStringLiteral("FormCommandTest_chkRecycle")), n, m_countWord));
    };
    hooks.reconnectFailed = [this](int n) { c.lblRecycleTimes->setText(QString::number(n) + m_countWord); };
    hooks.sent = [this] {
        c.lblSendTip->show();
        c.timHintTip->start();
    };
    // Undoes the Stop caption that btnSendClick and btnReadDataClick set when their work starts.
    hooks.idle = [this] { c.btnSend->setText(m_sendCaption); };
    m_engine = new ConsoleEngine(ConsoleEngine::Flavor::Page, c.timSend, std::move(hooks), this);
    // Send stays while the console's own run holds the port: it is the run's Stop.
    auto* send = new PortStarters(this, [this] { return m_engine->job().holdsPort(); });
    send->add(c.btnSend);
    auto* read = new PortStarters(this);
    read->add(c.btnReadData);

    chooseFile = [this] { return ToolOpenFileName(c.btnLoadFile->window(), QString()); };

    // Connects a signal to a handler run inside SlotGuard under its own tag. The tag is kept as a
    // bare pointer, so it must be a string literal or something else that outlives the connection.
    auto on = [this](auto* sender, auto signal, const char* tag, auto fn) {
        connect(sender, signal, this,
                [this, tag, fn] { SlotGuard(QString::fromLatin1(tag), [&] { fn(); }); });
    };
    on(c.tabCommandPages, &QTabWidget::currentChanged, "20200420_160101",
       [this] { tabCommandPagesChange(); });
    for (int i = 0; i < 5; ++i)
        for (QRadioButton* rb : {c.textView[i], c.hexView[i]})
            connect(rb, &QRadioButton::toggled, this, [this, i](bool checked) {
                // A switch of view toggles both radios of the pair. Only the one that became
                // checked converts, so the text is converted once.
                if (checked) SlotGuard(QStringLiteral("20200420_160102"), [&] { CommandChange(i); });
            });
    on(c.btnLoadFile, &QPushButton::clicked, "20200420_160103", [this] { btnLoadFileClick(); });
    on(c.btnSend, &QPushButton::clicked, "20200420_160104", [this] { btnSendClick(); });
    on(c.btnReadData, &QPushButton::clicked, "20200420_160105", [this] { btnReadDataClick(); });
    on(c.chkRecycle, &QCheckBox::clicked, "20200420_160106", [this] { chkRecycleClick(); });
    on(c.txtSleepTime, &QLineEdit::editingFinished, "20200420_160107", [this] { txtSleepTimeExit(); });
    on(c.btnClearCurTab, &QPushButton::clicked, "20200420_160108", [this] { btnClearCurTabClick(); });
    on(c.btnClearAllTab, &QPushButton::clicked, "20200420_160109", [this] { btnClearAllTabClick(); });
    c.timHintTip->setSingleShot(true);
    connect(c.timHintTip, &QTimer::timeout, this, [this] { timHintTipTimer(); });
    // Digits only, typed or pasted: a paste with any other character is refused whole.
    AcceptDigitsOnly(c.txtSleepTime, c.txtSleepTime->maxLength());
    c.lblSendTip->hide();
}

ConsolePage::~ConsolePage() = default;

int ConsolePage::currentPage() const {
    // Keeps the index inside the five-element arrays: -1, which a tab widget without a current tab
    // reports, becomes 0, and 6 would become 4.
    return std::clamp(c.tabCommandPages->currentIndex(), 0, 4);
}

int ConsolePage::loadMethod() const {
    // The position in the list is itself the code handed to the engine, so the order of the
    // entries filled in by ApplyLanguage matters. It is -1 while nothing is chosen.
    return c.cmbFileLoadMethod->currentIndex();
}

void ConsolePage::appendRead(const QString& text) {
    // A cursor of its own puts the answer at the end wherever the user has clicked in the view. No
    // line break is added, so pieces of one answer join up.
    QTextCursor end(c.txtReadData->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

std::optional<int> ConsolePage::stopCount() const {
    bool ok = false;
    const int n = c.Edit3->text().trimmed().toInt(&ok);
    // An empty or non-numeric field gives no value rather than 0, so the engine can tell "no
    // count" from a count of zero; " 12 " gives 12.
    return ok ? std::optional<int>(n) : std::nullopt;
}

void ConsolePage::tabCommandPagesChange() {
    const int page = currentPage();
    ConsolePageText = ConsoleEngine::PageTextOf(c.RE[page]->toPlainText());
    ConsoleHexView = c.hexView[page]->isChecked();
}

// The radio has already changed when this runs but the text is still in the old form, so the
// checked view names the target of the conversion. A conversion that cannot be done puts the
// radios back and leaves the text as it was.
void ConsolePage::CommandChange(int page) {
    page = std::clamp(page, 0, 4);
    const QString text = ConsoleEngine::PageTextOf(c.RE[page]->toPlainText());
    const bool toHex = c.hexView[page]->isChecked();
    // Only the visible page may replace the captured state. The text stored here is the one before
    // conversion; btnSendClick captures the page again before it uses it.
    if (page == currentPage()) {
        ConsolePageText = text;
        ConsoleHexView = toHex;
    }
    // An empty page has nothing to convert and just changes its view.
    if (text.isEmpty()) return;
    if (toHex) {
        // A letter the load method's code page lacks would turn into "3F" for good.
        if (!TextFitsCodePage(text, c.tabCommandPages->tabText(page),
                              ConsoleEngine::CodePageOf(loadMethod()))) {
            // Without the blockers, checking the text radio would call CommandChange again, which
            // would try to read the still plain text as hexadecimal.
            const QSignalBlocker block(c.hexView[page]);
            const QSignalBlocker block2(c.textView[page]);
            c.textView[page]->setChecked(true);
            if (page == currentPage()) ConsoleHexView = false;
            return;
        }
        c.RE[page]->setPlainText(ConsoleEngine::TextToHex(text, loadMethod()));
        return;
    }
    const std::optional<QString> plain = ConsoleEngine::HexToText(text, loadMethod());
    if (!plain) {
        // The page keeps its bytes and stays in hexadecimal view.
        const QSignalBlocker block(c.hexView[page]);
        const QSignalBlocker block2(c.textView[page]);
        c.hexView[page]->setChecked(true);
        if (page == currentPage()) ConsoleHexView = true;
        return;
    }
    c.RE[page]->setPlainText(ConsoleEngine::PlainTextOf(*plain));
}

void ConsolePage::btnLoadFileClick() {
    // An unset chooser counts as a cancelled one, and a cancel leaves the page and the shown file
    // name alone.
    const QString file = chooseFile ? chooseFile() : QString();
    if (file.isEmpty()) return;
    const int page = currentPage();
    ConsoleHexView = c.hexView[page]->isChecked();
    // The name is shown before the read, so it stays visible next to the error box if the read
    // fails; the page then keeps its old text.
    c.txtLoadFileName->setText(file);
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(file);
    } catch (const std::exception& e) {
        ShowBox(MsgIcon::None, gMsgTitle, QString::fromUtf8(e.what()));
        return;
    }
    // In hexadecimal view the bytes are shown as they are and the load method plays no part; in
    // text view it decides how they are decoded.
    const QString text = ConsoleHexView
                             ? BytesToHexText(bytes)
                             : ConsoleEngine::PlainTextOf(ConsoleEngine::BytesToText(bytes, loadMethod()));
    c.RE[page]->setPlainText(text);
}

bool ConsolePage::CreateSendByteArray() {
    const std::optional<QByteArray> bytes =
        ConsoleEngine::CreateSendByteArray(ConsolePageText, ConsoleHexView, loadMethod());
    // On failure ConsoleSendBytes keeps what it held before, so the caller must not send after a
    // false result.
    if (!bytes) return false;
    ConsoleSendBytes = *bytes;
    return true;
}

void ConsolePage::btnSendClick() {
    // While a send or a run is under way the button is its Stop.
    if (m_engine->busy()) {
        m_engine->Stop();
        return;
    }
    // The page is captured afresh, since typing in it or loading a file does not update
    // ConsolePageText.
    tabCommandPagesChange();
    if (ConsolePageText.isEmpty()) return;
    // Every number is checked before anything goes out.
    const std::optional<int> length = ConsoleEngine::WholeNumber(c.txtReadLen->text());
    if (!length) return;
    const bool repeated = c.chkRecycle->isChecked();
    std::optional<int> interval;
    if (repeated) {
        // An empty stop count is allowed, but anything else in the field must be a whole number or
        // nothing is sent.
        if (!c.Edit3->text().trimmed().isEmpty() && !ConsoleEngine::WholeNumber(c.Edit3->text())) return;
        // The tidied value is written back first and then parsed, so the run uses the number the
        // field shows.
        c.txtSleepTime->setText(ConsoleEngine::NormalisedSleepTime(c.txtSleepTime->text()));
        interval = ConsoleEngine::WholeNumber(c.txtSleepTime->text());
        if (!interval) return;
    }
    if (ConsoleHexView) {
        if (!CreateSendByteArray()) return;
    } else {
        // The same check as in CommandChange: text with a letter the code page lacks is not sent
        // at all, rather than sent with a substitute.
        if (!TextFitsCodePage(ConsolePageText, c.tabCommandPages->tabText(currentPage()),
                              ConsoleEngine::CodePageOf(loadMethod())))
            return;
        ConsoleSendBytes = ConsoleEngine::TextToBytes(ConsolePageText, loadMethod());
    }
    if (ConsoleSendBytes.isEmpty()) return; // a hexadecimal page of blanks
    ConsoleReadLength = *length;
    if (repeated) {
        // If the run does not start, the button keeps its Send caption.
        if (!m_engine->StartRepeat(ConsoleSendBytes, *interval, ConsoleReadLength)) return;
        c.btnSend->setText(m_stopCaption);
        // The interval field stays open during a repeated send and is closed after a single one,
        // in step with chkRecycleClick.
        c.txtSleepTime->setEnabled(true);
        return;
    }
    if (m_engine->SendOnce(ConsoleSendBytes, ConsoleReadLength)) c.btnSend->setText(m_stopCaption);
    c.txtSleepTime->setEnabled(false);
}

void ConsolePage::btnReadDataClick() {
    const std::optional<int> length = ConsoleEngine::WholeNumber(c.txtReadLen->text());
    if (!length) return;
    ConsoleReadLength = *length;
    // A read on demand also borrows the Send button as its Stop: the next click finds the engine
    // busy and ends the read.
    if (m_engine->ReadOnDemand(ConsoleReadLength)) c.btnSend->setText(m_stopCaption);
}

void ConsolePage::chkRecycleClick() {
    c.txtSleepTime->setEnabled(c.chkRecycle->isChecked());
    // Puts the plain caption back, dropping the count that the sendCounted hook wrote into it.
    c.chkRecycle->setText(ToolText(QStringLiteral("FormCommandTest_chkRecycle")));
}

void ConsolePage::txtSleepTimeExit() {
    // Leaving the interval field tidies the read length as well. Setting text from code does not
    // emit editingFinished, so this does not call itself.
    c.txtSleepTime->setText(ConsoleEngine::NormalisedSleepTime(c.txtSleepTime->text()));
    c.txtReadLen->setText(ConsoleEngine::NormalisedReadLength(c.txtReadLen->text()));
}

void ConsolePage::timHintTipTimer() {
    c.lblSendTip->hide();
    c.timHintTip->stop();
}

void ConsolePage::btnClearCurTabClick() {
    c.RE[currentPage()]->clear();
    // The answer box is shared by the five pages, so clearing one page empties it too.
    c.txtReadData->clear();
}

void ConsolePage::btnClearAllTabClick() {
    for (QTextEdit* e : c.RE)
        e->clear();
    c.txtReadData->clear();
}

void ConsolePage::ApplyLanguage() {
    auto text = [this](const char* key) {
        const QString k = QString::fromLatin1(key);
        // The window's own texts come first; ToolText fills in when that table is absent or lacks
        // the key.
        return m_texts && m_texts->contains(k) ? m_texts->value(k) : ToolText(k);
    };
    m_sendCaption = text("FormCommandTest_btnSend1");
    m_stopCaption = text("FormCommandTest_btnSend2");
    m_countWord = text("FormCommandTest_lblRecycleTimes");
    // A language change in the middle of a run must keep the button reading as Stop.
    c.btnSend->setText(m_engine->busy() ? m_stopCaption : m_sendCaption);

    QString label = ToolText(QStringLiteral("Lang_All_00210275_11"));
    if (gToolType != QLatin1String("Zelto") && gOemCo == QLatin1String("Zelto_ULVARA"))
        label += ToolText(QStringLiteral("Lang_All_00010002_11"));
    // This label replaces the one built above, whereas the earlier case only appends to it.
    if (gOemCo == QLatin1String("Zelto_YSELIN") && gLangId == QLatin1String("1041"))
        label = ToolText(QStringLiteral("LoadType"));
    c.edtlbl_FileLoadMethod->setText(label);
    QStringList methods;
    if (gQarnVar) gQarnVar->Values.FillFileLoadMethodList(&methods);
    // The encoding the user chose stays over a change of language: only its words change.
    const int chosen = c.cmbFileLoadMethod->currentIndex();
    TValueLists::FillComboFromList(c.cmbFileLoadMethod, &methods);
    const int count = c.cmbFileLoadMethod->count();
    // With 4 entries a choice of 2 stays 2, while -1 or 5 falls back to 0. An empty list, as when
    // gQarnVar is null, leaves nothing selected.
    c.cmbFileLoadMethod->setCurrentIndex(chosen >= 0 && chosen < count ? chosen : (count > 0 ? 0 : -1));
}
