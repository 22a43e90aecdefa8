#pragma once

class QWidget;

namespace tl {

// Makes a painted widget (a swatch, a wave) known to screen readers as a graphic with
// its accessible name and description, instead of an empty client area. Called first in
// the widget's constructor: naming the widget may make its accessible interface, which is
// kept once made.
void MarkAsGraphic(QWidget *widget);

} // namespace tl
