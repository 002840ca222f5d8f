#pragma once
// The code-page value lists offered for the printer's code page (value "="
// caption). The texts are what the printers and their manuals use, so they are
// kept byte for byte, odd entries included.
#include <array>

extern const std::array<const char*, 75> kCodePageList;      // page by number or name
extern const std::array<const char*, 43> kCountryCodePageA;  // generic models
extern const std::array<const char*, 24> kCountryCodePageB;  // DOS code-page models
extern const std::array<const char*, 50> kCountryCodePageC;  // text-protocol generation
extern const std::array<const char*, 123> kCountryCodePageD; // key-protocol generation
