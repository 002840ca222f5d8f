#pragma once
// The Files page (file types, printer language, stored pictures, templates and
// automatic templates), the stored fonts of the Font page, the CSV files of
// the CSV page and the storage figures every transfer page shows. The main
// window creates it with its context; the methods keep the names of the main
// window's operations.
#include "transfer/StoredFileCommands.h"

#include <QHash>
#include <QObject>
#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QWidget;
class QTextEdit;
class QTreeWidget;
struct MainWindowContext;

// The test text of a font sample holds at most this many characters.
inline constexpr int kTestTextMax = 255;
void LimitTestText(QTextEdit* edit);

class FilesPage : public QObject {
    Q_OBJECT
public:
    FilesPage(MainWindowContext& context, QObject* owner);

    // The model application's and the language application's steps of the
    // pages; false for any other step.
    bool RunStep(const QString& step);

    // Item indices of cmbFileType.
    int FileTypeImageIndex = 0;
    int FileTypeTemplateIndex = 1;
    int FileTypeAutoTemplateIndex = 2;
    // Set by a listing in the printer's own language that got an answer.
    bool ImageListRead = false;
    // Set by a font listing that got an answer.
    bool FontListRead = false;

    // Set-up, resolution and storage.
    // On the open port; true when the storage labels were updated.
    bool GetSpace();
    void GetPPl();
    void FillFileTypeList();
    void InitFileTypeDefault(bool refresh);
    void UpdateFileTypeControls();
    void cmbFileTypeChange() { UpdateFileTypeControls(); }
    void InitTemplateEnable();
    void ComboBox2Change();
    // The one-shot tick after the page switch opened the port; closes it.
    void OnFilesPageTimer();
    void HideCapacityLabels();
    static void PadTo4Digits(const QString& text, QString& out) { ::PadTo4Digits(text, out); }

    // Stored pictures.
    void DoActive_Bitmap(QObject* sender);
    // Lists into lsbImage on the port the caller opened (only for btnGetAllImage).
    void GetImage(QObject* button);
    void GetImageByZPL();
    void GetImageByDPL();
    void GetImageByCustomer();

    // Stored fonts.
    void btnGetAllFontClick();
    void GetFonts();
    void GetAllFonts();
    void GetAllFontsByStandard();
    void DoActive_Fonts(QObject* sender);
    void DeleteFontByStandard();
    void DeleteAllFontByStandard();
    void lvFontsClick();
    // Prints the test text in the selected font, in the form the printer's
    // language (read again now) and the model call for.
    void btnTestFontClick();
    void SelectCurrentFontId();
    void Button2Click();

    // Templates, automatic templates and CSV files.
    void DoActive_Label(QObject* sender);
    void DoActive_AutoTmp(QObject* sender);
    void btnGetCSVClick(QObject* sender);
    // Mode 1 opens and closes the port itself; any other mode uses the open port.
    void ListTemplates(int mode);
    void ListAutoTemplates();
    void LoadCsvFileList();
    void DeleteSelectedTemplate();
    void DeleteAllTemplates();
    void PrintTemplate();
    void PrintAutoTemplate();
    void DeleteSelectedAutoTemplate();
    void ToggleAutoformSwitch();

    // The text of a language key: the window's message-text slot, else the language file.
    QString text(const char* key) const;
    // Texts kept by the language application.
    QString FontMemRamText() const;
    QString FontMemFlashText() const;
    QString AutoformOffCaption() const;
    QString AutoformOnCaption() const;

private:
    // A control of one of the pages (other subsystems' frames reuse some names).
    template <class T> T* c(const char* page, const char* name) const; // throws when missing
    template <class T> T* find(const char* page, const char* name) const;
    QString model() const;
    bool hasFtn(const char* key) const;
    TemplateNaming naming() const;
    void connectControls();
    void setGroupEnabled(std::initializer_list<const char*> names, bool enabled);
    void showWarnBox(const char* key) const;
    void showWriteError() const;
    // The names may go back to the printer; otherwise a box names the first that may not.
    bool namesFit(const QStringList& names, bool raw) const;
    void listPictures(PictureForm form);
    bool printPicture(PictureForm form, const QString& name);
    bool deletePicture(PictureForm form, QListWidgetItem* item);
    bool deleteAllPictures(PictureForm form);
    bool deleteOnPort(const QByteArray& kind, const QString& name, bool readAnswer);
    void fillFontRows(const QVector<FontRow>& rows);
    void fillTemplateList(QListWidget* list, const QString& answer);
    bool switchIsText() const;
    void readAutoformSwitch();

    MainWindowContext& m_w;
    QHash<QString, QWidget*> m_pages; // the page panels by name, found once
};
