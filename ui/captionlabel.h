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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal BlankWidth() const;
};
