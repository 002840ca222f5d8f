/*
 * Turns a file or a byte array into counted blocks. Start() takes the size from gXferData, so the
 * data must be set first; NextLength() and Advance() then step through it, and Done() goes by the
 * block index, not the offset.
 */
#include "transfer/TransferState.h"

#include <QFileInfo>
#include <limits>

std::atomic<int64_t> gPrinterFreeBytes{0};
std::atomic<bool> gPrinterFreeRead{false};

bool XferData::OpenFile(const QString& path, QString& error) {
    m_bytes.clear();
    // Zeroed before any check, so after a failure Read() returns nothing even if m_file still
    // holds an earlier file.
    m_size = 0;
    auto file = std::make_shared<QFile>(path);
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
        error = file->errorString();
        return false;
    }
    if (file->size() > std::numeric_limits<int32_t>::max()) {
        error = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(std::numeric_limits<int32_t>::max());
        return false;
    }
    m_file = std::move(file);
    m_size = int32_t(m_file->size());
    return true;
}

void XferData::SetBytes(const QByteArray& bytes) {
    m_file.reset();
    m_bytes = bytes;
    m_size = int32_t(std::min<qsizetype>(bytes.size(), std::numeric_limits<int32_t>::max()));
}

QByteArray XferData::Read(int64_t offset, int n) {
    if (offset < 0 || n <= 0 || offset >= m_size) return {};
    n = int(std::min<int64_t>(n, m_size - offset));
    if (!m_file) return m_bytes.mid(qsizetype(offset), n);
    // Copies of this object share one QFile and its position, so every read seeks first.
    if (!m_file->seek(offset)) return {};
    return m_file->read(n);
}

bool TransferState::Start(int32_t blockSize, CountRule rule) {
    gXferFileSize = gXferData.Size();
    gXferBlockIndex = 0;
    gXferOffset = 0;
    // The size, index and offset are already reset here but the block count is not, so a transfer
    // must not go on after false.
    if (blockSize <= 0) return false;
    gXferBlockSize = blockSize;
    gXferKbPerBlock = blockSize / 1024;
    const int64_t size = gXferFileSize;
    // For 2048 bytes and B = 1024, RoundUp gives 2 blocks and the other rule 3, the third with
    // NextLength() 0.
    if (rule == CountRule::RoundUp)
        gXferBlockCount = int32_t((size + blockSize - 1) / blockSize);
    else
        gXferBlockCount = size > 0 ? int32_t(size / blockSize + 1) : 0;
    gXferProgressMax = gXferBlockCount * gXferKbPerBlock;
    gXferTotalKb = int32_t((size + 1023) / 1024);
    freeBytes = gPrinterFreeBytes.load();
    return true;
}

int TransferState::NextLength() const {
    // Steps of B can pass the end: 1500 bytes with B = 1024 give 1024, 476, then 0 instead of
    // -548.
    return int(std::clamp<int64_t>(int64_t(gXferFileSize) - gXferOffset, 0, gXferBlockSize));
}

void TransferState::Advance(int32_t step) {
    // Summed in 64 bits and capped, as a last full step near the 32-bit limit would overflow.
    gXferOffset =
        int32_t(std::min<int64_t>(int64_t(gXferOffset) + step, std::numeric_limits<int32_t>::max()));
    ++gXferBlockIndex;
}

QString FillProgressText(const QString& templ, qint64 first, qint64 second) {
    QString text = templ;
    auto replaceFirst = [&text](const QString& mark, qint64 value) {
        // A template without the mark stays unchanged.
        const int at = int(text.indexOf(mark));
        if (at >= 0) text.replace(at, mark.size(), QString::number(value));
    };
    replaceFirst(QStringLiteral("{0}"), first);
    replaceFirst(QStringLiteral("{1}"), second);
    return text;
}

QString TransferState::ProgressInfo(const QString& templ, bool frame) const {
    return FillProgressText(templ, ProgressPosition(),
                            frame ? int64_t(gXferBlockCount) * gXferKbPerBlock : gXferTotalKb);
}
