/*
 * Lets a whole number outside the range through validation as Intermediate, so that QSpinBox hands
 * it to fixup for clamping; both steps read the number through TypedNumber.
 */
#include "clampspinbox.h"

#include <algorithm>

namespace tl {

TClampSpinBox::TClampSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

bool TClampSpinBox::TypedNumber(const QString &text, qint64 &value) const
{
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    bool ok = false;
    // Parsed as 64 bits so that a number past the int range still clamps: 3000000000 becomes
    // maximum(). One past qint64 fails here and stays Invalid.
    value = t.trimmed().toLongLong(&ok, displayIntegerBase());
    return ok;
}

QValidator::State TClampSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    qint64 typed = 0;
    if (state == QValidator::Invalid && TypedNumber(text, typed))
        return QValidator::Intermediate; // clamped by fixup
    return state;
}

void TClampSpinBox::fixup(QString &input) const
{
    qint64 typed = 0;
    if (TypedNumber(input, typed))
        input = prefix() + textFromValue(int(std::clamp<qint64>(typed, minimum(), maximum()))) + suffix();
    else
        QSpinBox::fixup(input);
}

} // namespace tl
