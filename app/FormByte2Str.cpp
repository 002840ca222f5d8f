/*
 * Turns the hexadecimal text of one box into characters in another when the button is clicked.
 */
#include "app/FormByte2Str.h"

#include "core/SlotGuard.h"
#include "core/mdlFunction.h"
#include "ui_FormByte2Str.h"

TfrmByte2Str::TfrmByte2Str(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::TfrmByte2Str>()) {
    m_ui->setupUi(this);
    connect(m_ui->S2D, &QPushButton::clicked, this,
            [this] { SlotGuard("20191110_090001", [this] { S2DClick(); }); });
}

TfrmByte2Str::~TfrmByte2Str() = default;

QString TfrmByte2Str::HexToText(const QString& text) {
    QString result, pair;
    for (QChar c : text) {
        if (c == ' ') continue;
        pair += c;
        // Spaces are skipped even inside a pair, so "4 1" gives "A" just like "41". A single digit
        // left at the end is dropped.
        if (pair.size() == 2) {
            result += QChar(ushort(HexStrToInt(pair) & 0xFFFF));
            pair.clear();
        }
    }
    return result;
}

void TfrmByte2Str::S2DClick() {
    m_ui->mmoD1->setPlainText(HexToText(m_ui->mmoS1->toPlainText().trimmed()));
}
