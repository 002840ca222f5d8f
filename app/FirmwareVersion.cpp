/*
 * Asks the printer for its firmware version with the word that suits the model, sets the global
 * ProtocolGen from model and answer, and passes the text to a registered display. The reading runs
 * on the caller's thread, while the display call is moved to the application's thread when needed.
 * Only the display function is guarded by a mutex; ProtocolGen is not.
 */
#include "app/FirmwareVersion.h"

#include "app/ProtocolGeneration.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

namespace {

bool inList(const char* role, const QString& model) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

std::mutex gDisplayMutex;
std::function<void(const QString&)> gDisplay;

} // namespace

bool InLegacyTextList(const QString& model) {
    return inList("LegacyText", model);
}
bool InAlternativeCounterList(const QString& model) {
    return inList("AlternativeCounter", model);
}
bool InCustomerVersionList(const QString& model) {
    return inList("CustomerVersion", model);
}
bool InExtraBinaryList(const QString& model) {
    return inList("ExtraBinary", model);
}
bool InStatusBit20List(const QString& model) {
    return inList("StatusBit20", model);
}
bool InCutterList(const QString& model) {
    return inList("Cutter", model);
}

QString ReadFirmwareVersionText(const QString& model) {
    auto ask = [](const char* word) {
        QString answer;
        int count = 0;
        GetValLogged(CmdWord(word), answer, count);
        return answer;
    };
    QString answer;
    if (InVersionQueryList(model)) {
        answer = ask("printer_version");
        const bool v20 = answer.contains(QLatin1String("V20"));
        // "V10" alone gives 2; "V10" together with "V20", or an empty answer, gives 1.
        ProtocolGen = !v20 && answer.contains(QLatin1String("V10")) ? 2 : 1;
    } else if (InBinaryParamList(model)) {
        // The order decides for a model in both lists: the legacy list wins.
        if (InLegacyTextList(model))
            answer = ask("version");
        else if (InCustomerVersionList(model))
            answer = ask("customer_version");
        else
            answer = ask("printer_version");
        ProtocolGen = 1;
    } else {
        answer = ask("version");
        ProtocolGen = InExtraBinaryList(model) ? 1 : 2;
    }
    return answer;
}

void SetFirmwareVersionDisplay(std::function<void(const QString&)> show) {
    std::lock_guard lk(gDisplayMutex);
    gDisplay = std::move(show);
}

QString ReadFirmwareVersion(const QString& model) {
    const QString text = ReadFirmwareVersionText(model);
    QCoreApplication* app = QCoreApplication::instance();
    // Widgets may be touched only on the application's thread, so a worker queues the call and
    // returns without waiting. The text is captured by value because this function has ended by
    // then.
    if (app && QThread::currentThread() != app->thread()) {
        // The display is looked up when the call runs: a window gone meanwhile shows nothing.
        QMetaObject::invokeMethod(
            app,
            [text] {
                std::function<void(const QString&)> show;
                {
                    std::lock_guard lk(gDisplayMutex);
                    show = gDisplay;
                }
                if (show) show(text);
            },
            Qt::QueuedConnection);
        return text;
    }
    std::function<void(const QString&)> show;
    {
        // The function is copied under the lock and called outside it, so a display that registers
        // another one does not deadlock.
        std::lock_guard lk(gDisplayMutex);
        show = gDisplay;
    }
    if (show) show(text);
    return text;
}
