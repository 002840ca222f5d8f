#pragma once
// The Files page (file types, printer language, stored pictures, templates and
// automatic templates), the stored fonts of the Font page, the CSV files of
// the CSV page and the storage figures every transfer page shows. The main
// window creates it with its context; the methods keep the names of the main
// window's operations. Its buttons' exchanges run on a worker that holds the
// port (PortTask); the readers below run on such a worker, the Show... methods
// apply what they read on the window's thread.
#include "printer/ListingRead.h"
#include "transfer/PortTask.h"
#include "transfer/StoredFileCommands.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QWidget;
class QTextEdit;
class QTreeWidget;
class TransferStarters;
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

    // The storage figures, read on the open port of a job's worker.
    struct SpaceReading {
        bool answered = false; // both figures came
        QString used, free;
        QString portText; // the port's reason when the link failed during the reading
    };
    static SpaceReading ReadSpace(const QString& model, int generation);
    // The free figure the printer gave in a reading; none when it gave no number.
    static std::optional<qint64> FreeFigure(const SpaceReading& r);
    // The box text when a reading holds no free figure: why, and that nothing was sent.
    static QString FreeUnreadText(const SpaceReading& r);
    // The figures into the labels and gPrinterFreeBytes (boxes for what is no
    // figure); true when the labels were updated.
    bool ShowSpace(const SpaceReading& r);
    // The words of the storage queries (for a worker: read on the window's thread).
    QString Model() const { return model(); }
    void GetPPl();
    void FillFileTypeList();
    void InitFileTypeDefault(bool refresh);
    void UpdateFileTypeControls();
    void cmbFileTypeChange() { UpdateFileTypeControls(); }
    void InitTemplateEnable();
    void ComboBox2Change();
    void HideCapacityLabels();
    static void PadTo4Digits(const QString& text, QString& out) { ::PadTo4Digits(text, out); }

    // Stored pictures.
    void DoActive_Bitmap(QObject* sender);
    // btnGetAllImage: the listing on a worker, into lsbImage.
    void GetImage(QObject* button);
    // The picture listing in the form the model and language call for, on
    // the open port of a job's worker; and its display (ImageListRead). A
    // listing that did not come whole keeps the list and, when `tell`, says
    // why in a box.
    struct PictureRead {
        PictureForm form = PictureForm::Packet;
        ListingAnswer answer;
        PictureListing listing;
    };
    struct PictureQuery {
        PictureForm form = PictureForm::Packet;
        bool allFiles = false;
        DplBytes dpl;
    };
    PictureQuery CurrentPictureQuery() const;
    static PictureRead ReadPictures(const PictureQuery& q);
    void ShowPictures(const PictureRead& r, bool tell = true);

    // Stored fonts.
    void btnGetAllFontClick();
    // The font listing (the DPL one for the DPL models in DPL, else "fonts"),
    // on the open port of a job's worker; and its display (FontListRead).
    struct FontQuery {
        bool dpl = false; // the DPL listing
        DplBytes dplBytes;
    };
    struct FontRead {
        FontQuery query;
        ListingAnswer answer;
    };
    FontQuery CurrentFontQuery() const;
    static FontRead ReadFonts(const FontQuery& q);
    void ShowFonts(const FontRead& r, bool tell = true);
    void DoActive_Fonts(QObject* sender);
    void DeleteFontByStandard(QObject* sender);
    void DeleteAllFontByStandard(QObject* sender);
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
    // Listings on the open port of a job's worker, and their display (a
    // listing that did not come whole keeps the list and says why).
    static ListingAnswer ReadTemplates();
    void ShowTemplates(const ListingAnswer& answer);
    struct AutoQuery {
        bool switchIsText = true;
        uint8_t access = 0;
        QString onValue;
    };
    struct AutoRead {
        ListingAnswer list;
        bool switchRead = false; // the switch answered with a value it can hold
        bool on = false;
    };
    AutoQuery CurrentAutoQuery() const;
    static AutoRead ReadAutoTemplates(const AutoQuery& q);
    void ShowAutoTemplates(const AutoRead& r);
    static ListingAnswer ReadCsvFiles();
    void ShowCsvFiles(const ListingAnswer& answer);
    // The buttons' operations on a worker: sender is the button, which cancels them.
    void ListTemplates(QObject* sender);
    void ListAutoTemplates(QObject* sender);
    void DeleteSelectedTemplate(QObject* sender);
    void DeleteAllTemplates(QObject* sender);
    void PrintTemplate(QObject* sender);
    void PrintAutoTemplate(QObject* sender);
    void DeleteSelectedAutoTemplate(QObject* sender);
    void ToggleAutoformSwitch(QObject* sender);
    // A job of the page is running (its button cancels it).
    bool Busy() const { return m_task->running(); }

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
    // Runs work on the page's worker with the current port open (a port that
    // does not open is told once the port is given back), and closes it at the
    // end (after the network printers' pause when delayedClose).
    bool onPort(QObject* sender, std::function<void(const PortStage&)> work, std::function<void()> done = {},
                bool delayedClose = false);
    // The storage figures read on the worker and shown after.
    void spaceLater(const PortStage& c, const QString& model, int generation);
    void printPicture(QObject* sender, PictureForm form, const QString& name);
    void deletePicture(QObject* sender, PictureForm form, int row, const QString& name);
    void deleteAllPictures(QObject* sender, PictureForm form);
    static bool deleteOnPort(const QByteArray& kind, const QString& name, bool readAnswer);
    void fillFontRows(const QVector<FontRow>& rows);
    void fillTemplateList(QListWidget* list, const QString& answer);
    bool switchIsText() const;
    void printEntry(QObject* sender, const QByteArray& kind, QListWidget* list);
    void deleteEntry(QObject* sender, const QByteArray& kind, QListWidget* list);
    // Removes the entry of a job: at its row still, else the first of that text.
    static void removeEntry(QListWidget* list, int row, const QString& text);

    MainWindowContext& m_w;
    QHash<QString, QWidget*> m_pages; // the page panels by name, found once
    PortTask* m_task;
    TransferStarters* m_starters = nullptr;
};
