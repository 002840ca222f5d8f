#pragma once
// Our printer-port library: one handle per printer connection, opened on a
// port string ("NET,ip[,port]", "COMn[,baud[,parity][,data][,stop][,flow]]",
// "LPT1".."LPT4", "USB", "USB,<device path>"), plus the cross-process
// printer task lock.
//
// Every call returns 0 on success or one of the codes below; nothing throws.
// Reads never wait longer than a short bound (kReadWaitMs for the first
// byte, then they take what is pending); a write times out on a stall, a TCP
// connect on its length.
#include "libs/lintar/LintarTypes.h"

#include <QString>
#include <cstdint>

// Creates a handle. `handle` must be null on entry; `model` is informational.
int PrinterCreator(PrinterHandle& handle, const QString& model);
// Closes the port if open, frees the handle and sets it to null.
int PrinterDestroy(PrinterHandle& handle);

// Opens the port. Opening the same port string again on an open handle keeps
// the connection (unless it was lost); another string closes the old one first.
int PortOpen(PrinterHandle handle, const QString& portString);
int PortClose(PrinterHandle handle);

// Writes all `count` bytes, or fails once the printer has taken nothing for
// the write timeout (PortErrorText says how much went). On a job's thread it
// hears the job's stop between pieces: LT_ERR_STOPPED, and what the port still
// queued for a serial line is dropped, so the close that follows is quick.
int WriteData(PrinterHandle handle, const uint8_t* buffer, int count);
// Reads up to `count` pending bytes into buffer; `got` = bytes placed (0 when none wait).
int ReadData(PrinterHandle handle, uint8_t* buffer, int count, int& got);
// As ReadData, placing the bytes at buffer + offset. The two switches and the
// reserved argument are accepted and have no effect.
int ReadDataExist(PrinterHandle handle, uint8_t* buffer, int offset, int count, uint8_t switch1,
                  uint8_t switch2, int& got, int reserved);
int ReadDataEOF(PrinterHandle handle, uint8_t* buffer, int offset, int count, uint8_t switch1,
                uint8_t switch2, int& got);

// The pause before reading an answer. Waits up to maxMs; returns earlier only
// when the pending input holds the complete answer (see AnswerEnd) and the
// line has then been quiet for a short gap, or when the peer has gone
// (LT_ERR_DISCONNECTED when that left the answer incomplete). A quiet line
// alone is no proof: printers send answers in pieces. Nothing is taken from
// the input.
int WaitAnswer(PrinterHandle handle, int maxMs, const AnswerEnd& end);
// Whether the connection behind the open port still stands, where the port can
// tell (TCP): LT_ERR_DISCONNECTED once the printer has closed it or it failed
// (a write only reaches the socket's buffer, so a stream that ends without an
// answer learns of a dropped link only here). `unsent`: bytes written that the
// printer's side has not taken yet, -1 where the port cannot tell (serial, USB,
// parallel: LT_OK unless the device went away). `ended` (when given): the
// printer closed its side in order once every byte was acknowledged, which a
// TCP peer does only with nothing unread (a close with bytes unread resets the
// link): LT_OK with unsent 0. Does not wait.
int LinkState(PrinterHandle handle, int& unsent, bool* ended = nullptr);
// Says that nothing more goes to the printer, without closing (TCP: the
// sending side is shut down, as a close would), so a printer can read to the
// end and close its side. Other ports: nothing to do.
int EndOutput(PrinterHandle handle);
// Throws away the input that is pending now, without waiting for more
// (sockets: a non-blocking read; serial lines: the input queue is flushed);
// `dropped`: how many bytes went.
int DiscardInput(PrinterHandle handle, int* dropped = nullptr);

// Why the last failing call of this handle failed, naming the device
// ("/dev/ttyS0: Permission denied"); empty after a success.
QString PortErrorText(PrinterHandle handle);

// Cross-process lock (flock on "<runtime folder>/<name>.lock"). Returns a
// non-zero lock handle when taken, 0 when another holder has it.
PrinterTaskLock TryLockPrinterTask(const QString& name);
// Releases a lock taken with the same name; 0 also for the empty handle 0.
int UnLockPrinterTask(const QString& name, PrinterTaskLock lock);

namespace lintar {
// Time limits, changeable for tests.
void setConnectTimeoutMs(int ms); // default 3000
int connectTimeoutMs();
// How long a write waits while the printer takes no byte; a write that keeps
// going may take longer in all.
void setWriteTimeoutMs(int ms); // default 5000
int writeTimeoutMs();
// SO_SNDBUF of TCP connections opened afterwards; 0: the system's own, which
// on loopback takes megabytes at once. Tests make a slow printer felt with it.
void setTcpSendBufferBytes(int bytes); // default 0
int tcpSendBufferBytes();
} // namespace lintar
