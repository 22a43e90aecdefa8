#pragma once

#include <QObject>

class QWidget;

namespace tl {

class TReaderController;

// Marks on the settings page each option control whose value differs from what was read
// from the reader: its label (a spin box's label, a check box's or a group's own text)
// bold, and its tooltip and accessible description "в считывателе: <value>". Follows
// every change of a control and every read.
class TReaderMarks : public QObject
{
    Q_OBJECT
public:
    TReaderMarks(QWidget &page, TReaderController &controller);
    void Refresh();

private:
    QWidget &Page;
    TReaderController &Ctl;
};

} // namespace tl
