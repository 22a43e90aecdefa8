#include "optionbinding.h"

#include "log/logging.h"
#include "radiogroup.h"
#include "settings/optiontable.h"
#include "util/hexutil.h"

#include <QCheckBox>
#include <QSpinBox>

#include <exception>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The option number a control's name stands for, or -1.
int OptionNumber(const QWidget &control, const TOptionTable &options)
{
    const QString name = control.objectName();
    if (!name.startsWith(u"Opt"_s))
        return -1;
    bool ok = false;
    const int n = name.mid(3).toInt(&ok);
    return ok && n >= 0 && n < options.Count() ? n : -1;
}

template <typename Visit> void ForEachOptionControl(QWidget &root, const TOptionTable &options, Visit visit)
{
    for (QWidget *control : root.findChildren<QWidget *>()) {
        const int n = OptionNumber(*control, options);
        if (n >= 0)
            visit(*control, n);
    }
}

// Both directions report under one name, as they always have in the program log.
const QString FailurePrefix = u" TMainForm.UpdateFormToOptions: "_s;

} // namespace

void OptionsToControls(QWidget &root, const TOptionTable &options)
{
    try {
        ForEachOptionControl(root, options, [&](QWidget &control, int n) {
            const QString value = options.At(n).Value;
            if (auto *spin = qobject_cast<QSpinBox *>(&control))
                spin->setValue(ReverseHexToInt(value)); // clamped to the box's range
            else if (auto *group = qobject_cast<TRadioGroup *>(&control))
                group->SetItemIndex(ReverseHexToInt(value));
            else if (auto *box = qobject_cast<QCheckBox *>(&control))
                box->setChecked(value == u"01"_s);
        });
    } catch (const std::exception &e) {
        LogError(FailurePrefix, e);
    }
}

void ControlsToOptions(QWidget &root, TOptionTable &options)
{
    try {
        ForEachOptionControl(root, options, [&](QWidget &control, int n) {
            TOptRecord &option = options.At(n);
            const int digits = 2 * option.Size;
            if (auto *spin = qobject_cast<QSpinBox *>(&control)) {
                spin->interpretText(); // a number still being typed counts, clamped to the range
                option.Value = ReverseIntToHex(spin->value(), digits);
            } else if (auto *group = qobject_cast<TRadioGroup *>(&control)) {
                // A group with no item chosen has no value to give; a negative number
                // would widen the option and shift every later one in the block.
                if (group->ItemIndex() >= 0)
                    option.Value = ReverseIntToHex(group->ItemIndex(), digits);
            } else if (auto *box = qobject_cast<QCheckBox *>(&control))
                option.Value = box->isChecked() ? u"01"_s : u"00"_s;
        });
    } catch (const std::exception &e) {
        LogError(FailurePrefix, e);
    }
}

} // namespace tl
