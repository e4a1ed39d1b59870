#pragma once
#include <QFrame>
#include <QLabel>
#include <QString>

#include "ui/captionlabel.h"

// Building blocks the two pages share.

// A caption label that sizes itself to its text, at a place in twips.
CaptionLabel* MakeCaption(QWidget* parent, int member, const QString& text, int left, int top);
// Fits a caption so that it ends clear of the box that starts `boxLeft`
// twips into the same container.
void FitCaptionBefore(CaptionLabel* caption, int boxLeft);
// A small subscript label put right after the text `after` of a caption.
QLabel* MakeSubscript(QWidget* parent, int member, const QString& text, CaptionLabel* caption, const QString& after,
                      int top);
// A white, single-bordered, centred result label of 975 × 255 twips.
QLabel* MakeResultLabel(QWidget* parent, const QString& name, int left, int top);
// A plain frame at a place in twips.
QFrame* MakeFrame(QWidget* parent, const QString& name, int left, int top, int width, int height);
// A frame one pixel high used as a rule.
QFrame* MakeRule(QWidget* parent, const QString& name, int left, int top, int width);
// The bold page title font and the small subscript font.
QFont TitleFont();
QFont SubscriptFont();
QFont PageFont();
// The drop-down boxes were laid out with a narrow arrow button; Qt's wider
// one would hide the start of values such as "0.869" in the narrow boxes.
// Gives every drop-down box under the container that narrow button. A style,
// not a style sheet: a style sheet would stop the container's font from
// reaching its captions and boxes.
void UseCompactComboBoxes(QWidget* container);
