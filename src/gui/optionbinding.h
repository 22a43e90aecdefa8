#pragma once

class QWidget;

namespace tl {

class TOptionTable;

// The settings controls are found by name: "Opt" + the option's number shows that
// option, when the control is a spin box, a radio group or a check box and the number
// is one of the table's. Anything else under `root` is left alone.

// Each such control takes its option's value.
void OptionsToControls(QWidget &root, const TOptionTable &options);
// Each such control's state becomes its option's value.
void ControlsToOptions(QWidget &root, TOptionTable &options);

} // namespace tl
