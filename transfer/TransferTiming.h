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
    // After an answer that did not come in its wait: how long to look on for
    // it, only to say whether the printer answered too late or not at all.
    int lateLookMs = 2000;

    // Firmware of the main window: the start request's answer (reads a second
    // apart), the wait after do "enter_ota", the "ota" packets' answer (reads,
    // and rounds of reads for the printers that answer late), and the pause of
    // the edition whose printer does not answer packets.
    int firmwareStartReads = 15;
    int firmwareStartIntervalMs = 1000;
    int enterOtaWaitMs = 8000;
    int otaPacketReads = 5;
    int otaPacketIntervalMs = 150;
    int patientRounds = 5;
    int unansweredPacketPauseMs = 500;
    // The OTA frame: "pack_length" reads, the restart delay D (twice), the
    // reopen tries, the pause after the second notice, the attempts of a packet
    // and its answer reads (the pause after read k is k x otaAnswerStepMs), the
    // last packet's longer answer wait, and the refresh of the waiting text.
    int packLengthReads = 12;
    int packLengthIntervalMs = 500;
    int otaDelayMs = 6000;
    int reopenTries = 11;
    int reopenIntervalMs = 500;
    int afterNoticeMs = 500;
    int otaAttempts = 4;
    int otaAnswerReads = 5;
    int otaAnswerStepMs = 30;
    int lastAnswerFirstMs = 500;
    int lastAnswerReads = 30;
    int lastAnswerIntervalMs = 500;
    int waitTextMs = 50;
    // Device firmware update: the pause after do "dfu" and after the head, and
    // the reads of the verdict (the first at once).
    int dfuPauseMs = 100;
    int verdictReads = 5;
    int verdictIntervalMs = 1000;

    // Screen files: the start's answer (a first wait, a further one unless the
    // model waits on its own, then reads a second apart; the dialog reads
    // fewer), the fixed pause after a block of the printers that need it, the
    // pause before the end command (longer for some models; the dialog's),
    // the status polls, and how long the printer may report nothing while it
    // installs before the download counts as failed.
    int screenStartFirstMs = 500;
    int screenStartMoreMs = 500;
    int screenStartReads = 21;
    int dialogStartReads = 16;
    int screenStartIntervalMs = 1000;
    int screenFixedBlockPauseMs = 50;
    int screenEndPauseMs = 20;
    int screenLongEndPauseMs = 2000;
    int dialogEndPauseMs = 1000;
    int screenPollMs = 50;
    int screenStatusSilenceMs = 60000;

    int Pause(const QString& port, const QString& kind) const {
        if (kind == QLatin1String("InnerFont")) return innerFontPauseMs;
        if (port.startsWith(QLatin1String("NET"))) return pauseNetMs;
        if (port.startsWith(QLatin1String("LPT"))) return pauseLptMs;
        return kind == QLatin1String("DL") ? pauseDlMs : pauseOtherMs;
    }
};
