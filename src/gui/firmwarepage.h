#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tl {

class TReaderController;

// The "Обновление прошивки" page: how to put new firmware on the reader, and the button
// that sends the reset turning the reader into a USB disk.
class TFirmwarePage : public QWidget
{
    Q_OBJECT
public:
    explicit TFirmwarePage(TReaderController &controller, QWidget *parent = nullptr);

    // The button's handler: asks first, sends only while a reader is connected.
    void ResetClick();

private:
    TReaderController &Ctl;
    QPushButton *Reset = nullptr;
    QLabel *NotConnectedNote = nullptr;
};

} // namespace tl
