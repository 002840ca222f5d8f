// Every dialog and sub-window the program opens, shown in each of the ten
// languages after a change of language: whole captions, each control in its
// place, and the language's own texts.
#include "CaptionCheck.h"
#include "LanguageFixture.h"
#include "app/FormByte2Str.h"
#include "app/FormTestCfg.h"
#include "core/ControlChange.h"
#include "core/DialogFactory.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFormWaiting.h"
#include "core/mdlFunction.h"
#include "mainwindow/FormLPTSet.h"
#include "mainwindow/FormNetSet.h"
#include "mainwindow/FormRS232Set.h"
#include "mainwindow/FormUsbPort.h"
#include "mainwindow/PortDialogs.h"
#include "libs/renvo/Renvo.h"
#include "tools/FormAdvC.h"
#include "tools/FormCheckPrtFwVer.h"
#include "tools/FormCheckVer.h"
#include "tools/FormCommands.h"
#include "tools/FormPressureCalibration.h"
#include "tools/FormTestMain.h"
#include "tools/IdentityPlan.h"
#include "tools/ToolForms.h"
#include "tools/Unit4.h"
#include "tools/Unit5.h"
#include "tools/frm_MesDialog.h"
#include "tools/frm_MesError.h"
#include "transfer/FormProgressInfo.h"

#include <QDialog>
#include <QFile>
#include <QXmlStreamReader>
#include <functional>
#include <memory>

namespace {

// The captions a form file draws its controls with, by control name (the
// title of a tab under the name of its page).
QHash<QString, QString> DrawnCaptions(const char* form) {
    QHash<QString, QString> out;
    if (!*form) return out;
    QFile file(QStringLiteral(LABLYN_SOURCE_DIR "/") + QString::fromLatin1(form));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << form;
    QXmlStreamReader xml(&file);
    QStringList names; // the widgets open around the reader
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("widget"))
            names << xml.attributes().value("name").toString();
        else if (xml.isEndElement() && xml.name() == QLatin1String("widget") && !names.isEmpty())
            names.removeLast();
        else if (xml.isStartElement() && !names.isEmpty() &&
                 (xml.name() == QLatin1String("property") || xml.name() == QLatin1String("attribute"))) {
            const QString what = xml.attributes().value("name").toString();
            if (what != QLatin1String("text") && what != QLatin1String("title") &&
                what != QLatin1String("windowTitle"))
                continue;
            if (xml.readNextStartElement() && xml.name() == QLatin1String("string")) {
                const QString caption = xml.readElementText().trimmed();
                if (!caption.isEmpty()) out.insert(names.last(), caption);
            }
        }
    }
    return out;
}

// The captions shown in a window, by control name.
QHash<QString, QString> ShownCaptions(QWidget* root) {
    QHash<QString, QString> out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all)
        if ((w == root || w->isVisibleTo(root)) && !w->objectName().isEmpty())
            out.insert(w->objectName(), QString(ControlApplier::captionOf(w)).remove('&').trimmed());
    return out;
}

class DialogCaptions : public LanguageWindow, public ::testing::WithParamInterface<const char*> {
public:
    using LanguageWindow::models;
    using LanguageWindow::rec;
    using LanguageWindow::window;
    // No job holds the port (bounded, on events), and what the shown window
    // posted to itself (its layouts) is done, as before it is first painted.
    bool settledHere() {
        const bool done = settled();
        QCoreApplication::processEvents();
        return done;
    }
};

using Look = std::function<void(QWidget*)>;

// One window and how the program opens it: `open` shows it, calls look while
// it is shown and closes it again.
struct DialogRow {
    const char* name;
    const char* form; // its form file, "" when built in code
    std::function<void(DialogCaptions&, const Look&)> open;
    bool ownTexts = true; // false: fixed texts in every language
};

// A debug window: its texts are the same in every language.
DialogRow FixedTexts(DialogRow row) {
    row.ownTexts = false;
    return row;
}

// Shown, looked at once its own work is done, closed and freed.
void ShowOwned(DialogCaptions& t, QWidget* w, const Look& look) {
    std::unique_ptr<QWidget> owned(w);
    w->show();
    ASSERT_TRUE(t.settledHere());
    look(w);
    w->hide();
    ASSERT_TRUE(t.settledHere());
}

// A dialog the program makes by its class name.
DialogRow Registered(const char* name, const char* form) {
    return {name, form, [name](DialogCaptions& t, const Look& look) {
                QDialog* d = CreateRegisteredDialog(QString::fromLatin1(name));
                ASSERT_NE(d, nullptr) << name;
                ShowOwned(t, d, look);
            }};
}

template <class T> DialogRow Made(const char* name, const char* form, std::function<void(T&)> prepare = {}) {
    return {name, form, [prepare](DialogCaptions& t, const Look& look) {
                auto* d = new T(t.window);
                d->setWindowFlags(d->windowFlags() | Qt::Window);
                if (prepare) prepare(*d);
                ShowOwned(t, d, look);
            }};
}

// A window the program keeps for its whole run: shown and hidden again.
DialogRow Kept(const char* name, const char* form, std::function<QWidget*(DialogCaptions&)> get) {
    return {name, form, [get](DialogCaptions& t, const Look& look) {
                QWidget* w = get(t);
                ASSERT_NE(w, nullptr);
                w->show();
                ASSERT_TRUE(t.settledHere());
                look(w);
                w->hide();
            }};
}

// A port dialog, for the model in use.
template <class T> DialogRow PortDialog(const char* name, const char* form, T*& dialog) {
    return Kept(name, form, [&dialog](DialogCaptions& t) -> QWidget* {
        CreatePortDialogs();
        dialog->SetModelKey(t.models.front());
        dialog->SetOwnerWindow(t.window);
        return dialog;
    });
}

const std::vector<DialogRow>& Dialogs() {
    static const std::vector<DialogRow> rows = {
        // The connection.
        PortDialog("network port", "mainwindow/FormNetSet.ui", frmNetSet),
        PortDialog("serial port", "mainwindow/FormRS232Set.ui", frmRS232Set),
        PortDialog("parallel port", "mainwindow/FormLPTSet.ui", frmLPTSet),
        PortDialog("USB port", "mainwindow/FormUsbPort.ui", Form21),
        // The system page and the menus.
        Registered("TfrmAbout", "tools/FormAbout.ui"),
        Registered("TfrmAdvancedSettings", "tools/FormAdvancedSettings.ui"),
        Registered("TfrmSet_Bt_1", "tools/FormSet_Bt_1.ui"),
        Registered("TfrmSet_Bt_svcmask", "tools/FrameSet_Bt_svcmask.ui"),
        Registered("TForm28", "tools/FrameWiFiSecret.ui"),
        Registered("Tfrm_RTC", "tools/FormRTC.ui"),
        Registered("Tfrm_Screen", "transfer/FormScreen.ui"),
        Registered("TfrmSysPara", "settings/FormSysPara.ui"),
        Registered("T_frmCommandTest", "tools/FormCommandTest.ui"),
        Registered("TfrmDisplayLang", "tools/FormDisplayLang.ui"),
        Registered("TForm33", "tools/FormDownloadRFIDFile.ui"),
        Registered("TForm26", "tools/FormDispConfigurationInfo.ui"),
        Registered("TfrmDownFonts", "transfer/FrameDownFonts.ui"),
        Registered("TfrmDownPaperRollKey:1", "transfer/FrameDownFonts.ui"),
        Registered("TfrmDownPaperRollKey:2", "transfer/FrameDownFonts.ui"),
        Registered("TfrmDownPaperRollKey:3", "transfer/FrameDownFonts.ui"),
        // The test page.
        Registered("TForm1", "tools/FormArmMode.ui"),
        Registered("TForm24", "tools/FormPrintCodePage.ui"),
        Registered("TForm12", "tools/TemplateOffsetDialog.ui"),
        Registered("TForm22", "tools/TemplateOffsetDialog.ui"),
        Registered("TForm17", "tools/TemplateOffsetDialog.ui"),
        Registered("TForm23", "tools/frm_LightPrintMode.ui"),
        Registered("TFormPrintTestWaveData", "tools/FormPrintTestWaveData.ui"),
        Made<TForm3>("TForm3", "tools/FormAdvC.ui"),
        Made<TlblPressureX>("TlblPressureX", "tools/FormPressureCalibration.ui"),
        // The printer's identity and its pick lists.
        Made<TForm5>("TForm5", "tools/Unit5.ui"),
        Made<TForm4>("TForm4", "tools/Unit4.ui",
                     [](TForm4& d) { d.SetTexts(IdentityLabel("lblModelName"), QString()); }),
        // The firmware check.
        Made<TfrmCheckVer>("TfrmCheckVer", "tools/FormCheckVer.ui",
                           [](TfrmCheckVer& d) { d.SetPrinterName(gQarnVar->GetPrtDisplayName()); }),
        Made<TfrmCheckPrtFwVer>(
            "TfrmCheckPrtFwVer", "tools/FormCheckPrtFwVer.ui",
            [](TfrmCheckPrtFwVer& d) { d.SetNewVersion("1.02.7", "https://example.invalid/firmware.bin"); }),
        // The production station and its answers.
        Registered("TfrmMesMain", "tools/frm_MesMain.ui"),
        Made<TfrmMesDialog>("TfrmMesDialog", "tools/frm_MesDialog.ui",
                            [](TfrmMesDialog& d) { d.SetMessageText("PASS"); }),
        Made<TfrmMesError>("TfrmMesError", "tools/frm_MesError.ui",
                           [](TfrmMesError& d) { d.SetMessageText("NG"); }),
        // The message, waiting and progress forms.
        Made<TfrmFormMsgBox>("TfrmFormMsgBox", "core/mdlFormMsgBox.ui",
                             [](TfrmFormMsgBox& d) {
                                 d.Mode = 3;
                                 d.SetMinSize(113, 396);
                                 d.SetInfoText(GetLangText(gLangFileName, gLangId, "Lang_Word_Waiting"));
                                 d.ShowButtons();
                             }),
        Kept("TfrmWaiting", "core/mdlFormWaiting.ui",
             [](DialogCaptions&) -> QWidget* {
                 gGlobalVar->ApplyWaitingFormLanguage();
                 return gGlobalVar->WaitingForm;
             }),
        Made<TfrmProgressInfo>("TfrmProgressInfo", "transfer/FormProgressInfo.ui"),
        // The second main window, as the Test menu opens it.
        {"TfrmSetTool2", "mainwindow/frm_SetTool2.ui",
         [](DialogCaptions& t, const Look& look) {
             t.rec.onDialog([&t, &look](QDialog& host) {
                 host.show();
                 EXPECT_TRUE(t.settledHere());
                 look(&host);
                 host.hide();
                 return int(QDialog::Rejected);
             });
             t.window->mitemShowFrmSetTool2Click();
         }},
        // The debug windows.
        FixedTexts(Kept("TfrmTestMain", "tools/FormTestMain.ui",
                        [](DialogCaptions&) -> QWidget* {
                            EnsureTestMainForm();
                            return gTestMainForm;
                        })),
        FixedTexts(Kept("TfrmFormCommands", "tools/FormCommands.ui",
                        [](DialogCaptions&) -> QWidget* {
                            EnsureCommandsForm();
                            return gCommandsForm;
                        })),
        FixedTexts(Made<TfrmByte2Str>("TfrmByte2Str", "app/FormByte2Str.ui")),
        FixedTexts(Made<TfrmTestCfg>("TfrmTestCfg", "app/FormTestCfg.ui")),
    };
    return rows;
}

} // namespace

TEST_P(DialogCaptions, EveryDialogShowsWholeCaptionsOfItsLanguageInTheirPlaces) {
    const QString id = QString::fromLatin1(GetParam());
    start();
    rec.allowAll(); // what the dialogs read may fail; that is not looked at here
    SetUsbEnumerator([](int& r) {
        r = 0;
        UsbPrinterInfo p;
        p.vendorId = 0x1234;
        p.productId = 0x5678;
        p.manufacturer = "Zelto";
        p.product = "Label printer";
        return std::vector<UsbPrinterInfo>{p};
    });
    window->show();
    pickModel(0);
    const QSet<QString> english = LanguageTexts("1033");
    // In English first: a drawn caption the program replaces there is one it
    // has a language text for.
    QHash<QString, QHash<QString, QString>> inEnglish;
    const CaptionCheck englishCheck{"1033", english, english, nullptr};
    for (const DialogRow& row : Dialogs()) {
        SCOPED_TRACE(row.name);
        row.open(*this, [&](QWidget* w) {
            inEnglish.insert(row.name, ShownCaptions(w));
            if (id == "1033") englishCheck(w);
        });
    }
    if (id != "1033") {
        choose(id);
        const CaptionCheck check{id, LanguageTexts(id), english, nullptr};
        for (const DialogRow& row : Dialogs()) {
            SCOPED_TRACE(row.name);
            QHash<QString, QString> replaced;
            const QHash<QString, QString> drawn = DrawnCaptions(row.form);
            const QHash<QString, QString>& shown = inEnglish[row.name];
            for (auto it = drawn.begin(); it != drawn.end(); ++it)
                if (shown.contains(it.key()) && shown.value(it.key()) != it.value())
                    replaced.insert(it.key(), it.value());
            CaptionCheck c = check;
            c.design = &replaced;
            c.ownTexts = row.ownTexts;
            row.open(*this, [&c](QWidget* w) { c(w); });
        }
    }
    SetUsbEnumerator(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogCaptions, ::testing::ValuesIn(kTenLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("Lang") + info.param;
                         });
