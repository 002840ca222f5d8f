#pragma once
// The kept port string of each port type, the port type ids and their fixed
// texts, and the per-model port memory ("SysPm_LastPrtPort"). The current port
// string itself is gPortString (printer/mdlPrtPort.h).
#include <QString>

extern QString gUsbPortString; // "USB", or "USB," + a device path from the USB picker
extern QString gComPortString; // "COM,BAUDRATE_9600" until the serial dialog is confirmed
extern QString gLptPortString; // "LPT1"
extern QString gNetPortString; // "NET,192.168.0.33"

enum PortTypeId : int {
    kPortTypeNone = 0,
    kPortTypeUsb = 1,
    kPortTypeCom = 2,
    kPortTypeLpt = 3,
    kPortTypeEth = 4
};

// "USB", "COM", "LPT", "ETH" for 1 to 4; empty for any other id.
QString PortTypeText(int id);
// The id whose text equals the text exactly (case matters); 0 otherwise.
int PortTypeIndexOfText(const QString& text);
// The type a port string is of, by its head ("USB", "COMn", "LPTn", "NET"); 0 for any other.
int PortTypeOfString(const QString& port);
// The kept string of a type; empty for an unknown id.
QString KeptPortString(int id);
void SetKeptPortString(int id, const QString& text);

// gPortString and the device object's copy together.
void SetCurrentPortString(const QString& text);
void SetDevicePortType(int id);

// Per-model memory (display model name M): the port in use and its type, and
// the port last confirmed in each type's dialog, so that choosing a type again
// (also after a restart) brings back what the user entered for it.
struct PortMemory {
    QString lastPrt, typeId, port;
};
PortMemory ReadPortMemory(const QString& model);
// Makes the confirmed serial, parallel and network ports of the model (M +
// "_LastPrtPort_" + the type's text) the kept strings of their types.
void RestoreConfirmedPorts(const QString& model);
// M + "_LastPrt" := M, M + "_LastPortTypeId" := the id.
void SavePortSettingForModel(const QString& model, int id);
void SaveLastPrtPort(const QString& model, const QString& port);

// What every confirmed port dialog does with its new string: current string,
// device copy, the model's port in use and the confirmed port of its type, and
// a closed-port mark so that the next operation opens the new port.
void ConfirmPortString(const QString& model, const QString& port);

// True when the model is a member of the comma-framed list; an empty model
// belongs to no list.
bool ModelOccursIn(const QString& model, const QString& list);
