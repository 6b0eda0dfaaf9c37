#pragma once
#include <QSize>

class QWidget;

// A form shown as a modal panel over a screen: the screen is dimmed behind it and takes no tap or key
// until the panel is hidden. The panel becomes a child of the dimming layer, centred, at most `size` and
// always inside the screen; it follows the screen when that is resized.
namespace ModalPanel {
void Show(QWidget* panel, QWidget* screen, QSize size);
// The dimming layer over the screen while a panel is shown on it; null otherwise.
QWidget* Dimmer(const QWidget* screen);
} // namespace ModalPanel
