#pragma once
#include <QImage>
#include <QPoint>

// The program icon, the hand cursor and the three pieces of title artwork.
QImage ProgramIcon();         // 32 x 32
QImage HandCursor();          // 32 x 32, transparent background
QPoint HandCursorHotSpot();   // the tip of the index finger
QImage ProductLogo();         // 130 x 52, agreement dialog
QImage AboutTitle();          // 194 x 40, About box
QImage MakerLogo();           // 128 x 50, About box
