#include "coloredits.h"

#include "colorbutton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace tl {

namespace {

// Focus that comes and goes with the whole window (another application, a message box,
// a popup) is no entering or leaving of the edit.
bool WindowFocusChange(const QEvent *event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TColorEdits::TColorEdits(TErrorReport report, QObject *parent) : QObject(parent), Report(std::move(report))
{
}

void TColorEdits::Bind(QLineEdit *edit, TForm form, TColorButton *button)
{
    Bindings.insert(edit, {form, button});
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [edit, form] { CheckColor(edit, form); });
}

void TColorEdits::ShowColor(QLineEdit *rgb, QLineEdit *hsv, TColor color)
{
    rgb->setText(ColorToRGBText(color));
    hsv->setText(ColorToHSVText(color));
}

TColor TColorEdits::Parse(TForm form, const QString &text)
{
    return form == Rgb ? RGBTextToColor(text) : HSVTextToColor(text);
}

void TColorEdits::CheckColor(QLineEdit *edit, TForm form)
{
    bool valid = true;
    try {
        Parse(form, edit->text());
    } catch (const TConvertError &) {
        valid = false;
    }
    // An empty palette leaves the edit with the background it inherits.
    QPalette palette;
    if (!valid)
        palette.setColor(QPalette::Base, QColor(0xFF, 0xA0, 0x80));
    edit->setPalette(palette);
}

void TColorEdits::Leave(QLineEdit *edit)
{
    const TBinding binding = Bindings.value(edit);
    try {
        binding.Button->SetColor(Parse(binding.Form, edit->text()));
        return;
    } catch (const TConvertError &) {
    }
    edit->setText(Entered);
    try {
        binding.Button->SetColor(Parse(binding.Form, Entered));
    } catch (const TConvertError &e) {
        // Nothing valid to go back to (an edit that was empty when entered): say so and
        // leave the button as it is.
        if (Report)
            Report(e.Text());
    }
}

bool TColorEdits::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || !Bindings.contains(edit))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!WindowFocusChange(event))
            Entered = edit->text();
        break;
    case QEvent::FocusOut:
        if (!WindowFocusChange(event))
            Leave(edit);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            edit->setText(Entered);
            return true; // the edit's key, not the dialog's
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter applies what is typed and the edit stays; what it holds now is what
            // Escape goes back to.
            Leave(edit);
            Entered = edit->text();
            return true; // not the dialog's default button
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tl
