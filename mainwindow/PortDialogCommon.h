#pragma once
// Small helpers the port dialogs share.
#include "app/mdlConstLangV.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "mainwindow/PortStrings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QIcon>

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

} // namespace PortDialogCommon
