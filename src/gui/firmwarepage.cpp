/*
 * Lays out the update steps with the button below them and hands a press on to the controller. A
 * note between the two stays hidden until a press is made with no reader connected. It goes away
 * when the controller reports a connection, or at the next press made while connected.
 */
#include "firmwarepage.h"

#include "control/readercontroller.h"
#include "lang/strings.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tl {

TFirmwarePage::TFirmwarePage(TReaderController &controller, QWidget *parent) : QWidget(parent), Ctl(controller)
{
    setObjectName(u"pFirmware"_s);
    auto *page = new QVBoxLayout(this);

    auto *pInstruction = new QGroupBox(u" Инструкция для обновления прошивки "_s, this);
    pInstruction->setObjectName(u"pInstruction"_s);
    auto *steps = new QVBoxLayout(pInstruction);
    steps->setSpacing(20); // the steps stand 40 pixels apart
    // Created before the list of steps, because the first step quotes this button's caption.
    Reset = new QPushButton(u"Обновить прошивку"_s, this);
    Reset->setObjectName(u"Reset"_s);
    const std::pair<QString, QString> lines[] = {
        {u"JvL1"_s, u"1. Нажмите на кнопку \"%1\";"_s.arg(Reset->text())},
        {u"JvL4"_s, u"2. Подождите, пока откроется диск для прошивки;"_s},
        {u"JvL5"_s, u"3. В открывшемся диске удалите содержимое и скопируйте в него новый файл прошивки;"_s},
        {u"JvL6"_s, u"4. Переподключите питание USB для дальнейшей работы со считывателем."_s},
    };
    for (const auto &[objectName, text] : lines) {
        auto *label = new QLabel(text, pInstruction);
        label->setObjectName(objectName);
        label->setWordWrap(true);
        steps->addWidget(label);
    }
    steps->addStretch();
    page->addWidget(pInstruction, 1);

    // A press without a reader sends nothing; this line says why.
    NotConnectedNote = new QLabel(this);
    NotConnectedNote->setObjectName(u"NotConnectedNote"_s);
    NotConnectedNote->setWordWrap(true);
    NotConnectedNote->hide();
    QPalette palette = NotConnectedNote->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    NotConnectedNote->setPalette(palette);
    page->addWidget(NotConnectedNote);
    page->addWidget(Reset, 0, Qt::AlignRight);

    connect(Reset, &QPushButton::clicked, this, &TFirmwarePage::ResetClick);
    // With the page as context object the connection ends when the page is destroyed, so the
    // lambda cannot reach a deleted label.
    connect(&Ctl, &TReaderController::ConnectedChanged, this, [this](bool connected) {
        if (connected)
            NotConnectedNote->hide();
    });
}

void TFirmwarePage::ResetClick()
{
    // Read before the controller is called, so the note tells of the connection at the moment of
    // the press, whatever happens to it during the call.
    const bool connected = Ctl.Connected();
    Ctl.ConfirmFirmwareUpdate();
    // The text is looked up when shown, so a language file loaded after start counts.
    NotConnectedNote->setText(Str(TStr::FirmwareNeedsConnection));
    NotConnectedNote->setVisible(!connected);
}

} // namespace tl
