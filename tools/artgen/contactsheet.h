#pragma once
#include <map>

#include <QImage>
#include <QString>

// A review sheet: the images side by side, each enlarged by `scale` without
// smoothing and captioned with its number. Not part of the program.
QImage ContactSheet(const std::map<int, QImage>& images, int columns, int scale, const QColor& background);
QImage Enlarged(const QImage& image, int scale);
