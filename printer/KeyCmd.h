#pragma once
// The binary key protocol: numbered printer parameters read with "getkey" and
// written with "setkey" records on the shared port.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Value types every key operation checks first.
enum KeyValueType : int {
    kvtByte = 1,  // 1 byte
    kvtWord = 2,  // 16 bits, low byte first
    kvtDword = 3, // 32 bits, low byte first
    kvtText = 4,  // 8-bit text, zero-padded or cut to the length
    kvtBlock = 5, // raw bytes
};

// CR LF, the prefix, "getkey", "setkey", and the two words of this unit.
struct KeyCmdPartsT {
    QByteArray CrLf, Prefix, GetKey, SetKey, SaveParamZone, UnlockPara;
};
const KeyCmdPartsT& KeyCmdParts();

// The record: prefix, verb, CR LF, access byte, id (low byte first), length, value.
QByteArray KeyCommandFrame(bool set, uint8_t access, uint16_t id, uint8_t length,
                           const QByteArray& value = {});

namespace ParamIds {
// Identity
inline constexpr uint16_t SerialNo = 1, MakerName = 3, IdentityText4 = 4, AssetNumber = 6, IdentityText8 = 8,
                          IdentityText11 = 11, DeviceName = 166, IdentityText258 = 258, ScreenType = 476,
                          SelfTestSwitches = 501, IdentityText514 = 514;
// Ethernet
inline constexpr uint16_t EthDhcp = 100, EthIp = 101, EthMask = 102, EthGateway = 103, EthMac = 113,
                          EthSwitch = 131, EthTcpPort = 136, EthDns = 157;
// Bluetooth
inline constexpr uint16_t BtName = 104, BtPin = 105, BtSimplePairing = 106, BtMac = 107, BtSwitch = 138;
// Serial
inline constexpr uint16_t ComBaud = 108, ComParity = 109, ComStopBits = 110, ComDataBits = 111, ComFlow = 112;
// Wi-Fi (station and access-point pairs)
inline constexpr uint16_t WifiMode = 120, WifiKeyRequired = 121, WifiApSsid = 122, WifiApKey = 123,
                          WifiStaSsid = 124, WifiStaKey = 125, WifiApIp = 128, WifiStaIp = 129,
                          WifiDhcp = 130, WifiSwitch = 132, WifiStaGateway = 133, WifiStaMask = 134,
                          WifiMac = 147, WifiApGateway = 154, WifiApMask = 155, WifiSecurityType = 159,
                          WifiEapUserName = 160, WifiEapIdentity = 161;
// Main settings page
inline constexpr uint16_t Speed = 202, Density = 203, CutterType = 205, PaperSensor = 206, TearOff = 208,
                          PowerUpAction = 209, MaxLength = 210, PrintModeKey2A = 213, PowerUpActionKey2 = 234,
                          ReprintAfterError = 236, HeadCloseAction = 241, SensorChoiceKey2 = 242,
                          PrintMode = 256, PrintMode2 = 262, PrinterLanguage = 312, Ribbon = 313,
                          BuzzerSwitch = 403, BuzzerVolume = 404, PrintModeKey2B = 410, SensorChoice = 434,
                          PrintModeKey2C = 434, MileageSwitch = 474;
// Second settings page
inline constexpr uint16_t PageWidth = 204, VerticalOffsetAlt = 207, HeatTime = 240, DetectSwitch = 242,
                          Resolution = 253, CutterRetreat = 259, LabelDetectDepth = 267,
                          BlackMarkDetectDepth = 268, PositioningMode = 288, Rotation = 314,
                          VerticalOffset = 315, HorizontalOffset = 316, QrVerticalOffset = 337,
                          CustomerCode = 437, QrVersion = 442, Ribbon2 = 444, PrintMode2nd = 313,
                          ConnectionType = 114;
// Printer-language and code-page pages
inline constexpr uint16_t ZplPrintWidth = 204, ZplControlPrefix = 317, ZplFormatPrefix = 318,
                          ZplDelimiter = 319, CodePage = 322, DplControlCodes = 325, DplSohCode = 461,
                          DplStxCode = 462, DplCrCode = 463, DplCountByCode = 464;
// Other
inline constexpr uint16_t AutoTemplateSwitch = 436, DisplayLanguage = 467;
} // namespace ParamIds

// Opens gPortString; 0 and 5 count as open. Any other code shows the open-failed box.
bool KeyOpenCurrentPort();
void KeyClosePort();
// Writes the getkey record and polls up to 15 times for `length` bytes into
// `buffer`; returns the byte count of the first read that brought any, 0 when none.
int KeyAnswerPoll(uint8_t access, uint16_t id, uint8_t length, uint8_t* buffer);

// Getters: ok is 1 only when the expected answer came; results as the protocol documents.
int GetKeyByte(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t& value, bool openPort);
int GetKeyWord(int type, uint8_t& ok, uint8_t access, uint16_t id, uint16_t& value, bool openPort);
int GetKeyWordRaw(int type, uint8_t& ok, uint8_t access, uint16_t id, uint16_t& value, bool openPort);
int GetKeyDwordEx(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t* buffer4, bool openPort);
void GetKeyText(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t length, QString& text,
                bool openPort);
int GetKeyBlock(int type, uint8_t& ok, uint8_t access, uint16_t id, uint8_t length, uint8_t* buffer,
                bool openPort);

// Setters write the record once; there is no answer.
int SetKeyByte(int type, uint8_t& ok, uint8_t access, uint16_t id, int value);
int SetKeyWord(int type, uint8_t& ok, uint8_t access, uint16_t id, uint16_t value);
int SetKeyDword(int type, uint8_t& ok, uint8_t access, uint16_t id, uint32_t value);
int SetKeyDwordEx(int type, uint8_t& ok, uint8_t access, uint16_t id, const QByteArray& bytes4);
int SetKeyText(int type, uint8_t& ok, uint8_t access, uint16_t id, const QByteArray& text, uint8_t length,
               bool lower);
int SetKeyBlock(int type, uint8_t& ok, uint8_t access, uint16_t id, const QByteArray& bytes);
// "do" of "save_param_zone" or "unlock_para" (type 2).
int SendDoCmd(int type, uint8_t& ok, const QByteArray& word, bool openPort);
