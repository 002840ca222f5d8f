/*
 * Sends the current page to the port through ConsoleEngine, once or repeatedly, and appends what
 * is read back. A send first captures the page into PageText and PageAnsi, then fills SendBytes
 * from the hexadecimal text or from the ANSI bytes, and passes it to the engine. The engine
 * reports back through the hooks set in the constructor, which update the counter, the tip, the
 * answer box and the send button. That button doubles as Stop while the engine is busy, and
 * closing the dialog stops the engine too.
 */
#include "tools/FormCommandTest.h"

#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "tools/PortStarters.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormCommandTest.h"

#include <QFile>
#include <QIcon>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>

T_frmCommandTest::T_frmCommandTest(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::T_frmCommandTest>()) {
    m_ui->setupUi(this);
    // Digits only, typed or pasted, as on the console page.
    AcceptDigitsOnly(m_ui->txtSleepTime, m_ui->txtSleepTime->maxLength());
    // The engine receives this timer in its constructor, so it must exist before the engine is
    // created.
    timSend = new QTimer(this);
    timSend->setObjectName(QStringLiteral("timSend"));
    timHintTip = new QTimer(this);
    timHintTip->setObjectName(QStringLiteral("timHintTip"));
    timHintTip->setInterval(3000);
    // Single shot: each successful send restarts the three seconds, so during a fast repeat the
    // tip stays up and hides only after the last one.
    timHintTip->setSingleShot(true);

    ConsoleEngine::Hooks hooks;
    // Read through the check box at each call, so ticking or clearing it takes effect during a
    // repeated run.
    hooks.readBack = [this] { return m_ui->chkSendAndRead->isChecked(); };
    hooks.appendRead = [this](const QString& text) { appendRead(text); };
    hooks.sendCounted = [this](int n) { m_ui->lblRecycleTimes->setText(QString::number(n) + m_countWord); };
    hooks.sent = [this] {
        m_ui->lblSendTip->show();
        timHintTip->start();
    };
    // The counterpart of the places that set the Stop caption: when the engine goes idle, the send
    // caption returns.
    hooks.idle = [this] { m_ui->btnSend->setText(m_sendCaption); };
    m_engine = new ConsoleEngine(ConsoleEngine::Flavor::Dialog, timSend, std::move(hooks), this);
    // A download running behind the dialog keeps it off; its own run keeps Stop.
    auto* send = new PortStarters(this, [this] { return m_engine->job().holdsPort(); });
    send->add(m_ui->btnSend);
    auto* read = new PortStarters(this);
    read->add(m_ui->btnReadData);

    chooseFile = [this] { return ToolOpenFileName(this, QString()); };

    // Binds a button to a member function inside SlotGuard, with the tag that identifies the slot.
    // The tags are string literals, so the captured pointer stays valid for as long as the
    // connection.
    auto on = [this](QAbstractButton* b, const char* tag, void (T_frmCommandTest::*fn)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, tag, fn] { SlotGuard(QString::fromLatin1(tag), [&] { (this->*fn)(); }); });
    };
    on(m_ui->btnLoadFile, "20200420_170101", &T_frmCommandTest::btnLoadFileClick);
    on(m_ui->btnSend, "20200420_170102", &T_frmCommandTest::btnSendClick);
    on(m_ui->btnReadData, "20200420_170103", &T_frmCommandTest::btnReadDataClick);
    on(m_ui->btnClearCurTab, "20200420_170104", &T_frmCommandTest::btnClearCurTabClick);
    on(m_ui->btnClearAllTab, "20200420_170105", &T_frmCommandTest::btnClearAllTabClick);
    on(m_ui->btnClose, "20200420_170106", &T_frmCommandTest::btnCloseClick);
    for (QRadioButton* rb : {m_ui->rdoChar, m_ui->rdoHex})
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            // One switch toggles both radio buttons; reacting only to the one now checked converts
            // the page once instead of twice.
            if (checked) SlotGuard(QStringLiteral("20200420_170107"), [this] { CommandChange(); });
        });
    connect(m_ui->tabCommandPages, &QTabWidget::currentChanged, this,
            [this] { SlotGuard(QStringLiteral("20200420_170108"), [this] { tabCommandPagesChange(); }); });
    connect(timHintTip, &QTimer::timeout, this, [this] { timHintTipTimer(); });
    m_ui->lblSendTip->hide();
}

T_frmCommandTest::~T_frmCommandTest() = default;

void T_frmCommandTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at every show, not just the first, so the captions are filled anew each time.
    SlotGuard(QStringLiteral("20200420_170109"), [this] { FormShow(); });
}

void T_frmCommandTest::done(int result) {
    // Closing is always allowed; a repeated send ends with the dialog.
    m_engine->Stop();
    QDialog::done(result);
}

void T_frmCommandTest::FormShow() {
    const QString icon = gAppDir + QStringLiteral("icons/icon16.ico");
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    m_countWord = ToolText(QStringLiteral("FormCommandTest_lblRecycleTimes"));
    // A count from a run still going is left standing; otherwise the label starts again at 0.
    if (!m_engine->running()) m_ui->lblRecycleTimes->setText(QStringLiteral("0") + m_countWord);
    const struct {
        QWidget* control;
        const char* key;
    } captions[] = {
        {this, "FormCommandTest_Caption"},
        {m_ui->btnLoadFile, "FormCommandTest_btnLoadFilee"},
        {m_ui->lblReadData, "FormCommandTest_lblReadData"},
        {m_ui->btnReadData, "FormCommandTest_btnReadData"},
        {m_ui->gpbDataType, "FormCommandTest_gpbDataType"},
        {m_ui->rdoChar, "FormCommandTest_rdoChar"},
        {m_ui->rdoHex, "FormCommandTest_rdoHex"},
        {m_ui->chkRecycle, "FormCommandTest_chkRecycle"},
        {m_ui->lblRecycleTerTime, "FormCommandTest_lblRecycleTerTime"},
        {m_ui->chkSendAndRead, "FormCommandTest_chkSendAndRead"},
        {m_ui->lblReadDataLen, "FormCommandTest_lblReadDataLen"},
        {m_ui->btnClearCurTab, "FormCommandTest_btnClearCurTab"},
        {m_ui->btnClearAllTab, "FormCommandTest_btnClearAllTab"},
        {m_ui->btnClose, "FormRTC_btnClose"},
        {m_ui->lblSendTip, "Lang_Word_SendSucc"},
    };
    for (const auto& c : captions) {
        const QString text = ToolText(QString::fromLatin1(c.key));
        if (c.control == this)
            setWindowTitle(text);
        else
            c.control->setProperty(c.control->property("title").isValid() ? "title" : "text", text);
    }
    // The five pages are named as the console page names its own.
    const QString page = ToolText(QStringLiteral("Lang_CommandPage"));
    if (!page.isEmpty())
        for (int n = 0; n < m_ui->tabCommandPages->count(); ++n)
            m_ui->tabCommandPages->setTabText(n, page.arg(n + 1));
    m_sendCaption = ToolText(QStringLiteral("FormCommandTest_btnSend1"));
    m_stopCaption = ToolText(QStringLiteral("FormCommandTest_btnSend2"));
    // The button may be on Stop when the dialog is shown again, so the caption follows the
    // engine's state.
    m_ui->btnSend->setText(m_engine->busy() ? m_stopCaption : m_sendCaption);
}

QTextEdit* T_frmCommandTest::currentPage() const {
    const QTextEdit* pages[] = {m_ui->RE1, m_ui->RE2, m_ui->RE3, m_ui->RE4, m_ui->RE5};
    // A tab widget without a current page reports -1, which the clamp turns into 0, so the array
    // is not read outside its five entries.
    return const_cast<QTextEdit*>(pages[std::clamp(m_ui->tabCommandPages->currentIndex(), 0, 4)]);
}

QString T_frmCommandTest::pageCaption() const {
    return m_ui->tabCommandPages->tabText(m_ui->tabCommandPages->currentIndex());
}

void T_frmCommandTest::appendRead(const QString& text) {
    // A separate cursor inserts at the end without moving the user's own cursor or selection in
    // the box.
    QTextCursor end(m_ui->txtReadData->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
}

// Captures the current page into PageText and PageAnsi. It runs on a tab change and again before
// each send, because typing in a page does not refresh the capture.
void T_frmCommandTest::tabCommandPagesChange() {
    PageText = ConsoleEngine::PageTextOf(currentPage()->toPlainText());
    PageAnsi = ConsoleEngine::TextToBytes(PageText, ConsoleEngine::Ansi);
}

// Converts the current page to the view just chosen. The page's own text is replaced, so a
// conversion that would lose letters, or that cannot be read as hexadecimal, must leave it as it
// is.
void T_frmCommandTest::CommandChange() {
    QTextEdit* page = currentPage();
    const QString text = ConsoleEngine::PageTextOf(page->toPlainText()).trimmed();
    if (text.isEmpty()) return;
    if (m_ui->rdoHex->isChecked()) {
        // A letter the code page lacks would turn into "3F" for good.
        if (!TextFitsCodePage(text, pageCaption())) {
            // Going back to the text view must not run this method again: without the blockers the
            // toggled signal would try to read the unchanged plain text as hexadecimal, and text
            // such as 41 would be converted.
            const QSignalBlocker block(m_ui->rdoHex);
            const QSignalBlocker block2(m_ui->rdoChar);
            m_ui->rdoChar->setChecked(true);
            return;
        }
        page->setPlainText(ConsoleEngine::TextToHex(text, ConsoleEngine::Ansi, true));
        return;
    }
    // With no result the page keeps what the user typed, although the text view is now selected.
    const std::optional<QString> plain = ConsoleEngine::HexToText(text, ConsoleEngine::Ansi);
    if (plain) page->setPlainText(ConsoleEngine::PlainTextOf(*plain));
}

void T_frmCommandTest::btnLoadFileClick() {
    const QString file = chooseFile ? chooseFile() : QString();
    if (file.isEmpty()) return;
    m_ui->txtLoadFileName->setText(file);
    QByteArray bytes;
    // A file that cannot be read ends here with a message, and the page keeps its earlier
    // contents.
    try {
        bytes = ReadFileBytes(file);
    } catch (const std::exception& e) {
        ShowBox(MsgIcon::None, gMsgTitle, QString::fromUtf8(e.what()));
        return;
    }
    // The bytes are shown in the view selected now: as hexadecimal text, or decoded with the ANSI
    // code page.
    currentPage()->setPlainText(
        m_ui->rdoHex->isChecked()
            ? ConsoleEngine::ReadBackText(bytes)
            : ConsoleEngine::PlainTextOf(ConsoleEngine::BytesToText(bytes, ConsoleEngine::Ansi)));
}

bool T_frmCommandTest::CreateSendByteArray() {
    // Works from the captured PageText, not from the widget, so tabCommandPagesChange must run
    // first. On failure SendBytes keeps its earlier value.
    const std::optional<QByteArray> bytes =
        ConsoleEngine::CreateSendByteArray(PageText, true, ConsoleEngine::Ansi);
    if (!bytes) return false;
    SendBytes = *bytes;
    return true;
}

void T_frmCommandTest::btnSendClick() {
    // While a send or a run is under way the button is its Stop.
    if (m_engine->busy()) {
        m_engine->Stop();
        return;
    }
    // Taken again here so that edits made since the last tab change are sent.
    tabCommandPagesChange();
    if (PageText.isEmpty()) return;
    // The read length is checked even for a send without reading; if it is not a whole number,
    // nothing is sent.
    const std::optional<int> length = ConsoleEngine::WholeNumber(m_ui->txtReadLen->text());
    if (!length) return;
    const bool repeated = m_ui->chkRecycle->isChecked();
    std::optional<int> interval;
    if (repeated) {
        // The normalised interval is written back first, so the box shows the number the run uses.
        m_ui->txtSleepTime->setText(ConsoleEngine::NormalisedSleepTime(m_ui->txtSleepTime->text()));
        interval = ConsoleEngine::WholeNumber(m_ui->txtSleepTime->text());
        if (!interval) return;
    }
    if (m_ui->rdoHex->isChecked()) {
        if (!CreateSendByteArray()) return;
    } else {
        // Text the code page cannot hold stops the send; otherwise PageAnsi, captured above from
        // the same text, is sent as it stands.
        if (!TextFitsCodePage(PageText, pageCaption())) return;
        SendBytes = PageAnsi;
    }
    if (SendBytes.isEmpty()) return;
    // interval has a value whenever repeated is true, because the branch above returns without
    // one; that makes the dereference valid.
    const bool started = repeated ? m_engine->StartRepeat(SendBytes, *interval, *length)
                                  : m_engine->SendOnce(SendBytes, *length);
    // The caption changes only if the engine accepted the work; a refused start leaves the button
    // as it was.
    if (started) m_ui->btnSend->setText(m_stopCaption);
}

void T_frmCommandTest::btnReadDataClick() {
    const std::optional<int> length = ConsoleEngine::WholeNumber(m_ui->txtReadLen->text());
    // A read on its own also turns the send button into Stop, and the idle hook turns it back.
    if (length && m_engine->ReadOnDemand(*length)) m_ui->btnSend->setText(m_stopCaption);
}

void T_frmCommandTest::btnClearCurTabClick() {
    currentPage()->clear();
}

void T_frmCommandTest::btnClearAllTabClick() {
    for (QTextEdit* e : {m_ui->RE1, m_ui->RE2, m_ui->RE3, m_ui->RE4, m_ui->RE5})
        e->clear();
}

void T_frmCommandTest::btnCloseClick() {
    // reject leads to done, which stops the engine, so this button and the window's close box
    // share one way out.
    reject();
}

void T_frmCommandTest::timHintTipTimer() {
    m_ui->lblSendTip->hide();
    timHintTip->stop();
}
