#pragma once
// The printer device object: its own copy of the printer handle and port
// string, its own open flag and last error, "getval"/"setval"/"do" frames,
// typed getters and setters that pick the key or the text protocol, printer
// actions, prebuilt transfer frames and the incremental CRC-32.
#include "printer/mdlPrtPort.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// The chosen model, as the application state tells it: it registers the look-up
// (some key words and the protocol choice depend on the model). Empty without one.
void SetCurrentModelSource(std::function<QString()> source);

class TDevPrt {
public:
    TDevPrt();
    TDevPrt(const TDevPrt&) = delete;
    TDevPrt& operator=(const TDevPrt&) = delete;

    // Fields, in their order.
    std::array<uint32_t, 256> CrcTable{};
    std::atomic<PrinterHandle> Handle{nullptr}; // copy of gPrinterHandle
    std::atomic<uint8_t> LibReady{0};           // 1 when the shared handle was created
    const int InvalidHandleResult = kInvalidHandleResult;
    std::atomic<int> PortOpenFlag{0}; // -1 while this object holds the port open
    std::atomic<int> LastError{0};
    SharedText PortString{QStringLiteral("USB")};
    std::atomic<int> PortTypeId{1}; // 1 USB, 2 COM, 3 LPT, 4 ETH

    // Frame words (each quoted word with its double quotes).
    const QByteArray Prefix, CrLf, GetValWord, DoWord;
    const QByteArray WDfu, WOta, WResetPrinter, WFormatDisk, WBtEnterOta, WBtParaReset, WFontDownloadQuick,
        WRfidCalibrate, WBtSwitch, WBtSvcMask, WBtGetVersion, WPrinter, WModel, WPackLength, WPaperWidth,
        WEthernetSwitch, WEthSwitch, WWlanSwitch, WWlanKeyRequire, WUseCapacity, WV00, WV01, WV02, WV03, WV04,
        WDisplayLanguage, WRfidWr, WRfidReadPower, WRfidWritePower, WRfidPosOffset;

    // Port and raw I/O on the object's handle.
    int PortOpenRaw(const QString& portString);
    int PortCloseRaw();
    bool OpenPort(bool showBox);
    bool OpenPortEx(QString& errorText, bool showBox);
    bool ClosePort(bool showBox);
    bool ClosePortEx(QString& errorText, bool showBox);
    int WriteData(const uint8_t* bytes, int count, bool trace);
    int WriteData(const QByteArray& bytes, bool trace) {
        return WriteData(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()), trace);
    }
    int ReadData(uint8_t* buffer, int count, int& got);
    int ReadDataEOF(uint8_t* buffer, int offset, int count, uint8_t switch1, uint8_t switch2, int& got);
    // The pause of the text layer's rule for the object's port string; it ends
    // early once the answer that `end` describes is pending. `waitResult`
    // gets the wait's library result (not 0: the printer went away mid-answer).
    int WaitAfterWrite(const QString& kind, const AnswerEnd& end = AnswerEnd::unknown(),
                       int* waitResult = nullptr);
    void DrainInput(int pauseMs);

    // Protocol.
    void GetVal(const QByteArray& word, int& count, QString& answer);
    // 0 sent, -1 the write failed, kValueRefused for a value with a double
    // quote, CR, LF or NUL (IsFrameValue): nothing of it is sent.
    static constexpr int kValueRefused = -2;
    int SetVal(const QByteArray& word, const QString& value);
    int SendDo(const QByteArray& word, bool trace);
    void BuildEnterOtaCmd(QByteArray& frame) const;
    void BuildGetPackLengthCmd(QByteArray& frame) const;
    static QByteArray LanguageValue(int index);
    static uint32_t Crc32Update(uint32_t start, const uint8_t* bytes, size_t count);

    // Actions.
    int EnterDfu(bool trace);
    int ResetPrinter(bool openPort);

    // Typed getters: 1 success, -1 failure. Setters: 1 sent, 0 otherwise; by
    // key, a switch word becomes its number and a value outside one byte or no
    // number at all is not sent; by text, a value SetVal refuses is not sent
    // and the port is not opened for it.
    int GetBtSvcMask(bool openPort, QString& value);
    int GetEthSwitch(bool openPort, QString& value);
    int GetPaperWidth(bool openPort, QString& value);
    int GetWlanKeyRequire(bool openPort, QString& value);
    int GetWlanSwitch(bool openPort, QString& value);
    int GetBtSimplePairing(bool openPort, QString& value);
    int GetBtSwitch(bool openPort, QString& value);
    int GetBtVersion(bool openPort, QString& value);
    int SetEthSwitch(bool openPort, const QString& value);
    int SetBtSimplePairing(bool openPort, const QString& value);
    int SetBtSwitch(bool openPort, const QString& value);

    // Whether the typed getters and setters use the key protocol for the current model.
    static bool UsesKeyProtocol();
    // The Ethernet switch word of the current model.
    QByteArray EthSwitchWord() const;

private:
    enum class ByteForm { Decimal, ZeroOne };
    int actionDo(const QByteArray& word, bool openPort);
    int typedGet(bool openPort, const QByteArray& word, int id, bool textOnly, ByteForm form, QString& value);
    int typedSet(bool openPort, const QByteArray& word, int id, const QString& value);
};
