#pragma once
// The forms of the transfer pages (Files, Font, CSV, firmware, PDF, RFID) on
// one plain widget, each in its own panel, and the window context that finds
// them: what the page controllers look their controls up in.
#include "app/MainWindowContext.h"

#include "ui_PageDFU.h"
#include "ui_PageFiles.h"
#include "ui_PageFont.h"
#include "ui_PagePDF.h"
#include "ui_PageRFID.h"
#include "ui_PageTemplate.h"

#include <QFrame>
#include <memory>

struct TransferPageForms {
    void buildForms() {
        root = std::make_unique<QWidget>();
        auto page = [this](auto& form) {
            auto* frame = new QFrame(root.get());
            form.setupUi(frame);
        };
        page(files);
        page(font);
        page(csv);
        page(dfu);
        page(pdf);
        page(rfid);
        ctx.window = root.get();
    }

    std::unique_ptr<QWidget> root;
    Ui::PageFiles files;
    Ui::PageFont font;
    Ui::PageTemplate csv;
    Ui::PageDFU dfu;
    Ui::PagePDF pdf;
    Ui::PageRFID rfid;
    MainWindowContext ctx;
};
