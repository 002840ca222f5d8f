/*
 * A top-level window around the progress frame, which callers reach through fraPInfo; title and
 * position are set again at each show, so a changed language is picked up.
 */
#include "transfer/FormProgressInfo.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "transfer/FrameProgressInfo.h"
#include "ui_FormProgressInfo.h"

#include <QGuiApplication>
#include <QScreen>

TfrmProgressInfo::TfrmProgressInfo(QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::TfrmProgressInfo>()) {
    ui->setupUi(this);
    resize(610, 200);
}

TfrmProgressInfo::~TfrmProgressInfo() = default;

TfraProgressInfo* TfrmProgressInfo::fraPInfo() const {
    return ui->fraPInfo;
}

void TfrmProgressInfo::showEvent(QShowEvent* event) {
    QString title = LangObjectText(QStringLiteral("Lang_Word_Progress"));
    if (title.isEmpty()) title = GetLangText(gLangFileName, gLangId, QStringLiteral("Lang_Word_Progress"));
    setWindowTitle(title);
    // Centres on the area left free by taskbars: 1920 x 1040 at the origin puts a 610 x 200 window
    // at 655, 420.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}
