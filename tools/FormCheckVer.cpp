/*
 * Reads the printer's firmware version when the dialog first appears and looks up the latest
 * release on request. Both go through m_check: FormShow uses its job directly for the version
 * read, and btnCheckPrtFwVerClick starts the full check with callbacks that fill the two version
 * boxes. busy covers both kinds of work, and done cancels both before the dialog closes.
 */
#include "tools/FormCheckVer.h"

#include "app/mdlConstLangV.h"
#include "app/mdlQarnVar.h"
#include "core/SlotGuard.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "tools/FirmwareCheck.h"
#include "tools/ToolJob.h"
#include "tools/ToolServices.h"

#include "ui_FormCheckVer.h"

#include <memory>
#include <utility>

TfrmCheckVer::TfrmCheckVer(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCheckVer>()), m_check(new FirmwareCheckRun(this)) {
    ui->setupUi(this);
    connect(ui->btnCheckPrtFwVer, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200819_172701"), [&] { btnCheckPrtFwVerClick(); }); });
    FormCreate();
}

TfrmCheckVer::~TfrmCheckVer() = default;

void TfrmCheckVer::SetPrinterName(const QString& name) {
    m_printerName = name;
    ui->edtPrtName->setText(name);
}

void TfrmCheckVer::FormCreate() {
    TQarnVar::SetDialogBorder(this);
    auto t = [](const char* key) { return ToolText(QString::fromLatin1(key)); };
    setWindowTitle(t("Lang_All_00210075_11"));
    ui->pagecA->setTabText(0, t("Lang_All_00210075_11"));
    ui->edtLbl_PrtName->setText(t("lblPrinter"));
    // Both conditions must hold for the single-text caption; otherwise the label is joined from
    // two texts.
    const bool ownWord =
        gQarnVar && gQarnVar->OemCo == QLatin1String("Zelto_YSELIN") && gLangId == QLatin1String("1041");
    ui->edtLbl_PFwCurrVer->setText(ownWord ? t("currentVersion")
                                           : t("Lang_All_00210076_11") + t("Lang_All_00010002_11"));
    ui->btnCheckPrtFwVer->setText(t("Lang_All_00210067_12"));
    // One answer drives both the support text and the button, so the two cannot disagree.
    const bool granted = CurrentFirmwareLookup().Granted();
    ui->txtSupport_PFwCurrVer->setText(t(granted ? "Lang_All_00010024_11" : "Lang_All_00010023_11"));
    ui->btnCheckPrtFwVer->setEnabled(granted);
    ui->edtPFwLastOutVer->clear();
}

void TfrmCheckVer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again; the flag limits the version read
    // to the first.
    if (m_shown) return;
    m_shown = true;
    SlotGuard(QStringLiteral("20200819_172702"), [this] { FormShow(); });
}

void TfrmCheckVer::FormShow() {
    ApplyLanguageFont(this);
    // The version is read on the worker; a port another job holds leaves the box empty, quietly.
    if (PortHolder::instance().held()) return;
    // Both lambdas share this pair, which keeps it alive until the last of them is gone. The
    // worker fills it, first with success and second with the version, and the completion reads it
    // afterwards.
    auto read = std::make_shared<std::pair<bool, QString>>();
    m_check->job().start(
        [read](const PortStage&) { ReadPrinterFirmwareVersion(true, false, read->first, read->second); },
        [this, read] {
            if (read->first) ui->edtPFwCurrVer->setText(read->second);
        });
}

bool TfrmCheckVer::busy() const {
    // The version read started by FormShow runs on the job without m_check->start, so both are
    // asked.
    return m_check->running() || m_check->job().running();
}

void TfrmCheckVer::done(int result) {
    // The callbacks write into this dialog's boxes, so the work is cancelled before the dialog
    // finishes.
    m_check->cancel();
    m_check->job().cancel();
    QDialog::done(result);
}

void TfrmCheckVer::btnCheckPrtFwVerClick() {
    // A click during the version read or an earlier check is ignored, so no second run is started
    // over it.
    if (busy()) return;
    FirmwareCheckPlace place;
    place.printerName = m_printerName;
    place.lineKey = QStringLiteral("Lang_All_00210077_11");
    place.lookupTag = QStringLiteral("ERRNO:20200819_172801,Msg:");
    place.otherTag = QStringLiteral("ERRNO:20200819_172701,Msg:");
    place.showCurrent = [this](const QString& v) { ui->edtPFwCurrVer->setText(v); };
    place.showLatest = [this](const QString& v) { ui->edtPFwLastOutVer->setText(v); };
    m_check->start(place);
}
