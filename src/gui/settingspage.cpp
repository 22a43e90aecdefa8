#include "settingspage.h"

#include "clampspinbox.h"
#include "radiogroup.h"
#include "settings/modelsetup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

QSpinBox *SpinBox(const QString &objectName, int min, int max, QWidget *parent)
{
    auto *spin = new TClampSpinBox(parent);
    spin->setObjectName(objectName);
    spin->setRange(min, max);
    return spin;
}

QCheckBox *CheckBox(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(objectName);
    return box;
}

TRadioGroup *RadioGroup(const QString &objectName, const QString &caption, const QStringList &items, int columns,
                        QWidget *parent)
{
    auto *group = new TRadioGroup(caption, items, columns, parent);
    group->setObjectName(objectName);
    if (caption.isEmpty())
        group->setFlat(true);
    return group;
}

// A spin box with its label in front, in a row of a group.
void AddLabelled(QFormLayout *form, const QString &label, QSpinBox *spin)
{
    spin->setMinimumWidth(80);
    auto *caption = new QLabel(label);
    caption->setObjectName(u"lbl"_s + spin->objectName());
    caption->setBuddy(spin);
    form->addRow(caption, spin);
}

void Apply(QWidget *control, TVisibility visibility)
{
    if (visibility != TVisibility::Unchanged)
        control->setVisible(visibility == TVisibility::Shown);
}

} // namespace

TSettingsPage::TSettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"pCommon"_s);

    // Interface: the HID code choice lies over the Wiegand group in one place; which
    // of them is seen follows the interface type.
    auto *interfaceGroup = new QGroupBox(u"Интерфейс"_s, this);
    interfaceGroup->setObjectName(u"gbInterface"_s);
    auto *interfaceLayout = new QVBoxLayout(interfaceGroup);
    Opt0 = RadioGroup(u"Opt0"_s, QString(), {u"ВЕРТО"_s, u"WIEGAND"_s}, 2, interfaceGroup);
    interfaceLayout->addWidget(Opt0);
    // Groups without a caption of their own are named for a screen reader, not after
    // the panel they sit in.
    Opt0->setAccessibleName(u"Тип интерфейса"_s);
    auto *sharedPlace = new QGridLayout;
    interfaceLayout->addLayout(sharedPlace);
    Weigard = new QGroupBox(u"Weigand"_s, interfaceGroup);
    Weigard->setObjectName(u"Weigard"_s);
    auto *wiegandLayout = new QFormLayout(Weigard);
    Opt2 = SpinBox(u"Opt2"_s, 0, 64, Weigard);
    AddLabelled(wiegandLayout, u"Длина посылки"_s, Opt2);
    Opt3 = CheckBox(u"Opt3"_s, u"Реверсивный"_s, Weigard);
    wiegandLayout->addRow(Opt3);
    Opt4 = CheckBox(u"Opt4"_s, u"Паритет (+2bit)"_s, Weigard);
    wiegandLayout->addRow(Opt4);
    Opt5 = RadioGroup(u"Opt5"_s, u"Трансляция кода HID"_s, {u"3+0"_s, u"0+3"_s, u"00+2"_s}, 1, interfaceGroup);
    sharedPlace->addWidget(Weigard, 0, 0);
    sharedPlace->addWidget(Opt5, 0, 0);

    // Card.
    auto *cardGroup = new QGroupBox(u"Карта"_s, this);
    cardGroup->setObjectName(u"gbCard"_s);
    auto *cardLayout = new QVBoxLayout(cardGroup);
    auto *readModeGroup = new QGroupBox(u"Режим чтения"_s, cardGroup);
    readModeGroup->setObjectName(u"gbReadMode"_s);
    auto *readModeLayout = new QVBoxLayout(readModeGroup);
    Opt13 = RadioGroup(u"Opt13"_s, QString(), {u"Одиночный"_s, u"Автоповтор"_s}, 2, readModeGroup);
    readModeLayout->addWidget(Opt13);
    Opt13->setAccessibleName(u"Чтение карты"_s);
    auto *repeatForm = new QFormLayout;
    Opt14 = SpinBox(u"Opt14"_s, 0, 65535, readModeGroup);
    AddLabelled(repeatForm, u"Период автоповтора, мс"_s, Opt14);
    readModeLayout->addLayout(repeatForm);
    cardLayout->addWidget(readModeGroup);
    Opt6 = RadioGroup(u"Opt6"_s, u"Тип кодоносителя"_s, {u"EM-Marine"_s, u"HID"_s, u"HID+EMM"_s}, 1, cardGroup);
    cardLayout->addWidget(Opt6);
    Opt7 = CheckBox(u"Opt7"_s, u"Хеширование MIFARE 7B UID"_s, cardGroup);
    cardLayout->addWidget(Opt7);

    auto *sensorGroup = new QGroupBox(u"Датчик поднесения карты"_s, this);
    sensorGroup->setObjectName(u"gbSensor"_s);
    auto *sensorLayout = new QVBoxLayout(sensorGroup);
    Opt8 = CheckBox(u"Opt8"_s, u"Включен"_s, sensorGroup);
    sensorLayout->addWidget(Opt8);

    auto *lightGroup = new QGroupBox(u" Световая индикация "_s, this);
    lightGroup->setObjectName(u"gbLight"_s);
    auto *lightLayout = new QFormLayout(lightGroup);
    Opt10 = SpinBox(u"Opt10"_s, 0, 100, lightGroup);
    AddLabelled(lightLayout, u"Яркость (%)"_s, Opt10);

    auto *soundGroup = new QGroupBox(u" Звуковая индикация "_s, this);
    soundGroup->setObjectName(u"gbSound"_s);
    auto *soundLayout = new QFormLayout(soundGroup);
    Opt9 = SpinBox(u"Opt9"_s, 0, 100, soundGroup);
    AddLabelled(soundLayout, u"Громкость (%)"_s, Opt9);

    auto *autoGroup = new QGroupBox(u" Автоматическая индикация "_s, this);
    autoGroup->setObjectName(u"gbAuto"_s);
    auto *autoLayout = new QVBoxLayout(autoGroup);
    Opt11 = CheckBox(u"Opt11"_s, u"Световая"_s, autoGroup);
    autoLayout->addWidget(Opt11);
    Opt12 = CheckBox(u"Opt12"_s, u"Звуковая"_s, autoGroup);
    autoLayout->addWidget(Opt12);
    // "Звуковая" alone would be one more control called the sound.
    Opt11->setAccessibleName(u"Автоматическая световая индикация"_s);
    Opt12->setAccessibleName(u"Автоматическая звуковая индикация"_s);

    auto *left = new QVBoxLayout;
    // Groups keep their own height; what a model hides closes up instead of leaving a hole.
    left->addWidget(interfaceGroup);
    left->addWidget(cardGroup);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(sensorGroup);
    right->addWidget(lightGroup);
    right->addWidget(soundGroup);
    right->addWidget(autoGroup);
    right->addStretch();
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    connect(Opt0, &TRadioGroup::Clicked, this, &TSettingsPage::Opt0Click);
}

void TSettingsPage::Opt0Click(int index)
{
    Opt5->setVisible(index == 0);
    Weigard->setVisible(index != 0);
}

void TSettingsPage::ApplyModelSetup(const TModelSetup &setup)
{
    // Each reader starts from the page as the window created it, so nothing the last
    // reader's model hid or disabled is carried over to this one.
    Opt0->setEnabled(true);
    Opt0Click(Opt0->ItemIndex());
    Opt6->setVisible(true);
    Opt7->setVisible(false);
    Apply(Opt5, setup.Opt5);
    Apply(Weigard, setup.Weigard);
    // The two share one place: never both at once (the interface choice decides).
    if (Opt5->isVisibleTo(this) && Weigard->isVisibleTo(this)) {
        const bool verto = Opt0->ItemIndex() == 0;
        Opt5->setVisible(verto);
        Weigard->setVisible(!verto);
    }
    Apply(Opt6, setup.Opt6);
    Apply(Opt7, setup.Opt7);
    if (setup.DisableOpt0)
        Opt0->setEnabled(false);
}

} // namespace tl
