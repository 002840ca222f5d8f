/*
 * Holds the process-wide record of a read pass and turns it into one report. ReadTally::failed
 * files a field as unread or as answered late, and ParamReadReport later joins the lists.
 * ClearParamReadFailures has to run before a pass, or names from the previous one would be
 * reported again.
 */
#include "settings/PageContract.h"

#include "printer/mdlPrtPort.h"
#include "settings/SettingsContext.h"

std::atomic<int> gParamReadCount{0};
GuardedText gParamReadFailText;
GuardedList gParamReadUnread, gParamReadUnknown, gParamReadLate;
std::atomic<int> gParamReadMax{45};

void ReadTally::failed(const QString& caption) {
    m_failed << caption;
    if (m_lookMs > 0 && !aborted()) {
        const QueryMark q = PrtLastQuery();
        bool late = PrtAnsweredLate(q.serial);
        if (!late) {
            late = PrtLookForLateAnswer(m_lookMs);
            // One fruitless look ends the looking for the rest of this tally, so a silent printer
            // costs the waiting time once.
            if (!late) m_lookMs = 0;
        }
        if (late) {
            ++m_late;
            // replace() changes its string in place, so it works on a copy and the "{0}" stays for
            // the next field.
            const QString why =
                QString(m_lateText).replace(QStringLiteral("{0}"), QString::fromLatin1(q.word));
            gParamReadFailText.append(caption + why + QStringLiteral("\r\n"));
            gParamReadLate.append(caption + QStringLiteral(": ") + why);
            return;
        }
    }
    gParamReadFailText.append(caption + m_errRead + QStringLiteral("\r\n"));
    gParamReadUnread.append(caption);
}

void ClearParamReadFailures() {
    gParamReadFailText.set({});
    gParamReadUnread.clear();
    gParamReadUnknown.clear();
    gParamReadLate.clear();
}

QString ParamReadReport(const SettingsContext& c) {
    // One line for each kind, the fields in reader order, each once; a field
    // answered too late has a line of its own naming the word.
    auto line = [&c](const char* key, QStringList fields) {
        fields.removeDuplicates();
        return fields.isEmpty()
                   ? QString()
                   : FormatLangText(c.text(QString::fromLatin1(key)),
                                    {fields.join(c.text(QStringLiteral("Lang_Get_ListSeparator")))});
    };
    QStringList lines;
    for (const QString& l : {line("Lang_Get_NotRead", gParamReadUnread.get()),
                             line("Lang_Get_NotAValue", gParamReadUnknown.get())})
        if (!l.isEmpty()) lines << l;
    QStringList late = gParamReadLate.get();
    // Whole lines are compared, so a field answered late for two different words keeps both.
    late.removeDuplicates();
    lines << late;
    return lines.join(QStringLiteral("\r\n"));
}
