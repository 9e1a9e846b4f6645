#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

namespace ov {

/// The frame the histograms are drawn on: a dark box with guide lines at half height and at the 8-bit levels
/// 128, 16 and 235 of its width, then `on_paint` with the box and the painter still set up (antialiasing, pen
/// (102, 102, 102, 128), brush (36, 36, 36)). GUI thread.
class histogram : public QWidget {
    Q_OBJECT
public:
    explicit histogram(QWidget* parent = nullptr) : QWidget(parent) {}

    /// The box (5, 0, W − 15, H − 5) of a widget of size W × H.
    static QRect box(QSize size);
    /// The horizontal guide's y and the vertical guides' x (levels 128, 16, 235), in the box of `size`.
    struct guides {
        int y;
        int x[3];
    };
    static guides guide_lines(QSize size);

    std::function<void(QPainter&, QRect)> on_paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ov
