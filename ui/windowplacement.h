#pragma once
#include <QPoint>

class QWidget;

// Where a window opens: centred across the screen, its top at a share of the
// free height (0.3 for most windows, 0.18 for the options dialog). The
// window's own size stands for its outer size, as the frame is not known
// before it is first shown.
inline constexpr double UsualTopShare = 0.3;
QPoint PlaceOnScreen(QWidget* window, double topShare = UsualTopShare);
