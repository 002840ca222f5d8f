#pragma once
// Small pieces of the command library: texts across the C interface, its INI
// file, the release-service query and the font-library download.
#include "libs/cendrix/Cendrix.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <string>

namespace cdx {

QString fromC(const CdxChar* text, int maxLen = kCdxTextLen);
// Writes at most len - 1 units and a terminator; nothing when out is null.
void toC(const QString& text, CdxChar* out, int len = kCdxTextLen);

// The library's own settings: "Cendrix.ini" beside the library file.
QString iniPath();
QString iniValue(const QString& section, const QString& key); // empty when missing

// Hexadecimal text "1b 1c 26" (separators: blanks, commas); empty when invalid.
QByteArray parseHex(const QString& text, bool* ok);

struct FirmwareInfo {
    QString version, url, date, checksum, notes;
};
// GET serviceUrl?model=<family>; false on any failure or a bad answer.
bool queryFirmware(const QString& serviceUrl, const QString& family, int timeoutMs, FirmwareInfo& info,
                   QString* error = nullptr);
// The answer format: "key=value" lines; "version" must be present.
bool parseFirmwareAnswer(const QByteArray& body, FirmwareInfo& info);

// Port callbacks registered by the program.
struct Callbacks {
    std::atomic<CdxIoIsPortOpen> isOpen{nullptr};
    std::atomic<CdxIoOpenPort> open{nullptr};
    std::atomic<CdxIoClosePort> close{nullptr};
    std::atomic<CdxIoWriteData> write{nullptr};
    std::atomic<CdxIoReadData> read{nullptr};
    std::atomic<CdxIoReadOther> readBuf{nullptr}, readDataEof{nullptr}, readBufEof{nullptr};
    std::atomic<CdxCommunicationEvent> event{nullptr};
};
Callbacks& callbacks();

// The font-library download: one at a time, on a thread of its own.
bool startFontLibDownload(const QString& fileName, QString& message, int32_t& serial, QByteArray& id);
bool stopFontLibDownload(const QByteArray& id);
void shutdownFontLibDownload(); // stops and waits for a running download

} // namespace cdx
