// Parameter files ("*.prt") the user loads, with their sealed Bluetooth PIN and
// Wi-Fi key, and the model's default settings, loaded into the settings
// pages as the main window has them; a file that loads saves and loads again
// to the same pages.
#include "FuzzSupport.h"
#include "app/MainWindowContext.h"
#include "app/mdlQarnVar.h"
#include "core/SecretProtector.h"
#include "core/mdlGlobal.h"
#include "platform/PrivateFile.h"
#include "settings/ParamFiles.h"
#include "settings/ValueChecks.h"
#include "ui_PageConfig.h"
#include "ui_PageSystem.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

namespace {

struct Pages {
    QWidget window;
    Ui::PageConfig config;
    Ui::PageSystem system;
    MainWindowContext context;
    std::unique_ptr<ParamFiles> files;

    Pages() {
        config.setupUi(new QFrame(&window));
        system.setupUi(new QFrame(&window));
        context.window = &window;
        context.curModelNames = [](QString& display, QString& base) {
            display = base = QStringLiteral("M-1");
        };
        for (const ParamField& f : ParamFields()) {
            if (f.kind != ParamKind::Index) continue;
            QComboBox* combo = context.control<QComboBox>(QString::fromLatin1(f.control));
            combo->clear();
            for (int i = 0; i < 6; ++i)
                combo->addItem(QStringLiteral("%1 %2").arg(QLatin1String(f.key)).arg(i));
        }
        // The key filters the settings pages give their edits.
        for (const auto& [name, kind] : EditInputKinds()) {
            if (auto* e = context.find<QLineEdit>(name))
                e->setValidator(new FieldValidator(
                    kind,
                    [field = name] {
                        return TakesDecimalPoint(field, gUnitText != QLatin1String("mm"), false);
                    },
                    e));
        }
        files = std::make_unique<ParamFiles>(context);
    }

    // What the pages show of every stored field and the unit.
    QStringList shown() {
        QStringList s;
        for (const ParamField& f : ParamFields()) {
            const QString control = QString::fromLatin1(f.control);
            s << (f.kind == ParamKind::Index
                      ? QString::number(context.control<QComboBox>(control)->currentIndex())
                      : context.control<QLineEdit>(control)->text());
        }
        s << (context.control<QRadioButton>(QStringLiteral("rdoInch"))->isChecked() ? "inch" : "mm");
        return s;
    }
};

Pages& pages() {
    static Pages* p = [] {
        // Secrets sealed under a fixed key, so that sealed seeds open.
        const QString keys = FuzzDir() + "keys";
        MakePrivateFolder(keys, nullptr);
        QByteArray key;
        for (int i = 0; i < 32; ++i)
            key += char(i);
        CreatePrivateFile(keys + "/secret.key", key, nullptr);
        setSecretProtector(std::make_shared<AesGcmSecretProtector>(keys + "/secret.key"));
        return new Pages;
    }();
    return *p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    Pages& p = pages();
    // The parameter file, then the default settings.
    const QList<QByteArray> parts = FuzzParts(data, size, 2);
    const QString path = FuzzFile(QStringLiteral("fuzz.prt"), parts[0]);
    if (p.files->LoadParamFile(path)) {
        const QStringList loaded = p.shown();
        const QString again = FuzzDir() + "again.prt";
        QFile::remove(again);
        FUZZ_CHECK(p.files->SaveParamFile(again));
        FUZZ_CHECK(p.files->LoadParamFile(again));
        FUZZ_CHECK(p.shown() == loaded);
    }
    QFile::remove(gQarnVar->DefaultSettingsPath);
    QFile defaults(gQarnVar->ShippedDefaultSettingsPath);
    if (defaults.open(QIODevice::WriteOnly | QIODevice::Truncate)) defaults.write(parts[1]);
    defaults.close();
    p.files->LoadDefaultSettings(QStringLiteral("M-1"));
    FuzzBoxesShown();
    return 0;
}
