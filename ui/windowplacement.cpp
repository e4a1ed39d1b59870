/*
 * Opens a window on its parent's screen, or on the primary screen without a parent.
 */
#include "ui/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint PlaceOnScreen(QWidget* window, double topShare)
{
    QScreen* screen = window->parentWidget() ? window->parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // With 600 pixels of free height and a share of 0.3 the top lands 180 down.
    const QPoint place(area.left() + static_cast<int>((area.width() - window->width()) * 0.5),
                       area.top() + static_cast<int>((area.height() - window->height()) * topShare));
    window->move(place);
    return place;
}
