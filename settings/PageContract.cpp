#include "settings/PageContract.h"

#include "settings/SettingsContext.h"

std::atomic<int> gParamReadCount{0};
GuardedText gParamReadFailText;
GuardedList gParamReadUnread, gParamReadUnknown;
std::atomic<int> gParamReadMax{45};

void ClearParamReadFailures() {
    gParamReadFailText.set({});
    gParamReadUnread.clear();
    gParamReadUnknown.clear();
}

QString ParamReadReport(const SettingsContext& c) {
    // One line for each kind, the fields in reader order, each once.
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
    return lines.join(QStringLiteral("\r\n"));
}
