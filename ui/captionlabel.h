#pragma once
#include <QLabel>

// A caption whose blanks are each half a Chinese character wide, as in the
// face the page layout was drawn with; the faces here have narrower blanks,
// which would slide the parts of a caption such as "U (V)         最低"
// under the boxes beside them.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    CaptionLabel(const QString& text, QWidget* parent);

    // Width of the caption's text up to `length` characters, as drawn.
    int AdvanceOf(int length) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the room of one blank before the character at `position`, for a
    // subscript, without a blank in the text.
    void SetGapAt(int position);
    // Draws the letters closer together, then smaller, until the caption is
    // at most `width` pixels wide; the face stays.
    void FitWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal BlankWidth() const;

    int gapAt_ = -1;
};
