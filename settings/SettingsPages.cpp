#include "settings/SettingsPages.h"

#include "app/MainWindowContext.h"
#include "app/ValueLists.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "settings/MainPageChoices.h"
#include "settings/SpeedRules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

namespace {

TValueLists* values() {
    return gQarnVar ? &gQarnVar->Values : nullptr;
}

bool tearOffInUnits() {
    return gQarnVar && ModelInList(gQarnVar->GetPrtModelName(), LocalModelList(SpRole::TearOffInUnits));
}

// Runs f on the window's thread, at once when already there.
void onWindowThread(QObject* receiver, std::function<void()> f) {
    if (QThread::currentThread() == receiver->thread())
        f();
    else
        QMetaObject::invokeMethod(receiver, std::move(f), Qt::QueuedConnection);
}

} // namespace

SettingsPages::SettingsPages(MainWindowContext& context, RwFlagList& rwFlags)
    : m_w(context), m_rwFlags(rwFlags), m_files(context) {
    connectControls();
}

SettingsPages::~SettingsPages() = default;

template <class T> T* SettingsPages::c(const char* name) const {
    return m_w.control<T>(QString::fromLatin1(name));
}

QString SettingsPages::text(const QString& key) const {
    return SettingsText(m_w, key);
}

void SettingsPages::showInfo(const QString& text) const {
    if (gGlobalVar)
        gGlobalVar->ShowInfo(text);
    else
        ShowBox(MsgIcon::Information, gMsgTitle, text);
}

SettingsContext SettingsPages::Context() const {
    return CaptureSettingsContext(m_w);
}

void SettingsPages::connectControls() {
    auto guard = [](const char* tag, std::function<void()> f) {
        return [tag, f = std::move(f)] { SlotGuard(QString::fromLatin1(tag), f); };
    };
    connect(c<QComboBox>("cmbZPrintMode"), &QComboBox::activated, this,
            guard("20240701_160101", [this] { cmbZPrintModeChange(); }));
    connect(c<QComboBox>("cmbPaperSensor"), &QComboBox::activated, this,
            guard("20240701_160102", [this] { cmbPaperSensorChange(); }));
    connect(c<QComboBox>("cmbCutterType"), &QComboBox::activated, this,
            guard("20240701_160103", [this] { cmbCutterTypeChange(); }));
    // A click on the unit already chosen changes nothing.
    connect(c<QRadioButton>("rdoInch"), &QRadioButton::toggled, this, [this](bool on) {
        if (on) SlotGuard(QStringLiteral("20240701_160104"), [this] { rdoInchClick(); });
    });
    connect(c<QRadioButton>("rdoMM"), &QRadioButton::toggled, this, [this](bool on) {
        if (on) SlotGuard(QStringLiteral("20240701_160105"), [this] { rdoMMClick(); });
    });

    connect(c<QPushButton>("btnSave"), &QPushButton::clicked, this,
            guard("20240705_090101", [this] { btnSaveClick(); }));
    connect(c<QPushButton>("btnLoad"), &QPushButton::clicked, this,
            guard("20240705_090102", [this] { btnLoadClick(); }));

    // The two debug items close the test menu.
    if (auto* test = m_w.find<QMenu>(QStringLiteral("mitemTest_Menu"))) {
        QAction* all = test->addAction(QString::fromUtf8("测试-全选"));
        all->setObjectName(QStringLiteral("mitemRwFlagSelAllToY"));
        connect(all, &QAction::triggered, this,
                guard("20240701_160106", [this] { mitemRwFlagSelAllToYClick(); }));
        QAction* none = test->addAction(QString::fromUtf8("测试-全不选"));
        none->setObjectName(QStringLiteral("mitemRwFlagSelAllToN"));
        connect(none, &QAction::triggered, this,
                guard("20240701_160107", [this] { mitemRwFlagSelAllToNClick(); }));
    }

    // Flags start unchecked; a handler runs on every change of state.
    for (const QString& name : RwFlagNames()) {
        QCheckBox* box = m_w.control<QCheckBox>(name);
        box->setChecked(false);
        if (name == QLatin1String("chkRwFlag_BtMacAddr"))
            connect(box, &QCheckBox::toggled, this,
                    guard("20240701_160108", [this] { chkRwFlag_BtMacAddrClick(); }));
        else if (!RwFlagsWithoutMacHandler().contains(name))
            connect(box, &QCheckBox::toggled, this,
                    guard("20240701_160109", [this, box] { chkRwFlag_EthMacAddrClick(box); }));
    }
    if (auto* rfid = m_w.find<QCheckBox>(QStringLiteral("chkRFIDMilleage")))
        connect(rfid, &QCheckBox::toggled, this,
                guard("20240701_160109", [this, rfid] { chkRwFlag_EthMacAddrClick(rfid); }));
    for (const QString& name : SecondPageRwFlagNames())
        m_w.control<QCheckBox>(name)->hide();
    c<QCheckBox>("chkRwFlag_BtSimplePairing")->hide();

    QComboBox* heat = c<QComboBox>("cmbHeatAdj");
    heat->clear();
    for (int v = -50; v <= 50; v += 5)
        heat->addItem(QString::number(v));
    c<QLabel>("tipPositioningMode")->installEventFilter(this);
}

bool SettingsPages::RunStep(const QString& step) {
    if (step == QLatin1String("FillPrintSpeedList"))
        FillPrintSpeedList();
    else if (step == QLatin1String("FillReprintAfterErrorCombo"))
        FillReprintAfterErrorCombo();
    else if (step == QLatin1String("FillMediaPowerUpCombo"))
        FillMediaPowerUpCombo();
    else if (step == QLatin1String("FillHeadCloseCombo"))
        FillHeadCloseCombo();
    else if (step == QLatin1String("FillPaperSensorCombo"))
        FillPaperSensorCombo(2);
    else if (step == QLatin1String("FillPaperSensorCombo:1"))
        FillPaperSensorCombo(1);
    else if (step == QLatin1String("FillSensorSelectCombo"))
        FillSensorSelectCombo(2);
    else if (step == QLatin1String("FillSensorSelectCombo:1"))
        FillSensorSelectCombo(1);
    else if (step == QLatin1String("DisableSetButton"))
        DisableSetButton();
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- read/write flags

void SettingsPages::AddRwFlag(QCheckBox* box) {
    if (m_rwFlags) m_rwFlags->push_back(std::make_unique<TTyp_RwFlag>(box));
}

void SettingsPages::BuildRwFlagList() {
    for (const QString& name : RwFlagNames())
        AddRwFlag(m_w.control<QCheckBox>(name));
}

void SettingsPages::HideRwFlags() {
    if (!m_rwFlags) return;
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->hide();
}

void SettingsPages::ShowRwFlags() {
    if (!m_rwFlags) return;
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->show();
}

void SettingsPages::CheckAllRwFlags() {
    if (!m_rwFlags) return;
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->setChecked(true);
}

void SettingsPages::UncheckAllRwFlags() {
    if (!m_rwFlags) return;
    for (const auto& f : *m_rwFlags)
        if (f->Check) f->Check->setChecked(false);
}

void SettingsPages::FreeRwFlagList() {
    if (!m_rwFlags) return;
    while (!m_rwFlags->empty())
        m_rwFlags->pop_back();
}

void SettingsPages::mitemRwFlagSelAllToYClick() {
    CheckAllRwFlags();
}

void SettingsPages::mitemRwFlagSelAllToNClick() {
    UncheckAllRwFlags();
}

void SettingsPages::chkRwFlag_BtMacAddrClick() {
    SetBtMacEditable(c<QCheckBox>("chkRwFlag_BtMacAddr")->isChecked());
}

void SettingsPages::chkRwFlag_EthMacAddrClick(QObject* sender) {
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (!box || box->objectName() != QLatin1String("chkRwFlag_EthMacAddr")) return;
    SetEthMacEditable(box->isChecked());
}

namespace {

void setMacEditable(const MainWindowContext& w, const char* prefix, bool editable) {
    const QColor colour =
        gQarnVar ? (editable ? gQarnVar->EditableColor : gQarnVar->ReadOnlyColor) : QColor();
    for (int i = 1; i <= 6; ++i) {
        auto* e = w.control<QLineEdit>(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
        e->setEnabled(editable);
        e->setReadOnly(!editable);
        if (colour.isValid()) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, colour);
            e->setPalette(p);
        }
    }
}

} // namespace

void SettingsPages::SetBtMacEditable(bool editable) {
    setMacEditable(m_w, "txtBT_MAC", editable);
}

void SettingsPages::SetEthMacEditable(bool editable) {
    setMacEditable(m_w, "txtIP_MAC", editable);
}

// ---------------------------------------------------------------- main page choices

void SettingsPages::FillPrintSpeedList() {
    FillPrintSpeedList(Context());
}

void SettingsPages::FillPrintSpeedList(const SettingsContext& ctx) {
    const QStringList speeds = speedsFor(ctx);
    onWindowThread(this, [this, speeds] {
        QComboBox* combo = c<QComboBox>("cmbPrintSpeed");
        combo->clear();
        combo->addItems(speeds);
        combo->setCurrentIndex(-1);
    });
}

void SettingsPages::FillReprintAfterErrorCombo() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::ReprintAfterError);
    v->FillReprintAfterErrorList(list, ProtocolGen == 1 ? 2 : 1);
    TValueLists::FillComboFromList(c<QComboBox>("cmbReprintAfterError"), list);
}

void SettingsPages::FillMediaPowerUpCombo() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::ZMediaPowerUp);
    v->FillZMediaPowerUpList(list);
    TValueLists::FillComboFromList(c<QComboBox>("cmbZMediaPowerUp"), list);
}

void SettingsPages::FillHeadCloseCombo() {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::ZHeadClose);
    v->FillZHeadCloseList(list);
    TValueLists::FillComboFromList(c<QComboBox>("cmbZHeadClose"), list);
}

void SettingsPages::FillPaperSensorCombo(int mode) {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::PaperSensor);
    v->FillPaperSensorList(list, mode);
    TValueLists::FillComboFromList(c<QComboBox>("cmbPaperSensor"), list);
}

void SettingsPages::FillSensorSelectCombo(int mode) {
    TValueLists* v = values();
    if (!v) return;
    QStringList* list = v->List(TValueLists::SensorSelect);
    v->FillSensorSelectList(list, mode);
    TValueLists::FillComboFromList(c<QComboBox>("cmbSensorSelect"), list);
}

void SettingsPages::cmbZPrintModeChange() {
    QComboBox* mode = c<QComboBox>("cmbZPrintMode");
    QComboBox* cutter = c<QComboBox>("cmbCutterType");
    QString value;
    int found = 0;
    if (TValueLists* v = values())
        TValueLists::ValueOfCaption(mode->currentText(), v->List(TValueLists::ZPrintMode), value, found);
    const PrintModeEffect e = PrintModeChangeEffect(Context(), mode->currentText(), value);
    using C = PrintModeEffect::Cutter;
    switch (e.cutter) {
    case C::FirstItemLocked:
        cutter->setCurrentIndex(cutter->count() > 0 ? 0 : -1);
        cutter->setVisible(true);
        cutter->setEnabled(false);
        break;
    case C::Show:
        cutter->setVisible(true);
        cutter->setEnabled(true);
        break;
    case C::Hide:
        cutter->setCurrentIndex(-1);
        cutter->setVisible(false);
        cutter->setEnabled(false);
        break;
    case C::Invisible:
        cutter->setVisible(false);
        break;
    }
    QComboBox* retreat = c<QComboBox>("cmbCutterRetreat");
    if (e.retreatToFirst) retreat->setCurrentIndex(retreat->count() > 0 ? 0 : -1);
    if (e.runCutterTypeChange) cmbCutterTypeChange();
}

void SettingsPages::cmbPaperSensorChange() {
    PaperSensorInput in;
    in.selected = c<QComboBox>("cmbPaperSensor")->currentIndex();
    in.gapIdx = gPaperSensorGapIdx;
    in.continuousIdx = gPaperSensorContinuousIdx;
    in.transmissiveIdx = gSensorSelectTransmissiveIdx;
    in.reflectiveIdx = gSensorSelectReflectiveIdx;
    in.autoPick = paperSensorAutoPick();
    const PaperSensorEffect e = PaperSensorChangeEffect(Context(), in);
    c<QComboBox>("cmbZHeadClose")->setEnabled(e.headCloseEnabled);
    c<QComboBox>("cmbZMediaPowerUp")->setEnabled(e.powerUpEnabled);
    if (e.sensorSelect != -2) c<QComboBox>("cmbSensorSelect")->setCurrentIndex(e.sensorSelect);
}

void SettingsPages::cmbCutterTypeChange() {
    QComboBox* retreat = c<QComboBox>("cmbCutterRetreat");
    retreat->setCurrentIndex(retreat->count() > 0 ? 0 : -1);
}

void SettingsPages::DisableSetButton() {
    c<QPushButton>("btnSet")->setEnabled(false);
}

bool SettingsPages::paperSensorAutoPick() const {
    return !m_w.paperSensorAutoPick || *m_w.paperSensorAutoPick;
}

void SettingsPages::setPaperSensorAutoPick(bool on) {
    if (m_w.paperSensorAutoPick) *m_w.paperSensorAutoPick = on;
}

// ---------------------------------------------------------------- value checks and input

PreSetForm SettingsPages::preSetForm() const {
    PreSetForm f;
    f.maxLen = c<QLineEdit>("txtMaxiMumLen")->text();
    f.density = c<QLineEdit>("txtDensity")->text();
    f.tearOff = c<QLineEdit>("txtTearOff")->text();
    f.paperSensor = c<QComboBox>("cmbPaperSensor")->currentIndex();
    f.sensorSelect = c<QComboBox>("cmbSensorSelect")->currentIndex();
    f.gapIdx = gPaperSensorGapIdx;
    f.transmissiveIdx = gSensorSelectTransmissiveIdx;
    f.reflectiveIdx = gSensorSelectReflectiveIdx;
    f.btPwd = c<QLineEdit>("txtBTPWD")->text();
    QComboBox* net = c<QComboBox>("cmbNetSwitch");
    QComboBox* wifi = c<QComboBox>("cmbWSwitch");
    f.netSwitchVisible = !net->isHidden();
    f.wifiSwitchVisible = !wifi->isHidden();
    f.netSwitch = net->currentText();
    f.wifiSwitch = wifi->currentText();
    if (TValueLists* v = values()) {
        v->GetNetOpenCaption(f.openCaption);
        v->GetWorkModeCaption1(f.apModeCaption);
    }
    f.wifiKey = c<QLineEdit>("txtWPWD")->text();
    f.wifiMode = c<QComboBox>("cmbWifiMode")->currentText();
    f.apPwdNeeded = c<QComboBox>("cmbWifiAP_PwdNeeded")->currentIndex();
    f.maxLenFlag = c<QCheckBox>("chkRwFlag_MaxiMumLen")->isChecked();
    f.tearOffFlag = c<QCheckBox>("chkRwFlag_TearOff")->isChecked();
    f.densityFlag = c<QCheckBox>("chkRwFlag_Density")->isChecked();
    f.maxLenCaption = c<QLabel>("lblMaximumLen")->text();
    f.tearOffCaption = c<QLabel>("lblZTearOff")->text();
    f.densityCaption = c<QLabel>("lblDensity")->text();
    return f;
}

bool SettingsPages::ValidateParamsBeforeSet() {
    const PreSetResult r = CheckParamsBeforeSet(preSetForm(), Context());
    QLineEdit* pin = c<QLineEdit>("txtBTPWD");
    if (pin->text() != r.btPwd) pin->setText(r.btPwd);
    QLineEdit* key = c<QLineEdit>("txtWPWD");
    if (key->text() != r.wifiKey) key->setText(r.wifiKey);
    if (!r.ok && !r.message.isEmpty()) showInfo(r.message);
    return r.ok;
}

bool SettingsPages::CheckWifiApPassword(QString& out) {
    return ::CheckWifiApPassword(preSetForm(), Context(), out);
}

void SettingsPages::CheckValue(QLineEdit* edit) {
    if (!edit) return;
    const std::optional<ClampRange> r = ClampRangeFor(edit->objectName(), Context());
    if (!r) return;
    const QString clamped = ClampText(edit->text(), *r);
    if (clamped != edit->text()) edit->setText(clamped);
}

void SettingsPages::InitKeyFilters() {
    SetParamKeyFilters();
}

void SettingsPages::SetParamKeyFilters() {
    for (const auto& [name, kind] : EditInputKinds()) {
        QLineEdit* e = m_w.find<QLineEdit>(name);
        if (!e) continue; // fields of pages the forms do not carry
        std::function<bool()> point = [name] {
            return TakesDecimalPoint(name, gUnitText != QLatin1String("mm"), tearOffInUnits());
        };
        e->setValidator(new FieldValidator(kind, point, e));
    }
    // The clamps run when an edit is left.
    static const char* clamped[] = {"txtDensity",          "txtZLabelTop",         "txtTearOff",
                                    "txtZLeftPosition",    "txtl2Density",         "txtDetectNumber",
                                    "txt2BuzzerVolume",    "txtQRCodeYOffset",     "txtBlackMarkDetectDepth",
                                    "txtLabelDetectDepth", "txt2HorizontalOffset", "txt2VerticalOffset",
                                    "txt2HeatTime",        "txt2PrintHeight",      "txtport",
                                    "txt2PaperHeight",     "txtRFIDMilleage"};
    for (const char* name : clamped)
        if (QLineEdit* e = m_w.find<QLineEdit>(QString::fromLatin1(name))) e->installEventFilter(this);
}

bool SettingsPages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            SlotGuard(QStringLiteral("20240701_160110"), [&] { CheckValue(e); });
    } else if (event->type() == QEvent::Enter &&
               watched->objectName() == QLatin1String("tipPositioningMode")) {
        SlotGuard(QStringLiteral("20240701_160111"), [this] { tipPositioningModeMouseEnter(); });
    }
    return QObject::eventFilter(watched, event);
}

void SettingsPages::tipPositioningModeMouseEnter() {
    ShowBox(MsgIcon::None, gMsgTitle,
            text(QStringLiteral("lblPositioningMode_Tip1")) + QStringLiteral("\r\n\r\n") +
                text(QStringLiteral("lblPositioningMode_Tip2")));
}

namespace {
const char* const kUnitEdits[] = {"txtMaxiMumLen", "txtZPrintWidth", "txtDLabelWidth", "txtDColumnOffse",
                                  "txtDRowOffset"};
}

void SettingsPages::rdoInchClick() {
    const QString caption = c<QRadioButton>("rdoInch")->text();
    for (int i = 1; i <= 5; ++i)
        m_w.control<QLabel>(QStringLiteral("lblmm%1").arg(i))->setText(caption);
    for (const char* name : kUnitEdits) {
        QLineEdit* e = c<QLineEdit>(name);
        if (!e->text().isEmpty()) e->setText(MillimetresToInches(e->text()));
    }
    gUnitText = QStringLiteral("Inch");
}

void SettingsPages::rdoMMClick() {
    const QString caption = c<QRadioButton>("rdoMM")->text();
    for (int i = 1; i <= 5; ++i)
        m_w.control<QLabel>(QStringLiteral("lblmm%1").arg(i))->setText(caption);
    for (const char* name : kUnitEdits) {
        QLineEdit* e = c<QLineEdit>(name);
        if (!e->text().isEmpty()) e->setText(InchesToMillimetres(e->text()));
    }
    gUnitText = QStringLiteral("mm");
}

bool SettingsPages::BbB(const QString& text, QString& dots) const {
    return ::BbB(text, UnitRule::of(Context()), dots);
}

bool SettingsPages::CcC(const QString& dots, QString& text) const {
    return ::CcC(dots, UnitRule::of(Context()), text);
}

// ---------------------------------------------------------------- parameter files and default settings

void SettingsPages::btnSaveClick() {
    m_files.btnSaveClick();
}

void SettingsPages::btnLoadClick() {
    m_files.btnLoadClick();
}

bool SettingsPages::SaveDefaultSettings(const QString& displayName) {
    return m_files.SaveDefaultSettings(displayName);
}

void SettingsPages::LoadDefaultSettings(const QString& displayName) {
    m_files.LoadDefaultSettings(displayName);
}
