#pragma once
class QApplication;

// Chinese button texts in message boxes, and the Song face for "宋体".
void InstallChineseUi(QApplication& application);
