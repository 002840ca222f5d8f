/*
 * Shows a firmware version and opens its download address on request. The caller passes both
 * through SetNewVersion after construction; the button slot later works from the stored m_address
 * alone, while VersionLine reads back the text the panel shows.
 */
#include "tools/FormCheckPrtFwVer.h"

#include "app/mdlQarnVar.h"
#include "core/SlotGuard.h"
#include "tools/ExternalLink.h"
#include "tools/ToolServices.h"

#include "ui_FormCheckPrtFwVer.h"

TfrmCheckPrtFwVer::TfrmCheckPrtFwVer(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCheckPrtFwVer>()) {
    ui->setupUi(this);
    connect(ui->btnDownPrtFwVer, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200819_172901"), [&] { btnDownPrtFwVerClick(); }); });
    FormCreate();
}

TfrmCheckPrtFwVer::~TfrmCheckPrtFwVer() = default;

void TfrmCheckPrtFwVer::FormCreate() {
    TQarnVar::SetDialogBorder(this);
    setWindowTitle(ToolText(QStringLiteral("Lang_All_00210067_12")));
    ui->btnDownPrtFwVer->setText(ToolText(QStringLiteral("Lang_All_00210069_11")));
}

// The address is stored unchecked; btnDownPrtFwVerClick tests it at each click, so a bad one is
// reported only when the user asks for the download.
void TfrmCheckPrtFwVer::SetNewVersion(const QString& version, const QString& address) {
    m_version = version;
    m_address = address;
    ui->pnlVer->setText(FillFirst(ToolText(QStringLiteral("Lang_All_00210068_11")), version));
}

QString TfrmCheckPrtFwVer::VersionLine() const {
    return ui->pnlVer->text();
}

void TfrmCheckPrtFwVer::btnDownPrtFwVerClick() {
    // An address refused here is not handed to OpenExternalLink; the message names it instead.
    if (!SafeExternalUrl(m_address, LinkKind::Web).isValid()) {
        ShowToolInfo(FillFirst(ToolText(QStringLiteral("Lang_Tool_LinkNotOpened")), m_address));
        return;
    }
    // A web address the desktop could not open is not called "no web address".
    if (!OpenExternalLink(m_address, LinkKind::Web))
        ShowToolError(FillFirst(ToolText(QStringLiteral("Lang_Tool_LinkOpenFailed")), m_address));
}
