/*
 * Builds the rows for the window-stall bench, each a title, the printer modes it applies to and a
 * setup function that returns a Run. Building the list touches no global and no printer; that
 * happens when a setup is called. A setup picks the model, seeds files and widgets, then hands
 * back closures to start, to poll for the end and to cancel. Page rows go through pagesRun and
 * frame rows mostly through frameRun, while the font library and the serial line fill their Run
 * themselves. The closures hold raw pointers to buttons, so Run.keep must own the object behind
 * them.
 */
#include "StallTransferOps.h"

#include "TransferPageForms.h"

#include "app/DplControlCodes.h"
#include "app/ProtocolGeneration.h"
#include "catalog/mdlConst_PrtName.h"
#include "catalog/mdlFtnTable.h"
#include "core/DebugLog.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"
#include "transfer/DownloadPages.h"
#include "transfer/FilesPage.h"
#include "transfer/FrameDownAutoTempFile.h"
#include "transfer/FrameDownFonts.h"
#include "transfer/TfraDownFontLib.h"
#include "transfer/TransferState.h"
#include "transfer/TransferWorker.h"

#include "ui_FrameDownAutoTempFile.h"
#include "ui_FrameDownFonts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using stall::Context;
using stall::Operation;
using stall::Printer;
using stall::Run;

bool inRole(const char* role, const QString& model) {
    return ModelInList(model, LocalModelList(QString::fromLatin1(role)));
}

// Merges the models of the catalog's local roles, drops duplicates and sorts, so the choice
// doesn't depend on the order of the roles: lists "B, A" and "B" give "A, B", and "A" is tried
// first. The result is an empty string when no model fits.
QString firstModel(const std::function<bool(const QString&)>& fits) {
    QStringList all;
    for (const QString& role : ModelCatalog::instance().localRoles())
        all += ListModels(LocalModelList(role));
    all.removeDuplicates();
    all.sort();
    for (const QString& m : all)
        if (fits(m)) return m;
    return {};
}

// These are globals shared by the rows, so a setup sets them anew and doesn't rely on what the row
// before it left.
void useModel(const QString& model, const char* language) {
    gFtnModel.set(model);
    gPrinterLanguage = QString::fromLatin1(language);
    ProtocolGen = 2;
}

// Creates or overwrites the file and returns its path, also when it can't be opened. A size of 0
// gives an empty file.
QString writeFile(const Context& c, const QString& name, qint64 size) {
    const QString path = c.folder + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return path;
    QByteArray chunk(1 << 20, '\0');
    // The bytes run 7, 38, 69 and so on, and wrap at 256, so byte 9 is 286 & 255 = 30. The pattern
    // repeats after 256 bytes and takes in every byte value.
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 31 + 7) & 0xFF);
    // The last piece is cut to what is left: 16 KiB is one write of 16384 bytes, after which left
    // is negative and the loop ends. 200 MiB takes 200 full pieces, so the file is never held in
    // memory whole.
    for (qint64 left = size; left > 0; left -= chunk.size())
        f.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    return path;
}

bool portFree() {
    return !PortHolder::instance().held();
}

// The transfer pages of the main window on a plain widget.
struct Pages {
    TransferPageForms forms;
    FilesPage* files = nullptr;
    DownloadPages* pages = nullptr;
    // The forms must be built before the two controllers, which receive the context and root
    // widget that buildForms fills. The combo boxes get their entries here, with index 1 chosen in
    // both: a template as file type and flash as font memory. A row that needs another choice
    // changes it afterwards. The DPL control codes are shared state and are reset so that an
    // earlier row's codes don't carry over.
    Pages() {
        forms.buildForms();
        files = new FilesPage(forms.ctx, forms.root.get());
        pages = new DownloadPages(forms.ctx, *files, forms.root.get());
        forms.files.cmbFileType->addItems({"Picture", "Template", "Automatic template"});
        forms.files.cmbFileType->setCurrentIndex(1);
        forms.font.cmbFontID->addItems({files->FontMemRamText(), files->FontMemFlashText()});
        forms.font.cmbFontID->setCurrentIndex(1);
        DplControlCodes() = {};
    }
    // The body of a destructor runs before the members go, so the transfer is stopped while the
    // forms and their widgets still exist.
    ~Pages() { pages->Stop(); }
    bool idle() const { return !pages->Running() && !files->Busy() && portFree(); }
};

// A run on the pages: the click on `button`; done once the pages and the port are free again.
Run pagesRun(std::shared_ptr<Pages> p, QAbstractButton* button) {
    Run r;
    r.start = [button] { button->click(); };
    r.done = [p] { return p->idle(); };
    // Cancelling is a second click on the button that started the run. The plain pointer stays
    // valid because both done and keep hold the pages.
    r.cancel = [button] { button->click(); };
    r.keep = p;
    return r;
}

// The counterpart of pagesRun for a frame that carries its own form and answers Running() itself.
// The port is asked as well, so a run whose frame has stopped but whose port is still held is not
// yet done.
template <class Frame> Run frameRun(std::shared_ptr<Frame> f, QAbstractButton* button) {
    Run r;
    r.start = [button] { button->click(); };
    r.done = [f] { return !f->Running() && portFree(); };
    r.cancel = [button] { button->click(); };
    r.keep = f;
    return r;
}

QString keyedAutoTempModel() {
    return ModelCatalog::instance().constant(QStringLiteral("TypedAutoTemp"));
}

} // namespace

// A serial line that takes 4 KiB every 200 ms: a socat pseudo-terminal pair,
// COM7 mapped to one end, the other read at that pace. The transfer writes
// 1 MiB in one piece and is cancelled after a second: the write hears the stop
// between its pieces, the window never waits, and the job ends soon after.
struct SlowSerialLine {
    QProcess socat;
    QString near, far;
    std::thread reader;
    std::atomic<bool> stop{false};
    TransferWorker worker;
    bool ended = false;
    QString savedPort;
    // The order matters. The worker is stopped first, while the far end is still being read, and
    // then the reader is told to stop and joined, which can take one sleep of 200 ms. Destroying a
    // thread that is still joinable would end the program. After that socat can go, and the folder
    // override and port string are put back for the next row.
    ~SlowSerialLine() {
        worker.StopAndWait();
        stop = true;
        if (reader.joinable()) reader.join();
        socat.kill();
        socat.waitForFinished(5000);
        SetAppFolderOverride({});
        gPortString = savedPort;
    }
};

Run slowSerialWrite(Context& c) {
    auto line = std::make_shared<SlowSerialLine>();
    // Taken before the port string is replaced below, since the destructor writes this value back.
    line->savedPort = gPortString.get();
    line->near = c.folder + "/ttyNear";
    line->far = c.folder + "/ttyFar";
    line->socat.start("socat", {"pty,raw,echo=0,link=" + line->near, "pty,raw,echo=0,link=" + line->far});
    QElapsedTimer clock;
    clock.start();
    // socat makes the two links some time after it starts, so they are polled every 10 ms for at
    // most 20 s. The reader opens the far link by name and needs it to exist by then.
    while (!(QFileInfo::exists(line->near) && QFileInfo::exists(line->far)) && clock.elapsed() < 20000)
        QThread::msleep(10);
    QFile map(c.folder + "/" + kComPortMapFile);
    if (map.open(QIODevice::WriteOnly))
        map.write(QStringLiteral("[ComPorts]\nCOM7=%1\n").arg(line->near).toUtf8());
    map.close();
    // The map file is written and closed before the override points the program at its folder, and
    // the port string then names COM7 instead of the terminal's path.
    SetAppFolderOverride(c.folder);
    gPortString = QStringLiteral("COM7,115200");
    // The thread gets a plain pointer. A shared one would keep the line alive from inside its own
    // thread, and the destructor that stops the thread would never run.
    line->reader = std::thread([line = line.get()] {
        const int fd =
            ::open(line->far.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        termios tio{};
        tcgetattr(fd, &tio);
        // In line mode a read would wait for a newline, and the payload of 'R' bytes has none. Raw
        // mode hands over bytes as they arrive.
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        char buf[4096];
        while (!line->stop) {
            // The open is non-blocking, so an empty line returns at once and the loop gets to look
            // at stop. The count is not needed: the bytes are dropped. At 4096 bytes per 200 ms, 1
            // MiB needs 256 reads, about 51 s, so the cancel after 1 s falls well inside the
            // write.
            [[maybe_unused]] const ssize_t n = ::read(fd, buf, sizeof buf);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ::close(fd);
    });
    // The lambda is stored with the worker, which the line owns, so it too takes a plain pointer;
    // a shared one would form a cycle and the line would never be freed.
    QObject::connect(&line->worker, &TransferWorker::finished, &line->worker,
                     [line = line.get()](TransferOutcome, const QString&) { line->ended = true; });
    TransferJob job;
    job.format = TransferJob::Format::Raw;
    job.state.gXferData.SetBytes(QByteArray(1 << 20, 'R'));
    job.state.gXferFileName = QStringLiteral("stream.bin");
    // The block size equals the data size of 1,048,576 bytes, so the data makes up a single block.
    job.state.gXferBlockSize = 1 << 20;
    job.finishWait = false;
    job.texts = XferTexts::Load();
    Run r;
    // The lambda is mutable because it moves its own copy of the job into the worker. It can
    // therefore start the transfer once; a second call would pass a job already moved from.
    r.start = [line, job]() mutable { line->worker.Start(std::move(job)); };
    r.done = [line] { return line->ended && portFree(); };
    // There is no button in this row: start and cancel go straight to the worker, and done waits
    // for its finished signal as well as the free port.
    r.cancel = [line] { line->worker.Cancel(); };
    r.cancelAfterMs = 1000;
    r.cancelGoalMs = 1000;
    r.keep = line;
    return r;
}

QList<Operation> TransferStallOperations() {
    QList<Operation> ops;
    const QList<Printer> all{Printer::Silent, Printer::Slow, Printer::Fast};

    ops.push_back({"picture in ZPL, 1248 x 1800 dots (Files)", all, [](Context& c) {
                       useModel(firstModel([](const QString& m) {
                                    return inRole("ImageZplModels", m) && !inRole("ImageGrfExemptModels", m);
                                }),
                                "zpl");
                       // The limit is set to the picture's own width of 1248 dots.
                       gMaxImageWidthDots = 1248;
                       QImage img(1248, 1800, QImage::Format_RGB32);
                       img.fill(Qt::white);
                       // Sets one black dot per row, 7 dots further right each time and wrapping
                       // at the width: row 178 has it at 1246, row 179 at 1253 - 1248 = 5. The
                       // picture is thus not blank, and neighbouring rows differ.
                       for (int y = 0; y < 1800; ++y)
                           img.setPixel((y * 7) % 1248, y, qRgb(0, 0, 0));
                       const QString png = c.folder + "/photo.png";
                       img.save(png);
                       auto p = std::make_shared<Pages>();
                       // Index 0 is the picture entry; Pages starts with the template entry, which
                       // the template row below leaves as it is.
                       p->forms.files.cmbFileType->setCurrentIndex(0);
                       p->forms.files.txtFilePath->setText(png);
                       return pagesRun(p, p->forms.files.btnDLFile);
                   }});
    ops.push_back({"template download, 16 KiB (Files)", all, [](Context& c) {
                       useModel(firstModel([](const QString& m) { return !inRole("PictureLanguage", m); }),
                                "zpl");
                       c.printer.setCapacity(64u << 20);
                       auto p = std::make_shared<Pages>();
                       p->forms.files.txtFilePath->setText(writeFile(c, "Label1.prn", 16 * 1024));
                       return pagesRun(p, p->forms.files.btnDLFile);
                   }});
    ops.push_back({"DPL font stream, 16 KiB (Font)", all, [](Context& c) {
                       // The model must be in the first role and outside the second; being in
                       // DplFont alone is not enough for this row.
                       useModel(firstModel([](const QString& m) {
                                    return inRole("DplFont", m) && !inRole("FontDplModels", m);
                                }),
                                "dpl");
                       c.printer.setCapacity(64u << 20);
                       auto p = std::make_shared<Pages>();
                       p->forms.font.txtFilePath_F->setText(writeFile(c, "arial.ttf", 16 * 1024));
                       return pagesRun(p, p->forms.font.btnDLFont);
                   }});
    ops.push_back({"stored pictures: list (Files)", all, [](Context& c) {
                       useModel(firstModel([](const QString& m) { return inRole("ImageZplModels", m); }),
                                "zpl");
                       c.printer.storeFile("bitmaps", "A.GRF", QByteArray(100, 'x'));
                       auto p = std::make_shared<Pages>();
                       return pagesRun(p, p->forms.files.btnGetAllImage);
                   }});
    ops.push_back({"stored pictures: delete all of 3 (Files)", all, [](Context& c) {
                       useModel(firstModel([](const QString& m) { return !inRole("PictureLanguage", m); }),
                                "");
                       auto p = std::make_shared<Pages>();
                       // The names go into the printer's store and into the list widget, so the
                       // row can delete at once without a listing run first.
                       for (const char* n : {"A.BMP", "B.BMP", "C.BMP"}) {
                           c.printer.storeFile("bitmaps", n, QByteArray(100, 'x'));
                           p->forms.files.lsbImage->addItem(QString::fromLatin1(n));
                       }
                       return pagesRun(p, p->forms.files.btnDelAllImage);
                   }});
    ops.push_back({"fonts: delete all of 3 (Font)", all, [](Context& c) {
                       useModel(firstModel([](const QString& m) { return inRole("PictureOnly", m); }), "zpl");
                       auto p = std::make_shared<Pages>();
                       // The printer's copy carries the prefix "E_" while the row in the tree
                       // doesn't: "E_A.TTF" is stored and "A.TTF" is shown, next to the flash text
                       // in the first column. The tree owns the items added to it.
                       for (const char* n : {"A.TTF", "B.TTF", "C.TTF"}) {
                           c.printer.storeFile("fonts", QByteArray("E_") + n, QByteArray(100, 'x'));
                           p->forms.font.lvFonts->addTopLevelItem(
                               new QTreeWidgetItem(QStringList{p->files->FontMemFlashText(), n}));
                       }
                       return pagesRun(p, p->forms.font.btnDeleteAllFont);
                   }});
    ops.push_back({"PDF store: list (PDF)", all, [](Context& c) {
                       useModel(firstModel([](const QString& m) { return !inRole("PictureLanguage", m); }),
                                "zpl");
                       c.printer.storeFile("application", "A.PDF", "1");
                       auto p = std::make_shared<Pages>();
                       return pagesRun(p, p->forms.pdf.btnGetPDF);
                   }});
    ops.push_back({"automatic templates: list (frame)", all, [](Context& c) {
                       useModel(keyedAutoTempModel(), "zpl");
                       c.printer.storeFile("autoform", "A.prn", QByteArray(10, 'x'));
                       auto f = std::make_shared<TfraDownAutoTempFile>();
                       return frameRun(f, f->ui->btnGetAutoTmp);
                   }});
    ops.push_back({"automatic templates: delete 5, OK waits (frame)", all, [](Context& c) {
                       useModel(keyedAutoTempModel(), "zpl");
                       auto f = std::make_shared<TfraDownAutoTempFile>();
                       for (const char* n : {"A.prn", "B.prn", "C.prn", "D.prn", "E.prn"}) {
                           c.printer.storeFile("autoform", n, QByteArray(10, 'x'));
                           f->ui->lsbAutoTmp->addItem(QString::fromLatin1(n));
                       }
                       return frameRun(f, f->ui->btnDelAllTmp);
                   }});
    ops.push_back({"automatic templates: switch on, OK wait (frame)", all, [](Context& c) {
                       useModel(keyedAutoTempModel(), "zpl");
                       c.printer.setAutoformSwitchAnswer(true);
                       auto f = std::make_shared<TfraDownAutoTempFile>();
                       // A.prn exists just as a list entry in this row; nothing is stored on the
                       // printer. Adding an item doesn't make it current, so row 0 is set as well.
                       f->ui->lsbAutoTmp->addItem("A.prn");
                       f->ui->lsbAutoTmp->setCurrentRow(0);
                       return frameRun(f, f->ui->btnSwitchAutoform);
                   }});
    ops.push_back({"automatic templates: download 16 KiB (frame)", all, [](Context& c) {
                       useModel(keyedAutoTempModel(), "zpl");
                       auto f = std::make_shared<TfraDownAutoTempFile>();
                       // A name of its own in each mode: the printer keeps what the last run stored.
                       f->ui->txtFilePath->setText(
                           writeFile(c, QStringLiteral("new%1.prn").arg(int(c.mode)), 16 * 1024));
                       return frameRun(f, f->ui->btnDLFile);
                   }});
    ops.push_back({"font frame: delete all of 3 (frame)", all, [](Context& c) {
                       // The test accepts every model, so this is the first one in sorted order.
                       useModel(firstModel([](const QString&) { return true; }), "zpl");
                       auto f = std::make_shared<TfraDownFonts>();
                       for (const char* n : {"A.TTF", "B.TTF", "C.TTF"}) {
                           c.printer.storeFile("fonts", QByteArray("E_") + n, QByteArray(10, 'x'));
                           f->ui->lvFonts->addTopLevelItem(
                               new QTreeWidgetItem(QStringList{f->ui->cmbFontID->itemText(0), n}));
                       }
                       return frameRun(f, f->ui->btnDeleteAllFont);
                   }});
    ops.push_back({"font frame: list and figures (frame)", all, [](Context& c) {
                       useModel(firstModel([](const QString&) { return true; }), "zpl");
                       c.printer.storeFile("fonts", "E_A.TTF", QByteArray(10, 'x'));
                       auto f = std::make_shared<TfraDownFonts>();
                       return frameRun(f, f->ui->btnGetAllFont);
                   }});
    ops.push_back({"font frame: download 16 KiB (frame)", all, [](Context& c) {
                       useModel(firstModel([](const QString&) { return true; }), "zpl");
                       c.printer.setCapacity(64u << 20);
                       auto f = std::make_shared<TfraDownFonts>();
                       f->ui->txtFilePath_F->setText(writeFile(c, "Sans.ttf", 16 * 1024));
                       return frameRun(f, f->ui->btnDLFont);
                   }});

    // The font library of 200 MB through its frame: whole against the fast
    // printer, cancelled after a while against the slow one.
    auto fontLibrary = [](int cancelAfterMs) {
        // The value is captured by copy because the returned setup is called long after
        // fontLibrary has returned.
        return [cancelAfterMs](Context& c) {
            // Keeps window, device and frame together for the length of the run. The frame has the
            // window as its parent and is deleted with it.
            struct Lib {
                QWidget window;
                TDevPrt device;
                TfraDownFontLib* frame = new TfraDownFontLib(&window);
            };
            auto lib = std::make_shared<Lib>();
            useModel(QStringLiteral("TES-533 T"), "zpl"); // the quick download's key alone
            lib->device.Handle = gPrinterHandle.load();
            lib->device.PortString = c.printer.portString();
            lib->device.LibReady = 1;
            lib->frame->Device = &lib->device;
            lib->frame->CreateProgressForm();
            // The controls are looked up by object name, so renaming one in the form makes
            // findChild return null here.
            lib->frame->findChild<QLineEdit*>(QStringLiteral("txtFileName"))
                ->setText(writeFile(c, "library.bin", 200ll << 20));
            QPushButton* button = lib->frame->findChild<QPushButton*>(QStringLiteral("btnDownload"));
            // Qt ignores click() on a disabled button, so it is enabled by hand before the run
            // starts.
            button->setEnabled(true);
            Run r;
            r.start = [button] { button->click(); };
            r.done = [lib] { return !lib->frame->Running() && portFree(); };
            r.cancel = [button] { button->click(); };
            // The slow printer gets 3000 ms whatever was passed in. The quick row passes 0, which
            // the silent and fast printers keep, and the Cancel row passes 2000 and is listed for
            // the fast printer alone.
            r.cancelAfterMs = c.mode == Printer::Slow ? 3000 : cancelAfterMs;
            r.keep = lib;
            return r;
        };
    };
    ops.push_back({"font library 200 MB, quick (frame)", all, fontLibrary(0)});
    ops.push_back({"font library 200 MB, Cancel after 2 s (frame)", {Printer::Fast}, fontLibrary(2000)});
    // slowSerialWrite never uses the simulated printer or the mode, so one mode is enough; more
    // would repeat the same run.
    ops.push_back({"1 MiB in one write, serial 4 KiB/200 ms, Cancel", {Printer::Fast}, slowSerialWrite});
    return ops;
}
