#pragma once
// The state of one transfer: the file, its size, the block size and the
// counters the senders and the progress display share. One object per
// transfer; its worker gets its own copy.
#include <QFile>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

// The printer's free storage in bytes, as the last storage query read it; 0
// until one did. Only storage queries set it; a transfer copies it at its start.
extern std::atomic<int64_t> gPrinterFreeBytes;
// Whether a storage query has set gPrinterFreeBytes since the program started.
extern std::atomic<bool> gPrinterFreeRead;

// The bytes of a transfer: a file read slice by slice, or bytes held in memory
// (a converted picture).
class XferData {
public:
    // False with a message text when the file is missing, unreadable or larger
    // than the 32-bit size and offset fields can carry.
    bool OpenFile(const QString& path, QString& error);
    void SetBytes(const QByteArray& bytes);
    int32_t Size() const { return m_size; }
    // Up to n bytes from offset; fewer at the end, or when the file went away.
    QByteArray Read(int64_t offset, int n);

private:
    std::shared_ptr<QFile> m_file;
    QByteArray m_bytes;
    int32_t m_size = 0;
};

// "ProgressInfo" and its kin: the first "{0}" and the first "{1}" filled in.
QString FillProgressText(const QString& templ, qint64 first, qint64 second);

struct TransferState {
    // How a sender counts its blocks: the main window's file and screen-file
    // transfers and the screen-file dialog round up; the download frames and the
    // DPL font stream take size div B + 1 for a non-empty file, so that an exact
    // multiple of B ends with a block holding no data.
    enum class CountRule { RoundUp, DivPlusOne };

    QString gXferFileName;         // target name in the printer
    int32_t gXferBlockSize = 1024; // B
    int32_t gXferKbPerBlock = 1;   // B div 1024
    int32_t gXferBlockIndex = 0;   // index of the next block
    int32_t gXferOffset = 0;       // offset of the next block's data
    int32_t gXferFileSize = 0;
    int32_t gXferBlockCount = 0;
    int32_t gXferProgressMax = 0; // block count x KB per block
    int32_t gXferTotalKb = 0;     // size / 1024, rounded up
    XferData gXferData;
    int64_t freeBytes = 0; // gPrinterFreeBytes when the transfer started

    // Resets the counters for block size B (the size comes from gXferData).
    // False when B is not positive: no block count can be made.
    bool Start(int32_t blockSize, CountRule rule);
    // Bytes of data in the next block or packet.
    int NextLength() const;
    // After a block was written: the offset moves on by `step` (B for numbered
    // blocks, n for CRC packets) and the index by one.
    void Advance(int32_t step);
    bool Done() const { return gXferBlockIndex >= gXferBlockCount; }

    int32_t ProgressPosition() const { return gXferBlockIndex * gXferKbPerBlock; }
    // "ProgressInfo": "{0}" the position, "{1}" the total KB (window) or block
    // count x KB per block (frames).
    QString ProgressInfo(const QString& templ, bool frame) const;
};
