#pragma once
// Small helpers the port dialogs share.
#include "app/mdlConstLangV.h"
#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/PortStrings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>

namespace PortDialogCommon {

inline QString langText(const char* key) {
    return GetLangText(gLangFileName, gLangId, QString::fromLatin1(key));
}

inline void setFormIcon(QWidget* form) {
    const QString path = gAppDir + "icon" + kPathDelim + "icon16.ico";
    if (QFileInfo::exists(path)) form->setWindowIcon(QIcon(path));
}

// The model's remembered port type id and port string.
struct Remembered {
    QString typeId, port;
};
inline Remembered remembered(const QString& model) {
    const PortMemory m = ReadPortMemory(model);
    return {m.typeId, m.port};
}

inline int indexOfText(const QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text) return i;
    return -1;
}

// The value of a text of one to five decimal digits; -1 for anything else.
inline int DecimalValue(const QString& text) {
    if (text.isEmpty() || text.size() > 5) return -1;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    return text.toInt();
}

// A label's caption as a field name in a message (no trailing colon).
inline QString CaptionText(const QLabel* label) {
    QString t = label->text().trimmed();
    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0xFF1A)))
        t.chop(1);
    return t.trimmed();
}

// Says why OK was refused and puts the cursor where the fault is.
inline void Refuse(QWidget* field, const QString& text) {
    ShowBox(MsgIcon::Error, gErrTitle, text);
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

// The device behind a port number, marked " (-)" when this machine lacks it;
// nothing without a number.
inline void ShowDeviceNote(QLabel* label, int number, QString (*devicePath)(int)) {
    if (number <= 0) {
        label->clear();
        return;
    }
    const QString path = devicePath(number);
    label->setText(QFileInfo::exists(path) ? path : path + QStringLiteral(" (-)"));
}

} // namespace PortDialogCommon
