#pragma once
// The function-test page reaches these dialogs through the dialog factory,
// by class name: the template-offset dialogs "TForm12", "TForm22" and
// "TForm17", the print-data dump "TForm23" and the sensor wave-data capture
// "TFormPrintTestWaveData".
#include <QObject>

// Registers the dialogs while it lives.
class StreamDialogs : public QObject {
    Q_OBJECT
public:
    explicit StreamDialogs(QObject* owner = nullptr);
    ~StreamDialogs() override;
};
