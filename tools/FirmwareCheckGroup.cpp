/*
 * Connects two buttons of the main window to the firmware checks and shows the outcome in its text
 * boxes. One button opens the version-check dialog; the other fills a FirmwareCheckPlace with
 * callbacks that write to the boxes and hands it to m_run, which calls them as results arrive.
 * OfferLookup() switches the second button, the latest-version box and the note together, so the
 * three agree.
 */
#include "tools/ToolJob.h"
#include "tools/FirmwareCheckGroup.h"

#include "app/MainWindowContext.h"
#include "app/mdlQarnVar.h"
#include "core/SlotGuard.h"
#include "printer/PortHolder.h"
#include "tools/FirmwareCheck.h"
#include "tools/PortStarters.h"
#include "tools/ToolServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FirmwareCheckGroup::FirmwareCheckGroup(MainWindowContext& context, QObject* parent)
    : QObject(parent), w(context) {
    m_check = w.control<QPushButton>(QStringLiteral("btnChkPrtFwVer"));
    m_latest = w.control<QLineEdit>(QStringLiteral("edtPFwLastOutVer"));
    m_note = w.control<QLineEdit>(QStringLiteral("txtSupport_PFwCurrVer"));
    m_note->setReadOnly(true);
    connect(w.control<QPushButton>(QStringLiteral("btnCheckPrtFwVer")), &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200819_172701"), [this] { btnCheckPrtFwVerClick(); }); });
    connect(m_check, &QPushButton::clicked, this,
            [this] { SlotGuard(QStringLiteral("20200819_165001"), [this] { btnChkPrtFwVerClick(); }); });
    // Built before the starters, because the test handed to them reads m_run.
    m_run = new FirmwareCheckRun(this, w.window, w.control<QLabel>(QStringLiteral("pnlWaiting")));
    // Greyed while another job holds the port.
    auto* starters = new PortStarters(this, [this] { return m_run->job().holdsPort(); });
    starters->add(m_check);
    starters->add(w.control<QPushButton>(QStringLiteral("btnCheckPrtFwVer")));
    // Nothing is offered until a model says so.
    OfferLookup(false);
}

void FirmwareCheckGroup::btnCheckPrtFwVerClick() {
    ShowVersionCheckDialog();
}

// The leading :: reaches the free function; without it this method would call itself without end.
void FirmwareCheckGroup::ShowVersionCheckDialog() {
    ::ShowVersionCheckDialog();
}

// The running test comes before the clear, so a second click does not blank a box the current
// check may already have filled.
void FirmwareCheckGroup::btnChkPrtFwVerClick() {
    if (m_run->running()) return;
    auto* current = w.control<QLineEdit>(QStringLiteral("edtPFwCurrVer"));
    auto* version = w.control<QLineEdit>(QStringLiteral("txtVersion"));
    current->clear();
    FirmwareCheckPlace place;
    place.printerName = FirmwareLookupName(gQarnVar ? gQarnVar->GetPrtDisplayName() : QString());
    place.lineKey = QStringLiteral("Lang_All_00210068_11");
    place.lookupTag = place.otherTag = QStringLiteral("ERRNO:20200819_165001,Msg:");
    // Captures the boxes themselves, which therefore have to outlive the run. A read without an
    // answer passes empty text and blanks both.
    place.showCurrent = [current, version](const QString& text) {
        current->setText(text);
        version->setText(text);
    };
    place.showLatest = [this](const QString& text) { m_latest->setText(text); };
    m_run->start(place);
}

void FirmwareCheckGroup::OfferLookup(bool granted) {
    // The casts give the list one element type, as a button and a line edit pointer have none in
    // common to deduce.
    for (QWidget* c : {static_cast<QWidget*>(m_check), static_cast<QWidget*>(m_latest)}) {
        c->setVisible(granted);
        c->setEnabled(granted);
    }
    m_note->setText(
        ToolText(granted ? QStringLiteral("Lang_All_00010024_11") : QStringLiteral("Lang_All_00010023_11")));
}

void FirmwareCheckGroup::HideLookup() {
    // Not offered here whatever the grant: the note says so too.
    OfferLookup(false);
}

void FirmwareCheckGroup::SetLatestText(const QString& text) {
    m_latest->setText(text);
}

void FirmwareCheckGroup::AppendLatestText(const QString& text) {
    m_latest->setText(m_latest->text() + text);
}
