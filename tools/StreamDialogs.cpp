/*
 * Registers makers for five dialog class names while a StreamDialogs object lives, and replaces
 * them with null when it is destroyed.
 */
#include "tools/StreamDialogs.h"

#include "core/DialogFactory.h"
#include "tools/FormPrintTestWaveData.h"
#include "tools/TemplateOffsetDialog.h"
#include "tools/frm_LightPrintMode.h"

namespace {
// Has to match the names registered in the constructor; one left out here would keep its maker
// after destruction.
const char* const kNames[] = {"TForm12", "TForm22", "TForm17", "TForm23", "TFormPrintTestWaveData"};

// One dialog class serves three names; setForm receives each new dialog before the maker returns
// it. The captured className pointer must outlive the maker, as string literals do.
DialogMaker offsetDialog(const char* className, void (*setForm)(TemplateOffsetDialog*)) {
    return [className, setForm] {
        auto* d = new TemplateOffsetDialog(QString::fromLatin1(className));
        setForm(d);
        return d;
    };
}
} // namespace

StreamDialogs::StreamDialogs(QObject* owner) : QObject(owner) {
    RegisterDialog(QStringLiteral("TForm12"), offsetDialog("TForm12", &SetForm));
    RegisterDialog(QStringLiteral("TForm22"), offsetDialog("TForm22", &SetSlashHeight1Form));
    RegisterDialog(QStringLiteral("TForm17"), offsetDialog("TForm17", &SetSlashHeight2Form));
    RegisterDialog(QStringLiteral("TForm23"), [] { return new TForm23; });
    RegisterDialog(QStringLiteral("TFormPrintTestWaveData"), [] { return new TFormPrintTestWaveData; });
}

StreamDialogs::~StreamDialogs() {
    for (const char* name : kNames)
        RegisterDialog(QString::fromLatin1(name), nullptr);
}
