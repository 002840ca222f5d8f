#pragma once
// What opening a page reads of the printer (generation, storage figures,
// printer language, resolution), in the order the wire sees it. The reads run
// on the port a job's worker holds open and touch no control; the window
// applies what they found on its own thread once the job has given the port
// back.
#include "app/DplControlCodes.h"
#include "settings/SettingsContext.h"
#include "transfer/FilesPage.h"

#include <QString>
#include <atomic>
#include <optional>

// The pages whose opening reads the printer.
enum class ReadingPage : int { Files, Fonts, Csv, Pdf, Rfid, Firmware, FontLibrary };

struct PageReadPlan {
    bool drain = false;                  // pending input thrown away first
    bool versionQueryGeneration = false; // the version-query models are asked their generation
    bool everyModelGeneration = false;   // then the generation is decided again for every model
    bool space = false;                  // used and free storage
    bool printerLanguage = false;        // the printer language (the Files page's choice) and its DPL codes
    bool templateButtons = false; // the template buttons follow the language (template-language models)
    bool resolution = false;
    bool any() const {
        return drain || versionQueryGeneration || everyModelGeneration || space || printerLanguage ||
               resolution;
    }
};

// The reads of a page for a model; none for a firmware page that decides the
// generation from the lists alone.
PageReadPlan PlanPageReads(ReadingPage page, const QString& model);

// What the reads need, copied on the window's thread before they start.
struct PageReadInput {
    QString model;
    SettingsContext settings;
    QString language; // the printer language as the window knows it
    TDplControlCodes codes;
};

struct PageReadResult {
    bool opened = false;
    QString openError;
    FilesPage::SpaceReading space;
    std::optional<QString> language;
    TDplControlCodes codes;
    QString dpiText;
};

// On the worker: opens the current port, reads what the plan names and closes
// the port. The generation is stored as it is decided (ProtocolGen), since the
// reads after it take their form from it. A raised stop flag ends the reads
// at the next one.
void RunPageReads(const PageReadPlan& plan, PageReadInput in, PageReadResult& out,
                  const std::atomic<bool>& stop);
