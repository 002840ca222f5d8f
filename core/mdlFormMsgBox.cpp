/*
 * Builds and runs the message dialog from a mode, a text and an optional size. RunMessageForm sets
 * Mode before ShowButtons, which reads it to choose and place the buttons, then runs the dialog
 * and reads Result. Result starts at 0 and btnOkClick sets it to 1, so Cancel or closing the
 * window gives false.
 */
#include "core/mdlFormMsgBox.h"

#include "core/Notifier.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "ui_mdlFormMsgBox.h"

#include <QApplication>
#include <QResizeEvent>

TfrmFormMsgBox::TfrmFormMsgBox(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmFormMsgBox>()) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette p = m_ui->mmoInfo->palette();
    // The text area takes the button colour as background, so it blends in with the dialog.
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    m_ui->mmoInfo->setPalette(p);
    Mode = 0;
    Result = 0;
    const QString title = GetLangText(gLangFileName, gLangId, "_MSG_Title_Message");
    const QString ok = GetLangText(gLangFileName, gLangId, "_OK");
    const QString cancel = GetLangText(gLangFileName, gLangId, "_Cancel");
    // A missing language text comes back empty; the caption from the form design then stays.
    if (!title.isEmpty()) setWindowTitle(title);
    if (!ok.isEmpty()) m_ui->btnOk->setText(ok);
    if (!cancel.isEmpty()) m_ui->btnCancel->setText(cancel);
    SetMinSize(113, 396);
    connect(m_ui->btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmFormMsgBox::~TfrmFormMsgBox() = default;

void TfrmFormMsgBox::SetInfoText(const QString& text) {
    m_ui->mmoInfo->setPlainText(text);
}

void TfrmFormMsgBox::ShowButtons() {
    m_ui->btnOk->setVisible(true);
    m_ui->btnCancel->setVisible(Mode == 3);
    // A changed Mode causes no resize event by itself, so the buttons are placed again here.
    FormResize();
}

void TfrmFormMsgBox::SetMinSize(int height, int width) {
    MinHeight = height;
    MinWidth = width;
    setMinimumSize(width, height);
    if (this->height() < height || this->width() < width)
        resize(std::max(this->width(), width), std::max(this->height(), height));
}

void TfrmFormMsgBox::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FormResize();
}

void TfrmFormMsgBox::FormResize() {
    // This resize can re-enter through resizeEvent; the size then meets both minimums, so the
    // nested call goes straight to the layout.
    if (height() < MinHeight || width() < MinWidth)
        resize(std::max(width(), MinWidth), std::max(height(), MinHeight));
    QPushButton* ok = m_ui->btnOk;
    QPushButton* cancel = m_ui->btnCancel;
    const int client = width(); // the button panel spans the whole client width
    if (Mode == 3) {
        // Centres both buttons with a gap of 64: at width 396 and buttons 80 wide, left is (396 -
        // 160 - 64) / 2 = 86 and Cancel starts at 230.
        int left = (client - ok->width() - cancel->width() - 64) / 2;
        ok->move(left, ok->y());
        cancel->move(left + ok->width() + 64, cancel->y());
    } else {
        ok->move((client - ok->width()) / 2, ok->y());
    }
}

void TfrmFormMsgBox::btnOkClick() {
    Result = 1;
    accept();
}

void TfrmFormMsgBox::btnCancelClick() {
    reject();
}

bool RunMessageForm(int mode, const QString& text, int height, int width) {
    TfrmFormMsgBox f(QApplication::activeWindow());
    f.Mode = mode;
    // Both sizes must be positive; one alone is ignored.
    if (height > 0 && width > 0) {
        f.SetMinSize(height, width);
        f.resize(width, height);
    } else {
        f.SetMinSize(113, 396);
    }
    f.SetInfoText(text);
    f.ShowButtons();
    notifier().execDialog(f);
    return f.Result == 1;
}
