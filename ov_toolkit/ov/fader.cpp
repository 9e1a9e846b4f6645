/*
 * Implements sliders that show their position as one frame of a pre-rendered picture. Strips come
 * from a cache shared by the GUI thread, filled either on demand or by worker decodes started
 * ahead, and each fader keeps its own QImage sharing the pixels. Mouse input and set_value move
 * the QSlider position, and the next paint draws the matching frame and compares the position with
 * last_value to decide whether value_changed is due. Reporting therefore hangs on painting: each
 * paintEvent has to end with report_now or report_later.
 */
#include "ov/fader.h"

#include "ov/cell_layout.h"
#include "ov/image_simple.h"
#include "ov/image_threaded_process.h"

#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace ov {

namespace {

const char* const tooltip_style =
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

// Where `position` lies in the range as 0..1, in float; 0 for an empty range.
float range_fraction(int position, int minimum, int maximum)
{
    // An empty range would otherwise divide 0 by 0 and give NaN, which frame() and the round knob
    // would turn into an undefined int.
    if (maximum == minimum)
        return 0.0f;
    return float(position - minimum) / float(maximum - minimum);
}

// The strip pictures decoded so far: a window holds dozens of faders of a few pictures, each a 250 × 4840 PNG.
// GUI thread.
QHash<QString, QImage>& decoded_strips()
{
    // Made on first use and kept until the program ends. There is no lock, so workers must never
    // touch it.
    static QHash<QString, QImage> decoded;
    return decoded;
}

// A strip picture being decoded on a worker: once `done`, the picture or the exception its decode ended with.
struct pending_strip {
    // Guards the fields below, which the worker writes and the GUI thread reads.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QImage picture;
    std::exception_ptr error;
};

// The decodes started ahead and not yet asked for. GUI thread.
QHash<QString, std::shared_ptr<pending_strip>>& pending_strips()
{
    static QHash<QString, std::shared_ptr<pending_strip>> pending;
    return pending;
}

} // namespace

QImage strip_picture(const QString& path)
{
    QHash<QString, QImage>& decoded = decoded_strips();
    const auto found = decoded.constFind(path);
    if (found != decoded.constEnd())
        return found.value();
    // take() removes the entry, so each decode is handed over once. After that the picture is
    // found in the decoded cache.
    if (const std::shared_ptr<pending_strip> strip = pending_strips().take(path)) {
        std::unique_lock lock(strip->mutex);
        // The predicate covers a decode that finished before this wait began, when the
        // notification has already gone by.
        strip->finished.wait(lock, [&strip] { return strip->done; });
        // A failed decode is not cached: its entry is gone from both tables, so the next call for
        // this path decodes again on the calling thread.
        if (strip->error)
            std::rethrow_exception(strip->error);
        return decoded.insert(path, strip->picture).value();
    }
    // A file that cannot be read gives a null QImage, which is cached too, so it is not tried
    // again. The paint code checks for null before drawing.
    return decoded.insert(path, QImage(path)).value();
}

void decode_strip_pictures(const QStringList& paths)
{
    const QHash<QString, QImage>& decoded = decoded_strips();
    QHash<QString, std::shared_ptr<pending_strip>>& pending = pending_strips();
    thread_pool<void>& workers = image_threaded_pool<image_simple<1>, 0>();
    for (const QString& path : paths) {
        // A path listed twice is skipped the second time, as the first round has already put it in
        // `pending`.
        if (decoded.contains(path) || pending.contains(path))
            continue;
        auto strip = std::make_shared<pending_strip>();
        // The lambda holds its own shared_ptr and copy of the path, so the strip outlives both
        // this function and its entry in the table.
        workers.add([strip, path](thread&) {
            QImage picture;
            std::exception_ptr error;
            // The exception is stored and rethrown by strip_picture on the thread that asks for
            // the picture, instead of leaving the worker's task.
            try {
                picture = QImage(path);
            } catch (...) {
                error = std::current_exception();
            }
            // The decode ran without the lock. Result and `done` change together under it, so a
            // waiter that sees `done` also sees the picture or the error.
            const std::lock_guard lock(strip->mutex);
            strip->picture = std::move(picture);
            strip->error = error;
            strip->done = true;
            strip->finished.notify_all();
        });
        pending.insert(path, std::move(strip));
    }
}

// The picture comes from the cache, or this waits for its decode. The orientation is horizontal at
// first; a vertical variant changes it in its own constructor.
fader::fader(double min, double max, double value, bool logarithmic_, const QString& image_path)
    : QSlider(nullptr), image(strip_picture(image_path)), default_value(value), last_value(int(value)),
      logarithmic(logarithmic_)
{
    setFocusPolicy(Qt::NoFocus);
    setOrientation(Qt::Horizontal);
    // Logarithmic positions are 100000 per decade: 0.1 to 10 becomes -100000 to 100000. Both
    // bounds must be above 0, as log10 has no finite result otherwise.
    if (logarithmic)
        setRange(int(100000 * std::log10(min)), int(100000 * std::log10(max)));
    else
        setRange(int(min), int(max));
    // The range has to be set before this, because set_value clamps to it or tests against it. No
    // hook is assigned yet, so nothing is called.
    set_value(float(value), true);
}

fader::fader(double min, double max, double value, bool logarithmic_, const QString& image_path,
             const QString& image_disabled_path)
    : fader(min, max, value, logarithmic_, image_path)
{
    image_disabled = strip_picture(image_disabled_path);
}

// Undoes the scaling of the constructor: logarithmic position 200000 gives 100. sliderPosition()
// follows the handle during a drag, even when value() does not yet.
float fader::current_value() const
{
    if (logarithmic)
        return float(std::pow(10.0, sliderPosition() / 100000.0));
    return float(sliderPosition());
}

int fader::frame() const
{
    // Cut, not rounded: position 25 in 0..100 gives frame 30, and frame 120 appears only at the
    // maximum.
    return int(range_fraction(sliderPosition(), minimum(), maximum()) * 120);
}

void fader::set_value(float value, bool notify)
{
    if (logarithmic) {
        // A value that rounds to the current one is dropped: 100.3 on a fader at 100 changes
        // nothing. The range test also keeps zero and negative values away from log10.
        if (std::lrint(std::pow(10.0, sliderPosition() / 100000.0)) == std::lrint(value) ||
            value < std::pow(10.0, minimum() / 100000.0) || value > std::pow(10.0, maximum() / 100000.0))
            return;
        setValue(int(100000 * std::log10(value)));
    } else {
        // Compared without the fraction, so 5.9 on a fader at 5 changes nothing.
        if (int(value) == sliderPosition())
            return;
        value = std::clamp(value, float(minimum()), float(maximum()));
        setValue(int(value));
    }
    // Without `notify` the new position is recorded as reported, so the next paint stays silent.
    // With it the hook gets the clamped value, fraction included: 5.7 while the position is 5.
    if (!notify)
        last_value = sliderPosition();
    else if (value_changed)
        value_changed(value);
}

void fader::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so on_press gets the position that the press itself led to.
    QSlider::mousePressEvent(event);
    if (on_press)
        on_press(current_value());
}

void fader::mouseReleaseEvent(QMouseEvent* event)
{
    // The reset comes before the hooks below, so after a right click on_release and value_changed
    // get the default value. With on_right_click set, the position is left to that hook.
    if (event->button() == Qt::RightButton) {
        if (on_right_click)
            on_right_click();
        else
            set_value(float(default_value), true);
    } else if (event->button() == Qt::LeftButton && on_left_release) {
        on_left_release(current_value());
    }
    if (on_release)
        on_release(current_value());
    // Called on every release, whether or not the fader moved.
    if (value_changed)
        value_changed(current_value());
    // Emitted for every button, not only after the handle was dragged.
    emit sliderReleased();
    QSlider::mouseReleaseEvent(event);
}

// Neither the wheel nor the keyboard moves a fader, and the events stop here.
void fader::wheelEvent(QWheelEvent* event)
{
    // An ignored event would go on to the parent, where it could scroll a surrounding area.
    event->accept();
}

void fader::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void fader::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void fader::paint_strip(QRect source, int pitch, bool across, bool disabled_strip)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int x = 0, y = 0;
    // The hook draws with this same painter before the strip, so its drawing lies underneath.
    if (on_paint)
        on_paint(p, x, y);
    const int f = frame();
    const QImage& strip = !isEnabled() && disabled_strip ? image_disabled : image;
    // Set after the hook, so what the hook drew keeps its own opacity.
    if (!isEnabled() && !disabled_strip)
        p.setOpacity(0.5);
    // Source and target have the same size, so nothing is scaled. With fader_small at half its
    // range, frame 60 is read from y = 10 + 32 * 60 = 1930.
    if (!strip.isNull())
        p.drawImage(QRect(x, y, source.width(), source.height()), strip,
                    source.translated(across ? pitch * f : 0, across ? 0 : pitch * f));
}

void fader::report_now()
{
    if (sliderPosition() != last_value && value_changed)
        value_changed(current_value());
    // Read again after the hook, so a move made by the hook itself counts as reported.
    last_value = sliderPosition();
}

void fader::report_later()
{
    // The hook runs from the event loop, outside the paint event. last_value is updated at once
    // below, so a repaint at the same position starts no second timer.
    if (sliderPosition() != last_value)
        QTimer::singleShot(1, this, [this] {
            if (value_changed)
                value_changed(current_value());
        });
    last_value = sliderPosition();
}

// ---- variants

fader_small::fader_small(double min, double max, double value, bool logarithmic_)
    : fader(min, max, value, logarithmic_, ":/gui/fader/fader_small.png", ":/gui/fader/fader_small_disabled.png")
{
    setFixedSize(81, 12);
    setStyleSheet(QString("QSlider{border: none;} ") + tooltip_style);
}

void fader_small::paintEvent(QPaintEvent*)
{
    paint_strip(QRect(2, 10, 81, 12), 32, false, true);
    report_now();
}

fader_medium::fader_medium(double min, double max, double value, bool logarithmic_)
    : fader(min, max, value, logarithmic_, ":/gui/fader/fader_medium_no_center_mark.png")
{
    setFixedSize(185, 22);
    // paintEvent draws neither groove nor handle, but QSlider's mouse handling takes the size of
    // the handle from this sheet.
    setStyleSheet(QString("QSlider::groove:horizontal{height:14px;background:rgba(255,255,255,64);margin: 2px 0;}"
                          "QSlider::handle:horizontal{background:rgba(127,127,127,127);width:28px;margin:-2px 0;}") +
                  tooltip_style);
}

void fader_medium::paintEvent(QPaintEvent*)
{
    // With frames 40 pixels apart the last one starts at y = 9 + 40 * 120 = 4809.
    paint_strip(QRect(8, 9, 185, 22), 40, false, false);
    report_now();
}

fader_normal::fader_normal(double min, double max, double value, bool logarithmic_, bool center_mark)
    : fader(min, max, value, logarithmic_,
            QString(":/gui/fader/fader_normal_%1center_mark.png").arg(center_mark ? "" : "no_"))
{
    setStyleSheet(QString("QSlider::groove:horizontal{height: 14px; background: rgba(255,255,255,64); margin: 2px 0;}"
                          "QSlider::handle:horizontal{background: rgba(127,127,127,127); width: 35px; margin: -2px "
                          "0;}") +
                  tooltip_style);
    setFixedSize(230, 22);
}

void fader_normal::paintEvent(QPaintEvent*)
{
    paint_strip(QRect(10, 9, 230, 22), 40, false, false);
    report_later();
}

fader_normal_vertical::fader_normal_vertical(double min, double max, double value, bool logarithmic_,
                                             bool center_mark)
    : fader(min, max, value, logarithmic_,
            QString(":/gui/fader/fader_normal_%1center_mark_vertical.png").arg(center_mark ? "" : "no_"))
{
    setStyleSheet("QSlider::groove:vertical{ width:14px;background:rgba(255,255,255, 64);margin:  0px   2px 0px   "
                  "0px;}QSlider::handle:vertical{height:35px;background:rgba(127,127,127,127);margin:  0px  -2px 0px   "
                  "0px;}");
    setFixedSize(22, 230);
    // The base constructor made the slider horizontal, so this must come after it.
    setOrientation(Qt::Vertical);
}

void fader_normal_vertical::paintEvent(QPaintEvent*)
{
    // The frames lie side by side here, so the pitch moves the source rectangle in x.
    paint_strip(QRect(9, 10, 22, 230), 40, true, false);
    report_now();
}

fader_normal_vertical_texts::fader_normal_vertical_texts(double min, double max, double value, bool logarithmic_,
                                                         bool center_mark, const QString& top_text,
                                                         const QString& bottom_text)
    : QWidget(nullptr)
{
    // Each caption adds 20 pixels, 270 in height with both. This must agree with the row height
    // given to the captions below.
    setFixedSize(22, 230 + (top_text.isEmpty() ? 0 : 20) + (bottom_text.isEmpty() ? 0 : 20));
    auto* grid = new qt::layout(this, 0, true);
    auto caption = [&](const QString& text) {
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        qt::cell c(label);
        c.apply_stylesheet({qt::row_height(20)});
        grid->add(c);
    };
    if (!top_text.isEmpty())
        caption(top_text);
    fader = new fader_normal_vertical(min, max, value, logarithmic_, center_mark);
    grid->add(qt::cell(fader));
    if (!bottom_text.isEmpty())
        caption(bottom_text);
}

// ---- round fader

fader_long_round::fader_long_round(double min, double max, double value, bool logarithmic_, const QString& knob)
    : fader(min, max, value, logarithmic_, knob)
{
}

void fader_long_round::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    int x = 0, y = 0;
    if (on_paint)
        on_paint(p, x, y);
    if (!isEnabled())
        p.setOpacity(0.5);
    const bool labelled = !label_format.isEmpty();
    const int W = width(), H = height();
    // The label takes the top 20 pixels and the knob is sized from what is left.
    const int knob = labelled ? H - 20 : H;
    const double range = double(maximum()) - double(minimum());
    if (labelled) {
        p.setPen(QColor(228, 228, 228));
        QFont font = p.font();
        font.setPixelSize(12);
        font.setWeight(75);
        p.setFont(font);
        const float v = current_value();
        float w = v;
        if (label_value) {
            w = label_value(v);
        } else if (label_low != label_high) {
            // Maps the lower half onto low..mid and the upper half onto mid..high. On a linear
            // fader with 0, 100 and 400, a quarter of the range shows 50 and three quarters show
            // 250.
            const float t = range != 0 ? float((v - minimum()) / range) : 0.0f;
            w = t < 0.5f ? 2 * t * (label_mid - label_low) + label_low
                         : 2 * (t - 0.5f) * (label_high - label_mid) + label_mid;
        }
        p.drawText(QRectF(0, 0, W, H), label_format.arg(double(w), 0, 'f', label_decimals), QTextOption());
    }
    const float t0 = range != 0 ? float((default_value - minimum()) / range) : 0.0f;
    p.setPen(QPen(QColor(80, 80, 80), 2));
    // The same travel as the knob, measured at its centre. With W = 200 and knob = 25, a default
    // in the middle gives 180 * 0.5 + 10 = 100.
    const double mark = double(W + 5 - knob) * t0 + (knob - 5) / 2;
    // Drawn before the groove, whose opaque fill covers the middle of the line and leaves its ends
    // showing.
    p.drawLine(QPointF(mark, labelled ? 17 : -3), QPointF(mark, H));
    QPen groove_pen = p.pen();
    groove_pen.setWidth(1);
    p.setPen(groove_pen);
    p.setBrush(QColor(56, 56, 56));
    const int radius = (knob - 5) / 2;
    p.drawRoundedRect(QRect(1, labelled ? 21 : 1, W - 2, labelled ? H - 27 : H - 7), radius, radius);
    // Left edge of the knob picture, which is knob - 5 wide: the travel of W + 5 - knob lets it
    // end at the right edge of the widget.
    const int knob_x = int(range_fraction(sliderPosition(), minimum(), maximum()) * float(W - 1 - knob + 6));
    if (!image.isNull())
        p.drawImage(QRect(knob_x, labelled ? 20 : 0, knob - 5, knob - 5), image);
    // The painter is still open on the widget here; the delay lets the hook run after it has
    // closed.
    report_later();
}

} // namespace ov
