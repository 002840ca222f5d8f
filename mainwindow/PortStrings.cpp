/*
 * Keeps one port string per port type in memory and mirrors confirmed ones in the settings store
 * behind gQarnVar. The head of a string decides its type, the type selects the kept global, and
 * the model with the type's text gives the store key. Confirming a string writes it to the current
 * string, the device object and the store; restoring reads the store back into the kept globals.
 * While gQarnVar is null, nothing is read from or written to the store.
 */
#include "mainwindow/PortStrings.h"

#include "app/mdlQarnVar.h"
#include "catalog/mdlConst_PrtName.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrtPort.h"

QString gUsbPortString = QStringLiteral("USB");
QString gComPortString = QStringLiteral("COM,BAUDRATE_9600");
QString gLptPortString = QStringLiteral("LPT1");
QString gNetPortString = QStringLiteral("NET,192.168.0.33");

namespace {
// Indexed by type id minus one, so the order must follow PortTypeId. The last text is ETH although
// a port string of that type begins with NET.
const char* const kTypeTexts[] = {"USB", "COM", "LPT", "ETH"};

QString portSection() {
    return gQarnVar ? gQarnVar->SysPmPortSection : QStringLiteral("SysPm_LastPrtPort");
}

// For type id 2 this is the model's last-port key followed by "_COM", so the types never overwrite
// each other's entry.
QString confirmedPortKey(const QString& model, int id) {
    QString key;
    TQarnVar::KeyLastPrtPort(model, key);
    return key + QLatin1Char('_') + PortTypeText(id);
}
} // namespace

QString PortTypeText(int id) {
    if (id < kPortTypeUsb || id > kPortTypeEth) return {};
    return QString::fromLatin1(kTypeTexts[id - 1]);
}

int PortTypeIndexOfText(const QString& text) {
    for (int id = kPortTypeUsb; id <= kPortTypeEth; ++id)
        if (text == QLatin1String(kTypeTexts[id - 1])) return id;
    return kPortTypeNone;
}

int PortTypeOfString(const QString& port) {
    // "COM3,BAUDRATE_9600" has the head "COM3". COM and LPT match by prefix because a number
    // follows; USB and NET must match whole.
    const QString head = port.section(QLatin1Char(','), 0, 0);
    if (head == QLatin1String("USB")) return kPortTypeUsb;
    if (head.startsWith(QLatin1String("COM"))) return kPortTypeCom;
    if (head.startsWith(QLatin1String("LPT"))) return kPortTypeLpt;
    if (head == QLatin1String("NET")) return kPortTypeEth;
    return kPortTypeNone;
}

QString KeptPortString(int id) {
    switch (id) {
    case kPortTypeUsb:
        return gUsbPortString;
    case kPortTypeCom:
        return gComPortString;
    case kPortTypeLpt:
        return gLptPortString;
    case kPortTypeEth:
        return gNetPortString;
    default:
        return {};
    }
}

void SetKeptPortString(int id, const QString& text) {
    switch (id) {
    case kPortTypeUsb:
        gUsbPortString = text;
        break;
    case kPortTypeCom:
        gComPortString = text;
        break;
    case kPortTypeLpt:
        gLptPortString = text;
        break;
    case kPortTypeEth:
        gNetPortString = text;
        break;
    default:
        break;
    }
}

void SetCurrentPortString(const QString& text) {
    gPortString = text;
    if (gQarnVar && gQarnVar->DevPrt) gQarnVar->DevPrt->PortString = text;
}

void SetDevicePortType(int id) {
    if (gQarnVar && gQarnVar->DevPrt) gQarnVar->DevPrt->PortTypeId = id;
}

PortMemory ReadPortMemory(const QString& model) {
    PortMemory m;
    if (!gQarnVar) return m;
    QString key;
    // One key variable serves all three reads, so each key has to be built directly before its own
    // read.
    TQarnVar::KeyLastPrt(model, key);
    gQarnVar->ReadSysPmValue(portSection(), key, m.lastPrt);
    TQarnVar::KeyLastPortTypeId(model, key);
    gQarnVar->ReadSysPmValue(portSection(), key, m.typeId);
    TQarnVar::KeyLastPrtPort(model, key);
    gQarnVar->ReadSysPmValue(portSection(), key, m.port);
    return m;
}

void RestoreConfirmedPorts(const QString& model) {
    if (!gQarnVar) return;
    for (int id : {kPortTypeCom, kPortTypeLpt, kPortTypeEth}) {
        QString port;
        gQarnVar->ReadSysPmValue(portSection(), confirmedPortKey(model, id), port);
        // An empty port has type 0 and an entry of another type has another id; neither replaces
        // the kept string, which then stays as it was.
        if (PortTypeOfString(port) == id) SetKeptPortString(id, port);
    }
}

void SavePortSettingForModel(const QString& model, int id) {
    if (!gQarnVar) return;
    QString key;
    TQarnVar::KeyLastPrt(model, key);
    gQarnVar->WriteSysPmValue(portSection(), key, model);
    TQarnVar::KeyLastPortTypeId(model, key);
    gQarnVar->WriteSysPmValue(portSection(), key, QString::number(id));
}

void SaveLastPrtPort(const QString& model, const QString& port) {
    if (!gQarnVar) return;
    QString key;
    TQarnVar::KeyLastPrtPort(model, key);
    gQarnVar->WriteSysPmValue(portSection(), key, port);
}

void ConfirmPortString(const QString& model, const QString& port) {
    SetCurrentPortString(port);
    SaveLastPrtPort(model, port);
    // A USB string comes only from the USB picker, which starts from the kept one.
    const int id = PortTypeOfString(port);
    if (gQarnVar && (id == kPortTypeCom || id == kPortTypeLpt || id == kPortTypeEth))
        gQarnVar->WriteSysPmValue(portSection(), confirmedPortKey(model, id), port);
    gPortOpen = 0;
}

bool ModelOccursIn(const QString& model, const QString& list) {
    return !model.isEmpty() && ModelInList(model, list);
}
