// The main window's connection refresh: the connection diary, the debug-mode
// notices and the printer firmware hint.
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "mainwindow/BusyPanel.h"
#include "mainwindow/ModelApplySteps.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PortJob.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "tools/FormTestMain.h"
#include "tools/ToolForms.h"
#include "ui_PageCT.h"
#include "ui_frm_SetTool.h"

#include <QDateTime>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

namespace {
QString langText(const char* key) {
    return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
}
QString replaceFirst(const QString& text, const QString& oldText, const QString& newText) {
    const qsizetype at = oldText.isEmpty() ? -1 : text.indexOf(oldText);
    if (at < 0) return text;
    QString out = text;
    return out.replace(at, oldText.size(), newText);
}
QString stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss-zzz"));
}
} // namespace

void TfrmSetTool::OnStartupTimer() {
    startupTimer->stop();
    if (IsDebugMode()) {
        EnsureTestMainForm();
        gTestMainForm->show();
    }
    {
        BusyPanel busy(this, ui->pnlWaiting, langText("Lang_Word_WaitReadPrtBasicInfo"));
        RefreshConnectionInfo();
    }
    ApplyDebugModeUi();
    // The command library's version probe speaks to the printer: on a worker,
    // once the model change of the debug mode has given the port back.
    WhenModelChangeEnds([this] {
        if (!gQarnVar || !gGlobalVar || !gGlobalVar->DebugMode || !modelJob->begin()) return;
        modelJob->run(
            QStringLiteral("20240801_460305"),
            [](const PortStage&) {
                if (gQarnVar) gQarnVar->QueryFirmwareVersion();
            },
            [this] { modelJob->end(); });
    });
}

void TfrmSetTool::RefreshConnectionInfo() {
    TQarnVar* q = gQarnVar;
    if (!q || !q->DevPrt || q->DevPrt->LibReady == 0) return;
    try {
        // One write for all: nothing talks to the printer between these entries,
        // and every save of the store costs a flush to the disk. What the last
        // exchange came to: a refused or silent port is no success.
        // The model name is not read from the printer.
        const QString nameRead;
        const QList<IniFile::SectionPairs> info = {
            {QStringLiteral("PrtInfo_OpenPort"),
             {{QStringLiteral("OpenPortBeforeInfo"), "Dt:" + stamp()},
              {QStringLiteral("OpenPortPrtPort"), q->DevPrt->PortString.get()},
              {QStringLiteral("OpenPortRes"), QStringLiteral("UnKnown")}}},
            {QStringLiteral("PrtInfo_PrtName"),
             {{QStringLiteral("Get_PrtName_BeforeInfo"), "Dt:" + stamp()},
              {QStringLiteral("Get_PrtName_Res"),
               gLastPortError == 0 ? QStringLiteral("Succ") : QStringLiteral("Fail")},
              {QStringLiteral("Get_PrtName_AfterInfo"), "Dt:" + stamp()}}},
            {QStringLiteral("PrtInfo"),
             {{QStringLiteral("PrinterName"), q->GetPrtModelName()},
              {QStringLiteral("PrtName"), nameRead},
              {QStringLiteral("PrtNameReadTime:"), stamp()}}}};
        q->WritePrtInfoStore(info);
        if (IsDebugMode()) {
            const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            QString kept;
            q->ReadPrtInfoStore(q->DailyNoticeSection, q->DailyNoticeKey, kept);
            if (kept != today) {
                if (gGlobalVar)
                    gGlobalVar->ShowMessageForm(QStringLiteral("__:从设备读取到的机型:") + nameRead, 113,
                                                396);
                q->WritePrtInfoStore(q->DailyNoticeSection, q->DailyNoticeKey, today);
            }
            TOemClass* profile = gGlobalVar ? gGlobalVar->OemProfile : nullptr;
            const QString version = profile && profile->UseOwnVersion == 1
                                        ? profile->VersionText
                                        : GetLangText(gLangFileName, "Global", "_Version");
            setWindowTitle(TOemClass::JoinCaption({langText("Caption"), version, nameRead}) + " (" +
                           gToolType + " " + gOemCo + ")");
            TestMainLog(QStringLiteral("test - 从设备读取到的机型:") + nameRead);
        }

        for (int i = ui->Combobox5->count() - 1; i >= 0 && !nameRead.isEmpty(); --i) {
            QString display, base;
            GetModelItemNames(i, display, base);
            if (display.compare(nameRead, Qt::CaseInsensitive) == 0) break;
        }

        if (q->CheckFwWhenSel != QLatin1String("1")) return;
        if (!gGlobalVar || gGlobalVar->GetPermissionByNo("2477373862") != 1) return;
        QString latest, o2, o3, o4, o5;
        if (gGlobalVar->GetPrtFirmwareLastOutputInfo(q->ServiceUrl, q->GetPrtDisplayName(), latest, o2, o3,
                                                     o4, o5) == 0)
            return;
        TModelApplySteps& steps = ModelApplySteps();
        steps.SetFirmwareHint(replaceFirst(langText("Lang_All_00210077_11"), "{0}", latest));
        // The printer's own version is not read here: any known latest version is newer.
        const QString current;
        if (latest > current)
            steps.SetFirmwareHint(replaceFirst(langText("Lang_All_00210068_11"), "{0}", latest));
        else
            steps.AppendFirmwareHint(" " + langText("Lang_All_00210072_11"));
    } catch (...) {
        const QString text = langText("Lang_Word_BreakDown") + " " +
                             CurrentExceptionText(std::current_exception()) + " (ERRNO:20191009_144701)";
        if (gGlobalVar) gGlobalVar->ShowInfo(text);
    }
}

void TfrmSetTool::ApplyDebugModeUi() {
    if (!IsDebugMode()) return;
    // The whole language change: a "DefLangID" of the diary selected at start-up takes effect.
    ChangeLanguage();
    windowSizeable = true;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // rb11 comes with the console page's data-type choice.
    if (auto* asText = findChild<QRadioButton*>(QStringLiteral("rb11"))) asText->setChecked(true);
    // A label that writes an RFID tag and reads it back.
    uiCT->RE1->setPlainText(QStringLiteral("^XA\n"
                                           "^RS8\n"
                                           "^RFW,H^FD1122334455667788AABBCCDD^FS\n"
                                           "^FN1^RFR,H^FS\n"
                                           "^FO40,40^A0N,30,30^FN1^FS\n"
                                           "^HV1,,EPC:^FS\n"
                                           "^XZ\n"));
}
