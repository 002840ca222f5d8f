// The second settings page on the window: its rows, values put back, writer
// and the print-height button.
#include "app/MainWindowContext.h"
#include "app/mdlGlobalVar.h"
#include "app/mdlQarnVar.h"
#include "core/Notifier.h"
#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PortHolder.h"
#include "printer/PortJob.h"
#include "printer/mdlDevPrt.h"
#include "settings/PageContract.h"
#include "settings/SecondPage.h"
#include "settings/SettingsPages.h"
#include "settings/ValueChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// connectPage2 and page2Form both walk these name lists, so an edit left out here is neither
// followed as known nor handed to the writer in Page2Form::texts. The names are looked up as
// QLineEdit.
const char* const kPage2Edits[] = {
    "txtl2Density",     "txt2BuzzerVolume",        "txt2HorizontalOffset", "txt2VerticalOffset",
    "txt2PageWidth",    "txt2PaperHeight",         "txt2PrintHeight",      "txtRFIDMilleage",
    "txtQRCodeYOffset", "txtBlackMarkDetectDepth", "txtLabelDetectDepth",  "txt2HeatTime"};
// For these the writer gets the current text, not the index, so a combo with nothing selected
// normally hands over an empty string.
const char* const kPage2Combos[] = {"cmbPrintMode",
                                    "cmbRiband",
                                    "cmbDetectionSwitch",
                                    "cmbCustomerCode",
                                    "cmblRepeatLastLabel",
                                    "cmbRotation",
                                    "cmbConnectType",
                                    "cmbCutterRetreat",
                                    "cmbPositioningMode",
                                    "cmbLabelSwitch",
                                    "cmbQRCodeVersion",
                                    "cmb_sensor_gear",
                                    "cmb_learn_threshold_level"};
// These are read by page2Form even though LayoutParamRow keeps the flag of a row hidden; their
// checked state still tells the writer what to send.
const char* const kPage2Flags[] = {"chkPrintMode", "chkRiband", "CheckBox1",  "CheckBox2",  "CheckBox3",
                                   "CheckBox4",    "CheckBox5", "CheckBox10", "CheckBox11", "CheckBox13"};

// Refills the combo with the numbers 0 to last, both included: a last of 14 gives 15 entries, a
// last of 3 gives 4.
void setItems(QComboBox* combo, int last) {
    combo->clear();
    for (int i = 0; i <= last; ++i)
        combo->addItem(QString::number(i));
    // Qt selects the first entry when a list is added to an empty combo box. Without this reset an
    // unread field would look as if it held 0.
    combo->setCurrentIndex(-1);
}

} // namespace

// Only the controls in Page2UnflaggedControls are followed; the others have a read/write flag that
// decides whether they are sent.
void SettingsPages::connectPage2() {
    // A value without a flag counts as known once read or changed by the user.
    for (const char* name : kPage2Combos) {
        const QString n = QString::fromLatin1(name);
        if (!Page2UnflaggedControls().contains(n)) continue;
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling a combo while the page is laid out does not mark it as known.
        connect(c<QComboBox>(name), &QComboBox::activated, this, [this, n] { m_page2Known.insert(n); });
    }
    for (const char* name : kPage2Edits) {
        const QString n = QString::fromLatin1(name);
        if (!Page2UnflaggedControls().contains(n)) continue;
        // Unlike activated above, textChanged also follows a setText from code, so a text put in
        // by the program counts as known too.
        connect(c<QLineEdit>(name), &QLineEdit::textChanged, this, [this, n] { m_page2Known.insert(n); });
    }
    connect(c<QPushButton>("page2BtnHeight"), &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20240701_160116"), [this] { page2HeightSet(); }); });
}

// Lays the page out anew for the current model: everything on the tab is hidden, then the rows
// from SecondPageLayout are placed and shown one by one. The lists are refilled on the way, so a
// combo loses its earlier selection.
void SettingsPages::BuildBasicSettings2Page() {
    QWidget* tab = c<QWidget>("tabComSet2");
    for (QWidget* w : tab->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->hide();
    // LayoutParamRow counts upwards from here, so a second layout without this reset would
    // continue below the rows of the first.
    m_page2Row = 0;
    // Values known for the previous layout may belong to another model. Once forgotten, the fields
    // without a flag stay out of the write plan until they are read or changed again.
    m_page2Known.clear();
    const SettingsContext sc = Context();
    const Page2Layout layout = SecondPageLayout(sc);
    for (const auto& [label, key] : layout.labelTexts)
        m_w.control<QLabel>(label)->setText(text(key));
    if (layout.fillQrVersions) setItems(c<QComboBox>("cmbQRCodeVersion"), 14);
    if (layout.fillLearnLevels) setItems(c<QComboBox>("cmb_learn_threshold_level"), 3);
    if (gQarnVar) {
        TValueLists& v = gQarnVar->Values;
        if (layout.fillSensorGear) {
            // The list is rebuilt before the combo copies it; the other way round the combo would
            // show the entries of the earlier fill.
            v.FillSensorGearList(v.List(TValueLists::SensorGear));
            TValueLists::FillComboFromList(c<QComboBox>("cmb_sensor_gear"), v.List(TValueLists::SensorGear));
        }
        // The repeat-label choices follow the language only.
        v.FillRepeatLastLabelList(v.List(TValueLists::RepeatLastLabel));
        TValueLists::FillComboFromList(c<QComboBox>("cmblRepeatLastLabel"),
                                       v.List(TValueLists::RepeatLastLabel));
    }
    for (const QStringList& row : layout.rows) {
        QList<QWidget*> controls;
        for (const QString& name : row)
            controls << m_w.control<QWidget>(name);
        LayoutParamRow(controls);
    }
    m_page2Rows = m_page2Row;
    c<QLabel>("tipPositioningMode")->resize(10, c<QLabel>("tipPositioningMode")->height());
}

// Places one row, with the flag at index 0 and the other controls to its right. The counter is
// raised first because Page2RowTop counts rows from 1.
void SettingsPages::LayoutParamRow(const QList<QWidget*>& row) {
    ++m_page2Row;
    for (int i = 0; i < row.size(); ++i) {
        QWidget* w = row[i];
        w->move(Page2RowLeft(i), Page2RowTop(m_page2Row));
        // The flag is moved into place but stays hidden.
        w->setVisible(i != 0);
    }
}

void SettingsPages::FillCustomerCodeCombo() {
    if (gQarnVar)
        TValueLists::FillComboFromList(c<QComboBox>("cmbCustomerCode"),
                                       gQarnVar->Values.List(TValueLists::CustomerCode));
}

// Splits the read in two: the printer is asked here, and the returned closure puts the values into
// the controls later. The closure holds its own copy of the values, so it does not depend on this
// call's locals.
PageRead SettingsPages::readPage2(const SettingsContext& ctx, ReadTally& tally) {
    const Page2Values v = ReadPage2Values(ctx, tally);
    return PageRead{v.result, {}, [this, v] { ApplyPage2Values(v); }};
}

// Touches only the controls named in the two hashes; a field that was not read keeps what it shows
// and is not marked as known.
void SettingsPages::ApplyPage2Values(const Page2Values& v) {
    for (auto it = v.texts.cbegin(); it != v.texts.cend(); ++it) {
        m_w.control<QLineEdit>(it.key())->setText(it.value());
        m_page2Known.insert(it.key());
    }
    for (auto it = v.selects.cbegin(); it != v.selects.cend(); ++it) {
        QComboBox* combo = m_w.control<QComboBox>(it.key());
        // An empty text clears the selection, and so does a text the combo lacks, because findText
        // then returns -1. Either way the control counts as known.
        combo->setCurrentIndex(it.value().isEmpty() ? -1 : combo->findText(it.value()));
        m_page2Known.insert(it.key());
    }
}

// Takes the controls by name whether or not the model's layout shows them; leaving out what does
// not apply is up to Page2WritePlan.
Page2Form SettingsPages::page2Form() const {
    Page2Form f;
    for (const char* name : kPage2Edits)
        f.texts.insert(QString::fromLatin1(name), c<QLineEdit>(name)->text());
    for (const char* name : kPage2Combos)
        f.texts.insert(QString::fromLatin1(name), c<QComboBox>(name)->currentText());
    for (const char* name : kPage2Flags)
        f.flags.insert(QString::fromLatin1(name), c<QCheckBox>(name)->isChecked());
    f.known = m_page2Known;
    return f;
}

void SettingsPages::WritePage2() {
    WriteTally tally;
    WritePage2(tally);
}

WirePlan SettingsPages::Page2Plan() const {
    return Page2WritePlan(page2Form(), Context());
}

void SettingsPages::WritePage2(WriteTally& tally) {
    SendWirePlan(Page2Plan(), tally);
}

// Works in three stages: build the plan, check the typed height, then hand the port work to a job.
// The first two end with a message and without touching the port.
void SettingsPages::page2HeightSet() {
    // Refused at once while a job holds the port, before anything is checked.
    if (RefuseWhilePortHeld()) return;
    // The generation known now decides, so a printer learned after the layout counts.
    const SettingsContext ctx = Context();
    const QString caption = ctx.caption(QStringLiteral("lbl2PrintHeight"));
    WirePlan plan;
    try {
        plan = Page2HeightPlan(c<QLineEdit>("txt2PrintHeight")->text(),
                               c<QCheckBox>("CheckBox11")->isChecked(), ctx);
    } catch (...) {
        showInfo(text(QStringLiteral("Lang_Word_BreakDown")) + " " +
                 CurrentExceptionText(std::current_exception()) + " (ERRNO:20200303_100101)");
        return;
    }
    const QString notWritten = caption + text(QStringLiteral("_Err_WriteData"));
    // An empty plan means that no frame would go out, which is reported as a failed write instead
    // of opening the port for nothing.
    if (plan.empty()) return ShowBox(MsgIcon::Error, gErrTitle, notWritten);
    // A height that would go out must lie in its range, refused before the port opens.
    const QString typed = c<QLineEdit>("txt2PrintHeight")->text();
    // The range is checked only where the context gives one and it is marked to clamp; otherwise
    // the typed text passes on as it is.
    if (const std::optional<ClampRange> range = ClampRangeFor(QStringLiteral("txt2PrintHeight"), ctx);
        range && range->clamp && !InRange(typed, *range))
        return showInfo(RangeRefusal(ctx, caption, *range));
    TDevPrt* dev = gQarnVar ? gQarnVar->DevPrt : nullptr;
    // The device is tested first so that begin is not called without one; a job begun here and
    // then dropped would have nobody to end it.
    if (!dev || !m_portJob->begin()) return;
    showJobPanel(false); // a write is not broken off half way
    struct Run {
        QString error, breakDown;
        WriteTally tally;
    };
    // The port closure and the closing closure both hold this result, so it outlives this method,
    // which returns once the job is handed over.
    auto run = std::make_shared<Run>();
    m_portJob->run(
        QStringLiteral("20240801_460207"),
        [run, dev, plan](const PortStage&) {
            try {
                // The open box is the device object's own text.
                if (!dev->OpenPortEx(run->error, false)) return;
                SendWirePlan(plan, run->tally);
                dev->ClosePort(false);
            } catch (...) {
                // The port is closed here as well, since an exception skips the close after the
                // sending.
                dev->ClosePort(false);
                run->breakDown = CurrentExceptionText(std::current_exception());
            }
        },
        [this, run, notWritten] {
            // The order matters: a port that did not open or an exception comes first, then frames
            // that failed, and success is shown only when neither applies.
            if (endPageJobFailed(run->error, run->breakDown)) return;
            if (!run->tally.clean()) return ShowBox(MsgIcon::Error, gErrTitle, writeReport(run->tally));
            showInfo(text(QStringLiteral("Lang_Word_Set")) + text(QStringLiteral("Lang_Word_Success")) +
                     text(QStringLiteral("Lang_Word_Exclamation")));
        });
}
