#include "app/mdlQarnVar.h"

#include "app/FormByte2Str.h"
#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "catalog/mdlFtnTable.h"
#include "catalog/mdlOemClass.h"
#include "core/CedQueue.h"
#include "core/DebugLog.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/mdlDevPrt.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <mutex>

TQarnVar* gQarnVar = nullptr;

namespace {
// The printer layer asks for the chosen model through this look-up. It reads
// whichever object is current, so registering it once is enough.
void registerModelSource() {
    static std::once_flag once;
    std::call_once(once, [] {
        SetCurrentModelSource([]() -> QString { return gQarnVar ? gQarnVar->GetPrtModelName() : QString(); });
    });
}
} // namespace

void CreateQarnVar() {
    if (!gQarnVar) gQarnVar = new TQarnVar();
}

void FreeQarnVar() {
    TQarnVar* q = gQarnVar;
    gQarnVar = nullptr;
    delete q;
}

TQarnVar::Environment TQarnVar::CurrentEnvironment() {
    Environment env;
    env.args = gCommandLineArgs;
    if (gGlobalVar) {
        env.appFolder = gGlobalVar->AppFolder;
        // Makes sure the edition file has been read once; the answers are not kept.
        gGlobalVar->GetOptionFileName(nullptr, nullptr);
        gGlobalVar->GetToolTypeAndOemCo(nullptr, nullptr, nullptr);
        if (gGlobalVar->OemProfile) env.userDataFolder = gGlobalVar->OemProfile->UserDataFolder;
        // The plain profile has no folder of its own: keep its store in the
        // per-user folder rather than wherever the program was started from.
        if (env.userDataFolder.isEmpty()) env.userDataFolder = gGlobalVar->UserFolder;
        env.userFolder = gGlobalVar->UserFolder;
    } else {
        env.appFolder = GetAppFolder();
    }
    return env;
}

TQarnVar::TQarnVar() : TQarnVar(CurrentEnvironment()) {}

TQarnVar::TQarnVar(Environment env) : m_env(std::move(env)) {
    registerModelSource();
    // The program writes only its user's copy; the one beside the program is read until then.
    DefaultSettingsPath = m_env.userDataFolder + "DefaultSettings.ini";
    ShippedDefaultSettingsPath = m_env.appFolder + "DefaultSettings.ini";

    // What the program writes lives in the user's folder; a diary shipped with
    // the program (debug-mode defaults) is only read.
    const QString own = m_env.userFolder.isEmpty() ? m_env.userDataFolder : m_env.userFolder;
    PrtInfoPath = own + "PrtInfo.ini";
    ShippedPrtInfoPath = m_env.appFolder + "PrtInfo.ini";
    EnsureFile(PrtInfoPath, false);
    UserCfgPath = own + "PrtConfig_User.ini";
    EnsureFile(UserCfgPath, false);
    HeadCloseListFile = "PrinterList_ZHeadClose.txt";

    SysPmSection = "SysPm";
    SysPmKeyLastSelPrtName = "LastSelPrtName";
    SysPmKeyServiceUrl = "PFwVServiceUrlAddr";
    SysPmKeyCheckWhenRun = "CheckPrtFwVerWhenRun";
    SysPmKeyCheckWhenSel = "CheckPrtFwVerWhenSelPrt";
    SysPmPortSection = "SysPm_LastPrtPort";
    // The base profile has no user-data folder: the bare name, in the working folder.
    SysPmPath = m_env.userDataFolder + "PrtConfig_SysPm.ini";
    EnsureFile(SysPmPath, true);
    LoadSysPm();

    RangeAMax = 30;
    RangeAMin = 0;
    RangeBMax = 5000;
    RangeBMin = 0;
    DevPrt = new TDevPrt();

    for (TSwitchWordGroup& g : SwitchWords)
        g = {"enable", "disable", {}, {}};

    const QPalette palette = QApplication::palette();
    EditableColor = palette.color(QPalette::Active, QPalette::Base);
    ReadOnlyColor = palette.color(QPalette::Active, QPalette::Button);
    ResetButtonGrid();

    DailyNoticeSection = "__Is1";
    DailyNoticeKey = "__Is1Date";
    DiarySection = "T1";
    DiaryKeyDefPrt = "DefPrt";
    DiaryKeyDefLangId = "DefLangID";
    DiaryKeyOtaDelay = "DownFirmwareOtaDelay";
    DiaryOpenPortSection = "PrtInfo_OpenPort";
    DiaryOpenPortResKey = "OpenPortRes";
    DiaryPrtNameSection = "PrtInfo_PrtName";
    DiaryPrtNameResKey = "Get_PrtName_Res";
    PageLayoutStyle = 1;
    FileNameLimit = 31;

    // Only the first argument counts, exactly as written.
    if (m_env.args.size() >= 2) {
        const QString& first = m_env.args[1];
        FactoryMode = first == "-Factory";
        AgentMode = first == "-Agent";
    }

    // The queue also opens (or creates) the named queue mutex and hands it to
    // the global state object.
    CedQueue = new TCedQueue();
    if (gGlobalVar) gGlobalVar->CedMutexHandle = CedQueue->Lock();
    SetCedQueue(CedQueue);
}

TQarnVar::~TQarnVar() {
    delete DevPrt;
    DevPrt = nullptr;
    delete DebugDialog;
    DebugDialog = nullptr;
    if (CedQueue) {
        if (CurrentCedQueue() == CedQueue) SetCedQueue(nullptr); // waits for a running post
        if (gGlobalVar && gGlobalVar->CedMutexHandle == CedQueue->Lock())
            gGlobalVar->CedMutexHandle = nullptr;
        delete CedQueue; // its records, then its mutex
        CedQueue = nullptr;
    }
}

ValueListContext TQarnVar::ValueContext() const {
    ValueListContext c = TValueLists::ProgramContext();
    c.model = GetPrtModelName();
    c.displayName = GetPrtDisplayName();
    c.generation = ProtocolGen.load();
    c.factory = FactoryMode;
    c.editionKey = OemCo;
    if (!LangId.isEmpty()) c.langId = LangId;
    c.hasFtn = [this](const QString& key) {
        QString list;
        return HasFtn(key, list);
    };
    c.text = [this](const QString& key) { return GetLangWord(key); };
    c.autoSupportSetting = [this] {
        QString value;
        const_cast<TQarnVar*>(this)->ReadUserCfg("ProtocolType_Auto_Support_Para1",
                                                 "ProtocolType_Auto_Support", value);
        return value;
    };
    return c;
}

// ---- features and language ----

bool TQarnVar::HasFtn(const QString& key, QString& list) const {
    list.clear();
    return FtnIsSupported(key, &list);
}

QString TQarnVar::GetLangWord(const QString& key) const {
    QString value;
    ReadLangValue(LangFile, LangId, value, key);
    return value;
}

void TQarnVar::ReadLangValue(const QString& file, const QString& section, QString& value,
                             const QString& key) const {
    value = gConstLangV ? gConstLangV->ReadText(file, section, key) : GetLangText(file, section, key);
}

// ---- switch words ----

void TQarnVar::CaptionToSwitchWord(const QString& caption, QString& word) const {
    word.clear();
    const TSwitchWordGroup& g = SwitchWords[0];
    if (caption == g.OnCaption)
        word = g.OnWord;
    else if (caption == g.OffCaption)
        word = g.OffWord;
}

QString TQarnVar::SwitchWordToCaption(const QString& word) const {
    const TSwitchWordGroup& g = SwitchWords[0];
    if (word == g.OnWord) return g.OnCaption;
    if (word == g.OffWord) return g.OffCaption;
    return {};
}

// ---- key filters ----

bool TQarnVar::IsHexKey(QChar key) {
    const ushort c = key.unicode();
    return c == 8 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// ---- layout ----

void TQarnVar::ResetButtonGrid() {
    ButtonGrid = TButtonGrid{};
}

int TQarnVar::PlaceGridButton(QWidget* button) {
    TButtonGrid& g = ButtonGrid;
    const int c = g.Columns > 0 ? g.Columns : 1;
    if (button) {
        const int top = (g.Count / c) * (button->height() + g.VGap) + g.TopMargin;
        const int a = g.Count % c;
        const int left = a == 0 ? g.HGap : a * button->width() + (a + 1) * g.HGap;
        button->move(left, top);
    }
    ++g.Count;
    g.RowsUsed = g.Count / c + (g.Count % c != 0 ? 1 : 0);
    g.NextColumn = g.Count % c;
    return g.Count / c;
}

void TQarnVar::SetDialogBorder(QWidget* window) {
    if (!window) return;
    Qt::WindowFlags f = window->windowFlags();
    f |= Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    f &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    window->setWindowFlags(f);
    window->setFixedSize(window->size());
}

// ---- progress text ----

QString TQarnVar::FormatProgressTemplate(QString tmpl, int64_t first, int64_t second) {
    auto parts = [](int64_t n) {
        const int64_t v = n < 0 ? 0 : n;
        return std::array<QString, 3>{QString::number(v / 1048576), QString::number(v % 1048576 / 1024),
                                      QString::number(v % 1024)};
    };
    const auto a = parts(first), b = parts(second);
    for (int i = 0; i < 3; ++i) {
        tmpl.replace(QString("{%1}").arg(i), a[size_t(i)]);
        tmpl.replace(QString("{%1}").arg(i + 3), b[size_t(i)]);
    }
    return tmpl;
}
