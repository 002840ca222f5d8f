#pragma once
// The read/write flags of the settings pages: one check box per writable
// field; a writer sends a field only while its flag is checked.
#include <QCheckBox>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

// One flag: the check box of one field (the window owns the box).
class TTyp_RwFlag {
public:
    explicit TTyp_RwFlag(QCheckBox* box) : Check(box) {}
    QPointer<QCheckBox> Check;
};
using RwFlagList = std::unique_ptr<std::vector<std::unique_ptr<TTyp_RwFlag>>>;

// The sixty-five flags in list order: main page 14, second page 12, ZPL 6,
// DPL 4, serial 5, Bluetooth 5, Ethernet 6, IPv6 3, Wi-Fi 10.
const QStringList& RwFlagNames();
// The second page's flags (hidden at start).
const QStringList& SecondPageRwFlagNames();
// Flags that do not share the Ethernet MAC handler.
const QStringList& RwFlagsWithoutMacHandler();
