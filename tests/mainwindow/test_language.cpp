// The main window's language application and the control names of the model
// rules and the caption table against the real forms.
#include "CaptionCheck.h"
#include "EventWait.h"
#include "LanguageFixture.h"
#include "RecordingNotifier.h"
#include "SimSync.h"
#include "TempDir.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/CaptionTable.h"
#include "mainwindow/ModelControlRules.h"
#include "mainwindow/ProgramTexts.h"
#include "mainwindow/frm_SetTool.h"
#include "printer/PauseScale.h"
#include "printer/PortHolder.h"
#include "printer/mdlPrtPort.h"
#include "settings/SettingsPages.h"
#include "sim/PrinterSim.h"
#include "sim/SimDefaults.h"
#include "sim/SimSettings.h"
#include "startup/uAppCreateF.h"
#include "transfer/TfraDownFontLib.h"

#include "ui_PageCT.h"
#include "ui_PageConfig.h"
#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_PageFont.h"
#include "ui_PageInnerFont.h"
#include "ui_PagePDF.h"
#include "ui_PageRFID.h"
#include "ui_PageSystem.h"
#include "ui_PageTemplate.h"
#include "ui_PageTest.h"
#include "ui_frm_SetTool.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Controls of pages that later work builds (settings, tests, files, fonts,
// console, firmware check). A name here is still checked against the rules
// and the table, so a misspelling cannot hide in this list, and against the
// forms, so a control that has landed leaves it.
const QStringList kPendingControls = {
    // settings pages
    "lblUnit",
    "Label2",
    "Label15",
    // test page and its grid
    "btnResetPrinter",
    "Button14",
    "Button17",
    "Button18",
    // file, font, template, PDF and screen pages
    "lblTestTextF",
    "Label54",
    "Label47",
    "Label51",
    "Label8",
    "gpbDLFiles",
    // menu items of the tools
    "mitemDownFontLib",
};

// Every control name the rules can emit: facts where everything holds and
// facts where nothing does, over the editions with their own about panel.
QStringList RuleControlNames() {
    QStringList names;
    for (bool all : {false, true})
        for (const char* oem : {"Zelto_Zelto", "Zelto_ISKARA", "Zelto_MARVIK"}) {
            ModelFacts f;
            f.model = f.displayName = "M";
            f.generation = all ? 1 : 2;
            f.factory = f.agent = f.debug = f.secondListModel = all;
            f.oemCo = oem;
            f.has = [all](const QString&) { return all; };
            f.list = [all](const QString&) { return all ? QStringLiteral(",M,") : QString(); };
            for (const ControlChange& c : AllModelControlRules(f))
                if (c.namesControl()) names << c.name;
        }
    names.removeDuplicates();
    return names;
}

class Language : public LanguageWindow {
protected:
    // Every page in front in turn, the window looked at with each.
    void checkEveryPage(const CaptionCheck& check) {
        QWidget* const pages[] = {window->pnlConfig,   window->pnlTest,     window->pnlCT,
                                  window->pnlSystem,   window->pnlFiles,    window->pnlFont,
                                  window->pnlDFU,      window->pnlPDF,      window->pnlRFID,
                                  window->pnlTemplate, window->pnlInnerFont};
        for (QWidget* page : pages) {
            page->show();
            check(window);
            page->hide();
        }
        // The printer information shows each caption on one line and each
        // field as wide as the form drew it (a version needs its room).
        Ui::TfrmSetTool& u = *window->ui;
        const std::pair<QLabel*, QLineEdit*> rows[] = {{u.lblVersion, u.txtVersion},
                                                       {u.lblNO, u.txtNO},
                                                       {u.lblCutTimes, u.txtCutTimes1},
                                                       {u.lblPrtL, u.txtMileage1}};
        for (const auto& [label, field] : rows) {
            if (label->isHidden()) continue;
            EXPECT_FALSE(label->wordWrap()) << label->objectName().toStdString() << " wraps";
            EXPECT_GE(field->width(), 128) << field->objectName().toStdString() << " squeezed";
        }
        // Each settings tab's Set lies under its Read, edge on edge.
        for (int read = 22; read <= 40; read += 2) {
            auto* r = window->findChild<QWidget*>(QStringLiteral("Button%1").arg(read));
            auto* set = window->findChild<QWidget*>(QStringLiteral("Button%1").arg(read + 1));
            ASSERT_TRUE(r && set) << read;
            EXPECT_EQ(std::make_pair(set->x(), set->width()), std::make_pair(r->x(), r->width()))
                << set->objectName().toStdString() << " beside " << r->objectName().toStdString();
        }
        // The More button's menu offers what it shows.
        if (!window->uiConfig->btnMore->isHidden()) {
            EXPECT_EQ(EmptyMenu(window->PMenuMore).toStdString(), "") << "opens nothing";
        }
    }
};

} // namespace

TEST_F(Language, EveryControlNamedByTheRulesAndTheCaptionTableIsOnTheForms) {
    start();
    ControlApplier applier(window);
    QStringList named = RuleControlNames() + CaptionTableControls();
    named.removeDuplicates();
    for (const QString& name : named) {
        if (kPendingControls.contains(name)) continue;
        EXPECT_TRUE(applier.exists(name)) << name.toStdString() << " is not on the forms";
    }
    // The pending list names only controls the rules or the table use, and
    // only those still missing: it shrinks as the pages land.
    for (const QString& name : kPendingControls) {
        EXPECT_TRUE(named.contains(name)) << name.toStdString() << " is named by no rule and no caption";
        EXPECT_FALSE(applier.exists(name)) << name.toStdString() << " is on the forms: take it off the list";
    }
}

// The passes find controls through a name index built once per pass: in every
// edition's layout it finds what a search of the whole tree finds, in the same order.
TEST_F(Language, NameIndexFindsWhatATreeSearchFindsInEveryEdition) {
    start();
    QStringList named = RuleControlNames() + CaptionTableControls();
    named.removeDuplicates();
    const QStringList editions = OemEditionKeys();
    ASSERT_FALSE(editions.isEmpty());
    for (const QString& edition : editions) {
        SCOPED_TRACE(edition.toStdString());
        gOemCo = edition;
        rec.allowAll();
        window->SetUpFromEdition();
        ASSERT_TRUE(settled());
        ControlApplier applier(window);
        for (const QString& name : named) {
            QList<QObject*> tree = window->findChildren<QObject*>(name);
            if (window->objectName() == name) tree.prepend(window);
            EXPECT_EQ(applier.find(name), tree) << name.toStdString();
        }
    }
}

TEST_F(Language, ChangeReplacesEveryCaptionKeepsTheModelsAndAppliesTheModelAgain) {
    start();
    ASSERT_EQ(gLangId, "1033");
    ASSERT_GT(window->ui->Combobox5->count(), 0);
    const int modelIndex = 1 % window->ui->Combobox5->count();
    pickModel(modelIndex);
    QStringList items;
    for (int i = 0; i < window->ui->Combobox5->count(); ++i)
        items << window->ui->Combobox5->itemText(i);
    const QString englishTitle = window->windowTitle();
    // The rules hide this button for every model: seeing it hidden again
    // after the change shows that the model was applied again.
    window->ui->btnT2_DownRFID->show();

    choose("2052");

    EXPECT_EQ(gLangId, "2052");
    // The choice is kept for the user, not in the shipped index file.
    EXPECT_EQ(
        IniFile::read(gGlobalVar->UserFolder + "UtilityLanguage.ini", "LanguageCollect", "SettingLanagueId"),
        "2052");
    EXPECT_TRUE(
        IniFile::read(app.file("UtilityLanguage.ini"), "LanguageCollect", "SettingLanagueId").isEmpty());
    EXPECT_NE(window->windowTitle(), englishTitle);
    EXPECT_TRUE(window->windowTitle().startsWith(GetLangText(gLangFileName, "2052", "Caption")));
    EXPECT_EQ(langCombo()->currentIndex(), window->langIdList.indexOf("2052"));
    EXPECT_EQ(gLangComboIndex, window->langIdList.indexOf("2052"));
    QStringList after;
    for (int i = 0; i < window->ui->Combobox5->count(); ++i)
        after << window->ui->Combobox5->itemText(i);
    EXPECT_EQ(after, items);
    QStringList sorted = models;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(items, sorted) << "the model combo box is sorted";
    EXPECT_EQ(*window->modelNameList, models) << "the item list keeps the file's order";
    EXPECT_EQ(window->ui->Combobox5->currentIndex(), modelIndex);
    EXPECT_EQ(gQarnVar->GetPrtDisplayName(), items.value(modelIndex));
    EXPECT_TRUE(window->ui->btnT2_DownRFID->isHidden());

    // Every caption the table sets on the forms is the Chinese text, unless a
    // model rule captions that control afterwards.
    CaptionTexts zh;
    zh.file = [](const QString& k) { return GetLangText(gLangFileName, "2052", k); };
    zh.table = [](const QString& k) {
        return gConstLangV->Text(k).isEmpty() ? GetLangText(gLangFileName, "2052", k) : gConstLangV->Text(k);
    };
    zh.word = [](const QString& k) { return gQarnVar->GetLangWord(k); };
    QHash<QString, QString> expected;
    for (const ControlChange& c : CaptionTableChanges(zh)) {
        if (c.kind == ControlChange::Caption) expected[c.name] = c.text;
    }
    QSet<QString> ruled;
    for (const ControlChange& c : AllModelControlRules(CurrentModelFacts()))
        if (c.kind == ControlChange::Caption) ruled << c.name;
    ControlApplier applier(window);
    int checked = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The port button's caption follows the chosen port type.
        if (ruled.contains(it.key()) || it.key() == QLatin1String("btnPortSet")) continue;
        for (QObject* o : applier.find(it.key())) {
            // The font-library frame captions its own controls (its btnDownload is not the firmware page's).
            auto* w = qobject_cast<QWidget*>(o);
            if (w && window->fontLibFrame && window->fontLibFrame->isAncestorOf(w)) continue;
            EXPECT_EQ(ControlApplier::captionOf(o), it.value()) << it.key().toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(window->ui->btnT_Fonts->text(), QString::fromUtf8(" 字体 "))
        << "main toolbar keeps inner blanks";
    EXPECT_EQ(window->ui->btnT2_Fonts->text(), QString::fromUtf8("字体")) << "second toolbar trims";
    EXPECT_EQ(ProgramText("msgDL"), QString::fromUtf8("下载"));
    EXPECT_EQ(window->fontIdTexts[0], QString::fromUtf8("内存"));
    EXPECT_EQ(gGlobalVar->ErrorCaption, QString::fromUtf8("错误"));
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Language, ChoosingTheShownLanguageChangesNothing) {
    start();
    const int index = gLangComboIndex;
    ASSERT_EQ(index, window->langIdList.indexOf("1033"));
    window->uiSystem->btnAbout->setText("untouched");
    window->ui->btnT2_DownRFID->show();
    langCombo()->setCurrentIndex(index);
    window->cbbLanguageListChange();
    EXPECT_TRUE(settled());
    EXPECT_EQ(window->uiSystem->btnAbout->text(), "untouched");
    EXPECT_FALSE(window->ui->btnT2_DownRFID->isHidden()) << "no model application";
    EXPECT_TRUE(
        IniFile::read(gGlobalVar->UserFolder + "UtilityLanguage.ini", "LanguageCollect", "SettingLanagueId")
            .isEmpty());
}

// The pairing and mileage combos get their lists from the model's rules, in
// the language shown: two choices, and again after a change of language.
TEST_F(Language, PairingAndMileageCombosOfferTheirChoicesInTheLanguage) {
    start();
    auto texts = [this](const char* name) {
        auto* c = window->findChild<QComboBox*>(QString::fromLatin1(name));
        QStringList items;
        for (int i = 0; c && i < c->count(); ++i)
            items << c->itemText(i);
        return items;
    };
    for (const char* id : {"1033", "2052"}) {
        SCOPED_TRACE(id);
        if (gLangId != QLatin1String(id)) choose(QString::fromLatin1(id));
        const QString open = GetLangText(gLangFileName, gLangId, "Lang_Word_Open2");
        const QString close = GetLangText(gLangFileName, gLangId, "Lang_Word_Close2");
        ASSERT_FALSE(open.isEmpty() || close.isEmpty());
        EXPECT_EQ(texts("cmbBtSimplePairing"), (QStringList{open, close}));
        EXPECT_EQ(texts("cmbMilleageSwitch"), (QStringList{close, open}));
    }
}

TEST_F(Language, LanguageMissingFromTheIdListLeavesTheComboWithoutSelection) {
    // The English file's id list leaves out English itself.
    ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage_1033.ini"), "1033", "LanguageIDList",
                               "2052,1028,1036,1034,1049,1041,1046,1042,1045"));
    gLangComboIndex = 4;
    start();
    EXPECT_EQ(langCombo()->currentIndex(), -1);
    EXPECT_EQ(gLangComboIndex, 4) << "keeps its value";
    // Position 4 is the remembered one: nothing happens.
    langCombo()->setCurrentIndex(4);
    window->cbbLanguageListChange();
    EXPECT_TRUE(settled());
    EXPECT_EQ(gLangId, "1033");
    // Any other position changes the language.
    langCombo()->setCurrentIndex(0);
    window->cbbLanguageListChange();
    EXPECT_TRUE(settled());
    EXPECT_EQ(gLangId, "2052");
}

TEST_F(Language, NameWithoutIdKeepsTheLanguage) {
    start();
    window->langIdList = window->langIdList.mid(0, 2); // fewer ids than names
    langCombo()->setCurrentIndex(5);
    window->cbbLanguageListChange();
    EXPECT_TRUE(settled());
    EXPECT_EQ(gLangId, "1033");
    EXPECT_EQ(langCombo()->currentIndex(), gLangComboIndex);
}

TEST_F(Language, CompanyIntroFontSizes) {
    const QString marvik = ListModels(ModelCatalog::instance().editionModels("TZeltoMarvik", "own")).value(0);
    ASSERT_FALSE(marvik.isEmpty());
    struct Case {
        const char* lang;
        QString model;
        int size;
    } cases[] = {
        {"1049", marvik, 8}, {"1033", marvik, 12}, {"2052", "Other model", 9}, {"1049", "Other model", 8}};
    for (const Case& c : cases)
        EXPECT_EQ(CompanyIntroFontSize(c.lang, c.model), c.size) << c.lang;
    start();
    gLangId = "1049";
    window->Di0();
    EXPECT_EQ(window->uiSystem->lblCI->font().pointSize(), 8);
    gLangId = "1033";
    window->Di0();
    EXPECT_EQ(window->uiSystem->lblCI->font().pointSize(), 9);
}

TEST_F(Language, FirmwareCheckTextsOfOneEditionInJapanese) {
    start();
    // The firmware-check controls come with the system page's later work;
    // stand-ins with their names take the captions.
    auto* label = new QLineEdit(window->pnlSystem);
    label->setObjectName("edtLbl_PFwCurrVer");
    auto* button = new QPushButton(window->pnlSystem);
    button->setObjectName("btnChkPrtFwVer");
    auto* group = new QGroupBox(window->pnlSystem);
    group->setObjectName("grpCheckPrtFwVer");
    auto* reconnect = new QCheckBox(window->pnlSystem);
    reconnect->setObjectName("chkReconnectAfterDct");
    auto ja = [](const char* k) { return GetLangText(gLangFileName, "1041", k); };
    auto en = [](const char* k) { return GetLangText(gLangFileName, "1033", k); };
    struct Case {
        const char* oem;
        const char* lang;
        bool special;
    } cases[] = {
        {"Zelto_YSELIN", "1041", true}, {"Zelto_YSELIN", "1033", false}, {"Zelto_Zelto", "1041", false}};
    for (const Case& c : cases) {
        gOemCo = c.oem;
        choose(c.lang);
        SCOPED_TRACE(std::string(c.oem) + " " + c.lang);
        auto t = [&](const char* k) { return QString(c.lang) == "1041" ? ja(k) : en(k); };
        EXPECT_EQ(label->text(), c.special ? t("currentVersion") : t("lblPrinterVersion"));
        EXPECT_EQ(button->text(), c.special ? t("checkFw") : t("grbDFU"));
        EXPECT_EQ(group->title(), c.special ? t("checkFw") : t("grbDFU"));
        EXPECT_EQ(reconnect->text(), t("repeatConnect"));
        EXPECT_TRUE(label->isReadOnly());
    }
}

TEST_F(Language, ModelChangeRunsTheRulesOnTheWindow) {
    start();
    const QString pdf = ListModels(LocalModelList(McRole::PdfDownload)).value(0);
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_FALSE(ModelInList(models[0], LocalModelList(McRole::PdfDownload)));
    gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", pdf + "_LastPortTypeId", "4");
    gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", pdf + "_LastPrtPort", printer.portString());
    window->ui->Combobox5->addItem(pdf);
    pickModel(window->ui->Combobox5->findText(pdf));
    EXPECT_FALSE(window->ui->btnT_DownPDF->isHidden());
    EXPECT_FALSE(window->ui->btnT2_DownPDF->isHidden());
    pickModel(window->ui->Combobox5->findText(models[0]));
    EXPECT_TRUE(window->ui->btnT_DownPDF->isHidden());
    EXPECT_TRUE(window->ui->btnT2_DownPDF->isHidden());
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Language, ReadOnlyProgramFolderKeepsTheUsersChoicesOverARestart) {
    // Read-only for an ordinary user; the snapshot catches a write even where
    // permissions do not stop it (a run as root).
    struct ReadOnly {
        QString dir;
        explicit ReadOnly(QString d) : dir(std::move(d)) { set(false); }
        ~ReadOnly() { set(true); }
        void set(bool writable) {
            const auto ro = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
            for (const QString& f : QDir(dir).entryList(QDir::Files))
                QFile::setPermissions(dir + f, writable ? ro | QFile::WriteOwner : ro);
            QFile::setPermissions(dir, ro | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther |
                                           (writable ? QFile::WriteOwner : QFile::Permissions()));
        }
    };
    auto snapshot = [this] {
        QMap<QString, QByteArray> files;
        for (const QString& f : QDir(app.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            files.insert(f, app.read(f));
        return files;
    };
    const auto shipped = snapshot();
    ReadOnly guard(app.path());

    start();
    choose("1049");
    pickModel(2);
    const QString model = window->ui->Combobox5->currentText();
    ASSERT_FALSE(model.isEmpty());
    ASSERT_TRUE(gQarnVar->WritePrtInfoStore(gQarnVar->DiarySection, gQarnVar->DiaryKeyDefLangId, "1049"));
    ASSERT_EQ(gQarnVar->WriteUserCfg("DplModuleStyleA_Para1", "DplModuleStyleA", "1"), 0);

    // Shut down and start again.
    delete window;
    window = nullptr;
    FreeGlobalObjects();
    window = qobject_cast<TfrmSetTool*>(RunStartup(CurrentLifecycle()));
    ASSERT_NE(window, nullptr);
    window->startupTimer->stop();

    EXPECT_EQ(gLangId, "1049");
    EXPECT_TRUE(window->windowTitle().startsWith(GetLangText(gLangFileName, "1049", "Caption")));
    EXPECT_EQ(window->ui->Combobox5->currentText(), model);
    QString value;
    gQarnVar->ReadPrtInfoStore(gQarnVar->DiarySection, gQarnVar->DiaryKeyDefLangId, value);
    EXPECT_EQ(value, "1049");
    gQarnVar->ReadPrtInfoStore("PrtInfo_PrtName", "Get_PrtName_Res", value);
    EXPECT_EQ(value, "Succ");
    gQarnVar->ReadUserCfg("DplModuleStyleA_Para1", "DplModuleStyleA", value);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(snapshot(), shipped) << "the program folder is as installed";
    EXPECT_TRUE(rec.boxes.empty());
}

namespace {

// The captions the window's own forms were drawn with, by control name.
QHash<QString, QString> DesignCaptions() {
    QHash<QString, QString> out;
    auto collect = [&out](QWidget* root) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            const QString c = ControlApplier::captionOf(w).trimmed();
            if (!c.isEmpty() && !w->objectName().isEmpty()) out.insert(w->objectName(), c);
        }
    };
    QMainWindow main;
    Ui::TfrmSetTool shell;
    shell.setupUi(&main);
    collect(&main);
    auto page = [&collect](auto form) {
        QFrame frame;
        form.setupUi(&frame);
        collect(&frame);
    };
    page(Ui::PageConfig());
    page(Ui::PageTest());
    page(Ui::PageCT());
    page(Ui::PageSystem());
    page(Ui::PageFiles());
    page(Ui::PageFont());
    page(Ui::PagePDF());
    page(Ui::PageRFID());
    page(Ui::PageInnerFont());
    page(Ui::PageTemplate());
    page(Ui::PageDFU());
    return out;
}

} // namespace

TEST_F(Language, EveryLanguageShowsWholeCaptionsOfItsOwnOnOneBarHeight) {
    // Models of different layouts: serial-less, the blue toolbar, first
    // generation offsets, the serial number row, the cutter choice.
    models = QStringList{models.front(), "Hennik 341 (S)", "Pellin_965", "Vornak_129", "Jorvast_455"};
    ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", models.join(',')));
    SetScreenAreaOverride(QRect(0, 0, 1280, 1024));
    start();
    window->show();
    const QHash<QString, QString> design = DesignCaptions();
    ASSERT_GT(design.size(), 50);
    QSet<QString> english = LanguageTexts("1033");
    int barHeight = -1, printerTop = -1;
    QStringList order(std::begin(kTenLanguages), std::end(kTenLanguages));
    order << "1033"; // and back: no band is left where a taller bar was
    for (const QString& id : order) {
        SCOPED_TRACE(id.toStdString());
        if (id != gLangId) choose(id);
        ASSERT_EQ(gLangId, id);
        // Measured with the font the language names (scripts/deps.sh installs the CJK ones), not a fallback.
        EXPECT_TRUE(QFontDatabase::hasFamily(gLangFontName)) << gLangFontName.toStdString();
        const CaptionCheck check{id, LanguageTexts(id), english, &design};
        for (const QString& model : models) {
            SCOPED_TRACE(model.toStdString());
            const int at = window->ui->Combobox5->findText(model);
            ASSERT_GE(at, 0);
            if (at != window->ui->Combobox5->currentIndex()) pickModel(at);
            Ui::TfrmSetTool& u = *window->ui;
            QWidget* bar = u.tlbUtility->isHidden() ? u.pnlUtility : u.tlbUtility;
            if (barHeight < 0) {
                barHeight = bar->height();
                printerTop = u.pnlPrinter->y();
            }
            EXPECT_EQ(bar->height(), barHeight);
            EXPECT_EQ(u.pnlPrinter->y(), printerTop);
            // The window stays on the screen.
            EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(window->frameGeometry()))
                << window->frameGeometry().width();
            // The page in front is marked, and only it; the buttons of the bar are one height.
            QStringList marked;
            QSet<int> heights;
            for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
                if (!b->isHidden()) {
                    EXPECT_LE(b->height(), barHeight) << b->objectName().toStdString();
                    heights << b->height();
                    if (b->isChecked()) marked << b->objectName();
                }
            EXPECT_EQ(marked.size(), 1) << marked.join(',').toStdString();
            EXPECT_EQ(heights.size(), 1);
            checkEveryPage(check);
        }
    }
    SetScreenAreaOverride({});
}

// The first model of a feature's list.
QString ModelWith(const char* feature) {
    QString list;
    FtnIsSupportedByModel(QString::fromLatin1(feature), QString(), &list);
    return ListModels(list).value(0);
}

// Factory mode in every language: the factory's buttons, menus and pages of
// models of different layouts, looked at as in the plain mode, and the More
// menu offers what it shows.
TEST_F(Language, FactoryModeLaysOutInEveryLanguage) {
    gCommandLineArgs = {"lablyn", "-Factory"};
    models = QStringList{models.front(), ModelWith("FTNNo_mitemDownPaperRollKey"),
                         ModelWith("FTNNo_AdvancedSettings_0"),
                         ModelWith("FTNNo_RfidTest_SupportStyle__01_IsY"), "Jorvast_455"};
    for (const QString& m : models)
        ASSERT_FALSE(m.isEmpty());
    models.removeDuplicates();
    ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", models.join(',')));
    SetScreenAreaOverride(QRect(0, 0, 1280, 1024));
    start();
    ASSERT_TRUE(gQarnVar->FactoryMode);
    window->show();
    const QHash<QString, QString> design = DesignCaptions();
    const QSet<QString> english = LanguageTexts("1033");
    for (const char* lang : kTenLanguages) {
        const QString id = QString::fromLatin1(lang);
        SCOPED_TRACE(lang);
        if (id != gLangId) choose(id);
        ASSERT_EQ(gLangId, id);
        const CaptionCheck check{id, LanguageTexts(id), english, &design};
        for (const QString& model : models) {
            SCOPED_TRACE(model.toStdString());
            const int at = window->ui->Combobox5->findText(model);
            ASSERT_GE(at, 0);
            if (at != window->ui->Combobox5->currentIndex()) pickModel(at);
            EXPECT_FALSE(window->uiConfig->Button9->isHidden()) << "the factory settings button";
            checkEveryPage(check);
        }
    }
    SetScreenAreaOverride({});
}

// Every model of the catalogue in one of the languages besides English, the
// models dealt out over the languages in turn: the pages each model lays out
// show whole captions of the language. A text left in English shows in every
// other language alike, so one language per model finds it.
class EveryModel : public Language, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryModel, PagesShowWholeCaptionsOfTheLanguage) {
    const QString id = QString::fromLatin1(GetParam());
    const QStringList others(std::begin(kTenLanguages) + 1, std::end(kTenLanguages));
    const QStringList all = ListModels(IniFile::read(
        QStringLiteral(LABLYN_SOURCE_DIR "/data/files/UtilityLanguage.ini"), "Global", "_PrinterList"));
    ASSERT_GT(all.size(), 100);
    models.clear();
    for (int i = 0; i < all.size(); ++i)
        if (others[i % others.size()] == id) models << all[i];
    ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", models.join(',')));
    ScopedPauseScale quick(10); // models whose words the bare printer leaves unanswered
    start();
    window->show();
    choose(id);
    const QHash<QString, QString> design = DesignCaptions();
    const CaptionCheck check{id, LanguageTexts(id), LanguageTexts("1033"), &design};
    for (int i = 0; i < window->ui->Combobox5->count(); ++i) {
        SCOPED_TRACE(window->ui->Combobox5->itemText(i).toStdString());
        if (i != window->ui->Combobox5->currentIndex()) pickModel(i);
        checkEveryPage(check);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryModel,
                         ::testing::ValuesIn(std::begin(kTenLanguages) + 1, std::end(kTenLanguages)),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("Lang") + info.param;
                         });

TEST_F(Language, ChangeOfLanguageShowsThePortBoxInTheNewLanguage) {
    start();
    pickModel(0);
    printer.setRefuseConnections(true);
    rec.allowAll();
    rec.boxes.clear();
    choose("1049");
    ASSERT_FALSE(rec.boxes.empty()) << "the model application opened the refused port";
    for (const MsgRequest& box : rec.boxes) {
        EXPECT_EQ(box.title, GetLangText(gLangFileName, "1049", "_MSG_Title_Error"));
        EXPECT_TRUE(box.text.startsWith(GetLangText(gLangFileName, "1049", "_Err_OpenPort")))
            << box.text.toStdString();
    }
}

// The port box of a language change is in that language to its last word:
// the port layer's reason under the common text too.
TEST_F(Language, PortFailureReasonIsInTheChosenLanguage) {
    start();
    struct Row {
        const char* type; // remembered port type: 1 USB, 4 network
        bool usb;
    } rows[] = {{"1", true}, {"4", false}};
    printer.setRefuseConnections(true);
    rec.allowAll();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.usb ? "USB" : "network");
        for (const QString& m : models) {
            gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", m + "_LastPortTypeId", r.type);
            gQarnVar->WriteSysPmValue("SysPm_LastPrtPort", m + "_LastPrtPort",
                                      r.usb ? QStringLiteral("USB") : printer.portString());
        }
        for (const char* id : {"2052", "1049", "1036", "1041", "1033"}) {
            SCOPED_TRACE(id);
            rec.boxes.clear();
            choose(id);
            ASSERT_FALSE(rec.boxes.empty()) << "the model application opened the port";
            const QSet<QString> texts = LanguageTexts(id);
            for (const MsgRequest& box : rec.boxes) {
                const QString common = GetLangText(gLangFileName, id, "_Err_OpenPort");
                ASSERT_TRUE(box.text.startsWith(common + "\n")) << box.text.toStdString();
                // "device: reason"; the device is a name, the reason a text of the language.
                const QString detail = box.text.mid(common.size() + 1);
                const qsizetype colon = detail.indexOf(": ");
                ASSERT_GT(colon, 0) << detail.toStdString();
                EXPECT_TRUE(texts.contains(detail.mid(colon + 2))) << detail.toStdString();
            }
        }
    }
}

TEST_F(Language, ConsoleEncodingChoiceOutlivesALanguageChange) {
    start();
    pickModel(0);
    auto* encoding = window->findChild<QComboBox*>("cmbFileLoadMethod");
    ASSERT_NE(encoding, nullptr);
    ASSERT_GT(encoding->count(), 3);
    const int chosen = encoding->count() - 1;
    encoding->setCurrentIndex(chosen);
    for (const char* id : {"2052", "1049", "1033"}) {
        SCOPED_TRACE(id);
        choose(id);
        EXPECT_EQ(encoding->currentIndex(), chosen);
    }
}

TEST_F(Language, PageButtonsFollowTheirToggledStateHoweverToggled) {
    start();
    Ui::TfrmSetTool& u = *window->ui;
    struct Row {
        QAbstractButton* button;
        QWidget* page;
        bool accessible; // through the accessibility interface, else setChecked
    } rows[] = {{u.btnT_System, window->pnlSystem, true},
                {u.btnT_CT, window->pnlCT, true},
                {u.btnT2_Test, window->pnlTest, false},
                {u.btnT2_Config, window->pnlConfig, false}};
    for (const Row& r : rows) {
        const std::string name = r.button->objectName().toStdString();
        if (r.accessible) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(r.button);
            ASSERT_TRUE(a && a->actionInterface()) << name;
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            r.button->setChecked(true);
        }
        EXPECT_EQ(window->CurrentPage(), r.page) << name;
        EXPECT_TRUE(r.button->isChecked()) << name;
        QToolButton* twin = window->ToolbarTwin(r.button) ? window->ToolbarTwin(r.button)
                                                          : qobject_cast<QToolButton*>(r.button);
        EXPECT_TRUE(twin && twin->isChecked()) << name << ": the other bar marks it too";
    }
    // Toggled off, the page in front stays and stays marked.
    u.btnT2_Config->setChecked(false);
    EXPECT_EQ(window->CurrentPage(), window->pnlConfig);
    EXPECT_TRUE(u.btnT2_Config->isChecked());
    EXPECT_TRUE(u.btnT_Config->isChecked());
    EXPECT_FALSE(u.btnT_System->isChecked());
}

namespace {
struct SignalPeek : QObject {
    using QObject::isSignalConnected;
};
} // namespace

// A button or menu item that can be pressed must lead somewhere: in every
// model layout, each enabled one (option boxes aside) has a receiver.
TEST_F(Language, EveryLiveButtonAndMenuItemIsWired) {
    models = QStringList{models.front(), "Hennik 341 (S)", "Pellin_965", "Vornak_129", "Jorvast_455"};
    ASSERT_TRUE(IniFile::write(app.file("UtilityLanguage.ini"), "Global", "_PrinterList", models.join(',')));
    start();
    window->show();
    bool (QObject::*connected)(const QMetaMethod&) const = &SignalPeek::isSignalConnected;
    QSet<QString> dead;
    for (const QString& model : models) {
        const int at = window->ui->Combobox5->findText(model);
        if (at != window->ui->Combobox5->currentIndex()) pickModel(at);
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
            if (!b->isEnabled()) continue;
            const bool wired = (b->*connected)(QMetaMethod::fromSignal(&QAbstractButton::clicked)) ||
                               (b->*connected)(QMetaMethod::fromSignal(&QAbstractButton::pressed)) ||
                               (b->*connected)(QMetaMethod::fromSignal(&QAbstractButton::released)) ||
                               (b->*connected)(QMetaMethod::fromSignal(&QAbstractButton::toggled));
            auto* tb = qobject_cast<QToolButton*>(b);
            if (!wired && !(tb && (tb->menu() || tb->defaultAction())))
                dead << model + ": " + b->objectName() + " '" + b->text() + "'";
        }
        for (QAction* a : window->findChildren<QAction*>()) {
            if (a->isSeparator() || a->menu() || !a->isEnabled()) continue;
            if (!(a->*connected)(QMetaMethod::fromSignal(&QAction::triggered)) &&
                !(a->*connected)(QMetaMethod::fromSignal(&QAction::toggled)))
                dead << model + ": " + a->objectName() + " '" + a->text() + "'";
        }
    }
    QStringList l(dead.begin(), dead.end());
    l.sort();
    EXPECT_TRUE(l.isEmpty()) << l.join('\n').toStdString();
}

// A language change after a Get: every combo of the settings pages shows its
// value again, in the new language, and Set sends the frames it sent before.
TEST_F(Language, ChangeAfterAGetKeepsEverySettingsComboAndSetSendsTheSameFrames) {
    start();
    sim::loadSettingsPrinter(printer, sim::SettingsProfile::Gen2Ordinary);
    pickModel(0);
    SettingsPages& pages = *window->settingsPages;
    // The fields this printer leaves unread are not the matter here.
    rec.allowAll();
    pages.btnGetClick();
    ASSERT_TRUE(SpinUntil([&] { return !pages.ReadPassRunning(); }, 60000));
    auto* set = window->findChild<QPushButton*>("btnSet");
    ASSERT_TRUE(SpinUntil([&] { return set->isEnabled(); }, 30000));
    rec.allowAll(false);
    rec.boxes.clear();
    auto* buzzer = window->findChild<QComboBox*>("cmbBuzzerVolume");
    ASSERT_EQ(buzzer->count(), 4);
    buzzer->setCurrentIndex(2); // medium
    // What each combo of the pages shows.
    auto* tabs = window->findChild<QTabWidget*>("stbSS");
    QHash<QString, int> shown;
    QHash<QString, QString> captions;
    for (const QComboBox* c : tabs->findChildren<QComboBox*>())
        if (!c->objectName().isEmpty() && c->currentIndex() >= 0) {
            shown.insert(c->objectName(), c->currentIndex());
            captions.insert(c->objectName(), c->currentText());
        }
    ASSERT_GE(shown.size(), 8);
    // The frames a Set sends.
    auto setFrames = [&] {
        rec.onDialog([](QDialog&) { return int(QDialog::Accepted); }); // the success message
        printer.clearFrames();
        pages.btnSetClick();
        EXPECT_TRUE(settled());
        EXPECT_TRUE(SyncFrames(printer));
        QStringList out;
        for (const sim::Frame& f : printer.frames())
            if (f.verb == "setval" || f.verb == "setkey" || f.verb == "do")
                out << QString::fromLatin1(f.bytes.toHex(' '));
        return out;
    };
    const QStringList before = setFrames();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();

    choose("2052");
    ASSERT_EQ(gLangId, "2052");
    int translated = 0;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QComboBox* c = tabs->findChild<QComboBox*>(it.key());
        EXPECT_EQ(c->currentIndex(), it.value()) << it.key().toStdString() << " keeps its value";
        if (c->currentText() != captions.value(it.key())) ++translated;
    }
    EXPECT_GT(translated, 0) << "the combos speak the new language";
    EXPECT_EQ(buzzer->currentIndex(), 2) << "the buzzer stays at medium";
    EXPECT_TRUE(set->isEnabled()) << "the page is as it was read: Set stays possible";
    const QStringList after = setFrames();
    EXPECT_EQ(after, before) << "before: " << before.join(" | ").toStdString()
                             << "\nafter: " << after.join(" | ").toStdString();
    EXPECT_TRUE(rec.boxes.empty()) << rec.boxes.front().text.toStdString();
}
