/*
 * Translates between what the printer answers and what the main settings page shows, in both
 * directions. Reading walks the fields in a fixed order over a port that is already open, turns
 * each answer into a caption, number or index, and collects the results while a tally records
 * failures. Writing looks the shown captions up in the same value lists and adds the matching
 * settings to a plan. Both sides choose between key and text commands once, from the context,
 * though a few fields ignore that choice. The encodings of the two sides mirror each other, so a
 * change to how a field is read needs the matching change where it is written.
 */
#include "settings/MainPage.h"

#include "app/ValueLists.h"
#include "catalog/mdlFtnTable.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "settings/FieldProtocol.h"
#include "settings/PageContract.h"
#include "settings/SettingsContext.h"
#include "settings/SpeedRules.h"
#include "settings/ValueChecks.h"

#include <algorithm>

namespace {

using Id = TValueLists::Id;

// Reads of one field on the open port; false when nothing usable came. (The
// count of the text query is that of its last read, so the answer decides.)
bool readText(const char* word, QString& answer) {
    int count = 0;
    GetValLogged(CmdWord(word), answer, count);
    return !answer.isEmpty();
}

// The value is set even when the read fails, so it means something only when the result is true.
bool readByte(uint16_t id, uint8_t access, int& value) {
    uint8_t ok = 0, b = 0;
    GetKeyByte(kvtByte, ok, access, id, b, false);
    value = b;
    return ok == 1;
}

bool readSignedWord(uint16_t id, uint8_t access, int& value) {
    uint8_t ok = 0;
    uint16_t w = 0;
    GetKeyWord(kvtWord, ok, access, id, w, false);
    // The cast restores the sign: the raw word 65526 (0xFFF6) becomes -10. Without it a negative
    // setting would show as a large positive number.
    value = int16_t(w);
    return ok == 1;
}

// The caption of a value in a list, when the list holds it.
std::optional<QString> captionOf(const SettingsContext& c, Id list, const QString& value, int mode = 0) {
    QString caption;
    int found = 0;
    // The found flag decides, not the caption text, so a listed value whose caption is empty still
    // counts as known.
    ValueLists::CaptionOfValue(value, c.valueList(list), caption, mode, found);
    if (!found) return std::nullopt;
    return caption;
}

// The reverse of captionOf. When found comes back false the caption is not in the list and the
// returned text must not be sent.
QString valueOf(const SettingsContext& c, Id list, const QString& caption, bool& found) {
    QString value;
    int f = 0;
    ValueLists::ValueOfCaption(caption, c.valueList(list), value, f);
    found = f != 0;
    return value;
}

// The items of the buzzer-volume combo (off, low, medium, high).
constexpr int kBuzzerVolumes = 4;

bool isNumber(const QString& text, int& n) {
    long long v = 0;
    // The range is tested on the wide value before it is narrowed: 3000000000 parses as a long
    // long but is refused here, where the cast to int would change it.
    if (!ParseInteger(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    n = int(v);
    return true;
}

} // namespace

void GetReprintAfterErrorStyle(const SettingsContext& c, bool& supported, bool& writable) {
    // The "not supported" key is tested first, so it wins if a model carries both keys.
    if (c.has(QString::fromLatin1(FTNNo_ReprintAfterError_SupportStyle__02_IsN))) {
        supported = writable = false;
    } else if (c.has(QString::fromLatin1(FTNNo_ReprintAfterError_SupportStyle__01_IsY))) {
        supported = writable = true;
    } else {
        supported = false;
    }
}

QString PrinterToUiLanguageName(const SettingsContext& c, const QString& name) {
    // The two name lists are parallel: entry i of one belongs to entry i of the other, so the
    // page's list must be at least as long as the printer's. The first match wins.
    for (size_t i = 0; i < c.printerLanguageNames.size(); ++i)
        if (c.printerLanguageNames[i].compare(name, Qt::CaseInsensitive) == 0) return c.uiLanguageNames[i];
    return name;
}

QString UiToPrinterLanguageName(const SettingsContext& c, const QString& name) {
    // Walks the same pairs the other way, so here the printer's list must be at least as long as
    // the page's.
    for (size_t i = 0; i < c.uiLanguageNames.size(); ++i)
        if (c.uiLanguageNames[i].compare(name, Qt::CaseInsensitive) == 0) return c.printerLanguageNames[i];
    return name;
}

// ---------------------------------------------------------------- reading

namespace {

// One read of the main page: the fields in the order the printer is asked,
// each attempted only while the pass is not stopped.
class MainPageReader {
public:
    // Protocol, key layout, access byte and unit are settled once here, so all fields of a pass
    // are read under the same rules. The context and the tally are held by reference and must
    // outlive the reader.
    MainPageReader(const SettingsContext& c, ReadTally& t)
        : c(c), t(t), key(FieldProtocol(c, MainPageRule()) == Wire::Key),
          second(c.in(SpRole::SecondKeyLayout)), access(c.access), unit(UnitRule::of(c)) {}

    MainPageValues read() {
        readRibbon();
        readPrintMode();
        readMaxLength();
        readTearOff();
        readListFields();
        readLanguage();
        readBuzzer();
        readSpeed();
        readDensity();
        readPaperSensor();
        readReprint();
        readMileage();
        readHeatAdj();
        return v;
    }

private:
    // Once the pass stops, no later field is asked for.
    bool begin() {
        // The stop is latched in the member, so the remaining fields are skipped whatever the
        // tally reports later. Methods that test whether the model has a field do so before
        // calling begin(), which keeps fields that do not apply out of the count of attempts.
        if (stopped || t.aborted()) {
            stopped = true;
            return false;
        }
        t.attempt();
        return true;
    }
    // For a field that gave no usable answer; an answer that arrived but fits nothing goes to
    // unknown() instead. Both set the result to 0, and the pass carries on with the next field
    // unless the tally aborts it.
    void fail(const char* label) {
        t.failed(c.caption(QString::fromLatin1(label)));
        v.result = 0;
    }
    // An answer that is none of the field's values: named, and nothing of it shown.
    void unknown(const char* label) {
        t.unknown(c.caption(QString::fromLatin1(label)));
        v.result = 0;
    }
    // A list value shown by its caption, or named as unknown.
    void listCaption(std::optional<QString>& out, Id list, const QString& value, const char* label,
                     int mode = 0) {
        // A value missing from the list leaves the output empty, so the control keeps what it
        // shows while the field is reported by its label.
        out = captionOf(c, list, value, mode);
        if (!out) unknown(label);
    }
    // One field read as a list value: by key the byte as a decimal number, else the word.
    bool listField(uint16_t id, const char* word, QString& value) {
        int n = 0;
        if (key) {
            if (!readByte(id, access, n)) return false;
            value = QString::number(n);
            return true;
        }
        return readText(word, value);
    }
    // A number field: a signed word by key, else the text answer as a number;
    // an answer that is no number is named as unknown.
    bool numberField(uint16_t id, const char* word, bool wordWide, int& n, const char* label) {
        if (key) {
            // The width matters by key only: a word is read as signed, a byte gives 0 to 255. The
            // text query takes no width.
            if (wordWide ? readSignedWord(id, access, n) : readByte(id, access, n)) return true;
            fail(label);
            return false;
        }
        QString answer;
        if (!readText(word, answer)) {
            fail(label);
            return false;
        }
        if (isNumber(answer, n)) return true;
        unknown(label);
        return false;
    }

    void readRibbon() {
        if (!begin()) return;
        QString word;
        int n = 0;
        bool ok = key ? readByte(ParamIds::Ribbon, access, n) : readText("sw_ribbon", word);
        // The byte is turned into the word the text query would give, so both protocols share the
        // comparisons below. Any byte but 0 counts as on. A failed read is tested first, so the
        // word made from it is never used.
        if (key) word = n == 0 ? QStringLiteral("off") : QStringLiteral("on");
        if (!ok)
            fail("lblRibbon");
        else if (word.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            v.ribbonIndex = 1;
        else if (word.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
            v.ribbonIndex = 0;
        else
            unknown("lblRibbon");
    }

    void readPrintMode() {
        if (!begin()) return;
        if (!key) {
            readPrintModeText();
            return;
        }
        QString value;
        bool ok = true;
        // The cutter roles are tested before the second layout, so a model that has both is read
        // through the mode and sub-mode bytes. The writer tests them in the same order.
        if (c.in(SpRole::FirstCutterTypeKey) || c.in(SpRole::SecondCutterTypeKey)) {
            ok = readCutterPrintMode(value);
        } else if (second) {
            ok = readSplitPrintMode(value);
        } else {
            int m = 0;
            ok = readByte(ParamIds::PrintMode, access, m);
            value = QString::number(m);
        }
        if (!ok) {
            fail("lblZPrintMode");
        } else {
            listCaption(v.printModeCaption, Id::ZPrintMode, value, "lblZPrintMode");
            // Set on the key path only; a mode read as text leaves it false even when its caption
            // was found.
            v.printModeByKey = v.printModeCaption.has_value();
        }
    }

    void readPrintModeText() {
        QString answer;
        if (!readText("print_mode", answer)) {
            fail("lblZPrintMode");
            return;
        }
        int type = 0;
        // The cutter type is asked by key although the mode came as text. The query stands last in
        // the condition, so it goes out only to models with this role that answered exactly
        // "cutter". If it fails, the mode is still shown and the cutter type stays unset.
        if (c.in(SpRole::TextCutterType) && answer == QLatin1String("cutter") &&
            readByte(ParamIds::CutterType, access, type))
            v.cutterTypeIndex = type;
        QString caption;
        // Finds the caption at the position of the answer in the word list; an empty caption is
        // taken as no match.
        ValueLists::LookupParallel(answer, c.printModeWords, c.printModeCaptions, caption);
        if (!caption.isEmpty())
            v.printModeCaption = caption;
        else
            unknown("lblZPrintMode");
    }

    // A mode byte with a second byte that tells the cutter's modes apart.
    bool readCutterPrintMode(QString& value) {
        int m = 0;
        bool ok = readByte(ParamIds::PrintMode, access, m);
        if (!ok) return false;
        value = QString::number(m);
        // The cutter type is reset to the first item for every mode that was read; only sub-mode 2
        // below replaces it.
        v.cutterTypeIndex = 0;
        int sub = 0;
        // The sub-mode is asked only for mode 1, and its failure fails the whole field because ok
        // is assigned inside the condition. Mode 1 with sub-mode 1 becomes list value "5", with
        // sub-mode 2 "10", and with any other sub-mode stays "1". Mode 2 is returned as "2"
        // without a second query.
        if (m == 1 && (ok = readByte(ParamIds::PrintMode2, access, sub))) {
            if (sub == 1) {
                value = QStringLiteral("5");
            } else if (sub == 2) {
                value = QStringLiteral("10");
                int type = 0;
                // A failed type read does not fail the mode: "10" is still shown, with no cutter
                // type selected (-1).
                v.cutterTypeIndex = readByte(ParamIds::CutterType, access, type) ? type : -1;
                v.retreatToFirst = true;
            }
        }
        return ok;
    }

    // The second layout splits the mode over three switches.
    bool readSplitPrintMode(QString& value) {
        int a = 0, b = 0;
        bool ok =
            readByte(ParamIds::PrintModeKey2A, access, a) && readByte(ParamIds::PrintModeKey2B, access, b);
        if (!ok) return false;
        // Switch A chooses the pair. With A at 1, switch C is asked and gives "5" when it is 1,
        // else "1". With A at 0, switch B gives "3" when it is 1, else "2". So A=0, B=1 reads as
        // "3", and C is not asked at all.
        if (a == 1) {
            int five = 0;
            ok = readByte(ParamIds::PrintModeKey2C, access, five);
            value = five == 1 ? QStringLiteral("5") : QStringLiteral("1");
        } else {
            value = b == 1 ? QStringLiteral("3") : QStringLiteral("2");
        }
        return ok;
    }

    // In the page unit.
    void readMaxLength() {
        if (!begin()) return;
        int n = 0;
        QString shown;
        if (numberField(ParamIds::MaxLength, "max_length", true, n, "lblMaximumLen")) {
            // A number that cannot be converted to the page unit is reported as unknown rather
            // than shown raw.
            if (CcC(QString::number(n), unit, shown))
                v.maxLen = shown;
            else
                unknown("lblMaximumLen");
        }
    }

    // A model that does not show the tear-off is not asked.
    void readTearOff() {
        if (c.has(QString::fromLatin1(FTNNo_TearOff_NotVisible))) return;
        if (!begin()) return;
        int n = 0;
        if (numberField(ParamIds::TearOff, "tear_off", true, n, "lblZTearOff")) {
            // The plain number stands for models outside the role; only those in it have the value
            // converted to the page unit.
            QString shown = QString::number(n);
            if (c.in(SpRole::TearOffInUnits)) CcC(QString::number(n), unit, shown);
            v.tearOff = shown;
        }
    }

    // Sensor choice, power-up action, head-close action.
    void readListFields() {
        struct ListRead {
            uint16_t id;
            const char* word;
            Id list;
            const char* label;
            std::optional<QString>* out;
        } lists[] = {
            {second ? ParamIds::SensorChoiceKey2 : ParamIds::SensorChoice, "sensor_select", Id::SensorSelect,
             "lblSensorSelect", &v.sensorSelectCaption},
            {second ? ParamIds::PowerUpActionKey2 : ParamIds::PowerUpAction, "media_power_up",
             Id::ZMediaPowerUp, "lblZMediaPowerUp", &v.powerUpCaption},
            {ParamIds::HeadCloseAction, "head_close", Id::ZHeadClose, "lblZHeadClose", &v.headCloseCaption},
        };
        // One loop serves all three fields, each with its own begin(), so the pass can stop
        // between them. The second layout changes the key of the first two fields only. Returning
        // at a stop loses nothing, since begin() would refuse the rest as well.
        for (const ListRead& r : lists) {
            if (!begin()) return;
            QString value;
            if (listField(r.id, r.word, value))
                listCaption(*r.out, r.list, value, r.label);
            else
                fail(r.label);
        }
    }

    // Shown by the names of the page.
    void readLanguage() {
        if (!begin()) return;
        QString value;
        if (!listField(ParamIds::PrinterLanguage, "ppl", value)) {
            fail("lblProtocol");
            return;
        }
        // The printer's own name of a language (TSC) stands for the page's (TSPL).
        const std::optional<QString> caption = captionOf(c, Id::Protocol, value, kCompareIgnoreCase);
        const bool printerName =
            std::any_of(c.printerLanguageNames.begin(), c.printerLanguageNames.end(),
                        [&](const QString& name) { return name.compare(value, Qt::CaseInsensitive) == 0; });
        std::optional<QString> shown = caption;
        // Without this key, a listed value takes its caption and any other answer stands as it
        // came; the result is then translated to the page's name. With the key, captions are shown
        // as listed, and only a printer name missing from the list is translated and looked up
        // again.
        if (!c.has(QString::fromLatin1(FTNNo_Zlj_Show2Print_UseIsN)))
            shown = PrinterToUiLanguageName(c, caption.value_or(value));
        else if (!caption && printerName)
            shown = captionOf(c, Id::Protocol, PrinterToUiLanguageName(c, value), kCompareIgnoreCase);
        // Testing shown alone would not be enough: the translation hands back names it does not
        // know, so an answer such as "XYZ" would reach the page. It must also have been found in
        // the list or among the printer's names.
        if (shown && (caption || printerName)) {
            v.protocolCaption = shown;
            v.protocolRead = true;
        } else {
            unknown("lblProtocol");
        }
    }

    // For the models that have it.
    void readBuzzer() {
        if (!c.has(QString::fromLatin1(FTNNo_Wmqyl)) && !second) return;
        if (!begin()) return;
        int index = 0;
        bool ok = false;
        bool number = true;
        if (!key) {
            QString answer;
            ok = readText("buzzer", answer);
            // Only an answer that arrived is parsed. Text that is no number is kept apart from a
            // failed read and reported as unknown.
            number = !ok || isNumber(answer, index);
        } else if (second) {
            int on = 0;
            ok = readByte(ParamIds::BuzzerSwitch, access, on);
            // In the second layout a switch at 0 means index 0, off, and the volume is not asked.
            // Otherwise the volume byte is the index, so switch 1 with volume 2 selects index 2.
            if (ok && on != 0) ok = readByte(ParamIds::BuzzerVolume, access, index);
        } else {
            ok = readByte(ParamIds::BuzzerVolume, access, index);
        }
        // The index must be one of the combo's items, 0 to 3; an answer of 7 is reported as
        // unknown and not passed on.
        if (!ok)
            fail("Label14");
        else if (!number || index < 0 || index >= kBuzzerVolumes)
            unknown("Label14");
        else
            v.buzzerIndex = index;
    }

    void readSpeed() {
        if (!begin()) return;
        int n = 0;
        // A speed the model's list lacks would show as another one.
        if (numberField(ParamIds::Speed, "speed", true, n, "lblSpeed")) {
            // The match is made on text, so the list has to hold speeds as plain decimal numbers:
            // a speed of 4 matches "4" but not "4.0".
            if (speedsFor(c).contains(QString::number(n)))
                v.speed = QString::number(n);
            else
                unknown("lblSpeed");
        }
    }

    void readDensity() {
        if (!begin()) return;
        int n = 0;
        // By key this is a single byte, where speed is a word; writeDensity and writeSpeed use the
        // same widths.
        if (numberField(ParamIds::Density, "density", false, n, "lblDensity")) v.density = QString::number(n);
    }

    // The sensor change follows without the automatic sensor choice.
    void readPaperSensor() {
        if (!begin()) return;
        QString value;
        if (listField(ParamIds::PaperSensor, "media_sensor", value)) {
            listCaption(v.paperSensorCaption, Id::PaperSensor, value, "lblPaperSensor");
            // Stays false for a value that was read but is not in the list, so the follow-up
            // change runs only for a sensor that is really shown.
            v.paperSensorRead = v.paperSensorCaption.has_value();
        } else {
            fail("lblPaperSensor");
        }
    }

    // By the generation alone.
    void readReprint() {
        bool supported = false, writable = false;
        GetReprintAfterErrorStyle(c, supported, writable);
        if (!supported) return;
        if (!begin()) return;
        QString value;
        int n = 0;
        bool ok = false;
        // Generation 1 is read by key and the others by text, even where the rest of the page uses
        // the other protocol. writeReprint splits the same way.
        if (c.generation == 1) {
            ok = readByte(ParamIds::ReprintAfterError, access, n);
            value = QString::number(n);
        } else {
            ok = readText("reprint_after_error", value);
        }
        if (ok)
            listCaption(v.reprintCaption, Id::ReprintAfterError, value, "lblReprintAfterError");
        else
            fail("lblReprintAfterError");
    }

    // By key with access byte 1, for the one model started with "-Agent".
    void readMileage() {
        if (!c.in(SpRole::MileageSwitch) || !c.agent) return;
        if (!begin()) return;
        int n = 0;
        if (readByte(ParamIds::MileageSwitch, 1, n))
            listCaption(v.mileageCaption, Id::MileageSwitch, QString::number(n), "lblMilleageSwitch");
        else
            fail("lblMilleageSwitch");
    }

    // Always a text command.
    void readHeatAdj() {
        if (c.has(QString::fromLatin1(FTNNo_HeatAdj_SupportStyle__02_IsN))) return;
        if (!begin()) return;
        QString answer;
        // The answer is handed on as it came, with no number check or unit conversion.
        if (readText("heat_adj", answer))
            v.heatAdj = answer;
        else
            fail("Label19");
    }

    const SettingsContext& c;
    ReadTally& t;
    const bool key;
    const bool second;
    const uint8_t access;
    const UnitRule unit;
    MainPageValues v;
    bool stopped = false;
};

} // namespace

MainPageValues ReadMainPageValues(const SettingsContext& c, ReadTally& t) {
    // A new reader for each call, so neither the stop flag nor values from an earlier pass carry
    // over.
    return MainPageReader(c, t).read();
}

// ---------------------------------------------------------------- writing

namespace {

// The writes of the main page, in the order the printer takes them.
class MainPageWriter {
public:
    MainPageWriter(const MainPageForm& f, const SettingsContext& c)
        : f(f), c(c), key(FieldProtocol(c, MainPageRule()) == Wire::Key),
          second(c.in(SpRole::SecondKeyLayout)), reduced(c.in(SpRole::ReducedSettings)), access(c.access),
          unit(UnitRule::of(c)) {
        // Looked up before any field is planned, because the power-up and head-close writes depend
        // on it and come before the paper sensor's own write. It reflects the sensor chosen on the
        // page, not one read from the printer.
        paperValue = valueOf(c, Id::PaperSensor, f.paperSensor, paperFound);
    }

    WirePlan plan() {
        // The order differs from that of the reader: the paper sensor, sensor choice and buzzer
        // come last here.
        writeRibbon();
        writePrintMode();
        writeMaxLength();
        writeTearOff();
        writePowerUp();
        writeHeadClose();
        writeLanguage();
        writeSpeed();
        writeDensity();
        writeReprint();
        writeMileage();
        writeHeatAdj();
        writePaperSensor();
        writeSensorChoice();
        writeBuzzer();
        return p;
    }

private:
    // The two shapes most keys are sent in, one and two bytes wide. The language write builds its
    // own one-byte field because it also needs a code table.
    static constexpr WireField byte{1, false, nullptr};
    static constexpr WireField word{2, true, nullptr};

    QString cap(const char* label) const { return c.caption(QString::fromLatin1(label)); }
    // A model with reduced settings gets no field that is tested through here, whatever its flag
    // says. Only writeMileage skips this test, so mileage is the one field such a model can still
    // have in its plan.
    bool on(const char* flag) const { return !reduced && f.flag(flag); }
    // One value set by key or by its word, as the page's protocol is.
    void set(const char* label, uint16_t id, const WireField& field, const char* valueWord,
             const QString& value) {
        if (key)
            PlanSetKey(p, cap(label), id, field, value, access);
        else
            PlanSetVal(p, cap(label), valueWord, value);
    }

    void writeRibbon() {
        if (!on("chkRwFlag_Ribbon")) return;
        bool found = false;
        const QString value = valueOf(c, Id::Ribbon, f.ribbon, found);
        // A caption that is not in the list adds nothing and reports nothing; PlanRefused is kept
        // for lengths that cannot be converted.
        if (found) set("lblRibbon", ParamIds::Ribbon, byte, "sw_ribbon", value);
    }

    void writePrintMode() {
        if (!on("chkRwFlag_ZPrintMode")) return;
        const QString label = cap("lblZPrintMode");
        if (!key) {
            QString mode;
            ValueLists::LookupParallelReverse(f.printMode, c.printModeWords, c.printModeCaptions, mode);
            if (!mode.isEmpty()) {
                PlanSetVal(p, label, "print_mode", mode);
                // Planned after the mode and sent by key even on a text page, as it is read. An
                // index of -1 means no cutter type is selected, and then only the mode is sent.
                if (c.in(SpRole::TextCutterType) && mode == QLatin1String("cutter") && f.cutterTypeIndex >= 0)
                    PlanSetKey(p, label, ParamIds::CutterType, byte, QString::number(f.cutterTypeIndex),
                               access);
            }
            return;
        }
        bool found = false;
        const QString v = valueOf(c, Id::ZPrintMode, f.printMode, found);
        if (found && (c.in(SpRole::FirstCutterTypeKey) || c.in(SpRole::SecondCutterTypeKey))) {
            // Undoes readCutterPrintMode. "5" goes out as mode 1, sub-mode 1, type 0; "1" as 1, 0,
            // 0; "10" with cutter type 2 as 1, 2, 2. Other values keep their own number as the
            // mode, so "3" goes out as 3, 0, 0.
            QString mode = v, sub = QStringLiteral("0"), type = QStringLiteral("0");
            if (v == QLatin1String("5")) {
                mode = sub = QStringLiteral("1");
            } else if (v == QLatin1String("1")) {
                mode = QStringLiteral("1");
            } else if (v == QLatin1String("10") && f.cutterTypeIndex >= 0) {
                mode = QStringLiteral("1");
                sub = QStringLiteral("2");
                type = QString::number(f.cutterTypeIndex);
            }
            // All three bytes are sent each time, zeros included. If an old sub-mode of 1 were
            // left in the printer, a plain mode 1 would read back as "5".
            PlanSetKey(p, label, ParamIds::PrintMode, byte, mode, access);
            PlanSetKey(p, label, ParamIds::PrintMode2, byte, sub, access);
            PlanSetKey(p, label, ParamIds::CutterType, byte, type, access);
        } else if (second) {
            // The second layout splits the mode over three switches.
            const bool five = found && v == QLatin1String("5");
            // Matched against the page's own texts, not the list value, and "5" also counts as a
            // cutter mode. "5" thus sends 1, 0, 1, plain cutter 1, 0, 0 and peel 0, 1, 0. Any
            // other caption sends 0, 0, 0, which reads back as "2".
            const bool cutter = f.printMode == c.text(QStringLiteral("cmbAction4")) || five;
            const bool peel = f.printMode == c.text(QStringLiteral("cmbAction3"));
            PlanSetKey(p, label, ParamIds::PrintModeKey2A, byte, cutter ? "1" : "0", access);
            PlanSetKey(p, label, ParamIds::PrintModeKey2B, byte, peel ? "1" : "0", access);
            PlanSetKey(p, label, ParamIds::PrintModeKey2C, byte, five ? "1" : "0", access);
        } else if (found) {
            PlanSetKey(p, label, ParamIds::PrintMode, byte, v, access);
        }
    }

    // In dots.
    void writeMaxLength() {
        // An empty box means the length is left alone; it is neither refused nor sent as zero.
        if (!on("chkRwFlag_MaxiMumLen") || f.maxLen.trimmed().isEmpty()) return;
        QString dots;
        // Conversion is tried before the protocol is looked at, so a bad entry is refused on
        // either one. On a text page, models with the serial-number role then get no length
        // command even for a good entry.
        if (!BbB(f.maxLen.trimmed(), unit, dots))
            PlanRefused(p, cap("lblMaximumLen"));
        else if (key)
            PlanSetKey(p, cap("lblMaximumLen"), ParamIds::MaxLength, word, dots, access);
        else if (!c.in(SpRole::SerialNumber))
            PlanSetVal(p, cap("lblMaximumLen"), "max_length", dots);
    }

    void writeTearOff() {
        if (!on("chkRwFlag_TearOff") || c.in(SpRole::NoTearOffWrite) || f.tearOff.trimmed().isEmpty()) return;
        QString value = f.tearOff.trimmed();
        // Only models that show the tear-off in units need the conversion; for the others the
        // trimmed entry is sent as typed and cannot be refused here.
        const bool ok = !c.in(SpRole::TearOffInUnits) || BbB(value, unit, value);
        if (!ok)
            PlanRefused(p, cap("lblZTearOff"));
        else
            set("lblZTearOff", ParamIds::TearOff, word, "tear_off", value);
    }

    // By key only with a known paper sensor.
    void writePowerUp() {
        if (!on("chkRwFlag_ZMediaPowerUp")) return;
        bool found = false;
        const QString value = valueOf(c, Id::ZMediaPowerUp, f.powerUp, found);
        // The text command needs no paper sensor, so it is planned even when the sensor's caption
        // is not in its list. By key the setting is then left out.
        if (found && !key)
            PlanSetVal(p, cap("lblZMediaPowerUp"), "media_power_up", value);
        else if (found && paperFound)
            PlanSetKey(p, cap("lblZMediaPowerUp"),
                       second ? ParamIds::PowerUpActionKey2 : ParamIds::PowerUpAction, byte, value, access);
    }

    // By key not while the paper sensor's value is "0".
    void writeHeadClose() {
        if (!on("chkRwFlag_ZHeadClose")) return;
        bool found = false;
        const QString value = valueOf(c, Id::ZHeadClose, f.headClose, found);
        if (found && !key)
            PlanSetVal(p, cap("lblZHeadClose"), "head_close", value);
        else if (found && paperFound && paperValue != QLatin1String("0"))
            PlanSetKey(p, cap("lblZHeadClose"), ParamIds::HeadCloseAction, byte, value, access);
    }

    void writeLanguage() {
        if (!on("chkRwFlag_Protocol")) return;
        bool found = false;
        const QString value = valueOf(c, Id::Protocol, f.protocol, found);
        if (found && !key) {
            // Undoes the translation made in readLanguage: where the page shows TSPL for the
            // printer's TSC, TSC is sent. Models with this key get the shown name unchanged. The
            // list lookup above only confirms that the caption is a known one.
            const QString name = c.has(QString::fromLatin1(FTNNo_Zlj_Show2Print_UseIsN))
                                     ? f.protocol
                                     : UiToPrinterLanguageName(c, f.protocol);
            PlanSetVal(p, cap("lblProtocol"), "ppl", name);
        } else if (found) {
            // By key the list value is sent together with the code table of the model's key
            // layout, not the language name.
            PlanSetKey(p, cap("lblProtocol"), ParamIds::PrinterLanguage,
                       WireField{1, false, &PrinterLanguageCodes(second)}, value, access);
        }
    }

    void writeSpeed() {
        // An index of -1 means no speed is selected, and the text of the box is then ignored.
        if (on("chkRwFlag_Speed") && f.speedIndex >= 0)
            set("lblSpeed", ParamIds::Speed, word, "speed", f.speed);
    }

    void writeDensity() {
        if (on("chkRwFlag_Density") && !f.density.trimmed().isEmpty())
            set("lblDensity", ParamIds::Density, byte, "density", f.density.trimmed());
    }

    // By the generation alone.
    void writeReprint() {
        bool supported = false, writable = false;
        // Both flags start out false, so a model for which neither key decides is treated as not
        // writable and gets no command.
        GetReprintAfterErrorStyle(c, supported, writable);
        if (!on("chkRwFlag_ReprintAfterError") || !writable) return;
        bool found = false;
        const QString value = valueOf(c, Id::ReprintAfterError, f.reprint, found);
        if (found && c.generation == 1)
            PlanSetKey(p, cap("lblReprintAfterError"), ParamIds::ReprintAfterError, byte, value, access);
        else if (found)
            PlanSetVal(p, cap("lblReprintAfterError"), "reprint_after_error", value);
    }

    // No flag, key only, access byte 1.
    void writeMileage() {
        if (!c.in(SpRole::MileageSwitch) || !c.agent) return;
        bool found = false;
        const QString value = valueOf(c, Id::MileageSwitch, f.mileage, found);
        if (found) PlanSetKey(p, cap("lblMilleageSwitch"), ParamIds::MileageSwitch, byte, value, 1);
    }

    // Always a text command.
    void writeHeatAdj() {
        // Only an empty entry is skipped; the text is sent untrimmed, just as the reader shows it
        // unchanged.
        if (on("chkRwFlag_HeatAdj") && !c.has(QString::fromLatin1(FTNNo_HeatAdj_SupportStyle__02_IsN)) &&
            !f.heatAdj.isEmpty())
            PlanSetVal(p, cap("Label19"), "heat_adj", f.heatAdj);
    }

    void writePaperSensor() {
        // Uses the value found in the constructor. By text there is one exception: for models with
        // the text cutter role, power-up item 1 together with paper-sensor item 0 leaves this
        // command out.
        if (!on("chkRwFlag_PaperSensor") || !paperFound) return;
        if (key)
            PlanSetKey(p, cap("lblPaperSensor"), ParamIds::PaperSensor, byte, paperValue, access);
        else if (!(c.in(SpRole::TextCutterType) && f.powerUpIndex == 1 && f.paperSensorIndex == 0))
            PlanSetVal(p, cap("lblPaperSensor"), "media_sensor", paperValue);
    }

    void writeSensorChoice() {
        if (!on("chkRwFlag_SensorSelect")) return;
        bool found = false;
        const QString value = valueOf(c, Id::SensorSelect, f.sensorSelect, found);
        if (found)
            set("lblSensorSelect", second ? ParamIds::SensorChoiceKey2 : ParamIds::SensorChoice, byte,
                "sensor_select", value);
    }

    // A switch and the volume by key.
    void writeBuzzer() {
        // Writing is tied to a different model key than reading, so a model can show its volume
        // without having it written. The second layout allows both.
        if (!on("chkRwFlag_BuzzerVolume") || !(c.has(QString::fromLatin1(FTNNo_Wmqyl_Set)) || second) ||
            f.buzzerIndex < 0)
            return;
        const QString index = QString::number(f.buzzerIndex);
        if (key) {
            // The switch goes before the volume and is derived from it: index 0 sends 0 and 0,
            // index 2 sends 1 and 2. This matches the reader, which takes a switch of 0 as off. By
            // text the index alone carries both.
            PlanSetKey(p, cap("Label14"), ParamIds::BuzzerSwitch, byte, f.buzzerIndex != 0 ? "1" : "0",
                       access);
            PlanSetKey(p, cap("Label14"), ParamIds::BuzzerVolume, byte, index, access);
        } else {
            PlanSetVal(p, cap("Label14"), "buzzer", index);
        }
    }

    // The form and the context are held by reference, so both must outlive the writer;
    // MainPageWritePlan uses it within a single call.
    const MainPageForm& f;
    const SettingsContext& c;
    const bool key;
    const bool second;
    const bool reduced;
    const uint8_t access;
    const UnitRule unit;
    bool paperFound = false;
    QString paperValue;
    WirePlan p;
};

} // namespace

WirePlan MainPageWritePlan(const MainPageForm& f, const SettingsContext& c) {
    return MainPageWriter(f, c).plan();
}
