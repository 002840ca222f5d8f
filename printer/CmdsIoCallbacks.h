#pragma once
// The callbacks the command library uses to reach the program's current port
// and to post its progress records. They never show a box and never throw;
// the library binding (app/CommandsDll) hands them over.
#include <atomic>
#include <cstdint>

int32_t IoIsPortOpen();
int32_t IoOpenPort(int32_t* code);
int32_t IoClosePort(int32_t* code);
int32_t IoWriteData(const uint8_t* bytes, int32_t count);
int32_t IoReadData(uint8_t* buffer, int32_t count, int32_t* got);
int32_t IoCommunicationEvent(int32_t kind, int32_t* eventKind, int32_t* subKind, int32_t* number1,
                             int32_t* number2, const uint8_t* t1, int32_t l1, const uint8_t* t2, int32_t l2,
                             const uint8_t* t3, int32_t l3, const uint8_t* t4, int32_t l4, const uint8_t* t5,
                             int32_t l5, const uint8_t* t6, int32_t l6, const uint8_t* t7, int32_t l7);

// A callback acts only for the job that started the library call: on that
// job's own worker, or on the library's own threads for the job named here
// (the one that started a download the library runs by itself) while it holds
// the port; that job's stop is heard by their writes and waits. Any other
// call is refused with the busy result. Null names none.
void SetCmdsIoJob(const void* job, const std::atomic<bool>* stop = nullptr);
