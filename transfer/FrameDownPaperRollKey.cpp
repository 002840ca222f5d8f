/*
 * Fits the shared font download frame to three kinds of file, a paper-roll key, a ribbon key or a
 * font, and hosts it in a small dialog. The mode picks the start words, the file filter and the
 * captions; SetDownloadType hands it to the frame and then sizes the dialog to it. Once a file is
 * chosen, the download button has the storage figures read on a worker, and the transfer starts
 * only if they were read. The frame begins in mode 2, folded to its file row.
 */
#include "transfer/FrameDownPaperRollKey.h"

#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PrtCmd.h"
#include "transfer/OpenDialog.h"

#include "ui_FrameDownFonts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// A label and its pattern list are separated by '|', the patterns within one list by ';'.
constexpr const char* kFontFilter = "*.ttf,*.prtf|*.ttf;*.prtf";
constexpr const char* kKeyFilter = "pub file(*.pub)|*.pub|all file(*.*)|*.*";

// The global settings object decides once it exists; until then IsDebugMode() answers.
bool inDebugMode() {
    return gGlobalVar ? gGlobalVar->DebugMode : IsDebugMode();
}

struct ModeTexts {
    const char* caption;
    const char* fileLabel;
};
// Modes other than 1 and 3 get the paper-roll texts, while takeModeWords treats modes other than 2
// and 3 as fonts, so a new mode needs a case in both.
ModeTexts textsOf(int mode) {
    switch (mode) {
    case 1:
        return {"btnT_Fonts", "lblSelectFont"};
    case 3:
        return {"Lang_Zelto_00010003_11", "Lang_Zelto_00010004_11"};
    default:
        return {"Lang_Zelto_00010001_11", "Lang_Zelto_00010002_11"};
    }
}

} // namespace

TfraDownPaperRollKey::TfraDownPaperRollKey(QWidget* parent) : TfraDownFonts(parent, Kind::Keys) {
    Ui::TfraDownFonts& u = *ui;
    if (inDebugMode()) {
        // The fold button sits 2 pixels above the download button and is offered in debug mode
        // only.
        u.btnUd->move(u.btnDLFont->x(), u.btnDLFont->y() - u.btnUd->height() - 2);
        u.btnUd->show();
    } else {
        u.btnUd->hide();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{u.lblTestTextF, u.rtTestText, u.btnTestFont})
        w->hide();
    u.lvFonts->resize(u.lvFonts->width(), 150);
    // The memory choice waits on the spare panel until mode 1 wants it.
    u.lblFontID->setParent(u.pnlMemory);
    u.cmbFontID->setParent(u.pnlMemory);
    u.lblFontID->move(4, 4);
    u.cmbFontID->move(4, 26);
    setModeValue(2);
    takeModeWords();
    setFileFilter(QString::fromLatin1(kFontFilter));
    // Taken before the fold, which fixes the height at 106; unfolding needs the old value.
    m_fullHeight = height();
    setFolded(true);
    connect(u.btnUd, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200525_181513"), [this] { btnUdClick(); }); });
    ApplyLanguage();
    FillMemoryChoice();
}

void TfraDownPaperRollKey::takeModeWords() {
    switch (mode()) {
    case 2:
        setStartWords(CmdWord("rfid_limit_key_download"), CmdWord("paper"));
        break;
    case 3:
        setStartWords(CmdWord("rfid_limit_key_download"), CmdWord("ribbon"));
        break;
    default:
        setStartWords(CmdWord("download"), CmdWord("fonts"));
        break;
    }
}

// The key modes change only the words and the filter. Mode 1 also moves the memory choice into the
// font panel and widens the frame, so the dialog must be resized after this call.
void TfraDownPaperRollKey::SetMode(int m) {
    setModeValue(m);
    takeModeWords();
    if (m == 2 || m == 3) {
        setFileFilter(QString::fromLatin1(kKeyFilter));
        return;
    }
    setFileFilter(QString::fromLatin1(kFontFilter));
    Ui::TfraDownFonts& u = *ui;
    // The parent doubles as the mark that the move was made; without this return a second call in
    // mode 1 would widen the panel again.
    if (u.cmbFontID->parentWidget() == u.pnlFont) return;
    // The memory choice goes right of the download button, its label above it.
    u.pnlFont->resize(u.pnlFont->width() + u.cmbFontID->width() + 8, u.pnlFont->height());
    u.cmbFontID->setParent(u.pnlFont);
    u.lblFontID->setParent(u.pnlFont);
    u.cmbFontID->move(u.btnDLFont->x() + u.btnDLFont->width() + 4, u.btnDLFont->y());
    u.lblFontID->move(u.cmbFontID->x(), u.cmbFontID->y() - u.lblFontID->height() - 1);
    // Qt hides a widget when it gets a new parent, so both must be shown again.
    u.cmbFontID->show();
    u.lblFontID->show();
    // The margin left of the panel is repeated on its right: a panel at x 4 with width 300 gives a
    // frame of 308.
    setFixedWidth(2 * u.pnlFont->x() + u.pnlFont->width());
    // The spare panels stay outside the wider frame.
    u.pnlFileType->move(width() + 20, u.pnlFileType->y());
    u.pnlMemory->move(width() + 20, u.pnlMemory->y());
}

void TfraDownPaperRollKey::SetSelectLabel(int m) {
    ui->lblSelectFont->setText(CurrentLangText(textsOf(m).fileLabel));
}

// At the short height this unfolds; at another height it folds.
void TfraDownPaperRollKey::btnUdClick() {
    setFolded(height() != kShortHeight);
}

// What an earlier fold hid is shown first and the list rebuilt, so folding twice in a row loses no
// control.
void TfraDownPaperRollKey::setFolded(bool folded) {
    Ui::TfraDownFonts& u = *ui;
    setFixedHeight(folded ? kShortHeight : m_fullHeight);
    u.pnlFont->resize(u.pnlFont->width(), height() - u.pnlFont->y());
    // What lies below the fold is hidden rather than cut off by the frame.
    for (QWidget* w : m_foldedAway)
        w->show();
    m_foldedAway.clear();
    if (!folded) return;
    // Controls already hidden for another reason are not recorded, so unfolding does not reveal
    // them. bottom() is the last pixel row: in a panel 100 high, a control at y 80 with height 20
    // ends at 99 and stays, with height 21 it ends at 100 and goes.
    for (QWidget* w : u.pnlFont->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w->geometry().bottom() >= u.pnlFont->height()) {
            w->hide();
            m_foldedAway << w;
        }
}

void TfraDownPaperRollKey::Button2Click() {
    QFileDialog dialog(this);
    const QString path = RunOpenDialog(dialog, fileFilter());
    if (path.isEmpty()) return;
    // A refused name leaves the path chosen before in place, as does a cancelled dialog.
    const QString error = CheckAsciiFileName(QFileInfo(path).fileName());
    if (!error.isEmpty()) {
        ShowBox(MsgIcon::Error, gErrTitle, error);
        return;
    }
    ui->txtFilePath_F->setText(path);
    takeModeWords();
}

void TfraDownPaperRollKey::btnDLFontClick() {
    if (Running()) {
        TfraDownFonts::btnDLFontClick(); // cancels
        return;
    }
    if (ui->txtFilePath_F->text().isEmpty()) return;
    if (RefuseWhilePortHeld()) return;
    // Runs after the worker has read the figures, so the words are taken again for the mode set at
    // that moment.
    capacityThen(ui->btnDLFont, [this](bool read) {
        if (!read) return;
        takeModeWords();
        StartDownload();
    });
}

// ---- the dialog ----

TfrmDownPaperRollKey::TfrmDownPaperRollKey(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmDownPaperRollKey"));
    FormCreate();
}

TfrmDownPaperRollKey::~TfrmDownPaperRollKey() {
    FormDestroy();
}

void TfrmDownPaperRollKey::FormCreate() {
    frame = new TfraDownPaperRollKey(this);
    frame->setObjectName(QStringLiteral("fraDownPaperRollKey"));
    frame->move(0, 0);
    frame->show();
    if (inDebugMode()) {
        // 116 leaves 10 pixels below the folded frame. In debug mode the size stays free, because
        // the fold button can make the frame taller.
        resize(frame->width(), 116);
        setSizeGripEnabled(true);
    } else {
        setFixedSize(frame->width(), 116);
    }
    ApplyLanguage();
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void TfrmDownPaperRollKey::FormDestroy() {
    delete frame;
    frame = nullptr;
}

void TfrmDownPaperRollKey::ApplyLanguage() {
    setWindowTitle(CurrentLangText("Lang_Zelto_00010001_11"));
}

void TfrmDownPaperRollKey::SetDownloadType(int mode) {
    setWindowTitle(CurrentLangText(textsOf(mode).caption));
    frame->SetSelectLabel(mode);
    // Must come before the resize below, as mode 1 widens the frame. The frame must still exist,
    // so this cannot follow FormDestroy.
    frame->SetMode(mode);
    if (inDebugMode())
        resize(frame->width(), height());
    else
        setFixedSize(frame->width(), 116);
}

void TfrmDownPaperRollKey::reject() {
    if (frame) frame->Cancel();
    QDialog::reject();
}
