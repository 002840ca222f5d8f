/*
 * Checks values for characters that would break a text frame, and builds the refusal text.
 */
#include "printer/FrameValue.h"

#include "core/mdlFunction.h"

bool IsFrameValue(const QString& value) {
    for (const QChar c : value)
        if (c == u'"' || c == u'\r' || c == u'\n' || c == u'\0') return false;
    // An empty value passes.
    return true;
}

bool IsFrameValue(const QByteArray& bytes) {
    for (const char c : bytes)
        if (c == '"' || c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

QString FrameValueRefusal(const QString& field) {
    const QString key = QStringLiteral("Lang_Tool_BadFrameText");
    QString rule = LangObjectText(key);
    // When the first lookup finds nothing, the same key is looked up through CurrentLangText.
    if (rule.isEmpty()) rule = CurrentLangText("Lang_Tool_BadFrameText");
    return field + QStringLiteral("\r\n") + rule;
}
