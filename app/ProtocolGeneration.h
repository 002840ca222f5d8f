#pragma once
// Which command generation the chosen printer speaks (ProtocolGen, core/mdlGlobal.h),
// decided from the two model lists or by asking the printer, and the print
// resolution read on the same open port.
#include <QString>
#include <atomic>
#include <cstdint>

// Models that take numbered parameters by key without being asked.
QString BinaryParamModelList();
// Models whose generation depends on their firmware ("printer_version").
QString VersionQueryModelList();
bool InBinaryParamList(const QString& model);
bool InVersionQueryList(const QString& model);

// The current model (application-state object).
QString CurrentPrtModel();

// Decides and stores ProtocolGen on the open port; returns 1 or 2. An empty
// version answer returns 1 and keeps the earlier decision.
int DetectProtocolGen();
// The first model application: from the lists alone, no printer I/O.
int FirstApplyProtocolGen(const QString& model);
// Throws away up to 256 bytes of pending answer (one timed read); never throws.
void DrainPrinterReply();

// Print resolution.
extern QString gDpiText;                        // "203" until read
extern std::atomic<int32_t> gDotsPerMm;         // 12 at 300 dpi, else 8
extern std::atomic<int32_t> gMaxImageWidthDots; // 1248 at 300 dpi, else 864
// Reads the resolution on the open port: key 0xFD in generation 1 for the
// binary-resolution models, else getval "dpi"; "203" when nothing came.
// `answered`: whether the printer answered at all.
void ReadPrinterDpi(int& answerLength, QString& text, bool* answered = nullptr);
// On the open port, from any thread: drains pending input, decides the
// generation and reads the resolution into dpiText. False when the printer
// did not answer the resolution query. The window takes dpiText over.
bool QueryProtocolGenAndDpi(QString& dpiText);
// Takes a resolution text over: gDpiText, gDotsPerMm, gMaxImageWidthDots; the number.
int ApplyDpiText(const QString& text);
