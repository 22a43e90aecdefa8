/*
 * Compares the option controls of a page with the options read from the reader and marks the ones
 * that differ. The constructor connects the controls' change signals and the controller's
 * OptionsToForm to Refresh. Refresh decodes the read image anew and works out each mark again, so
 * no result of a comparison is stored between calls.
 */
#include "readermarks.h"

#include "control/readercontroller.h"
#include "radiogroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The option number a control's name stands for, or -1.
int OptionOf(const QWidget &control, int count)
{
    const QString name = control.objectName();
    if (!name.startsWith(u"Opt"_s))
        return -1;
    bool ok = false;
    // "Opt12" gives 12; "Opt" or "OptX" fails the conversion and gives -1, as does a number not
    // below count.
    const int n = name.mid(3).toInt(&ok);
    return ok && n >= 0 && n < count ? n : -1;
}

} // namespace

TReaderMarks::TReaderMarks(QWidget &page, TReaderController &controller) : QObject(&page), Page(page), Ctl(controller)
{
    const int count = Ctl.Options().Count();
    // Only controls that exist now are connected, while Refresh searches the page again each time.
    for (QWidget *control : Page.findChildren<QWidget *>()) {
        if (OptionOf(*control, count) < 0)
            continue;
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            connect(spin, &QSpinBox::valueChanged, this, &TReaderMarks::Refresh);
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            connect(box, &QCheckBox::toggled, this, &TReaderMarks::Refresh);
        else if (auto *group = qobject_cast<TRadioGroup *>(control))
            connect(group, &TRadioGroup::Clicked, this, &TReaderMarks::Refresh);
    }
    // After the page has shown what was read (the window's own handler comes first).
    connect(&Ctl, &TReaderController::OptionsToForm, this, &TReaderMarks::Refresh);
}

void TReaderMarks::Refresh()
{
    TOptionTable read;
    // If the string is not accepted, known is false and the marks are cleared below.
    const bool known = read.SetOptionsStr(Ctl.ReadImage().Options);
    for (QWidget *control : Page.findChildren<QWidget *>()) {
        const int n = OptionOf(*control, read.Count());
        if (n < 0)
            continue;
        const qint32 was = known ? read.At(n).IntValue() : 0;
        int now = 0;
        QString wasText = QString::number(was);
        // The control carries the bold text itself, unless it is a spin box with a caption, found
        // as "lblOpt2" for "Opt2".
        QWidget *label = control;
        if (auto *spin = qobject_cast<QSpinBox *>(control)) {
            now = spin->value();
            if (auto *caption = Page.findChild<QLabel *>(u"lbl"_s + control->objectName()))
                label = caption;
        } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
            now = box->isChecked() ? 1 : 0;
            wasText = was ? u"вкл."_s : u"выкл."_s;
        } else if (auto *group = qobject_cast<TRadioGroup *>(control)) {
            now = group->ItemIndex();
            // An index without an item falls back to the number: 7 in a group of three shows "7".
            wasText = group->Items().value(was, wasText);
        } else {
            continue;
        }
        const bool differs = known && now != was;
        QFont font = label->font();
        if (font.bold() != differs) {
            font.setBold(differs);
            label->setFont(font);
        }
        // The empty string removes a tip left from an earlier difference.
        const QString tip = differs ? u"в считывателе: "_s + wasText : QString();
        label->setToolTip(tip);
        control->setToolTip(tip);
        control->setAccessibleDescription(tip);
    }
}

} // namespace tl
