#pragma once
class QApplication;

// Chinese button texts in message boxes, the Song face for "宋体", and the
// compiled-in bitmaps (which a static library would otherwise lose).
void InstallChineseUi(QApplication& application);
