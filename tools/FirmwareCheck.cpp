#include "tools/FirmwareCheck.h"

#include "app/FirmwareVersion.h"
#include "app/ProtocolGeneration.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormCheckPrtFwVer.h"
#include "tools/FormCheckVer.h"
#include "tools/ToolServices.h"

#include <QApplication>
#include <exception>

namespace {

constexpr char kLookupSwitch[] = "2477373862";
constexpr char kDebugLatestVersion[] = "1.00.48";

class LibraryLookup : public FirmwareLookup {
public:
    bool Granted() override {
        return gGlobalVar && gGlobalVar->GetPermissionByNo(QString::fromLatin1(kLookupSwitch)) == 1;
    }
    bool Find(const QString& serviceUrl, const QString& printerName, QString& version,
              QString& address) override {
        if (!gGlobalVar) return false;
        QString o3, o4, o5;
        return gGlobalVar->GetPrtFirmwareLastOutputInfo(serviceUrl, printerName, version, address, o3, o4,
                                                        o5) != 0;
    }
};

FirmwareLookup* gLookup = nullptr;

bool debugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtModelName() : QString();
}

QString failureText(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// The hour-glass while a check runs; restored on every way out.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

FirmwareLookup& CurrentFirmwareLookup() {
    static LibraryLookup library;
    return gLookup ? *gLookup : library;
}

void SetFirmwareLookup(FirmwareLookup* lookup) {
    gLookup = lookup;
}

QString FirmwareLookupName(const QString& displayName) {
    for (const char* role :
         {"FirmwareFamilyA", "FirmwareFamilyB", "FirmwareFamilyC", "FirmwareFamilyD", "FirmwareFamilyE"}) {
        const QString list = LocalModelList(QString::fromLatin1(role));
        if (ModelInList(displayName, list)) return ListModels(list).value(0, displayName);
    }
    return displayName;
}

void ReadPrinterFirmwareVersion(bool open, bool showErr, bool& ok, QString& version, bool* portOpened) {
    version.clear();
    ok = false;
    if (portOpened) *portOpened = false;
    bool opened = false;
    if (open) {
        QString error;
        if (!OpenCurrentPortEx(error, showErr)) return;
        opened = true;
    }
    if (portOpened) *portOpened = true;
    try {
        DrainInput();
        const QString model = currentModel();
        QByteArray word = "version";
        if (!InLegacyTextList(model) && InVersionQueryList(model)) word = "printer_version";
        QString answer;
        int count = 0;
        GetValLogged(word, answer, count);
        // The count is that of the last read only; the text tells whether an answer came.
        if (!answer.isEmpty()) {
            version = answer;
            ok = true;
        }
    } catch (...) {
        if (opened) ClosePort();
        throw;
    }
    if (opened) ClosePort();
}

void RunFirmwareCheck(const FirmwareCheckPlace& place) {
    try {
        WaitCursor wait;
        place.showLatest(QString());
        ToolPortGuard token;
        if (!token.ok()) return;
        bool ok = false, portOpened = false;
        QString current;
        ReadPrinterFirmwareVersion(true, true, ok, current, &portOpened);
        token.release();
        place.showCurrent(current);
        if (!ok) {
            // A port that did not open has had its box; a silent printer is told here.
            if (portOpened) ShowToolError(gErrTexts.ReadData);
            return;
        }

        QString latest, address;
        bool found = false;
        try {
            const QString url = gQarnVar ? gQarnVar->ServiceUrl : QString();
            found = CurrentFirmwareLookup().Find(url, place.printerName, latest, address);
        } catch (...) {
            ShowToolInfo(place.lookupTag + failureText(std::current_exception()));
            found = false;
        }
        if (!found) {
            ShowToolInfo(ToolText(QStringLiteral("Lang_All_00210078_11")));
            if (!debugMode()) return;
            latest = QString::fromLatin1(kDebugLatestVersion);
            address.clear();
        }
        place.showLatest(FillFirst(ToolText(place.lineKey), latest));
        // Numeric parts: 1.00.10 is newer than 1.00.9.
        if (TGlobalFunc().CompareVersions(latest, current) > 0) {
            TfrmCheckPrtFwVer dialog;
            dialog.SetNewVersion(latest, address);
            notifier().execDialog(dialog);
        } else {
            ShowToolInfo(ToolText(QStringLiteral("Lang_All_00210072_11")));
        }
    } catch (...) {
        ShowToolInfo(place.otherTag + failureText(std::current_exception()));
    }
}

void ShowVersionCheckDialog() {
    TfrmCheckVer dialog;
    dialog.SetPrinterName(gQarnVar ? gQarnVar->GetPrtDisplayName() : QString());
    notifier().execDialog(dialog);
}
