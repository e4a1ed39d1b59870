#pragma once
#include <array>

#include <QPoint>
#include <QWidget>

#include "ui/uicontext.h"

class QLabel;

// frmAbout: version and the owner's contact data in a small window without a
// title bar that stays above the others. It is dragged by its background and
// closed by a double-click on it; the web and mail addresses open the
// browser or the mail program.
class AboutBox : public QWidget {
    Q_OBJECT
public:
    explicit AboutBox(UiContext& context, QWidget* parent = nullptr);

    static QString Version() { return QStringLiteral("1.00.0048"); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Drag { None, Pressed, Manual };

    void Form_Load();
    QLabel* AddLink(const char* name, const char* text, int left, int top);
    // Underlines this link label and no other; nullptr clears all four.
    void UnderlineOnly(const QLabel* link);
    void OpenLink(const QLabel* link);

    UiContext& context_;
    std::array<QLabel*, 4> links_{};
    QLabel* lblhttp_ = nullptr;
    Drag drag_ = Drag::None;
    QPoint pressGlobal_;
    QPoint windowAtPress_;
};
