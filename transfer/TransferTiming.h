#pragma once
// Every wait of the transfers, by name, with the printer's own figures as
// defaults. Tests run the same exchanges with short ones.
#include <QString>

struct TransferTiming {
    // The pause after a write before an answer is read, by port and kind
    // (WaitAfterWrite): network and parallel ports, then kind "DL" and any other;
    // kind "InnerFont" has a pause of its own on every port.
    int pauseNetMs = 250;
    int pauseLptMs = 300;
    int pauseDlMs = 20;
    int pauseOtherMs = 50;
    // Reads of a numbered block's 12-byte answer; the main window's screen files wait longer.
    int blockReadTries = 5;
    int blockReadIntervalMs = 150;
    int screenBlockReadTries = 10;
    int screenBlockReadIntervalMs = 300;
    // Reads of the 8-byte answer to a "file" packet of the main window.
    int packetReadTries = 5;
    int packetReadIntervalMs = 150;
    // Reads of the 2-byte answer to a "download" start.
    int startReadTries = 2;
    int startReadIntervalMs = 100;
    // After the last block of a file download, before the printer is asked again.
    int finishWaitMs = 1000;
    // The inner-font library: the pause after a packet (whatever the port), its
    // answer read in up to 100 groups of 5 reads 150 ms apart, the groups 100 ms
    // apart; the pause after the closing restart.
    int innerFontPauseMs = 50;
    int innerFontReadTries = 5;
    int innerFontReadIntervalMs = 150;
    int innerFontReadGroups = 100;
    int innerFontGroupPauseMs = 100;
    int innerFontRestartMs = 10;
    // The longest stretch of any wait between two looks at the cancel flag.
    int sliceMs = 50;

    int Pause(const QString& port, const QString& kind) const {
        if (kind == QLatin1String("InnerFont")) return innerFontPauseMs;
        if (port.startsWith(QLatin1String("NET"))) return pauseNetMs;
        if (port.startsWith(QLatin1String("LPT"))) return pauseLptMs;
        return kind == QLatin1String("DL") ? pauseDlMs : pauseOtherMs;
    }
};
