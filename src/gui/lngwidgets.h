#pragma once

#include "lang/propertypath.h"

namespace tl {

// The vocabulary language files are written in, on Qt's widgets: Caption (a button's,
// label's or group's text, a tab page's tab text, a window's title), Text, Hint,
// Lines.Strings (a text box's or label's lines), Items.Strings (a combo box's, radio
// group's or list's items, a tree's top items, a grid's first column), ItemIndex,
// Font.Name / Font.Size, Left, Top, Width, Height, and Columns.Items(n).Caption /
// .Width of a grid's or tree's header. Qt's own properties (checked, visible, enabled,
// toolTip, accessibleName, ...) work as they are.
class TWidgetPropertyAccess : public TLngPropertyAccess
{
public:
    std::unique_ptr<QObject> Facade(QObject *object) const override;
    // A window of its own (a dialog) is a separate form.
    bool SeparateForm(QObject *child) const override;
};

// The one the forms' translators use.
const TWidgetPropertyAccess &WidgetPropertyAccess();

} // namespace tl
