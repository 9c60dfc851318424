// What the two information windows share: their frame and placement.
#pragma once

class QWidget;

namespace infoWindow {
// A fixed frame with only the system menu, font Tahoma; Esc closes it.
void setUp(QWidget &window, const char *caption);
// Makes the window visible, centred on its parent, without a modal loop.
void showCentred(QWidget &window);
} // namespace infoWindow
