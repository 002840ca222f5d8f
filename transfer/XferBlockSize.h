#pragma once
// How many data bytes a block carries: "pack_length" in generation 1, the
// firmware version in generation 2.
#include <QString>
#include <cstdint>
#include <functional>

// The packet-size group of a model, 'A' to 'F', or 0 for none.
char PacketSizeGroup(const QString& model);
// Whether the model's version is read before a download (the union of the groups).
bool InVersionReadList(const QString& model);

// Generation 2: 64512 or 1024 by the model's group and its version text (e.g.
// "V2.1.5"); `readBeta` asks the printer for "version_beta" and is called only
// where the group needs it. Any text that does not give a number gives 1024.
int32_t GetDownloadPacketSize(const QString& model, const QString& version,
                              const std::function<QString()>& readBeta);

// Generation 1 on the open port: getval "pack_length"; exactly 4 bytes are the
// size, taken unchanged (it may be 0: the caller refuses that), else `fallback`.
int32_t ReadPackLength(int32_t fallback = 1024);
// getval "version_beta" and getval "version" on the open port (with the resend
// of a failed write).
QString ReadVersionBeta();
QString ReadVersion();
