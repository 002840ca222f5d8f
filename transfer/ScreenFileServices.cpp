/*
 * Converts a chosen picture to a PNG at a given path, picking copy or conversion by the file
 * extension, and shows a box when that fails. Separately, an event filter on two edits turns
 * double clicks into test boxes in debug mode.
 */
#include "transfer/ScreenFileServices.h"

#include "app/PictureConvert.h"
#include "app/mdlGlobalVar.h"
#include "core/DebugLog.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLineEdit>

namespace {

// Source and target being the same file counts as done, without reading or rewriting it. Otherwise
// the whole source is read into memory before the target is written.
bool copyReplacing(const QString& source, const QString& target) {
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return true;
    QFile in(source);
    return in.open(QIODevice::ReadOnly) && WriteFileAtomically(target, in.readAll());
}

// A picture too large to convert has had its box (refused).
bool convertToPng(const QString& source, const QString& target, const char* kind, bool& refused) {
    const QImage picture = ReadPictureBounded(source, kind, refused); // a GIF's first frame
    return !picture.isNull() && QImageWriter(target, "png").write(picture);
}

void testErrorBox(const QString& text) {
    // Outside debug mode a double click has no visible effect. The plain box serves while
    // gGlobalVar does not exist.
    if (!IsDebugMode()) return;
    if (gGlobalVar)
        gGlobalVar->ShowTestError(text);
    else
        ShowBox(MsgIcon::Error, QString::fromUtf8("测试对话框"), text);
}

} // namespace

bool SI2P(const QString& source, const QString& target) {
    if (!QFileInfo(source).isFile()) {
        ShowBox(MsgIcon::Error, gErrTitle,
                GetLangText(gLangFileName, gLangId, QStringLiteral("_Err_FileNotExist")));
        return false;
    }
    // Only the extension decides, in any letter case. A .png is copied without being decoded, so
    // its content is not checked here; an extension outside the four ends in the error box below.
    const QString ext = QFileInfo(source).suffix().toLower();
    bool done = false;
    bool refused = false;
    if (ext == "png")
        done = copyReplacing(source, target);
    else if (ext == "jpg")
        done = convertToPng(source, target, "jpeg", refused);
    else if (ext == "bmp" || ext == "gif")
        done = convertToPng(source, target, ext.toLatin1().constData(), refused);
    // A refused picture has already had its box, so a failure shows one box, not two.
    if (!done && !refused) ShowBox(MsgIcon::Error, gErrTitle, gErrTexts.E_IC);
    return done;
}

TScreenFileServices::TScreenFileServices(QLineEdit* edit1, QLineEdit* edit2, QObject* parent)
    : QObject(parent), m_edit1(edit1), m_edit2(edit2) {
    // Either edit may be null; it is then simply not watched.
    if (m_edit1) m_edit1->installEventFilter(this);
    if (m_edit2) m_edit2->installEventFilter(this);
}

void TScreenFileServices::Edit1DblClick() {
    testErrorBox(QStringLiteral("Edit1_xx"));
}

void TScreenFileServices::Edit2DblClick() {
    testErrorBox(QStringLiteral("Edit2_xx"));
}

bool TScreenFileServices::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_edit1) SlotGuard("20200718_211709", [] { Edit1DblClick(); });
        if (watched == m_edit2) SlotGuard("20200718_211710", [] { Edit2DblClick(); });
    }
    // The event is passed on, so the edit still handles the double click itself, such as selecting
    // a word.
    return QObject::eventFilter(watched, event);
}
