/*
 * Fills the about box from the language file, lets the edition profile replace single lines, and
 * opens the web or mail address when its label is clicked. The work is repeated at every show:
 * InitLanguage() sets all texts, the font follows, and ShowLogoAndBrand() comes last because it
 * overwrites some of these texts and positions for the brand models. The two link labels have no
 * click signal, so eventFilter() turns their mouse events into calls of the lblWS1 handlers.
 */
#include "tools/FormAbout.h"

#include "app/mdlConstLangV.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlOemClass.h"
#include "core/DebugLog.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "tools/ExternalLink.h"
#include "tools/ToolServices.h"

#include "ui_FormAbout.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

const char* const AboutBrandTexts::Web = "http://www.norvik-label.example";
const char* const AboutBrandTexts::Mail = "service@norvik-label.example";
const char* const AboutBrandTexts::Phone = "+86 755 0000 0000";

namespace {

TOemClass* profile() {
    return gGlobalVar ? gGlobalVar->OemProfile : nullptr;
}

QString currentModel() {
    return gQarnVar ? gQarnVar->GetPrtDisplayName() : QString();
}

QString globalText(const char* key) {
    return GetLangText(gLangFileName, QStringLiteral("Global"), QString::fromLatin1(key));
}

// The profile's text when its switch is on, else the language text.
QString chosen(int sw, const QString& own, const QString& languageText) {
    return TOemClass::On(sw) ? own : languageText;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Mouse tracking makes move events arrive with no button held, which the hand cursor relies
    // on.
    for (QLabel* l : {ui->lblWS1, ui->lblE1}) {
        l->installEventFilter(this);
        l->setMouseTracking(true);
    }
    connect(ui->btnClose, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200718_220101"), [&] { btnCloseClick(); }); });
    FormCreate();
}

TfrmAbout::~TfrmAbout() = default;

QLabel* TfrmAbout::label(const char* name) const {
    return findChild<QLabel*>(QString::fromLatin1(name));
}

void TfrmAbout::FormCreate() {
    const QString icon = gAppDir + "icon/icon16.ico";
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));
}

// Guarded like a slot, since the texts and the logo are loaded inside an event handler.
void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SlotGuard(QStringLiteral("20200718_220102"), [this] { FormShow(); });
}

void TfrmAbout::FormShow() {
    InitLanguage();
    ApplyLanguageFont(this);
    ShowLogoAndBrand();
}

void TfrmAbout::InitLanguage() {
    TOemClass* p = profile();
    auto t = [](const char* key) { return ToolText(QString::fromLatin1(key)); };
    setWindowTitle(t("FormAbout_Caption"));

    if (p && TOemClass::On(p->AboutNameSwitch)) {
        ui->lblUnit->setText(p->AboutName);
    } else {
        const QString name = globalText("AboutName");
        ui->lblUnit->setText(name);
        // Writes the language name back into the shared profile, so later readers of AboutName see
        // the name shown here.
        if (p) p->AboutName = name;
    }
    const QString version =
        p ? chosen(p->UseOwnVersion, p->VersionText, globalText("_Version")) : globalText("_Version");
    ui->lblVersion->setText(t("FormAbout_lblVersion") + version);

    auto line = [&](QLabel* l, int sw, const QString& own, const char* key) {
        l->setText(p ? chosen(sw, own, t(key)) : t(key));
    };
    // The 2 and the empty text only fill the arguments when there is no profile; line() then takes
    // the language text without looking at them.
    line(ui->lblCR, p ? p->RightsLineSwitch : 2, p ? p->RightsLine : QString(), "FormAbout_lblCR");
    line(ui->lblWS1, p ? p->WebLineSwitch : 2, p ? p->WebLine : QString(), "FormAbout_lblWS1");
    line(ui->lblE1, p ? p->MailLineSwitch : 2, p ? p->MailLine : QString(), "FormAbout_lblE1");
    line(ui->lblT1, p ? p->PhoneLineSwitch : 2, p ? p->PhoneLine : QString(), "FormAbout_lblT1");
    ui->lblWS->setText(t("FormAbout_lblWS"));
    ui->lblE->setText(t("FormAbout_lblE"));
    ui->lblT->setText(t("FormAbout_lblT"));
    ui->btnClose->setText(t("FormRTC_btnClose"));

    // The value label follows the caption, so the caption is fitted to its new text first. A
    // caption at x 20 that becomes 60 wide puts the value at 20 + 60 + 12 = 92.
    ui->lblWS->adjustSize();
    ui->lblWS1->move(ui->lblWS->x() + ui->lblWS->width() + 12, ui->lblWS1->y());
}

// Without a profile, or with LogoSwitch at 0, the picture and the texts stay as they were set
// before.
void TfrmAbout::ShowLogoAndBrand() {
    TOemClass* p = profile();
    if (!p || p->LogoSwitch == 0) return;
    const QString model = currentModel();
    const bool brand = ModelInList(model, LocalModelList(QStringLiteral("AboutBrand")));
    if (ModelInList(model, LocalModelList(QStringLiteral("AboutNoLogo")))) ui->Image1->clear();

    const QString file = gLangDir + "icon/" + (brand ? QStringLiteral("LGPic1.png") : p->LogoFile);
    QImageReader reader(file, "png");
    const QImage image = reader.read();
    // An unreadable logo also skips the brand layout below, so a brand model then keeps the texts
    // from InitLanguage(). The picture already in the label stays unless ClearLogoOnFailure is 1.
    if (image.isNull()) {
        WriteDebugLog(QStringLiteral("about box: logo not loaded: ") + file + QStringLiteral(" (") +
                      reader.errorString() + QStringLiteral(")"));
        if (p->ClearLogoOnFailure == 1) ui->Image1->clear();
        return;
    }
    // The picture is stretched to the label's 210 by 124, whatever its own proportions.
    ui->Image1->setScaledContents(true);
    ui->Image1->resize(210, 124);
    ui->Image1->setPixmap(QPixmap::fromImage(image));

    if (!brand) return;
    // At y -20 the 124 high picture ends at 104, so the name placed at y 75 lies over its lower
    // part and the version at 126 falls below it. The vertical places are fixed numbers, so
    // showing the box again does not shift them further.
    ui->Image1->move(ui->Image1->x(), -20);
    ui->lblUnit->setText(QStringLiteral("Norvik Utility For Label"));
    ui->lblUnit->move(8, 75);
    ui->lblVersion->move(ui->lblVersion->x(), 126);
    QFont f = ui->lblVersion->font();
    f.setPointSize(12);
    ui->lblVersion->setFont(f);
    ui->lblVersion->setText(QStringLiteral("Version:") + p->VersionText);
    ui->lblCR->hide();
    ui->lblWS->setText(QStringLiteral("Website:"));
    ui->lblWS1->setText(QString::fromLatin1(AboutBrandTexts::Web));
    // Replaces the place InitLanguage() worked out from the width of the former caption.
    ui->lblWS1->move(280, ui->lblWS1->y());
    ui->lblE->setText(QStringLiteral("E-Mail:"));
    ui->lblE1->setText(QString::fromLatin1(AboutBrandTexts::Mail));
    ui->lblT->setText(QStringLiteral("Tel:"));
    ui->lblT1->setText(QString::fromLatin1(AboutBrandTexts::Phone));
}

// Opens the text on display, so a profile or brand address is followed without further wiring. A
// source other than lblE1 counts as the web line.
void TfrmAbout::lblWS1Click(QLabel* source) {
    if (source == ui->lblE1)
        OpenExternalLink(ui->lblE1->text(), LinkKind::Mail);
    else
        OpenExternalLink(ui->lblWS1->text(), LinkKind::Web);
}

// The text is tested on each move, so an empty line does not look clickable.
void TfrmAbout::lblWS1MouseMove(QLabel* source) {
    if (!source->text().trimmed().isEmpty()) source->setCursor(Qt::PointingHandCursor);
}

void TfrmAbout::lblWS1MouseLeave(QLabel* source) {
    source->unsetCursor();
}

// The events are only watched: the base result is returned, so the labels still handle them. The
// label test is needed because the filter acts on these two alone.
bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    auto* l = qobject_cast<QLabel*>(watched);
    if (l && (l == ui->lblWS1 || l == ui->lblE1)) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                SlotGuard(QStringLiteral("20200718_220103"), [&] { lblWS1Click(l); });
            break;
        case QEvent::MouseMove:
        case QEvent::Enter:
            lblWS1MouseMove(l);
            break;
        case QEvent::Leave:
            lblWS1MouseLeave(l);
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
