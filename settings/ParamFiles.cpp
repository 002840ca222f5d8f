/*
 * Carries the values of the page controls to and from INI files, as one exported parameter file or
 * as one section per printer model in the default settings. A table pairs each stored key with its
 * control and kind, and the key lists cut from that table decide what is written and what is
 * demanded back. Saving gathers every value through collect before a file is touched. Loading runs
 * check over all the keys, which builds a list of typed values without changing a control, and
 * only a complete list goes on to apply. The two loads differ in what comes first: a parameter
 * file must name the current model and its unit, while default settings are found by model and
 * keep the unit shown.
 */
#include "settings/ParamFiles.h"

#include "app/MainWindowContext.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/IniFile.h"
#include "core/Notifier.h"
#include "core/SecretProtector.h"
#include "core/mdlGlobal.h"
#include "platform/PrivateFile.h"
#include "settings/SettingsContext.h"
#include "settings/ValueChecks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <limits>

namespace {

// Section name of a parameter file only; in the default settings the model's display name is the
// section.
const QString kParaSection = QStringLiteral("ParaConfig");
// This key and the unit key have no row in the field table, so FindParamField gives null for them.
// collect and LoadParamFile handle both by name instead.
const QString kPrintModeKey = QStringLiteral("_PrintMode");
const QString kUnitKey = QStringLiteral("_Unit");

QStringList keysOf(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

// Keys of the table from first to last, both included.
QStringList keyRange(const char* first, const char* last) {
    // The flag is raised before the append and the end is tested after it, which is what makes
    // both ends part of the result: "_IP1" to "_IP4" gives four keys. A first key that is not in
    // the table gives an empty list, and an unknown last key runs on to the table's end.
    QStringList out;
    bool in = false;
    for (const ParamField& f : ParamFields()) {
        in = in || qstrcmp(f.key, first) == 0;
        if (in) out << QString::fromLatin1(f.key);
        if (qstrcmp(f.key, last) == 0) break;
    }
    return out;
}

// A text that the INI reader would trim or unquote goes in quotes, so it reads back as shown.
QString stored(const QString& text) {
    // The size test comes first because front and back need a non-empty text, and two characters
    // are needed for a pair. A text already in quotes gets a second pair, so "x" is stored as
    // ""x"" and loses only the outer pair when read.
    const bool quoted = text.size() >= 2 && text.front() == text.back() &&
                        (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\''));
    return text != text.trimmed() || quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

// "{0}", "{1}", ... replaced in one pass, so an argument is never read as a marker.
QString fill(const QString& text, const QStringList& args) {
    // One digit only, so the markers run from {0} to {9}; the compiled pattern is kept between
    // calls.
    static const QRegularExpression marker(QStringLiteral("\\{(\\d)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const int n = m.captured(1).toInt();
        // A marker with no argument for it stays in the text as written. Arguments go straight to
        // the output and are not searched again: "{0}: {1}" filled with "{1}" and "x" gives "{1}:
        // x".
        out += n < args.size() ? args[n] : m.captured();
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// Accepts -1 and up to the largest int, and writes value only on success. The pattern refuses what
// the number parser alone might let through, such as blanks around the digits or a plus sign; ""
// and "2.5" fail there too.
bool wholeNumber(const QString& text, int& value) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    if (!digits.match(text).hasMatch()) return false;
    bool ok = false;
    // Parsed in 64 bits so that 3000000000 is seen as too large for an int and refused, not cut
    // down to some other index. Longer numbers still clear ok.
    const long long v = text.toLongLong(&ok);
    if (!ok || v < -1 || v > std::numeric_limits<int>::max()) return false;
    value = int(v);
    return true;
}

} // namespace

// The order of the rows matters, because the key lists are cut out of this table by first and last
// key. A row added inside such a stretch joins every list that covers it, for saving and for
// loading, and files saved before then are refused for lacking the key.
const std::vector<ParamField>& ParamFields() {
    using K = ParamKind;
    // The keys are the spelling found in stored files, uneven as some are ("_DColumnOffse",
    // "page2_txt2PageWidtht"). Correcting one would make existing files fail the missing-key test.
    static const std::vector<ParamField> fields = {
        {"_Ribbon", "cmbRibbon", K::Index},
        {"_ZPrintMode", "cmbZPrintMode", K::Index},
        {"_Maximumlen", "txtMaxiMumLen", K::Text},
        {"_TearOff", "txtTearOff", K::Text},
        {"_ZMediaPowerUp", "cmbZMediaPowerUp", K::Index},
        {"_ZHeadClose", "cmbZHeadClose", K::Index},
        {"_PPL", "cmbProtocol", K::Index},
        {"_Speed", "cmbPrintSpeed", K::Index},
        {"_Density", "txtDensity", K::Text},
        {"_PaperSensor", "cmbPaperSensor", K::Index},
        {"_SensorSelect", "cmbSensorSelect", K::Index},
        {"_Buzzer", "cmbBuzzerVolume", K::Index},
        {"_ReprintWhenError", "cmbReprintAfterError", K::Index},
        {"cmbCutterRetreat", "cmbCutterRetreat", K::Index},
        {"_HeatAdjust", "cmbHeatAdj", K::Index},
        {"_ZPrintWidth", "txtZPrintWidth", K::Text},
        {"_ZControlPrefix", "txtZControlPrefix", K::Text},
        {"_ZFormatPrefix", "txtZFormatPrefix", K::Text},
        {"_ZDelimiterChar", "txtZDelimiterChar", K::Text},
        {"_DLabelWidth", "txtDLabelWidth", K::Text},
        {"_DControlCodes", "cmbDControlCodes", K::Index},
        {"_DColumnOffse", "txtDColumnOffse", K::Text},
        {"_DRowOffset", "txtDRowOffset", K::Text},
        {"_DataBits", "cbbDataBits", K::Index},
        {"_BaudRate", "cbbBaudRate", K::Index},
        {"_Parity", "cbbParity", K::Index},
        {"_Flow", "cmbFlowControl", K::Index},
        {"_StopBits", "cbbStopBits", K::Index},
        {"page2_PrintMode", "cmbPrintMode", K::Index},
        {"page2_Riband", "cmbRiband", K::Index},
        {"page2_txtl2Density", "txtl2Density", K::Text},
        {"page2_txtDetectNumber", "txtDetectNumber", K::Text},
        {"page2_txt2BuzzerVolume", "txt2BuzzerVolume", K::Text},
        {"page2_txt2HorizontalOffset", "txt2HorizontalOffset", K::Text},
        {"page2_txt2VerticalOffset", "txt2VerticalOffset", K::Text},
        {"page2_txt2PageWidtht", "txt2PageWidth", K::Text},
        {"page2_txtBlackMarkDetectDepth", "txtBlackMarkDetectDepth", K::Text},
        {"page2_txtLabelDetectDepth", "txtLabelDetectDepth", K::Text},
        {"page2_txt2HeatTime", "txt2HeatTime", K::Text},
        {"_BTName", "txtBTName", K::Text},
        {"_BTPWD", "txtBTPWD", K::Secret},
        {"_DHCP", "cmbDHCP", K::Index},
        {"_IP1", "txtIP1", K::Text},
        {"_IP2", "txtIP2", K::Text},
        {"_IP3", "txtIP3", K::Text},
        {"_IP4", "txtIP4", K::Text},
        {"_SN1", "txtSN1", K::Text},
        {"_SN2", "txtSN2", K::Text},
        {"_SN3", "txtSN3", K::Text},
        {"_SN4", "txtSN4", K::Text},
        {"_Gate1", "txtGate1", K::Text},
        {"_Gate2", "txtGate2", K::Text},
        {"_Gate3", "txtGate3", K::Text},
        {"_Gate4", "txtGate4", K::Text},
        {"_WName", "txtWName", K::Text},
        {"_WPWD", "txtWPWD", K::Secret},
        {"_WMOD", "cmbWifiMode", K::Index},
        {"_WDHCP", "cmbWifiDhcp", K::Index},
        {"_WIP1", "txtWIP1", K::Text},
        {"_WIP2", "txtWIP2", K::Text},
        {"_WIP3", "txtWIP3", K::Text},
        {"_WIP4", "txtWIP4", K::Text},
        {"_WSN1", "txtWSN1", K::Text},
        {"_WSN2", "txtWSN2", K::Text},
        {"_WSN3", "txtWSN3", K::Text},
        {"_WSN4", "txtWSN4", K::Text},
        {"_WGate1", "txtWGate1", K::Text},
        {"_WGate2", "txtWGate2", K::Text},
        {"_WGate3", "txtWGate3", K::Text},
        {"_WGate4", "txtWGate4", K::Text},
    };
    return fields;
}

// Linear search by exact, case-sensitive key. The result points into the static table, so it stays
// valid and is not the caller's to free.
const ParamField* FindParamField(const QString& key) {
    for (const ParamField& f : ParamFields())
        if (key == QLatin1String(f.key)) return &f;
    return nullptr;
}

const QStringList& ParamFileKeys() {
    // The two keys without a table row lead, then the whole table follows in its own order.
    static const QStringList keys = keysOf({"_PrintMode", "_Unit"}) + keyRange("_Ribbon", "_WGate4");
    return keys;
}

const QStringList& ParamFileLoadKeys() {
    // "_PrintMode" and "_Unit" are absent because LoadParamFile tests them itself before check
    // runs. The order also decides which fault is reported, since check stops at the first key
    // that fails.
    static const QStringList keys = keyRange("_Ribbon", "_StopBits") + keysOf({"_BTName"}) +
                                    keyRange("page2_PrintMode", "page2_txt2HeatTime") + keysOf({"_BTPWD"}) +
                                    keyRange("_DHCP", "_WGate4");
    return keys;
}

const QStringList& DefaultSettingsKeys() {
    // No model or unit key here: the section name already tells the model, and no unit is stored
    // with the lengths.
    static const QStringList keys = keyRange("_Ribbon", "_StopBits") + keysOf({"_BTName", "_BTPWD"}) +
                                    keyRange("page2_PrintMode", "page2_txt2HeatTime") +
                                    keyRange("_DHCP", "_WGate4");
    return keys;
}

const QStringList& DefaultSettingsLoadKeys() {
    static const QStringList keys = [] {
        // Taken from the save list so the two stay in step. "_PPL" is still written, but a load
        // neither demands it nor changes its control.
        QStringList k = DefaultSettingsKeys();
        k.removeOne(QStringLiteral("_PPL"));
        return k;
    }();
    return keys;
}

// Works on the text alone, without looking at the disk. "/x/job.txt" becomes "/x/job.prt",
// "/x/a.b/job" becomes "/x/a.b/job.prt" since its last dot belongs to a folder, and "/x/.cfg"
// becomes "/x/.cfg.prt". With no slash at all, slash is -1 and the dot must lie past position 0.
QString PrtFileName(const QString& chosen) {
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A dot that begins the file's name starts no extension.
    const bool hasExtension = dot > slash + 1;
    return (hasExtension ? chosen.left(dot) : chosen) + QStringLiteral(".prt");
}

// Keeps a reference, so the context must outlive this object.
ParamFiles::ParamFiles(MainWindowContext& w) : m_w(w) {}

QString ParamFiles::text(const QString& key) const {
    return SettingsText(m_w, key);
}

// Falls back to a plain box so that a message still appears when the global object does not exist.
void ParamFiles::showError(const QString& message) const {
    if (gGlobalVar)
        gGlobalVar->ShowError(message);
    else
        ShowBox(MsgIcon::Error, gErrTitle, message);
}

void ParamFiles::showFileError(const char* key, const QString& path, const QString& reason) const {
    QString message = fill(text(QString::fromLatin1(key)), {QDir::toNativeSeparators(path)});
    // Added after the markers are filled, so braces in a system error text are left alone.
    if (!reason.isEmpty()) message += QLatin1Char('\n') + reason;
    showError(message);
}

// ---------------------------------------------------------------- dialogs

void ParamFiles::btnSaveClick() {
    QFileDialog dialog(m_w.window);
    dialog.setObjectName(QStringLiteral("dlgSF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("*.prt"));
    // A cancelled dialog ends quietly. The empty test must stand before constFirst, which needs at
    // least one entry.
    if (notifier().execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveParamFile(PrtFileName(dialog.selectedFiles().constFirst()));
}

void ParamFiles::btnLoadClick() {
    QFileDialog dialog(m_w.window);
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("*.prt"));
    if (notifier().execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The path is used as chosen, with no ".prt" forced on it, because the file must already
    // exist. The result can be dropped since LoadParamFile shows its own message.
    LoadParamFile(dialog.selectedFiles().constFirst());
}

// ---------------------------------------------------------------- saving

bool ParamFiles::collect(const QStringList& keys, QList<QPair<QString, QString>>& pairs, QString& why) {
    // On a false return the list may hold the pairs gathered before the failing secret, so callers
    // must not write it.
    pairs.clear();
    for (const QString& key : keys) {
        QString value;
        if (key == kPrintModeKey) {
            QString base;
            // Of the two names only the first is stored; LoadParamFile compares against that same
            // one. Without the callback the value stays empty.
            if (m_w.curModelNames) m_w.curModelNames(value, base);
            value = stored(value);
        } else if (key == kUnitKey) {
            // These are the only two spellings LoadParamFile accepts.
            value = m_w.control<QRadioButton>(QStringLiteral("rdoInch"))->isChecked() ? QStringLiteral("inch")
                                                                                      : QStringLiteral("mm");
        } else {
            // Used without a null test: apart from the two keys handled above, the lists passed in
            // hold table keys only.
            const ParamField* f = FindParamField(key);
            const QString control = QString::fromLatin1(f->control);
            if (f->kind == ParamKind::Index) {
                // A list with nothing selected gives -1, which the load takes back as valid.
                value = QString::number(m_w.control<QComboBox>(control)->currentIndex());
            } else if (f->kind == ParamKind::Text) {
                value = stored(m_w.control<QLineEdit>(control)->text());
            } else {
                // Never written in clear: when it cannot be sealed nothing is written at all.
                if (!SealSecret(key, m_w.control<QLineEdit>(control)->text(), value, &why)) return false;
            }
        }
        pairs.append({key, value});
    }
    return true;
}

bool ParamFiles::SaveParamFile(const QString& path) {
    QList<QPair<QString, QString>> pairs;
    QString why;
    // Gathered before the file is touched, so a secret that cannot be sealed leaves an existing
    // file as it was.
    if (!collect(ParamFileKeys(), pairs, why)) {
        showFileError("Lang_Word_FileNotSaved", path, why);
        return false;
    }
    // Created anew: only the section header and the keys, in their order.
    IniFile file(path);
    if (file.writeStrings(kParaSection, pairs, true)) return true;
    showFileError("Lang_Word_FileNotSaved", path, file.lastError());
    return false;
}

QString ParamFiles::DefaultSettingsReadPath() {
    // Without the global paths the result is an empty path.
    if (!gQarnVar) return {};
    // Tested on each call, so reads move to the user's copy as soon as a save has created it. The
    // other path is returned whether or not its file exists.
    return QFileInfo::exists(gQarnVar->DefaultSettingsPath) ? gQarnVar->DefaultSettingsPath
                                                            : gQarnVar->ShippedDefaultSettingsPath;
}

bool ParamFiles::SaveDefaultSettings(const QString& displayName) {
    if (!gQarnVar) return false;
    const QString user = gQarnVar->DefaultSettingsPath;
    const QString shipped = gQarnVar->ShippedDefaultSettingsPath;
    QList<QPair<QString, QString>> pairs;
    QString why;
    // Comes before the folder and the copy are made, so a failure here leaves nothing behind on
    // disk.
    if (!collect(DefaultSettingsKeys(), pairs, why)) {
        showFileError("Lang_Word_FileNotSaved", user, why);
        return false;
    }
    // The file beside the program may be read-only: the first change goes to
    // the user's copy of it, and only that copy is written from then on.
    if (!QFileInfo::exists(user)) {
        // Creates missing parent folders as well, and also succeeds when the folder is already
        // there.
        if (!QDir().mkpath(QFileInfo(user).absolutePath())) {
            showFileError("Lang_Word_FileNotSaved", user);
            return false;
        }
        // The whole file is copied, not just this model's section: once the user's copy exists,
        // reads go there alone, and the other models' defaults would otherwise drop out of sight.
        // If there is no file to copy, the save goes on without one.
        QFile source(shipped);
        if (source.exists()) {
            if (!source.open(QIODevice::ReadOnly)) {
                showFileError("Lang_Word_FileNotOpened", shipped, source.errorString());
                return false;
            }
            // Only Failed stops the save; any other outcome goes on to write this model's section.
            if (CreatePrivateFile(user, source.readAll(), &why) == PrivateCreate::Failed) {
                showFileError("Lang_Word_FileNotSaved", user, why);
                return false;
            }
        }
    }
    IniFile file(user);
    // Writes under this model's section, without the flag SaveParamFile passes to create the file
    // anew, as the file also holds other models.
    if (file.writeStrings(displayName, pairs)) return true;
    showFileError("Lang_Word_FileNotSaved", user, file.lastError());
    return false;
}

// ---------------------------------------------------------------- loading

bool ParamFiles::textFits(const QString& control, const QString& value, bool inch,
                          bool tearOffInUnits) const {
    const QLineEdit* edit = m_w.control<QLineEdit>(control);
    // A limit of 0 or less means the edit has none.
    if (const int limit = CharLimitOf(edit); limit > 0 && value.size() > limit)
        return false; // too long for it
    const QValidator* v = edit->validator();
    if (!v) return true;
    // validate takes its text by non-const reference and may change it, so it works on a copy.
    QString probe = value;
    int pos = 0;
    // The validator of a length field follows the unit of the values, not the one shown now.
    if (const auto* field = dynamic_cast<const FieldValidator*>(v)) {
        // A file in inches may be loaded while the pages show mm. The field's own validator would
        // then judge "1.5" by the wrong unit, so a temporary one of the same kind is given the
        // file's answer on the decimal point.
        const bool point = TakesDecimalPoint(control, inch, tearOffInUnits);
        return FieldValidator(
                   field->kind(), [point] { return point; }, nullptr)
                   .validate(probe, pos) != QValidator::Invalid;
    }
    // Only Invalid refuses. An Intermediate text, one that could still be typed on into a valid
    // one, passes here; where the field has an enforced range, check tests the number afterwards.
    return v->validate(probe, pos) != QValidator::Invalid;
}

ParamFiles::Checked ParamFiles::check(const IniFile& file, const QString& section, const QStringList& keys,
                                      bool skipEmptyPage2, bool inch, const SettingsContext& now) const {
    Checked r;
    const QString path = QDir::toNativeSeparators(file.path());
    // Taken from the current context, not from the file.
    const bool tearOffInUnits = now.in(QString::fromLatin1(SpRole::TearOffInUnits));
    auto line = [&](const QString& key) { return QString::number(file.lineOf(section, key)); };
    auto refuse = [&](const QString& key, bool showValue) {
        r.ok = false;
        // A secret's value is never shown.
        const QString what = showValue ? key + QLatin1Char('=') + file.readString(section, key) : key;
        r.message = fill(text(QStringLiteral("Lang_Word_PrtFileBadLine")), {line(key), what, path});
    };
    auto refuseOutside = [&](const QString& key, const QString& low, const QString& high) {
        r.ok = false;
        // Goes through notAccepted, which prints the stored value, so it must not be called for a
        // secret.
        r.message = notAccepted(file, section, key, rangeText(low, high));
    };
    for (const QString& key : keys) {
        const ParamField* f = FindParamField(key);
        // One rule for every key: a file without it is refused, never read as empty.
        if (!file.keyExists(section, key)) {
            r.ok = false;
            r.message = fill(text(QStringLiteral("Lang_Word_PrtFileMissingKey")), {key, path});
            return r;
        }
        Value v;
        v.field = f;
        const QString value = file.readString(section, key);
        const QString control = QString::fromLatin1(f->control);
        if (f->kind == ParamKind::Index) {
            // Counted on the live combo box, so the limit is what the list holds at this moment.
            // With three items "2" passes, while "3" is refused with the range -1 to 2.
            const int items = m_w.control<QComboBox>(control)->count();
            if (!wholeNumber(value, v.index)) {
                refuse(key, true);
                return r;
            }
            // -1 is a list with nothing chosen, as it was saved; anything past the items names none.
            if (v.index >= items) {
                refuseOutside(key, QStringLiteral("-1"), QString::number(items - 1));
                return r;
            }
        } else {
            // A skipped key adds no entry, so its control keeps what it shows. Only
            // LoadDefaultSettings asks for this, and it covers only text fields: an empty list
            // index such as "page2_PrintMode" has already been refused above.
            if (skipEmptyPage2 && value.isEmpty() && key.startsWith(QLatin1String("page2_"))) continue;
            const bool secret = f->kind == ParamKind::Secret;
            v.text = secret ? OpenSecret(key, value) : value;
            // A sealed entry opens to a secret or not at all (an empty one is stored empty, unsealed).
            if (secret && IsSealedSecret(value) && v.text.isEmpty()) {
                r.ok = false;
                r.message = fill(text(QStringLiteral("Lang_Word_PrtFileSecretNotOpened")), {key, path});
                return r;
            }
            // Tests the opened text, since the length limit and the validator belong to what the
            // edit will show, not to the longer sealed form.
            if (!textFits(control, v.text, inch, tearOffInUnits)) {
                refuse(key, !secret);
                return r;
            }
            // An empty text has no number to compare, so it passes without a range test; secrets
            // have no range.
            if (!v.text.isEmpty() && !secret) {
                // A range whose clamp flag is off is not enforced here.
                if (const std::optional<ClampRange> range = ClampRangeFor(control, now);
                    range && range->clamp) {
                    double n = 0;
                    bool number = false;
                    // Whole-number fields use the integer parser, so a fraction is not taken for
                    // them. Both results end up as a double and share one comparison.
                    if (range->decimal) {
                        number = ParseDecimal(v.text, n);
                    } else {
                        long long whole = 0;
                        number = ParseInteger(v.text, whole);
                        n = double(whole);
                    }
                    // Both limits are themselves accepted. A text that is no number is refused
                    // with the same message, which tells the range.
                    if (!number || n < range->min || n > range->max) {
                        refuseOutside(key, QString::number(range->min), QString::number(range->max));
                        return r;
                    }
                }
            }
        }
        // Reached only by a key that passed every test, so apply needs no checks of its own.
        r.values.push_back(std::move(v));
    }
    return r;
}

QString ParamFiles::rangeText(const QString& low, const QString& high) const {
    return fill(text(QStringLiteral("Lang_Word_ValueRange")), {low, high});
}

QString ParamFiles::notAccepted(const IniFile& file, const QString& section, const QString& key,
                                const QString& accepted) const {
    // Fills four places in order: line number, key with its stored value, file, and what is
    // accepted. The value is printed in clear, so callers keep secrets away from here.
    return fill(text(QStringLiteral("Lang_Word_PrtFileNotAccepted")),
                {QString::number(file.lineOf(section, key)),
                 key + QLatin1Char('=') + file.readString(section, key),
                 QDir::toNativeSeparators(file.path()), accepted});
}

void ParamFiles::setUnit(bool inch) {
    // Its click handler converts what the pages show; the loaded texts then replace that.
    m_w.control<QRadioButton>(inch ? QStringLiteral("rdoInch") : QStringLiteral("rdoMM"))->setChecked(true);
}

// Expects the list of a check that succeeded, applied before the combo boxes are refilled: the
// indexes were tested against the item counts of that moment.
void ParamFiles::apply(const std::vector<Value>& values) {
    for (const Value& v : values) {
        const QString control = QString::fromLatin1(v.field->control);
        // Selecting or setting runs none of the pages' change handlers.
        if (v.field->kind == ParamKind::Index) {
            QComboBox* combo = m_w.control<QComboBox>(control);
            // Lives for this one assignment; the control's earlier signal state comes back when
            // the block ends.
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(v.index); // checked: -1 or one of its items
        } else {
            QLineEdit* edit = m_w.control<QLineEdit>(control);
            const QSignalBlocker quiet(edit);
            edit->setText(v.text);
        }
    }
}

bool ParamFiles::LoadParamFile(const QString& path) {
    QFile probe(path);
    // Opened only to learn whether the file can be read and, if not, the system's reason for the
    // message. It is closed again before the INI reader takes the path.
    if (!probe.open(QIODevice::ReadOnly)) {
        showFileError("Lang_Word_FileNotOpened", path, probe.errorString());
        return false;
    }
    probe.close();
    const IniFile file(path);
    // An empty file, random bytes or another INI file: no settings at all, not another model's.
    if (!file.sectionExists(kParaSection)) {
        showFileError("Lang_Word_PrtFileNotSettings", path);
        return false;
    }
    // Tested ahead of the comparisons below, so a missing model key is reported as missing and not
    // as a file of another model.
    for (const QString& key : {kPrintModeKey, kUnitKey}) {
        if (file.keyExists(kParaSection, key)) continue;
        showError(
            fill(text(QStringLiteral("Lang_Word_PrtFileMissingKey")), {key, QDir::toNativeSeparators(path)}));
        return false;
    }
    QString display, base;
    if (m_w.curModelNames) m_w.curModelNames(display, base);
    // A file of another model is turned away with an ordinary message box, before its other values
    // are looked at, as they are item indexes of lists that can differ between models.
    if (file.readString(kParaSection, kPrintModeKey) != display) {
        ShowBox(MsgIcon::None, gMsgTitle, text(QStringLiteral("PrintCfgSame")));
        return false;
    }
    const QString unit = file.readString(kParaSection, kUnitKey);
    // Exact and case-sensitive: "MM" or an empty value is refused, never taken as mm.
    if (unit != QLatin1String("mm") && unit != QLatin1String("inch")) {
        showError(notAccepted(file, kParaSection, kUnitKey, QStringLiteral("mm, inch")));
        return false;
    }
    const bool inch = unit == QLatin1String("inch");
    // The false keeps empty page2 texts in the list, so an empty one that passes the checks clears
    // its edit when applied.
    const Checked r =
        check(file, kParaSection, ParamFileLoadKeys(), false, inch, CaptureSettingsContext(m_w));
    if (!r.ok) {
        showError(r.message);
        return false;
    }
    // The unit goes first so that the loaded texts are the last thing written. In the other order,
    // a conversion set off by the unit change could alter them.
    setUnit(inch);
    apply(r.values);
    // Reached only after the values are on the pages; a refused file leaves the button as it was.
    m_w.control<QPushButton>(QStringLiteral("btnSet"))->setEnabled(true);
    return true;
}

bool ParamFiles::LoadDefaultSettings(const QString& displayName) {
    const IniFile file(DefaultSettingsReadPath());
    // A quiet false, as a model without stored defaults is no error. A save always writes a number
    // for "_Ribbon", at least -1, so an empty value means this section was not filled by one.
    if (file.readString(displayName, QStringLiteral("_Ribbon")).isEmpty()) return false;
    // The lengths were stored in whatever unit the pages showed then; they are taken as shown now.
    const SettingsContext now = CaptureSettingsContext(m_w);
    // Unlike the parameter file, empty page2 texts are skipped here, and the unit buttons are left
    // alone.
    const Checked r = check(file, displayName, DefaultSettingsLoadKeys(), true, now.inch(), now);
    if (!r.ok) {
        showError(r.message);
        return false;
    }
    apply(r.values);
    return true;
}
