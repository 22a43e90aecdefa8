#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QSpinBox;

namespace tl {

class TRadioGroup;
struct TModelSetup;

// The "Настройки" page: one control per reader option, named "Opt" + the option's
// number so the window can copy the option table in and out by name.
class TSettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TSettingsPage(QWidget *parent = nullptr);

    // A reader model's set-up: the page as created (Opt7 hidden, everything else shown
    // and enabled, the interface choice deciding between the HID and Wiegand groups),
    // then the visibility and enabled changes of the model's row.
    void ApplyModelSetup(const TModelSetup &setup);

    TRadioGroup *Opt0 = nullptr;  // interface type
    QGroupBox *Weigard = nullptr; // Wiegand options, shown for a Wiegand interface
    QSpinBox *Opt2 = nullptr;
    QCheckBox *Opt3 = nullptr;
    QCheckBox *Opt4 = nullptr;
    TRadioGroup *Opt5 = nullptr;
    TRadioGroup *Opt6 = nullptr;
    QCheckBox *Opt7 = nullptr;
    QCheckBox *Opt8 = nullptr;
    QSpinBox *Opt9 = nullptr;
    QSpinBox *Opt10 = nullptr;
    QCheckBox *Opt11 = nullptr;
    QCheckBox *Opt12 = nullptr;
    TRadioGroup *Opt13 = nullptr;
    QSpinBox *Opt14 = nullptr;

private:
    // Opt0Click: the HID code choice belongs to the VERTO interface, the Wiegand
    // group to the Wiegand one.
    void Opt0Click(int index);
};

} // namespace tl
