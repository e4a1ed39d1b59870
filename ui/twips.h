#pragma once
#include <QRect>
#include <cmath>

// Window geometry is laid out in twips: 15 to a pixel at 96 dots per inch.
inline int Px(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}
