/*
 * The constructor builds a table of settings pages, each with four rules that decide from a
 * SettingsContext whether it takes part in the read pass, the write pass and the read or write of
 * its group. The rules are evaluated when called, so a change of model needs no new table. Readers
 * and writers are installed afterwards by page name. The pointers handed out refer to the
 * registry's own entries and must not outlive it.
 */
#include "settings/PageRegistry.h"

#include "catalog/mdlFtnTable.h"
#include "settings/SettingsContext.h"

namespace {

using C = SettingsPage::Counts;
using Rule = std::function<bool(const SettingsContext&)>;

Rule every() {
    return [](const SettingsContext&) { return true; };
}
// The lambda keeps the pointer and not the text, so role must stay valid as long as the rule does;
// a string literal does.
Rule notIn(const char* role) {
    return [role](const SettingsContext& c) { return !c.in(QString::fromLatin1(role)); };
}
Rule in(const char* role) {
    return [role](const SettingsContext& c) { return c.in(QString::fromLatin1(role)); };
}

} // namespace

PageRegistry::PageRegistry() {
    const Rule dpl = [](const SettingsContext& c) {
        return !c.has(QString::fromLatin1(FTNNo_GetParaDpl_SupportStyle__02_IsN)) &&
               !c.in(QStringLiteral("NoDplRead"));
    };
    const Rule serialRead = [](const SettingsContext& c) {
        return !c.has(QString::fromLatin1(FTNNo_GetPara_Comm_SupportStyle__02_IsN)) &&
               !c.in(SpRole::ParameterUnlock) && !c.in(QStringLiteral("NoSerialPage"));
    };
    // Independent of the dpl rule: a model with NoDplRead is left out of the write pass but can
    // still be written through its group.
    const Rule dplGroupWrite = [](const SettingsContext& c) {
        return !c.in(SpRole::ReducedSettings) && !c.in(SpRole::SerialNumber);
    };
    const Rule serialNoRead = [](const SettingsContext& c) {
        return c.factory && c.in(SpRole::SerialNumber);
    };
    // This goes by the text in comboText, where the read rule asks for the context's own role.
    const Rule serialNoWrite = [](const SettingsContext& c) {
        return c.factory && c.listHas(SpRole::SerialNumber, c.comboText);
    };
    const Rule never = [](const SettingsContext&) { return false; };
    auto add = [this](const char* name, const char* tab, int group, C counts, bool box, Rule read, Rule write,
                      Rule groupRead, Rule groupWrite) {
        SettingsPage p;
        p.name = QString::fromLatin1(name);
        p.tab = QString::fromLatin1(tab);
        p.group = group;
        p.counts = counts;
        p.groupShowsFailures = box;
        p.inReadPass = std::move(read);
        p.inWritePass = std::move(write);
        p.groupReads = std::move(groupRead);
        p.groupWrites = std::move(groupWrite);
        m_pages.push_back(std::move(p));
    };
    // ReducedSettings blocks reading this page, but not writing it.
    add("main", "tabComSet", 1, C::Fails, true, notIn(SpRole::ReducedSettings), every(),
        notIn(SpRole::ReducedSettings), every());
    add("page2", "tabComSet2", 2, C::Fails, true, in("SecondPage"), in("SecondPage"), in("SecondPage"),
        every());
    add("dpl", "tabDPL", 4, C::Fails, true, dpl, dpl, dpl, dplGroupWrite);
    add("serial", "tabRS232", 5, C::Fails, true, serialRead, notIn("NoSerialPage"), serialRead,
        notIn("NoSerialPage"));
    add("bluetooth", "tabBT", 6, C::NotExamined, false, notIn(SpRole::ReducedSettings),
        notIn(SpRole::ReducedSettings), notIn(SpRole::ReducedSettings), notIn(SpRole::ReducedSettings));
    add("ethernet", "tabNet", 7, C::Fails, true, every(), every(), every(), every());
    add("ipv6", "tabV6", 8, C::NotExamined, false, in("IPv6"), every(), in("IPv6"), every());
    add("wifi", "tabWifi", 9, C::NotExamined, false, every(), every(), every(), every());
    add("zpl", "tabZPL", 3, C::Fails, true, notIn("NoZplRead"), notIn("NoZplRead"), notIn("NoZplRead"),
        notIn("NoZplRead"));
    add("codepage", "tabOtherA", 10, C::Fails, true, notIn(SpRole::ReducedSettings), every(),
        notIn(SpRole::ReducedSettings), every());
    // Both group rules refuse, so this page takes part only in the full passes, and only in the
    // factory.
    add("serialno", "TabSN", 0, C::NotExamined, false, serialNoRead, serialNoWrite, never, never);
}

// The sequence is spelled out because it differs from the table: zpl goes before dpl here. A page
// added to the table must be named here too, or it will be missing from the result. No rule is
// applied, so pages whose inWritePass refuses the model are included.
std::vector<const SettingsPage*> PageRegistry::writeOrder() const {
    std::vector<const SettingsPage*> out;
    for (const char* name : {"main", "page2", "zpl", "dpl", "serial", "bluetooth", "ethernet", "ipv6", "wifi",
                             "codepage", "serialno"})
        for (const SettingsPage& p : m_pages)
            if (p.name == QLatin1String(name)) out.push_back(&p);
    return out;
}

const SettingsPage* PageRegistry::group(int number) const {
    for (const SettingsPage& p : m_pages)
        if (p.group == number) return &p;
    return nullptr;
}

SettingsPage* PageRegistry::page(const QString& name) {
    for (SettingsPage& p : m_pages)
        if (p.name == name) return &p;
    return nullptr;
}

void PageRegistry::installReader(const QString& name,
                                 std::function<PageRead(const SettingsContext&, ReadTally&)> read) {
    // An unknown name is ignored without notice, and a second reader for the same page replaces
    // the first.
    if (SettingsPage* p = page(name)) p->read = std::move(read);
}

void PageRegistry::installWriter(const QString& name, std::function<WirePlan()> write) {
    if (SettingsPage* p = page(name)) p->write = std::move(write);
}
