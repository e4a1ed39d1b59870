#pragma once
#include <functional>

#include <QLabel>

// One image button of the toolbar: shows a bitmap by number and swaps it on
// press, hover and release. A disabled button receives no mouse events.
class ImageButton : public QLabel {
    Q_OBJECT
public:
    struct Images {
        int normal = 0;
        int pressed = 0;
        int hover = 0;
        int disabled = 0;  // 0 when the button is never disabled
    };

    ImageButton(const QString& objectName, const Images& images, QWidget* parent);

    void ShowImage(int number);
    int ShownImage() const { return shown_; }
    const Images& ImageNumbers() const { return images_; }
    // Whether press and hover change the image (the calculation buttons react
    // only while their page is active).
    void SetReacts(std::function<bool()> reacts) { reacts_ = std::move(reacts); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Reacts() const { return !reacts_ || reacts_(); }

    Images images_;
    int shown_ = 0;
    bool pressed_ = false;
    std::function<bool()> reacts_;
};
