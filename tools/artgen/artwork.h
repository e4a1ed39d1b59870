#pragma once
#include <vector>

#include <QImage>
#include <QPoint>

// The program icon, the hand cursor and the three pieces of title artwork.
QImage ProgramIcon(int size = 32);  // size x size; the window icon is 32 x 32
// The sizes of the desktop menu's icons (art/icons/volmira-<size>.png).
std::vector<int> DesktopIconSizes();
QImage HandCursor();          // 32 x 32, transparent background
QPoint HandCursorHotSpot();   // the tip of the index finger
QImage ProductLogo();         // 130 x 52, agreement dialog
QImage AboutTitle();          // 194 x 40, About box
QImage MakerLogo();           // 128 x 50, About box
