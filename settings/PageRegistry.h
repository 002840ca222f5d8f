#pragma once
// The parameter pages as the read-all pass, the write-all pass and the group
// Read and Set buttons see them: each page's model rules, how its reader's
// result counts and its reader and writer. The page issues plug their reader
// and writer in; a page without them is skipped.
#include "settings/WirePlan.h"

#include <QString>
#include <functional>
#include <vector>

struct SettingsContext;
class ReadTally;

// What a reader found: its result, a description for the debug box, and the
// step that puts the values on the page (run on the window's thread).
struct PageRead {
    int result = -1; // -1 every field read, 0 at least one failed
    QString description;
    std::function<void()> apply;
};

struct SettingsPage {
    enum class Counts {
        Fails,       // a failed read fails the pass
        NotExamined, // its failure lines show only when another page failed
    };
    QString name;
    QString tab;   // the tab whose caption names the page in the write report
    int group = 0; // its Read/Set buttons: 1 to 10, 0 for none
    Counts counts = Counts::Fails;
    bool groupShowsFailures = true;
    std::function<bool(const SettingsContext&)> inReadPass, inWritePass, groupReads, groupWrites;
    // The reader works on the open port and touches no control; the writer
    // takes the page's values on the window's thread into what goes out.
    std::function<PageRead(const SettingsContext&, ReadTally&)> read;
    std::function<WirePlan()> write;
};

class PageRegistry {
public:
    PageRegistry(); // the eleven pages with their rules, no readers or writers yet

    // In the read pass's order: main, second, DPL, serial, Bluetooth, Ethernet,
    // IPv6, Wi-Fi, ZPL, code page, serial number.
    const std::vector<SettingsPage>& readOrder() const { return m_pages; }
    // In the write pass's order: main, second, ZPL, DPL, serial, Bluetooth,
    // Ethernet, IPv6, Wi-Fi, code page, serial number.
    std::vector<const SettingsPage*> writeOrder() const;
    const SettingsPage* group(int number) const;
    SettingsPage* page(const QString& name);

    void installReader(const QString& name, std::function<PageRead(const SettingsContext&, ReadTally&)> read);
    void installWriter(const QString& name, std::function<WirePlan()> write);

private:
    std::vector<SettingsPage> m_pages;
};
