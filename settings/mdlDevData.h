#pragma once
// The device-data record of the main window: what the read-all pass knows of
// the printer besides the page values. Every Get starts it afresh.
#include <QString>
#include <cstdint>

class TDevData {
public:
    TDevData() { Init(); }

    int32_t State = 0;
    QString Text;
    int32_t State2 = 0;
    QString Version;

    // Both states to "nothing recorded", no text, version "1.0.0.0".
    void Init() {
        State = 0;
        Text.clear();
        State2 = 0;
        Version = QStringLiteral("1.0.0.0");
    }
};
