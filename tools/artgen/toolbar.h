#pragma once
#include <map>

#include <QImage>

// The toolbar button images (rows 301-317, 401-417, 501-517, 601-617) and
// the separators 701-703. Button images are 23 x 22, separators 2 x 19, all
// 24-bit RGB without alpha.
std::map<int, QImage> ToolbarBitmaps();
