/*
 * Turns mouse events on a label into image changes and a clicked signal. Reacts governs the images
 * alone; a click is reported either way.
 */
#include "ui/imagebutton.h"

#include <QMouseEvent>

#include "ui/resourcebitmap.h"

ImageButton::ImageButton(const QString& objectName, const Images& images, QWidget* parent)
    : QLabel(parent), images_(images)
{
    setObjectName(objectName);
    // Without tracking, moves arrive only while a button is held, and the hover image would not
    // show.
    setMouseTracking(true);
    setFixedSize(23, 22);
    ShowImage(images.normal);
}

void ImageButton::ShowImage(int number)
{
    if (number == shown_)
        return;
    shown_ = number;
    setPixmap(ResourceBitmap(number));
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    if (Reacts())
        ShowImage(images_.pressed);
    event->accept();
}

void ImageButton::mouseMoveEvent(QMouseEvent* event)
{
    if (Reacts())
        ShowImage(images_.hover);
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (Reacts())
        ShowImage(images_.hover);
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    // A click needs a left press here and a release inside the label; dragging off cancels it.
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}
