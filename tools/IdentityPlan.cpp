/*
 * Gathers what a printer model can do into facts, turns those facts into ordered lists of identity
 * exchanges, and runs such lists on a port that is already open. The read planner needs only the
 * facts; the write planner also takes the dialog's input and checks the finished list as a whole,
 * so a refusal comes back with no steps. The two planners choose between key and word on their own
 * conditions, which differ for some models. Reads are then run one exchange at a time, while
 * writes run as a list that ends at the first failure.
 */
#include "tools/IdentityPlan.h"

#include "app/ProtocolGeneration.h"
#include "app/ValueLists.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/Codepage.h"
#include "core/mdlGlobal.h"
#include "printer/FrameValue.h"
#include "printer/KeyCmd.h"
#include "printer/PrinterCmdWords.h"
#include "printer/PrtCmd.h"
#include "printer/mdlPrtPort.h"
#include "tools/ToolServices.h"

#include <vector>

namespace {

// An empty model name belongs to no list, so every role is off for it.
bool inRole(const QString& model, const char* role) {
    return !model.isEmpty() && ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

namespace Key {
// Numbers of the stored values as key frames carry them. DescribeExchange prints them in decimal:
// Switches, 0x01F5, shows as 501.
inline constexpr uint16_t Maker = 0x0003, PrinterName = 0x0004, AssetNumber = 0x0006, ModelName = 0x0008,
                          ScreenName = 0x000B, DeviceName = 0x00A6, HeadMaker = 0x0102, ScreenType = 0x01DC,
                          Switches = 0x01F5;
}

using Kind = IdentityExchange::Kind;

// The width is the full length expected in bytes. RunIdentityRead sizes its buffer by it and
// treats a shorter answer as not ok.
IdentityExchange getKey(IdentityValue v, uint16_t key, int width, bool stops = false) {
    IdentityExchange e;
    e.kind = Kind::GetKey;
    e.value = v;
    e.key = key;
    e.width = width;
    e.stopsRead = stops;
    return e;
}

// The width stays 0, since the answer to a word has no fixed length.
IdentityExchange getText(IdentityValue v, const char* word, bool stops = false) {
    IdentityExchange e;
    e.kind = Kind::GetText;
    e.value = v;
    e.word = word;
    e.stopsRead = stops;
    return e;
}

// The width is the size of the key's field, not of the bytes: a text may be shorter than its 32,
// and a longer one is refused at the end of PlanIdentityWrite.
IdentityExchange setKey(IdentityValue v, uint16_t key, int width, QByteArray bytes) {
    IdentityExchange e;
    e.kind = Kind::SetKey;
    e.value = v;
    e.key = key;
    e.width = width;
    e.bytes = std::move(bytes);
    return e;
}

IdentityExchange setKeyText(IdentityValue v, uint16_t key, const QString& text) {
    IdentityExchange e = setKey(v, key, kIdentityKeyTextBytes, Codepage::toAnsi(text));
    // Asked of the original text: once converted, a replaced letter can no longer be told from a
    // real question mark.
    e.outsideCodePage = !Codepage::holdsAnsi(text);
    return e;
}

// Takes the bytes as they are and leaves outsideCodePage false, which suits fixed values such as
// on and off. Text typed by the user goes through setAnsiText.
IdentityExchange setText(IdentityValue v, const char* word, const QByteArray& bytes) {
    IdentityExchange e;
    e.kind = Kind::SetText;
    e.value = v;
    e.word = word;
    e.bytes = bytes;
    return e;
}

// A text value in the language's code page.
IdentityExchange setAnsiText(IdentityValue v, const char* word, const QString& text) {
    IdentityExchange e = setText(v, word, Codepage::toAnsi(text));
    e.outsideCodePage = !Codepage::holdsAnsi(text);
    return e;
}

// The value only names the step for messages; the word is what goes out.
IdentityExchange command(Kind kind, IdentityValue v, const char* word) {
    IdentityExchange e;
    e.kind = kind;
    e.value = v;
    e.word = word;
    return e;
}

QByteArray onOff(bool on) {
    return on ? QByteArrayLiteral("on") : QByteArrayLiteral("off");
}

// The value of a caption in a "value=caption" list; empty when it has none.
QString valueOf(const QString& caption, const QStringList& list) {
    QString value;
    int found = 0;
    ValueLists::ValueOfCaption(caption, &list, value, found);
    // An unknown caption ends as an empty string, which the write planner takes as nothing to
    // send.
    return found ? value : QString();
}

// Every control byte but the answer's end: not a text the printer keeps.
bool looksLikeText(const QByteArray& raw) {
    // Works on a copy, so the caller keeps the raw bytes. Line ends and zero bytes go in whatever
    // order they stand.
    QByteArray t = raw;
    while (!t.isEmpty() && (t.endsWith('\0') || t.endsWith('\r') || t.endsWith('\n')))
        t.chop(1);
    for (const char c : t) {
        const auto b = uint8_t(c);
        // A zero byte inside the text passes here and is dropped later by nonZeroText. Bytes from
        // 0x80 up pass too, as they can be letters of a code page.
        if ((b > 0 && b < 0x20) || b == 0x7F) return false;
    }
    // An answer of nothing but line ends passes as well; the caller tests separately for no bytes
    // at all.
    return true;
}

// Zero bytes go wherever they stand, not just at the end, before the rest is converted: "AB", a
// zero byte and "C" give "ABC".
QString nonZeroText(const QByteArray& raw) {
    QByteArray kept;
    for (const char c : raw)
        if (c != '\0') kept += c;
    return Codepage::fromAnsi(kept);
}

// A key value that came in pieces: the rest follows within a short bound.
int keyAnswerWhole(uint8_t access, uint16_t id, int width, uint8_t* buffer) {
    int n = KeyAnswerPoll(access, id, uint8_t(width), buffer);
    // Runs only after a first piece has come, and for five rounds at most. With 32 bytes wanted
    // and 20 in, the next round waits for the remaining 12.
    for (int round = 0; n > 0 && n < width && round < 5; ++round) {
        PrtWaitAnswer(100, AnswerEnd::byteCount(width - n));
        int got = 0;
        // Writes behind the bytes already held, so the pieces join in order, and asks for no more
        // than the buffer has left.
        gLastPortError = PrtReadDataExist(buffer + n, 0, width - n, 0, 0, got);
        // No progress, or a count beyond what was asked for, ends the loop with n as it was, so
        // the caller sees a short answer.
        if (got <= 0 || got > width - n) break;
        n += got;
    }
    return n;
}

// Adds the quotes and escapes nothing; what passes through here are the plan's own command words.
QByteArray quoted(const QByteArray& word) {
    return '"' + word + '"';
}

} // namespace

// ---- facts ----

namespace {
// Lists by the model's name, feature keys by the feature model.
IdentityFacts factsOf(const QString& model, const QString& featureModel, int generation) {
    IdentityFacts f;
    f.generation = generation;
    // Only the value 1 turns the numeric mode on.
    f.numericMode = gNumericModePermitted == 1;
    // The global doubles as the access byte: factory() holds for 0 alone.
    f.access = uint8_t(gNotFactory);
    f.screenType = inRole(model, "IdentityScreenType");
    f.noHeadMaker = inRole(model, "IdentityNoHeadMaker");
    f.screenNameText = inRole(model, "IdentityScreenNameText");
    f.screenNameKey = inRole(model, "IdentityScreenNameKey");
    f.headModel = inRole(model, "IdentityHeadModel");
    f.swappedName = inRole(model, "IdentitySwappedName");
    f.printerWord = inRole(model, "IdentityPrinterWord");
    f.printerNameWord = inRole(model, "IdentityPrinterNameWord");
    f.shortModel = inRole(model, "IdentityShortModel");
    f.fixedModel = inRole(model, "IdentityFixedModel");
    f.keyIdentity = inRole(model, "IdentityKeyIdentity");
    f.asset = inRole(model, "IdentityAsset");
    auto has = [&](const char* key) { return FtnIsSupportedByModel(QString::fromLatin1(key), featureModel); };
    f.printerNameFeature = has(FTNNo_PrtModel_0);
    f.modelNameNotRead = has(FTNNo_PrtModelB_0_SupportStyle__01_IsN);
    f.noEthSwitch = has(FTNNo_SW_Eth_SupportStyle__01_IsN);
    f.noComSwitch = has(FTNNo_SW_Com_SupportStyle__01_IsN);
    f.unlockFeature = has(FTNNo_DO_unlock_para__01_IsY);
    return f;
}
} // namespace

// The one name serves the lists and the feature keys alike. The numeric mode and the access byte
// still come from the globals, so the result is not fixed by the two arguments alone.
IdentityFacts IdentityFacts::ForModel(const QString& model, int generation) {
    return factsOf(model, model, generation);
}

IdentityFacts IdentityFacts::Current() {
    const QString model = CurrentPrtModel();
    const QString feature = gFtnModel.get();
    // The feature keys may follow another model than the lists do; with no feature model set, the
    // current model serves for both.
    return factsOf(model, feature.isEmpty() ? model : feature, ProtocolGen);
}

// ---- plans ----

QVector<IdentityExchange> PlanIdentityRead(const IdentityFacts& f) {
    QVector<IdentityExchange> plan;
    using V = IdentityValue;
    // Model name, head maker and maker carry the stop mark. The values after them do not, so a
    // printer that fails to answer one of those need not cost the rest.
    if (!f.modelNameNotRead) {
        // In the choice of the word the || binds before the ?:, so either flag alone selects
        // "printer".
        if (f.keyMode())
            plan << getKey(V::ModelName, Key::ModelName, kIdentityKeyTextBytes, true);
        else
            plan << getText(V::ModelName, f.swappedName || f.printerWord ? "printer" : "model", true);
    }
    if (f.headMakerRow()) plan << getKey(V::HeadMaker, Key::HeadMaker, kIdentityKeyTextBytes, true);
    if (f.keyMode())
        plan << getKey(V::Maker, Key::Maker, kIdentityKeyTextBytes, true);
    else
        plan << getText(V::Maker, "company", true);
    if (f.asset) {
        plan << getKey(V::AssetNumber, Key::AssetNumber, kIdentityKeyTextBytes);
        plan << getKey(V::DeviceName, Key::DeviceName, kIdentityKeyTextBytes);
    }
    // A one-byte key: its answer comes back in bytes only, since RunIdentityRead fills the text
    // just for 32-byte keys.
    if (f.screenType) plan << getKey(V::ScreenType, Key::ScreenType, 1);
    // A fixed model has this name read even without the feature that gives the row; the write plan
    // insists on the feature.
    if (f.printerNameFeature || f.fixedModel) {
        if (f.keyMode()) {
            plan << getKey(V::PrinterName, Key::PrinterName, kIdentityKeyTextBytes);
        } else if (f.swappedName) {
            plan << getText(V::PrinterName, "model");
        } else if (f.shortModel) {
            IdentityExchange e = getText(V::PrinterName, "model");
            // RunIdentityRead takes the line ends off first, so the four are real characters:
            // "ABCD-300" leaves "ABCD".
            e.dropLast = 4;
            plan << e;
        } else {
            plan << getText(V::PrinterName, f.printerNameWord ? "printer_name" : "printer");
        }
    }
    // The word wins for a model that is in both lists. These are the conditions of
    // screenNameRow(), which the write plan tests, so keep them in step.
    if (f.screenNameText)
        plan << getText(V::ScreenName, "lcd_model");
    else if (f.generation == 1 && f.screenNameKey)
        plan << getKey(V::ScreenName, Key::ScreenName, kIdentityKeyTextBytes);
    if (f.headModel) plan << getText(V::HeadModel, "tph_model");
    const bool eth = !f.noEthSwitch, com = !f.noComSwitch;
    // One key holds both switches, so it is read even when the model has just one of them.
    if ((eth || com) && f.switchesByKey()) {
        plan << getKey(V::SwitchMask, Key::Switches, 4);
    } else {
        if (eth) {
            IdentityExchange e = getText(V::EthSwitch, f.shortModel ? "eth_switch" : "sw_ether");
            // Only the answer to "eth_switch" is lower-cased, so that "ON" reads as "on", the form
            // onOff writes.
            e.lower = f.shortModel;
            plan << e;
        }
        if (com) plan << getText(V::ComSwitch, "sw_com");
    }
    return plan;
}

IdentityWritePlan PlanIdentityWrite(const IdentityFacts& f, const IdentityInput& in) {
    IdentityWritePlan p;
    using V = IdentityValue;
    // Settled once, because the check for an empty name and the step further down must agree.
    const bool writePrinterName = f.printerNameFeature && in.printerName.ticked;
    // Only the printer name has to be filled in. A ticked head maker or asset number may be empty
    // and is then planned as an empty text.
    if (writePrinterName && in.printerName.text.isEmpty()) {
        p.refusal = QStringLiteral("打印机名称不能为空！");
        return p;
    }
    QVector<IdentityExchange>& s = p.steps;
    // Has to stay ahead of the settings, as the steps run in list order. Outside the factory no
    // unlock is planned.
    if (f.factory() && (f.unlockFeature || f.generation == 1))
        s << command(Kind::KeyDo, V::Unlock, "unlock_para");
    if (in.headMaker.ticked && f.headMakerRow())
        s << setKeyText(V::HeadMaker, Key::HeadMaker, in.headMaker.text);
    if (in.screenType.ticked && f.screenType) {
        bool ok = false;
        const int value = valueOf(in.screenType.text, in.screenTypeList).toInt(&ok);
        // A caption that is not in the list gives no number, and the step is left out without a
        // refusal. The range is that of one byte: 255 goes out, while 256 is dropped because the
        // cast would turn it into 0.
        if (ok && value >= 0 && value <= 255)
            s << setKey(V::ScreenType, Key::ScreenType, 1, QByteArray(1, char(value)));
    }
    if (in.screenName.ticked && f.screenNameRow()) {
        // screenNameRow() already holds here, so the other branch is sure to be a generation 1
        // model with the key.
        if (f.screenNameText)
            s << setAnsiText(V::ScreenName, "lcd_model", in.screenName.text);
        else
            s << setKeyText(V::ScreenName, Key::ScreenName, in.screenName.text);
    }
    // Each only when ticked: an unticked (perhaps empty) row must not wipe the printer's value.
    if (f.asset && in.assetNumber.ticked)
        s << setKeyText(V::AssetNumber, Key::AssetNumber, in.assetNumber.text);
    if (f.asset && in.deviceName.ticked) s << setKeyText(V::DeviceName, Key::DeviceName, in.deviceName.text);
    if (in.headModel.ticked && f.headModel) {
        const QString value = valueOf(in.headModel.text, in.headTypeList);
        // The caption's value is sent, not the caption; one that is unknown leaves the printer's
        // setting alone.
        if (!value.isEmpty()) s << setAnsiText(V::HeadModel, "tph_model", value);
    }
    if (in.maker.ticked) {
        // A fixed model is written by key even when keyMode() is false, in which case the read
        // plan still asks with "company".
        if (f.keyMode() || f.fixedModel)
            s << setKeyText(V::Maker, Key::Maker, in.maker.text);
        else
            s << setAnsiText(V::Maker, "company", in.maker.text);
    }
    if (writePrinterName) {
        const QString& name = in.printerName.text;
        // The order of the tests counts: a key model must be caught before its word flags are
        // looked at.
        if (f.keyMode() || f.fixedModel)
            s << setKeyText(V::PrinterName, Key::PrinterName, name);
        else if (f.swappedName || f.shortModel)
            s << setAnsiText(V::PrinterName, "model", name);
        else
            s << setAnsiText(V::PrinterName, f.printerNameWord ? "printer_name" : "printer", name);
    }
    if (in.modelName.ticked && f.modelNameRow()) {
        // Narrower than keyMode(): keyIdentity and the numeric mode move the reading of this name
        // to a key, but its writing stays with the word.
        if (f.generation == 1)
            s << setKeyText(V::ModelName, Key::ModelName, in.modelName.text);
        else
            s << setAnsiText(V::ModelName, f.swappedName || f.printerWord ? "printer" : "model",
                             in.modelName.text);
    }
    // Under generation 1 both switches share one key, so this is true even with noEthSwitch set
    // and the mask goes out every time.
    const bool ethStep = !f.noEthSwitch || f.generation == 1;
    const bool comStep = !f.noComSwitch;
    if (f.generation == 1) {
        // One mask from both groups; every other bit is 0.
        if (ethStep || comStep) {
            QByteArray mask(4, '\0');
            // The flags sit in the first byte: both on gives 03 00 00 00, serial alone 02 00 00
            // 00.
            mask[0] = char((in.ethEnabled ? 0x01 : 0) | (in.comEnabled ? 0x02 : 0));
            s << setKey(V::SwitchMask, Key::Switches, 4, mask);
        }
    } else {
        // The switches have no tick in the input, so their present state is sent with each Set,
        // "off" included.
        if (ethStep)
            s << setText(V::EthSwitch, f.shortModel ? "eth_switch" : "sw_ether", onOff(in.ethEnabled));
        if (comStep) s << setText(V::ComSwitch, "sw_com", onOff(in.comEnabled));
    }
    // The save has to follow all settings, and the reset the save. Both are added even when
    // nothing was ticked.
    s << command(Kind::KeyDo, V::Save, "save_param_zone");
    s << command(Kind::Do, V::Reset, "reset_printer");

    // Refused before anything goes out: a letter the code page lacks would
    // arrive as "?", a key cuts a long value, a quote or line break ends a
    // text frame early.
    for (const IdentityExchange& e : s) {
        // The first step that fails a check names the value in the box; those behind it are not
        // looked at.
        if (e.outsideCodePage) {
            p.refusal =
                FillFirst(ToolText(QStringLiteral("Lang_Word_NotInCodePage")), IdentityValueName(e.value));
            break;
        }
        // Counts bytes after conversion, not letters: 16 letters of two bytes fill the 32 and
        // pass, 17 need 34 and are refused. The width test keeps the one-byte and four-byte keys
        // out.
        if (e.kind == Kind::SetKey && e.width == kIdentityKeyTextBytes &&
            e.bytes.size() > kIdentityKeyTextBytes) {
            p.refusal = FillFirst(ToolText(QStringLiteral("Lang_Tool_ValueTooLong")),
                                  {IdentityValueName(e.value), QString::number(kIdentityKeyTextBytes)});
            break;
        }
        if (e.kind == Kind::SetText && !IsFrameValue(e.bytes)) {
            p.refusal = FrameValueRefusal(IdentityValueName(e.value));
            break;
        }
    }
    // s refers to p.steps, so this empties the returned plan, unlock included, and a caller that
    // overlooks the refusal has nothing to send.
    if (!p.refusal.isEmpty()) s.clear();
    return p;
}

// ---- description ----

QString DescribeExchange(const IdentityExchange& e) {
    const QString word = QString::fromLatin1(e.word);
    switch (e.kind) {
    case Kind::GetKey:
        return QStringLiteral("getkey %1").arg(e.key);
    case Kind::GetText:
        return "getval " + word;
    case Kind::SetKey:
        // The width decides between readable text and hex bytes. The text is filled in last, so a
        // "%1" inside it is not taken for a placeholder.
        if (e.width == kIdentityKeyTextBytes)
            return QStringLiteral("setkey %1 \"%2\"").arg(e.key).arg(Codepage::fromAnsi(e.bytes));
        return QStringLiteral("setkey %1 %2").arg(e.key).arg(QString::fromLatin1(e.bytes.toHex(' ')));
    case Kind::SetText:
        return "setval " + word + " " + Codepage::fromAnsi(e.bytes);
    case Kind::KeyDo:
        return "keydo " + word;
    case Kind::Do:
        return "do " + word;
    }
    // Not reached for a listed kind. Without a default case a compiler can warn when a new kind is
    // left out above.
    return {};
}

QStringList DescribeExchanges(const QVector<IdentityExchange>& plan) {
    QStringList out;
    for (const IdentityExchange& e : plan)
        out << DescribeExchange(e);
    return out;
}

QString IdentityLabel(const char* key) {
    const QString k = QString::fromLatin1(key);
    const QString text = ToolText(k);
    return text.isEmpty() ? k : text;
}

QString IdentityValueName(IdentityValue v) {
    auto t = [](const char* key) { return IdentityLabel(key); };
    switch (v) {
    case IdentityValue::ModelName:
        return t("lblModelName");
    case IdentityValue::Maker:
        return t("lblFactoryName");
    case IdentityValue::PrinterName:
        return t("lblPrinterName");
    case IdentityValue::HeadMaker:
        return t("lblHeadFilmManuFacturerName");
    case IdentityValue::ScreenName:
        return t("lblScreenName");
    case IdentityValue::HeadModel:
        return t("lblHeaderModel");
    case IdentityValue::AssetNumber:
        return t("lblAssetNumber");
    case IdentityValue::DeviceName:
        return t("lblDeviceName");
    case IdentityValue::ScreenType:
        return t("lblScreenType");
    case IdentityValue::EthSwitch:
        return t("lblPrintEthernetInformation");
    case IdentityValue::ComSwitch:
        return t("lblPrintSerialPortInformation");
    case IdentityValue::SwitchMask:
        // One key stands for two rows, so a message about it names both.
        return t("lblPrintEthernetInformation") + " / " + t("lblPrintSerialPortInformation");
    case IdentityValue::Unlock:
        // Commands have no row in the dialog and go by their word.
        return QStringLiteral("unlock_para");
    case IdentityValue::Save:
        return QStringLiteral("save_param_zone");
    case IdentityValue::Reset:
        return QStringLiteral("reset_printer");
    }
    return {};
}

// ---- executor ----

IdentityAnswer RunIdentityRead(const IdentityExchange& e, uint8_t access) {
    IdentityAnswer a;
    if (e.kind == Kind::GetKey) {
        std::vector<uint8_t> buf(size_t(e.width), 0);
        const int n = keyAnswerWhole(access, e.key, e.width, buf.data());
        // Nothing came: the answer stays not ok, with no bytes.
        if (n <= 0) return a;
        a.bytes = QByteArray(reinterpret_cast<const char*>(buf.data()), n);
        // A short answer is kept but not ok: 20 bytes of 32 still fill bytes and text, so look at
        // ok before using them.
        a.ok = n == e.width;
        if (e.width == kIdentityKeyTextBytes) a.text = nonZeroText(a.bytes);
        return a;
    }
    // A write step handed in here causes no traffic and comes back as not ok.
    if (e.kind != Kind::GetText) return a;
    QByteArray raw;
    TransactBytes(BuildGetVal(CmdWord(e.word.constData())), raw);
    // Judged on the raw bytes, before zero bytes and line ends are removed. The text below is
    // filled in even when this fails.
    a.ok = !raw.isEmpty() && looksLikeText(raw);
    QString text = nonZeroText(raw);
    while (text.endsWith('\r') || text.endsWith('\n'))
        text.chop(1);
    // After the line ends are gone, or they would count among the dropped characters. A text
    // shorter than dropLast becomes empty.
    if (e.dropLast > 0) text.chop(e.dropLast);
    a.text = e.lower ? text.toLower() : text;
    return a;
}

int RunIdentityWrites(const QVector<IdentityExchange>& steps, uint8_t access) {
    for (int i = 0; i < steps.size(); ++i) {
        const IdentityExchange& e = steps[i];
        uint8_t ok = 0;
        // Starts as a failure, so a kind without a case below ends the run instead of passing as
        // sent.
        int r = -1;
        switch (e.kind) {
        case Kind::SetKey:
            // The width picks the frame: 1 sends a byte, 4 a double word, anything else a text
            // field of that width.
            if (e.width == 1)
                r = SetKeyByte(kvtByte, ok, access, e.key, uint8_t(e.bytes.isEmpty() ? 0 : e.bytes.at(0)));
            else if (e.width == 4)
                r = SetKeyDwordEx(kvtDword, ok, access, e.key, e.bytes);
            else
                r = SetKeyText(kvtText, ok, access, e.key, e.bytes, uint8_t(e.width), false);
            break;
        case Kind::SetText:
            r = SendSetVal(CmdWord(e.word.constData()), e.bytes);
            break;
        case Kind::KeyDo:
            r = SendDoCmd(kvtWord, ok, quoted(e.word), false);
            break;
        case Kind::Do:
            r = SendDoLogged(CmdWord(e.word.constData()));
            break;
        case Kind::GetKey:
        case Kind::GetText:
            // A read in a write list sends nothing and counts as done.
            r = 0;
            break;
        }
        // What went out before is not taken back. As save and reset close the plan, neither
        // follows a setting that failed.
        if (r != 0) return i;
    }
    return -1;
}
