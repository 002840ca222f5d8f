// A file dialog accepted while its completion list is open must not leave the
// list behind: it would take the next click anywhere in the program (the first
// Download click after picking a file did nothing).
#include "core/Notifier.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DialogPopups, AFileDialogAcceptedWithItsCompletionListOpenLeavesNothingToTakeTheNextClick) {
    Notifier* recorder = setNotifier(nullptr); // the program's own notifier runs the dialog
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    bool listWasOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name && name->completer()) {
            QAbstractItemView* list = name->completer()->popup();
            list->show(); // as typing shows it
            listWasOpen = QApplication::activePopupWidget() == list;
        }
        static_cast<QDialog&>(dialog).done(QDialog::Accepted); // Enter on a completion
    });
    notifier().execDialog(dialog);
    setNotifier(recorder);
    ASSERT_TRUE(listWasOpen);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
