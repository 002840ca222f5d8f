/*
 * Lays out, reads and plans the writes of the second settings page for the model that a
 * SettingsContext describes. SecondPageLayout picks the rows, ReadPage2Values asks the printer and
 * gathers captions and texts by control name, and Page2WritePlan turns the form's texts back into
 * writes. These steps test roles and generation separately, so a new field needs its place in each
 * of them. Where a setting has several forms, the first case that matches decides the key or word
 * and whether the number is converted between dots and the page's unit.
 */
#include "settings/SecondPage.h"

#include "app/ValueLists.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "settings/PageContract.h"
#include "settings/SettingsContext.h"
#include "settings/ValueChecks.h"

#include <optional>

namespace {

using Id = TValueLists::Id;

// The rows, the flag (or head box) first.
const QStringList kPrintMode = {"chkPrintMode", "lblPrintMode", "cmbPrintMode"};
// The controls after the box are its label, the edit or combo and, in the rows that have a fourth
// name, one more label. The reader and writer repeat these names as literals, so a renamed control
// has to change there too.
const QStringList kRibbon = {"chkRiband", "lblRiband", "cmbRiband"};
const QStringList kDensity = {"CheckBox1", "lbl2Density", "txtl2Density", "Label24"};
const QStringList kBuzzer = {"CheckBox2", "lbl2BuzzerVolume", "txt2BuzzerVolume", "Label28"};
const QStringList kHorizontal = {"CheckBox3", "lbl2HorizontalOffset", "txt2HorizontalOffset", "Label30"};
const QStringList kVertical = {"CheckBox4", "lbl2VerticalOffset", "txt2VerticalOffset", "Label32"};
// The vertical offset as the serial-number, cutter-choice and second offset key layouts head it.
const QStringList kVertical14 = {"CheckBox14", "lbl2VerticalOffset", "txt2VerticalOffset", "Label32"};
const QStringList kDetection = {"CheckBox6", "lblDetectionSwitch", "cmbDetectionSwitch"};
// The one row with a fifth control, a button: the print height is planned by Page2HeightPlan and
// not with the rest of the page.
const QStringList kPrintHeight = {"CheckBox11", "lbl2PrintHeight", "txt2PrintHeight", "Label27",
                                  "page2BtnHeight"};
const QStringList kRfid = {"chkRFIDMilleage", "lblRFIDMilleage", "txtRFIDMilleage"};
const QStringList kCustomer = {"chkCustomerCode", "lblCustomerCode", "cmbCustomerCode"};
const QStringList kRotation = {"CheckBox19", "lblRotation", "cmbRotation"};
const QStringList kPageWidth = {"CheckBox5", "lbl2PageWidth", "txt2PageWidth", "Label17"};
const QStringList kPaperHeight = {"CheckBox14", "lbl2PaperHeight", "txt2PaperHeight", "Label34"};
const QStringList kRepeat = {"CheckBox15", "lblRepeatLastLabel", "cmblRepeatLastLabel"};
const QStringList kCutterRetreat = {"CheckBox10", "lblCutterRetreat", "cmbCutterRetreat"};
const QStringList kHeatTime = {"CheckBox13", "lbl2HeatTime", "txt2HeatTime", "Label31"};
// The boxes of this row and of those below it are not in RwFlagNames. The writer does not look at
// them; it sends these fields when the form lists their control as known.
const QStringList kConnect = {"CheckBox20", "lblConnectType", "cmbConnectType"};
const QStringList kQrOffset = {"CheckBox21", "lblQRCodeYOffset", "txtQRCodeYOffset", "Label52"};
const QStringList kBlackMark = {"CheckBox24", "lblBlackMarkDetectDepth", "txtBlackMarkDetectDepth",
                                "lblBlackMarkDetectDepthLimit"};
const QStringList kLabelDepth = {"CheckBox25", "lblLabelDetectDepth", "txtLabelDetectDepth",
                                 "lblLabelDetectDepthLimit"};
const QStringList kQrVersion = {"CheckBox22", "lblQRCodeVersion", "cmbQRCodeVersion"};
const QStringList kSensorGear = {"CheckBox26", "lbl_sensor_gear", "cmb_sensor_gear"};
const QStringList kLearn = {"CheckBox27", "lbl_learn_threshold_level", "cmb_learn_threshold_level"};
const QStringList kLabelSwitch = {"CheckBox17", "lblLabelSwitch", "cmbLabelSwitch"};
const QStringList kPositioning = {"CheckBox23", "lblPositioningMode", "cmbPositioningMode",
                                  "tipPositioningMode"};

// A role name kept here as plain text. The layout, the reader and the writer all test it, together
// with the first generation.
constexpr char kConnectType[] = "ConnectType";

// Reads a one-byte key as decimal text. A failed read gives no value, which keeps it apart from a
// byte of zero, returned as "0".
std::optional<QString> keyByte(const SettingsContext& c, uint16_t id) {
    uint8_t ok = 0, b = 0;
    GetKeyByte(kvtByte, ok, c.access, id, b, false);
    if (ok != 1) return std::nullopt;
    return QString::number(b);
}

// Reads a two-byte key as decimal text. The same bits give two numbers: 0xFFFB is "-5" when
// isSigned is set and "65531" when it is not, so offsets are read signed and the page width
// unsigned.
std::optional<QString> keyWord(const SettingsContext& c, uint16_t id, bool isSigned) {
    uint8_t ok = 0;
    uint16_t w = 0;
    GetKeyWord(kvtWord, ok, c.access, id, w, false);
    if (ok != 1) return std::nullopt;
    return QString::number(isSigned ? int(int16_t(w)) : int(w));
}

// A text read; an answer of no bytes is a failure.
std::optional<QString> textOf(const char* word) {
    QString answer;
    int count = 0;
    GetValLogged(CmdWord(word), answer, count);
    if (answer.isEmpty()) return std::nullopt;
    return answer;
}

// Looks a printer value up in the model's value list. No value here means that the list lacks it,
// not that the read failed; select() relies on that difference.
std::optional<QString> captionOf(const SettingsContext& c, Id list, const QString& value) {
    QString caption;
    int found = 0;
    ValueLists::CaptionOfValue(value, c.valueList(list), caption, 0, found);
    if (!found) return std::nullopt;
    return caption;
}

// "demo_star" numbers: the printer keeps negatives as their 16-bit complement.
QString fromDemoStar(const QString& answer) {
    // An answer that is not a whole number is passed on as it came. Otherwise 65531 becomes -5,
    // while 120 is below the limit and stays 120. demoStar() in the writer does the reverse.
    long long n = 0;
    if (!ParseInteger(answer, n)) return answer;
    return QString::number(n >= 10000 ? n - 65536 : n);
}

} // namespace

// The left edge of a control by its place in the row, the box at 0 being first. A position outside
// 0 to 4, negative ones included, gets the last column, 430.
int Page2RowLeft(int position) {
    static const int lefts[] = {0, 18, 222, 331, 430};
    return position >= 0 && position < 5 ? lefts[position] : lefts[4];
}

// Rows count from 1 and stand 25 apart: row 1 is at 10 and row 2 at 35. Row 0 would lie above the
// page at -15.
int Page2RowTop(int row) {
    return row * 25 - 15;
}

// Controls whose writes have no read/write flag. The writer asks known() for each of these twelve
// instead of flag(), so a control added here needs a matching known() test there.
const QStringList& Page2UnflaggedControls() {
    static const QStringList names = {
        "cmbPositioningMode",      "cmbQRCodeVersion",    "cmbLabelSwitch",  "cmbCustomerCode",
        "cmblRepeatLastLabel",     "cmbRotation",         "cmbConnectType",  "txtQRCodeYOffset",
        "txtBlackMarkDetectDepth", "txtLabelDetectDepth", "cmb_sensor_gear", "cmb_learn_threshold_level"};
    return names;
}

// The tests run in display order and are not exclusive: a model with several roles collects the
// rows of each, and a row can be pushed more than once. Moving a test therefore changes the order
// of the rows.
Page2Layout SecondPageLayout(const SettingsContext& c) {
    Page2Layout l;
    const bool gen1 = c.generation == 1;
    auto in = [&c](const char* role) { return c.in(QString::fromLatin1(role)); };
    auto row = [&l](const QStringList& r) { l.rows.push_back(r); };
    // The reduced model shows only its few fields.
    if (in(SpRole::ReducedSettings)) {
        for (const QStringList* r : {&kPrintMode, &kRibbon, &kDensity, &kBuzzer, &kHorizontal, &kVertical})
            row(*r);
        // The detection row comes for a model with a Wi-Fi switch to show or with a print height,
        // so a print height row has it directly above.
        if (ValueLists::ShowWifiSwitch(ValueContextOf(c)) || in(SpRole::PrintHeight)) row(kDetection);
        if (in(SpRole::PrintHeight)) row(kPrintHeight);
        if (in(SpRole::RfidMileage)) row(kRfid);
        // The customer code needs the factory setting as well as the role. The reader and the
        // writer make the same double test.
        if (in(SpRole::RfidMileage) && c.factory) row(kCustomer);
    }
    // The text cutter names its offsets by column and row.
    if (in(SpRole::TextCutterType)) {
        l.labelTexts.emplace_back("lbl2HorizontalOffset", "lblDColumnOffse");
        l.labelTexts.emplace_back("lbl2VerticalOffset", "lblDRowOffset");
        row(kHorizontal);
        row(kVertical);
        row(kRotation);
    }
    // This row may have been pushed above for a text cutter. For a model with both roles the
    // reader and the writer use the text cutter's form of the rotation.
    if (in(SpRole::SecondKeyLayout)) row(kRotation);
    // Placed again for a model in both.
    if (in(SpRole::PageWidthText1) || in(SpRole::PageWidthText2)) row(kPageWidth);
    if (gen1 && in(SpRole::PageWidthKey)) row(kPageWidth);
    // The serial-number model names its offsets in its own words.
    if (in(SpRole::SerialNumber)) {
        l.labelTexts.emplace_back("lbl2HorizontalOffset", "lblHorizontalOffset");
        l.labelTexts.emplace_back("lbl2VerticalOffset", "lblVerticalOffset");
        row(kPaperHeight);
        row(kHorizontal);
        row(kVertical14);
        row(kRepeat);
    }
    // The offsets, as each family of models takes them.
    if (in(SpRole::CutterChoice)) {
        row(kHorizontal);
        row(kVertical14);
    }
    if (in(SpRole::SecondOffsetKey)) {
        row(kHorizontal);
        row(kVertical14);
    }
    if (gen1 && in(SpRole::Gen1Offset)) row(kHorizontal);
    if (gen1 && in(SpRole::Gen1Offset)) row(kVertical);
    if (in(SpRole::OffsetInUnits)) {
        row(kHorizontal);
        row(kVertical);
    }
    // The first generation has the retreat as a key and other models as a text word, but both
    // share one row.
    if ((gen1 && in(SpRole::CutterRetreatKey)) || in(SpRole::CutterRetreatText)) row(kCutterRetreat);
    if (gen1 && in(SpRole::HeatTime)) row(kHeatTime);
    if (gen1 && in(kConnectType)) row(kConnect);
    if (gen1 && in(SpRole::QrCode)) row(kQrOffset);
    if (in(SpRole::TextCutterType)) {
        row(kBlackMark);
        row(kLabelDepth);
    }
    if (gen1 && in(SpRole::QrCode)) {
        // The QR version has no value list: the combo holds the numbers themselves, so it is
        // marked for filling separately.
        l.fillQrVersions = true;
        row(kQrVersion);
    }
    if (in(SpRole::SensorGear)) {
        l.fillSensorGear = l.fillLearnLevels = true;
        row(kSensorGear);
        row(kLearn);
    }
    if (in(SpRole::Labeller)) row(kLabelSwitch);
    // For a second-generation model with this role the row was already pushed above; this adds it
    // once more, after the rows in between.
    if (in(SpRole::CutterRetreatText) && c.generation == 2) row(kCutterRetreat);
    // The same condition guards the read and the write of key 0x120, so the combo is shown just
    // where the key is used.
    if ((gen1 && in(SpRole::CutterRetreatKey)) || in(SpRole::Labeller)) row(kPositioning);
    return l;
}

namespace {

// One read of the second page; each field is asked for only while the pass goes on.
class Page2Reader {
public:
    // Keeps references to the context and the tally, so both must outlive the reader. The
    // generation is tested once here and used for the whole read.
    Page2Reader(const SettingsContext& c, ReadTally& tally) : c(c), tally(tally), gen1(c.generation == 1) {}

    Page2Values read() {
        // Announced before the first question and with the same number for every model, however
        // many fields the model's roles lead to.
        tally.attempt(22);
        readReducedFields();
        readCutterFields();
        readRfidFields();
        readSerialNumberFields();
        readRotationAndDepths();
        readHorizontalOffset();
        readVerticalOffset();
        readPageWidthAndHeatTime();
        readSensorGear();
        return v;
    }

private:
    bool in(const char* role) const { return c.in(QString::fromLatin1(role)); }
    // Asked anew before each question to the printer. After an abort the remaining fields are
    // skipped without a failure line, and the values already gathered are still returned.
    bool go() const { return !tally.aborted(); }
    // A failure line; `counts`: the page is failed too.
    void fail(const char* label, bool counts) {
        // The tally gets the field's caption in either case. Only with counts set does the result
        // drop to 0, so a minor field can be reported without failing the page.
        tally.failed(c.caption(QString::fromLatin1(label)));
        if (counts) v.result = 0;
    }
    // List value to caption; false when nothing came.
    bool select(const char* combo, Id list, const std::optional<QString>& value) {
        // True means that the printer answered, even if the list has no caption for the answer;
        // the combo then gets no entry and no failure is reported.
        if (!value) return false;
        if (const auto caption = captionOf(c, list, *value)) v.selects[QString::fromLatin1(combo)] = *caption;
        return true;
    }
    bool show(const char* edit, const std::optional<QString>& text) {
        if (!text) return false;
        v.texts[QString::fromLatin1(edit)] = *text;
        return true;
    }
    // Turns dots into the page's unit. A missing answer or a failed conversion leaves the edit
    // without an entry and reports nothing, so a caller that wants a failure line has to test the
    // answer itself.
    void showInUnit(const char* edit, const std::optional<QString>& dots) {
        QString text;
        if (dots && CcC(*dots, UnitRule::of(c), text)) v.texts[QString::fromLatin1(edit)] = text;
    }

    // Failures weigh differently here: the print mode adds a line only, the buzzer volume also
    // fails the page, and the other three fields pass in silence.
    void readReducedFields() {
        if (!gen1 || !in(SpRole::ReducedSettings)) return;
        if (go() && !select("cmbPrintMode", Id::PrintMode, keyByte(c, 0x139))) fail("lblPrintMode", false);
        if (go()) select("cmbRiband", Id::Riband, keyByte(c, 0x1BC));
        if (go()) select("cmbDetectionSwitch", Id::DetectionSwitch, keyByte(c, 0xF2));
        if (go()) show("txtl2Density", keyByte(c, 0xCB));
        if (go() && !show("txt2BuzzerVolume", keyByte(c, 0x194))) fail("lbl2BuzzerVolume", true);
    }

    // The QR version, the cutter's retreat and the labeller's switches.
    void readCutterFields() {
        // The number goes straight into the combo, without a caption lookup, because the entries
        // are the version numbers.
        if (go() && gen1 && in(SpRole::QrCode))
            if (const auto n = keyByte(c, 0x1BA)) v.selects[QStringLiteral("cmbQRCodeVersion")] = *n;
        if (go()) {
            // Starts as true so that a model with neither kind of cutter retreat reports no
            // failure; only a read that was made and brought nothing clears it.
            bool read = true;
            if (gen1 && in(SpRole::CutterRetreatKey))
                read = select("cmbCutterRetreat", Id::CutterRetreat, keyByte(c, 0x103));
            else if (in(SpRole::CutterRetreatText))
                read = select("cmbCutterRetreat", Id::CutterRetreat, textOf("cut_no_rewind"));
            if (!read) fail("lblCutterRetreat", false);
        }
        if (go() && ((gen1 && in(SpRole::CutterRetreatKey)) || in(SpRole::Labeller)))
            select("cmbPositioningMode", Id::PositioningMode, keyByte(c, 0x120));
        if (go() && in(SpRole::Labeller))
            select("cmbLabelSwitch", Id::LabelSwitch, textOf("labeller_enable"));
    }

    void readRfidFields() {
        if (go() && in(SpRole::RfidMileage) && c.factory) {
            uint8_t ok = 0;
            QString code;
            // A successful read with an empty code is not a failure. The NULs are taken out first,
            // so "AB" followed by NULs is looked up as "AB".
            GetKeyText(kvtText, ok, c.access, 0x1B5, 32, code, false);
            if (ok != 1) {
                fail("lblCustomerCode", false);
            } else {
                code.remove(QChar(0));
                // A code of NUL bytes only is the list's code of four NUL characters.
                select("cmbCustomerCode", Id::CustomerCode, code.isEmpty() ? QString(4, QChar(0)) : code);
            }
        }
        // Unlike the customer code, the mileage is read outside the factory setting too, and its
        // failure fails the page.
        if (go() && in(SpRole::RfidMileage) && !show("txtRFIDMilleage", textOf("mileage_surplus")))
            fail("lblRFIDMilleage", true);
    }

    void readSerialNumberFields() {
        if (!in(SpRole::SerialNumber)) return;
        if (go()) {
            // The failure is reported here because showInUnit() is silent; it accepts the missing
            // height and then does nothing.
            const auto height = textOf("paper_height");
            if (!height) fail("lbl2PaperHeight", true);
            showInUnit("txt2PaperHeight", height);
        }
        if (go()) {
            // Does not use select(), which would leave the combo without an entry for an unlisted
            // answer. Here an empty caption is stored instead.
            const auto repeat = textOf("print_last_label");
            if (!repeat)
                fail("lblRepeatLastLabel", true);
            else // an answer not in the list selects nothing
                v.selects[QStringLiteral("cmblRepeatLastLabel")] =
                    captionOf(c, Id::RepeatLastLabel, *repeat).value_or(QString());
        }
    }

    // Rotation, connection type, the QR code's offset and the detection depths.
    void readRotationAndDepths() {
        if (go()) {
            // The text cutter's word comes before the key, so a model with both roles is asked
            // once and in the form that the writer uses.
            if (in(SpRole::TextCutterType))
                select("cmbRotation", Id::Rotation, textOf("direction"));
            else if (in(SpRole::SecondKeyLayout))
                select("cmbRotation", Id::Rotation, keyByte(c, 0x13A));
        }
        if (go() && gen1 && in(kConnectType)) select("cmbConnectType", Id::ConnectType, keyByte(c, 0x72));
        if (go() && gen1 && in(SpRole::QrCode)) show("txtQRCodeYOffset", keyWord(c, 0x151, true));
        // The depths belong to the text cutter alone and are read as signed keys in both
        // generations. A failed read just leaves the edit without an entry.
        if (in(SpRole::TextCutterType)) {
            if (go()) show("txtBlackMarkDetectDepth", keyWord(c, 0x10C, true));
            if (go()) show("txtLabelDetectDepth", keyWord(c, 0x10B, true));
        }
    }

    // At most one question is asked, since the first matching case ends the choice. Some models
    // keep the number as it is shown and others keep dots, so the same key 0x13C is shown as it
    // comes in one case and converted in another. A failed read is not reported.
    void readHorizontalOffset() {
        if (!go()) return;
        const char* edit = "txt2HorizontalOffset";
        if (gen1 && in(SpRole::ReducedSettings))
            show(edit, keyWord(c, 0x13C, true));
        else if ((gen1 && in(SpRole::Gen1Offset)) || in(SpRole::CutterChoice))
            showInUnit(edit, keyWord(c, 0x13C, true));
        else if (in(SpRole::SecondOffsetKey))
            show(edit, keyWord(c, 0x13C, true));
        else if (in(SpRole::TextCutterType)) {
            if (const auto a = textOf("demo_star_x")) show(edit, fromDemoStar(*a));
        } else if (in(SpRole::OffsetInUnits))
            showInUnit(edit, textOf("column_offset"));
        else if (in(SpRole::SerialNumber))
            show(edit, textOf("column_offset"));
    }

    // Works like the horizontal offset, but the key differs by model: 0x13B for the reduced
    // first-generation model and 0xCF for the others that use a key.
    void readVerticalOffset() {
        if (!go()) return;
        const char* edit = "txt2VerticalOffset";
        if (gen1 && in(SpRole::ReducedSettings))
            show(edit, keyWord(c, 0x13B, true));
        else if (in(SpRole::SecondOffsetKey))
            show(edit, keyWord(c, 0xCF, true));
        else if ((gen1 && in(SpRole::Gen1Offset)) || in(SpRole::CutterChoice))
            showInUnit(edit, keyWord(c, 0xCF, true));
        else if (in(SpRole::OffsetInUnits))
            showInUnit(edit, textOf("row_offset"));
        else if (in(SpRole::TextCutterType)) {
            if (const auto a = textOf("demo_star_y")) show(edit, fromDemoStar(*a));
        } else if (in(SpRole::SerialNumber)) {
            // The answer is parsed and written anew, which drops needless digits: "2.50" is shown
            // as "2.5". Text that is no number is not shown.
            double n = 0;
            const auto a = textOf("row_offset");
            if (a && ParseDecimal(a->trimmed(), n)) show(edit, QString::number(n));
        }
    }

    void readPageWidthAndHeatTime() {
        if (go()) {
            // The width is read unsigned, so a value above 32767 dots does not turn negative. The
            // key is preferred for the first generation, and the text word serves the models with
            // either text role.
            if (gen1 && in(SpRole::PageWidthKey))
                showInUnit("txt2PageWidth", keyWord(c, 0xCC, false));
            else if (in(SpRole::PageWidthText1) || in(SpRole::PageWidthText2))
                showInUnit("txt2PageWidth", textOf("print_width"));
        }
        if (go() && gen1 && in(SpRole::HeatTime)) show("txt2HeatTime", keyByte(c, 0xF0));
    }

    void readSensorGear() {
        if (!in(SpRole::SensorGear)) return;
        if (go()) select("cmb_sensor_gear", Id::SensorGear, textOf("sensor_gear"));
        if (go()) {
            const auto level = textOf("learn_threshold_level");
            // Only the levels "0" to "3" are accepted, and they are stored without a caption
            // lookup. An answer of " 2" selects "2", while "4" leaves the combo without an entry.
            if (level && QStringList({"0", "1", "2", "3"}).contains(level->trimmed()))
                v.selects[QStringLiteral("cmb_learn_threshold_level")] = level->trimmed();
        }
    }

    const SettingsContext& c;
    ReadTally& tally;
    const bool gen1;
    Page2Values v;
};

} // namespace

// Makes a new reader for each call, so no value of an earlier read can carry over into this one.
Page2Values ReadPage2Values(const SettingsContext& c, ReadTally& tally) {
    return Page2Reader(c, tally).read();
}

namespace {

// The writes of the second page, in the order the printer takes them.
class Page2Writer {
public:
    // The unit rule is taken once, so the offsets and the page width of one plan are converted
    // alike. The form and the context are held by reference and must outlive the writer.
    Page2Writer(const Page2Form& f, const SettingsContext& c)
        : f(f), c(c), gen1(c.generation == 1), unit(UnitRule::of(c)) {}

    // The four steps append to the same plan, so their order here is the order of the writes. The
    // writer serves one plan only: a second call would append the fields again.
    WirePlan plan() {
        writeListFields();
        writeHorizontalOffset();
        writeVerticalOffset();
        writeNumberFields();
        return p;
    }

private:
    static constexpr WireField byte{1, false};
    static constexpr WireField signedWord{2, true};

    bool in(const char* role) const { return c.in(QString::fromLatin1(role)); }
    // A control missing from the form gives an empty text, and a missing flag counts as not
    // checked, so neither leads to a write by accident.
    QString text(const char* name) const { return f.texts.value(QString::fromLatin1(name)); }
    bool flag(const char* name) const { return f.flags.value(QString::fromLatin1(name)); }
    // Tells whether the form lists the control as known. An empty text alone could not tell an
    // unknown control from an empty one.
    bool known(const char* name) const { return f.known.contains(QString::fromLatin1(name)); }
    QString cap(const char* label) const { return c.caption(QString::fromLatin1(label)); }
    // The list value of the caption shown; a caption not in the list writes nothing.
    std::optional<QString> valueOf(const char* combo, Id list) const {
        QString value;
        int found = 0;
        ValueLists::ValueOfCaption(text(combo), c.valueList(list), value, found);
        if (!found) return std::nullopt;
        return value;
    }
    // Turns the caption shown back into the printer's value and plans it as a one-byte unsigned
    // key. An unlisted caption is left out without a refusal.
    void listKey(const char* combo, const char* label, Id list, uint16_t id) {
        if (const auto v = valueOf(combo, list))
            PlanSetKey(p, cap(label), id, WireField{1, false}, *v, c.access);
    }
    void listWord(const char* combo, const char* label, Id list, const char* word) {
        if (const auto v = valueOf(combo, list)) PlanSetVal(p, cap(label), word, *v);
    }
    // A blank edit is skipped, and other text goes to the plan as typed, with the width and sign
    // in field. The number is not converted, so this suits keys whose value is shown unchanged.
    void number(const char* edit, const char* label, uint16_t id, WireField field) {
        if (!text(edit).trimmed().isEmpty()) PlanSetKey(p, cap(label), id, field, text(edit), c.access);
    }
    // Page unit to dots, then a key word or a text word.
    void dotsKey(const char* edit, const char* label, uint16_t id, bool isSigned) {
        // Text that cannot be converted, or that gives no dots, is planned as a refusal under the
        // field's caption. Callers leave out blank edits before this, so an empty field is not
        // refused.
        QString dots;
        if (!BbB(text(edit), unit, dots) || dots.isEmpty())
            PlanRefused(p, cap(label));
        else
            PlanSetKey(p, cap(label), id, WireField{2, isSigned}, dots, c.access);
    }
    void dotsWord(const char* edit, const char* label, const char* word) {
        QString dots;
        if (!BbB(text(edit), unit, dots) || dots.isEmpty())
            PlanRefused(p, cap(label));
        else
            PlanSetVal(p, cap(label), word, dots);
    }
    void demoStar(const char* edit, const char* label, const char* word) {
        long long n = 0;
        // Takes the range of a signed 16-bit number and refuses the rest. Negatives are sent as
        // their complement: -5 goes out as 65531, 120 stays 120, and 40000 is refused.
        if (!ParseInteger(text(edit), n) || n < -32768 || n > 32767) {
            PlanRefused(p, cap(label));
            return;
        }
        PlanSetVal(p, cap(label), word, QString::number(n < 0 ? n + 65536 : n));
    }

    void writeListFields() {
        if (gen1 && in(SpRole::ReducedSettings)) {
            if (flag("chkPrintMode")) listKey("cmbPrintMode", "lblPrintMode", Id::PrintMode, 0x139);
            if (flag("chkRiband")) listKey("cmbRiband", "lblRiband", Id::Riband, 0x1BC);
            if (flag("chkRiband"))
                listKey("cmbDetectionSwitch", "lblDetectionSwitch", Id::DetectionSwitch, 0xF2);
        }
        // One flag covers both forms of the cutter retreat. The key is tried first, as in the
        // reader, so a model is written in the form it was read in.
        if (flag("CheckBox10")) {
            if (gen1 && in(SpRole::CutterRetreatKey))
                listKey("cmbCutterRetreat", "lblCutterRetreat", Id::CutterRetreat, 0x103);
            else if (in(SpRole::CutterRetreatText))
                listWord("cmbCutterRetreat", "lblCutterRetreat", Id::CutterRetreat, "cut_no_rewind");
        }
        if (known("cmbPositioningMode") && ((gen1 && in(SpRole::CutterRetreatKey)) || in(SpRole::Labeller)))
            listKey("cmbPositioningMode", "lblPositioningMode", Id::PositioningMode, 0x120);
        // Uses number() and not listKey(), because the combo's text is already the value to send.
        if (known("cmbQRCodeVersion") && gen1 && in(SpRole::QrCode))
            number("cmbQRCodeVersion", "lblQRCodeVersion", 0x1BA, byte);
        if (known("cmbLabelSwitch") && in(SpRole::Labeller))
            listWord("cmbLabelSwitch", "lblLabelSwitch", Id::LabelSwitch, "labeller_enable");
        // Trimming takes off white space only, so the list's code of four NUL characters reaches
        // the plan whole.
        if (known("cmbCustomerCode") && in(SpRole::RfidMileage) && c.factory)
            if (const auto v = valueOf("cmbCustomerCode", Id::CustomerCode))
                PlanSetKeyText(p, cap("lblCustomerCode"), 0x1B5, v->trimmed(), 32, c.access);
        // The same test as at the top, made again so that density and buzzer volume come after the
        // combo writes between them in the plan.
        if (gen1 && in(SpRole::ReducedSettings)) {
            if (flag("CheckBox1")) number("txtl2Density", "lbl2Density", 0xCB, byte);
            if (flag("CheckBox2")) number("txt2BuzzerVolume", "lbl2BuzzerVolume", 0x194, byte);
        }
        if (known("cmblRepeatLastLabel") && in(SpRole::SerialNumber))
            listWord("cmblRepeatLastLabel", "lblRepeatLastLabel", Id::RepeatLastLabel, "print_last_label");
        // Which form applies is decided only once the combo is known; a model with neither role
        // writes nothing.
        if (known("cmbRotation")) {
            if (in(SpRole::TextCutterType))
                listWord("cmbRotation", "lblRotation", Id::Rotation, "direction");
            else if (in(SpRole::SecondKeyLayout))
                listKey("cmbRotation", "lblRotation", Id::Rotation, 0x13A);
        }
        if (known("cmbConnectType") && gen1 && in(kConnectType))
            listKey("cmbConnectType", "lblConnectType", Id::ConnectType, 0x72);
    }

    // The offsets: the first case the model matches decides; an empty edit writes nothing.
    void writeHorizontalOffset() {
        const char* h = "txt2HorizontalOffset";
        const char* hl = "lbl2HorizontalOffset";
        // An edit with blanks only counts as empty. This test comes before the conversions, which
        // would otherwise plan a refusal for it.
        if (!flag("CheckBox3") || text(h).trimmed().isEmpty()) return;
        if (gen1 && in(SpRole::ReducedSettings))
            number(h, hl, 0x13C, signedWord);
        else if ((gen1 && in(SpRole::Gen1Offset)) || in(SpRole::CutterChoice))
            dotsKey(h, hl, 0x13C, true);
        else if (gen1 && in(SpRole::SecondOffsetKey))
            number(h, hl, 0x13C, signedWord);
        else if (in(SpRole::TextCutterType))
            demoStar(h, hl, "demo_star_x");
        else if (in(SpRole::OffsetInUnits))
            dotsWord(h, hl, "column_offset");
        else if (in(SpRole::SerialNumber))
            PlanSetVal(p, cap(hl), "column_offset", text(h));
    }

    void writeVerticalOffset() {
        const char* v = "txt2VerticalOffset";
        const char* vl = "lbl2VerticalOffset";
        if (!flag("CheckBox4") || text(v).trimmed().isEmpty()) return;
        // Filled by the parse inside the serial-number condition below. Text that parses is sent
        // in its short form, "2.50" as "2.5"; text that does not falls through to the next branch,
        // which refuses it.
        double n = 0;
        if (gen1 && in(SpRole::ReducedSettings))
            number(v, vl, 0x13B, signedWord);
        else if ((gen1 && in(SpRole::Gen1Offset)) || in(SpRole::CutterChoice))
            dotsKey(v, vl, 0xCF, true);
        else if (in(SpRole::SecondOffsetKey))
            number(v, vl, 0xCF, signedWord);
        else if (in(SpRole::OffsetInUnits))
            dotsWord(v, vl, "row_offset");
        else if (in(SpRole::TextCutterType))
            demoStar(v, vl, "demo_star_y");
        else if (in(SpRole::SerialNumber) && ParseDecimal(text(v).trimmed(), n))
            PlanSetVal(p, cap(vl), "row_offset", QString::number(n));
        else if (in(SpRole::SerialNumber))
            PlanRefused(p, cap(vl));
    }

    // The QR code's offset, the detection depths, the page width, the heat time and the sensor gear.
    void writeNumberFields() {
        // The offset and the depths go out as typed, in signed words, so negative values are
        // possible. A blank edit is skipped inside number().
        if (known("txtQRCodeYOffset") && gen1 && in(SpRole::QrCode))
            number("txtQRCodeYOffset", "lblQRCodeYOffset", 0x151, signedWord);
        if (in(SpRole::TextCutterType)) {
            if (known("txtBlackMarkDetectDepth"))
                number("txtBlackMarkDetectDepth", "lblBlackMarkDetectDepth", 0x10C, signedWord);
            if (known("txtLabelDetectDepth"))
                number("txtLabelDetectDepth", "lblLabelDetectDepth", 0x10B, signedWord);
        }
        // Needs both the flag and some text. The dots are then planned as an unsigned key or as a
        // text word, in the same order of cases as the reader.
        if (flag("CheckBox5") && !text("txt2PageWidth").trimmed().isEmpty()) {
            if (gen1 && in(SpRole::PageWidthKey))
                dotsKey("txt2PageWidth", "lbl2PageWidth", 0xCC, false);
            else if (in(SpRole::PageWidthText1) || in(SpRole::PageWidthText2))
                dotsWord("txt2PageWidth", "lbl2PageWidth", "print_width");
        }
        if (flag("CheckBox13") && gen1 && in(SpRole::HeatTime))
            number("txt2HeatTime", "lbl2HeatTime", 0xF0, byte);
        if (in(SpRole::SensorGear)) {
            if (known("cmb_sensor_gear"))
                listWord("cmb_sensor_gear", "lbl_sensor_gear", Id::SensorGear, "sensor_gear");
            // The level is the combo's own text and needs no list. An empty text means that
            // nothing is chosen, and nothing is written.
            const QString level = text("cmb_learn_threshold_level");
            if (known("cmb_learn_threshold_level") && !level.isEmpty())
                PlanSetVal(p, cap("lbl_learn_threshold_level"), "learn_threshold_level", level);
        }
    }

    const Page2Form& f;
    const SettingsContext& c;
    const bool gen1;
    const UnitRule unit;
    WirePlan p;
};

} // namespace

// Makes a new writer for each call, so each plan starts empty.
WirePlan Page2WritePlan(const Page2Form& f, const SettingsContext& c) {
    return Page2Writer(f, c).plan();
}

// Plans the print height alone. The result is an empty plan when the flag is off, the model is not
// of the first generation or it lacks the role.
WirePlan Page2HeightPlan(const QString& text, bool flag, const SettingsContext& c) {
    WirePlan plan;
    if (!flag || c.generation != 1 || !c.in(SpRole::PrintHeight)) return plan;
    const QString caption = c.caption(QStringLiteral("lbl2PrintHeight"));
    QString dots;
    // There is no early exit for a blank edit as there is for the offsets: text that yields no
    // dots is planned as a refusal.
    if (!BbB(text, UnitRule::of(c), dots) || dots.isEmpty())
        PlanRefused(plan, caption);
    else
        PlanSetVal(plan, caption, "print_height", dots);
    return plan;
}
