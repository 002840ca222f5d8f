#pragma once
// The entry points of the language plug-in, shared by the plug-in and the
// program's binding. Texts are zero-terminated UTF-16.
#include <cstdint>

extern "C" {
typedef void (*LangInitFn)();
typedef void (*LangUnInitFn)();
// The language id whose section later reads use.
typedef void (*LangSetLanguageIDFn)(const char16_t* id);
// Full path of the language file to serve texts from.
typedef void (*LangSetLanguageFN_FullNameFn)(const char16_t* path);
// Text of key in the current file and language; returns the length written.
typedef int32_t (*LangGetFn)(const char16_t* key, char16_t* out, int32_t size);
// Text of key in section of the told file (file is the bare index file name);
// writes at most size-1 units and always a terminating zero; returns the length.
typedef int32_t (*LangReadIniFn)(const char16_t* file, const char16_t* section, char16_t* key, char16_t* out,
                                 int32_t size);
}

// Buffer size of one text, in UTF-16 units, terminator included.
constexpr int32_t kLexomiTextSize = 255;
