#include "tools/frm_MesMain.h"

#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/mdlPrtPort.h"
#include "tools/MesForms.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"
#include "tools/frm_MesDialog.h"
#include "tools/frm_MesError.h"
#include "tools/glo_MesGlobal.h"

#include "ui_frm_MesMain.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

// The answer to a question of the run: the worker waits here while the window
// shows the dialog. Cancel and the window's close wake it too, so the window
// can always stop the worker without waiting for it to be answered.
class MesAnswerSlot {
public:
    void restart() {
        std::lock_guard lk(m_mutex);
        m_aborted = false;
        m_answer.reset();
    }
    void ask() {
        std::lock_guard lk(m_mutex);
        m_answer.reset();
    }
    void answer(int value) {
        {
            std::lock_guard lk(m_mutex);
            m_answer = value;
        }
        m_changed.notify_all();
    }
    void abort() {
        {
            std::lock_guard lk(m_mutex);
            m_aborted = true;
        }
        m_changed.notify_all();
    }
    bool aborted() const {
        std::lock_guard lk(m_mutex);
        return m_aborted;
    }
    // The answer, or Aborted when the run was stopped first.
    int wait(const PortStage& job) {
        std::unique_lock lk(m_mutex);
        // Cancel sets only the job's flag: look at it now and then.
        while (!m_answer && !m_aborted && !job.cancelled())
            m_changed.wait_for(lk, std::chrono::milliseconds(20));
        if (m_aborted || job.cancelled() || !m_answer) return MesOperator::Aborted;
        return *m_answer;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<int> m_answer;
    bool m_aborted = false;
};

namespace {

// The run's view of the window, used on the worker thread: everything it
// asks goes to the window through the job's queued posts.
class WindowOperator : public MesOperator {
public:
    WindowOperator(TfrmMesMain* window, const PortStage& job, std::shared_ptr<MesAnswerSlot> slot)
        : m_window(window), m_job(job), m_slot(std::move(slot)) {}

    void AppendLine(const QString& line) override {
        m_job.post([w = m_window, line] { w->AppendLine(line); });
    }
    int AskRetry(const QString& text) override { return ask(false, text); }
    int AskOperator(const QString& text) override { return ask(true, text); }
    bool Cancelled() const override { return m_job.cancelled() || m_slot->aborted(); }

private:
    int ask(bool operatorItem, const QString& text) {
        m_slot->ask();
        m_job.post([w = m_window, slot = m_slot, operatorItem, text] {
            if (slot->aborted()) return;
            slot->answer(w->AskOnUi(operatorItem, text));
        });
        return m_slot->wait(m_job);
    }

    TfrmMesMain* m_window;
    const PortStage& m_job;
    std::shared_ptr<MesAnswerSlot> m_slot;
};

const char* const kDeviceIdKey = "Mes_DeviceId";

// A bound as the operator wrote it: decimal digits of a 32-bit unsigned number and nothing else.
bool isBound(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch()) return false;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    return ok && v <= 0xFFFFFFFFull;
}

} // namespace

TfrmMesMain::TfrmMesMain(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmMesMain>()), m_job(new ToolJob(this)),
      m_slot(std::make_shared<MesAnswerSlot>()) {
    ui->setupUi(this);
    setFixedSize(size());
    connect(ui->btn_Mes_StartTest, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240703_320101"), [this] { btn_Mes_StartTestClick(); }); });
    connect(ui->btn_Mes_Cancel, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240703_320102"), [this] { btn_Mes_CancelClick(); }); });
    for (const MesLimitKey& k : kMesLimitKeys) {
        QLineEdit* e = LimitEdit(QString::fromLatin1(k.key));
        if (qstrcmp(k.key, kDeviceIdKey) == 0) {
            // At most 16 characters typed; a longer id from the file stays as it is.
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("(.){0,16}")), e));
            continue;
        }
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            SlotGuard(QStringLiteral("20240703_320103"), [this, e] { EditChange_Value(e); });
        });
    }
    FormCreate();
}

TfrmMesMain::~TfrmMesMain() {
    try {
        stopRun();
        m_job->stopAndWait(); // the run uses the window's answer slot
        FormDestroy();
    } catch (...) {
        // Nothing may leave a destructor; the limits box has been shown by then.
    }
}

void TfrmMesMain::FormCreate() {
    CenterOnScreen(this);
    ui->Memo1->clear();
    InitMesPaths();
    LoadLanguage();
    LoadLimits();
}

void TfrmMesMain::FormDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    SaveLimits();
}

void TfrmMesMain::LoadLanguage() {
    LoadMesTexts();

    auto caption = [](const QString& key, const QString& current) {
        const QString t = ToolText(key);
        return t.isEmpty() ? current : t;
    };
    setWindowTitle(caption(QStringLiteral("btnMesTest"), windowTitle()));
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("lbl_Mes_")))
            l->setText(caption(l->objectName(), l->text()));
    ui->btn_Mes_StartTest->setText(
        caption(QStringLiteral("btn_Mes_StartTest"), ui->btn_Mes_StartTest->text()));
    ui->gb_Mes_Font_Crc_Test->setTitle(
        caption(QStringLiteral("gb_Mes_Font_Crc_Test"), ui->gb_Mes_Font_Crc_Test->title()));
    ui->btn_Mes_Cancel->setText(caption(QStringLiteral("_Cancel"), ui->btn_Mes_Cancel->text()));
}

QLineEdit* TfrmMesMain::LimitEdit(const QString& key) const {
    return findChild<QLineEdit*>(QStringLiteral("edt_") + key);
}
QPlainTextEdit* TfrmMesMain::Memo1() const {
    return ui->Memo1;
}
QPushButton* TfrmMesMain::StartButton() const {
    return ui->btn_Mes_StartTest;
}
QPushButton* TfrmMesMain::CancelButton() const {
    return ui->btn_Mes_Cancel;
}

// ---- limits ----

void TfrmMesMain::LoadLimits() {
    // The user's own file once there is one; until then the one shipped with the program.
    const QString file =
        QFileInfo::exists(gMesPaths.ParamFile) ? gMesPaths.ParamFile : gMesPaths.ShippedParamFile;
    const IniFile ini(file);
    m_limitsRefusal = FileRefusal(ini);
    for (const MesLimitKey& k : kMesLimitKeys) {
        const QString key = QString::fromLatin1(k.key);
        QLineEdit* e = LimitEdit(key);
        const bool stored = ini.keyExists(kMesSection, key);
        const QString text = stored ? ini.readString(kMesSection, key) : QString::fromLatin1(k.def);
        if (qstrcmp(k.key, kDeviceIdKey) == 0) {
            e->setText(text);
            continue;
        }
        if (!isBound(text)) {
            // Shown as written, not turned into some number: no test runs on a bound nobody set.
            const QSignalBlocker quiet(e);
            e->setText(text);
            if (m_limitsRefusal.isEmpty())
                m_limitsRefusal =
                    FillFirst(ToolText(QStringLiteral("Lang_Mes_LimitsRefused")),
                              {QDir::toNativeSeparators(file), QString::number(ini.lineOf(kMesSection, key)),
                               key + QLatin1Char('=') + text});
            continue;
        }
        e->setText(text);
        // Stored texts pass the typing rule too, also one that did not change the edit ("007").
        EditChange_Value(e);
    }
    if (!m_limitsRefusal.isEmpty()) ShowBox(MsgIcon::Error, gErrTitle, m_limitsRefusal);
}

QString TfrmMesMain::FileRefusal(const IniFile& ini) {
    // No file: the built-in limits, as the file would give them.
    if (!ini.exists()) return {};
    const QString file = QDir::toNativeSeparators(ini.path());
    if (ini.readFailed()) return FillFirst(ToolText(QStringLiteral("Lang_Mes_LimitsUnreadable")), file);
    if (const QList<int> bad = ini.unparsedLines(); !bad.isEmpty()) {
        // Shown short, and without the control bytes a file of random bytes holds.
        QString text = ini.lineText(bad.front()).trimmed().left(40);
        for (QChar& c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QChar(QChar::ReplacementCharacter);
        return FillFirst(ToolText(QStringLiteral("Lang_Mes_LimitsLineUnread")),
                         {file, QString::number(bad.front()), text});
    }
    for (const MesLimitKey& k : kMesLimitKeys)
        if (ini.keyExists(kMesSection, QString::fromLatin1(k.key))) return {};
    return FillFirst(ToolText(QStringLiteral("Lang_Mes_LimitsNone")), {file, kMesSection});
}

QStringList TfrmMesMain::ReversedLimits(const QHash<QString, QString>& limits) {
    QStringList out;
    for (const MesLimitKey& k : kMesLimitKeys) {
        const QString low = QString::fromLatin1(k.key);
        if (!low.endsWith(QLatin1String("_Min"))) continue;
        const QString high = low.left(low.size() - 4) + QStringLiteral("_Max");
        const QString lowText = limits.value(low), highText = limits.value(high);
        if (!limits.contains(high) || !isBound(lowText) || !isBound(highText)) continue;
        if (lowText.toULongLong() > highText.toULongLong())
            out << FillFirst(ToolText(QStringLiteral("Lang_Mes_LimitsReversed")),
                             {low + QLatin1Char('=') + lowText, high + QLatin1Char('=') + highText});
    }
    return out;
}

bool TfrmMesMain::SaveLimits() {
    // A refused file stays as the operator wrote it, to be corrected there.
    if (!m_limitsRefusal.isEmpty()) return true;
    QList<QPair<QString, QString>> pairs;
    for (const MesLimitKey& k : kMesLimitKeys) {
        QString value = LimitEdit(QString::fromLatin1(k.key))->text();
        value.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); // one line per key
        pairs.append({QString::fromLatin1(k.key), value});
    }
    IniFile file(gMesPaths.ParamFile);
    if (file.writeStrings(kMesSection, pairs)) return true;
    QString text = FillFirst(ToolText(QStringLiteral("Lang_Mes_LimitsNotSaved")),
                             QDir::toNativeSeparators(gMesPaths.ParamFile));
    if (!file.lastError().isEmpty()) text += QLatin1Char('\n') + file.lastError();
    ShowBox(MsgIcon::Error, gErrTitle, text);
    return false;
}

bool TfrmMesMain::EditKeyPress_Value(QChar key) {
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key.unicode() == 8 || key.unicode() == 127;
}

TfrmMesMain::EditValue TfrmMesMain::EditChangeRule(const QString& text, int caret) {
    if (text.isEmpty()) return {QStringLiteral("0"), 1};
    bool ok = false;
    qlonglong v = text.toLongLong(&ok);
    if (!ok) return {QStringLiteral("0"), 1}; // no number, or beyond 64 bits
    v = std::clamp<qlonglong>(v, 0, 4294967295LL);
    const QString shown = QString::number(v);
    return {shown, std::min<int>(caret, int(shown.size()))};
}

void TfrmMesMain::EditChange_Value(QLineEdit* edit) {
    const EditValue v = EditChangeRule(edit->text(), edit->cursorPosition());
    if (v.text == edit->text()) return;
    {
        const QSignalBlocker block(edit); // the rule's own result needs no second pass
        edit->setText(v.text);
    }
    edit->setCursorPosition(v.caret);
}

bool TfrmMesMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts and the dialog's own keys are commands, not typed characters.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool navigation = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                                key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                key->key() == Qt::Key_Escape;
        if (!command && !navigation && !key->text().isEmpty() && !EditKeyPress_Value(key->text().front()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the run ----

void TfrmMesMain::setRunning(bool running) {
    ui->btn_Mes_StartTest->setEnabled(!running);
    ui->btn_Mes_Cancel->setEnabled(running);
}

void TfrmMesMain::btn_Mes_StartTestClick() {
    if (m_job->running()) return;
    if (!m_limitsRefusal.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, m_limitsRefusal);
        return;
    }
    ui->Memo1->clear();
    QHash<QString, QString> limits;
    for (const MesLimitKey& k : kMesLimitKeys)
        limits.insert(QString::fromLatin1(k.key), LimitEdit(QString::fromLatin1(k.key))->text());
    // A pair no value can pass is run as set, but the operator knows before.
    if (const QStringList reversed = ReversedLimits(limits); !reversed.isEmpty())
        ShowBox(MsgIcon::Warning, gWarnTitle, reversed.join(QLatin1Char('\n')));
    const QHash<QString, QString> texts = gMesTexts;
    m_slot->restart();
    m_outcome = MesRun::Outcome::NotOpened;
    const auto slot = m_slot;
    const bool started = m_job->start(
        [this, slot, texts, limits](const PortStage& job) {
            WindowOperator op(this, job, slot);
            MesRun run(op, texts, limits);
            const MesRun::Outcome outcome = run.Run();
            job.post([this, outcome] { m_outcome = outcome; });
        },
        [this] {
            gPortOpen = 0;
            setRunning(false);
        });
    if (started) setRunning(true);
}

void TfrmMesMain::btn_Mes_CancelClick() {
    m_slot->abort();
    m_job->cancel();
}

void TfrmMesMain::stopRun() {
    if (!m_job->running()) return;
    // The run ends within one exchange once it sees the stop; nothing of it is shown afterwards.
    btn_Mes_CancelClick();
    m_job->stop();
}

void TfrmMesMain::done(int result) {
    stopRun();
    QDialog::done(result);
}

void TfrmMesMain::AppendLine(const QString& line) {
    ui->Memo1->appendPlainText(line);
}

int TfrmMesMain::AskOnUi(bool operatorItem, const QString& text) {
    std::unique_ptr<TMesAnswerDialog> dialog;
    if (operatorItem)
        dialog = std::make_unique<TfrmMesDialog>(this);
    else
        dialog = std::make_unique<TfrmMesError>(this);
    dialog->SetMessageText(text);
    const int result = notifier().execDialog(*dialog);
    if (result == MesOperator::Ng) return MesOperator::Ng;
    if (operatorItem && result == MesOperator::Pass) return MesOperator::Pass;
    return MesOperator::Retry; // the close box too
}
