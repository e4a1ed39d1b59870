#include "ui/programcontrol.h"

#include <QApplication>
#include <QWidget>

void QtProgramControl::EndProgram()
{
    if (ended_)
        return;
    ended_ = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->close();
    // Ignored when the event loop has not started yet; main() checks Ended().
    QCoreApplication::exit(0);
}
