/*
 * Gives the tools their port sessions, pauses, texts and message boxes. A ToolSession remembers
 * which kind of port it opened and closes that same kind. Pauses go to an installed hook or really
 * wait; the hook is shared between threads under gPauseMutex. Texts are looked up by language key,
 * filled in by FillFirst() and shown through the box helpers at the end.
 */
#include "tools/ToolServices.h"

#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "core/Codepage.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/Worker.h"
#include "core/mdlGlobal.h"
#include "printer/PauseScale.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolJob.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

QString ToolText(const QString& key) {
    if (!gConstLangV) return {};
    const QString t = gConstLangV->Text(key);
    // Text() is asked first; ReadCurrentText() is the fallback when it has nothing for the key.
    return t.isEmpty() ? gConstLangV->ReadCurrentText(key) : t;
}

// ---- session ----

ToolSession::ToolSession(Kind kind) : m_kind(kind) {
    open(true, nullptr);
}

ToolSession::ToolSession(Kind kind, QString& errorText) : m_kind(kind) {
    open(false, &errorText);
}

ToolSession::~ToolSession() {
    // Destructors are noexcept, so an exception that left close() here would end the program.
    try {
        close();
    } catch (...) {
        // A close that fails leaves nothing more to do.
    }
}

bool ToolSession::open(bool showBox, QString* errorText) {
    QString text;
    if (m_kind == Kind::CurrentPort) {
        m_open = OpenCurrentPortEx(text, showBox);
    } else if (gQarnVar && gQarnVar->DevPrt) {
        m_open = gQarnVar->DevPrt->OpenPortEx(text, showBox);
    } else {
        // Without a device object the session reports an ordinary open failure; m_open stays
        // false, so close() will do nothing.
        text = gErrTexts.OpenPort;
        if (showBox) ShowBox(MsgIcon::Error, gErrTitle, text);
    }
    if (errorText) *errorText = text;
    return m_open;
}

void ToolSession::close(bool showBox) {
    if (!m_open) return;
    // Cleared before the port call, so a second close(), such as the destructor's after an
    // explicit one, returns at once even if the first one threw.
    m_open = false;
    if (m_kind == Kind::CurrentPort)
        ClosePort();
    else if (gQarnVar && gQarnVar->DevPrt)
        gQarnVar->DevPrt->ClosePort(showBox);
}

// ---- pauses ----

namespace {
std::mutex gPauseMutex;
ToolPauseHook gPauseHook;
} // namespace

ToolPauseHook SetToolPauseHook(ToolPauseHook hook) {
    std::lock_guard lk(gPauseMutex);
    ToolPauseHook old = std::move(gPauseHook);
    gPauseHook = std::move(hook);
    return old;
}

void ToolPause(int ms) {
    // The hook is copied under the lock and called outside it. A hook that called
    // SetToolPauseHook() while the lock was held would lock the same non-recursive mutex twice.
    ToolPauseHook hook;
    {
        std::lock_guard lk(gPauseMutex);
        hook = gPauseHook;
    }
    if (hook) {
        hook(ms);
        return;
    }
    // Scaling applies only to a real wait; a hook has already received the unscaled ms.
    ms = ScaledPauseMs(ms);
    if (ms <= 0) return;
    // In a tool job's work the pause ends at the job's stop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in slices of at most 10 ms so that a stop is noticed soon: 25 ms becomes roughly 10,
    // 10 and 5. Each slice is measured against the fixed end time, so oversleeping in one does not
    // add up over the rest.
    while (!StopRequested()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
    }
}

void ToolPauseThen(QObject* context, int ms, std::function<void()> then) {
    ToolPauseHook hook;
    {
        std::lock_guard lk(gPauseMutex);
        hook = gPauseHook;
    }
    auto run = [then = std::move(then)] { SlotGuard(QStringLiteral("20240701_300104"), then); };
    if (hook) {
        hook(ms);
        // Queued, so that `then` does not run inside the caller's own call, just as with the timer
        // below.
        QMetaObject::invokeMethod(context, run, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(std::max(ms, 0), context, run);
}

// ---- texts ----

QString FillFirst(const QString& text, const QStringList& values) {
    static const QRegularExpression kPercent(QStringLiteral("%[sdu]"));
    QString out = text;
    // Where the next search for a percent placeholder starts, just past the last value filled in,
    // so that inserted text is not taken for a placeholder. "%s of %d" with "%d" and "5" first
    // becomes "%d of %d" with from at 2, then "%d of 5".
    qsizetype from = 0;
    for (int i = 0; i < values.size(); ++i) {
        const QString brace = QStringLiteral("{%1}").arg(i);
        const qsizetype at = out.indexOf(brace);
        if (at >= 0) {
            out.replace(at, brace.size(), values[i]);
            continue;
        }
        const QRegularExpressionMatch m = kPercent.match(out, from);
        // A value that finds no placeholder is left out, and the next value still gets its turn.
        if (!m.hasMatch()) continue;
        out.replace(m.capturedStart(), m.capturedLength(), values[i]);
        from = m.capturedStart() + values[i].size();
    }
    return out;
}

QString SuccessText() {
    return ToolText(QStringLiteral("Lang_Word_Set")) + ToolText(QStringLiteral("Lang_Word_Success")) +
           ToolText(QStringLiteral("Lang_Word_Exclamation"));
}

QString BreakDownText(const QString& message, const QString& tag) {
    return TaggedText(ToolText(QStringLiteral("Lang_Word_BreakDown")) + " " + message, tag);
}

void ToolGuard(const QString& tag, const std::function<void()>& handler, bool informationBox) {
    try {
        handler();
    } catch (...) {
        // Built inside the catch block, because current_exception() is null once the block is
        // left.
        const QString text = BreakDownText(CurrentExceptionText(std::current_exception()), tag);
        try {
            if (informationBox)
                ShowToolInfo(text);
            else
                ShowToolError(text);
        } catch (...) {
            // A box that cannot be shown leaves nothing more to do.
        }
    }
}

void ShowToolInfo(const QString& text) {
    ShowBox(MsgIcon::Information, gMsgTitle, text);
}

void ShowToolError(const QString& text) {
    ShowBox(MsgIcon::Error, gErrTitle, text);
}

void ShowWriteFailed() {
    ShowToolError(gErrTexts.WriteData);
}

bool TextFitsCodePage(const QString& text, const QString& field, int codePage) {
    if (Codepage::holds(text, codePage == 0 ? Codepage::current() : codePage)) return true;
    ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Word_NotInCodePage")), field));
    return false;
}

QString ToolOpenFileName(QWidget* parent, const QString& filter) {
    QFileDialog dlg(parent);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (!filter.isEmpty()) dlg.setNameFilter(filter);
    if (notifier().execDialog(dlg) != QDialog::Accepted) return {};
    // value(0) gives an empty string if the list is empty, where an index would be out of range.
    return dlg.selectedFiles().value(0);
}

void RestartPrinterAndConfirm(ToolSession& port, bool failed) {
    // The reset is sent even when an earlier write failed: |= evaluates its right side in any case
    // and keeps a failure already noted.
    failed |= SendDoLogged(CmdWord("reset_printer")) != 0;
    ToolPause(10);
    port.close();
    if (failed)
        ShowWriteFailed();
    else
        ShowToolInfo(ToolText(QStringLiteral("msgSSC")) + "\r\n" + ToolText(QStringLiteral("msgSRP")));
}
