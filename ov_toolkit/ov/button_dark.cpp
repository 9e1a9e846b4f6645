/*
 * Draws push buttons in three ways: plain ones that show a frame for 200 ms after a mouse release,
 * ones whose face is drawn by a callback, and dark ones made of a style sheet plus a recoloured
 * icon. For the dark buttons update_style rebuilds the whole sheet from the fields, while the icon
 * setters load the pictures of an img_highlighter and install an icon_painter. Their paintEvent
 * draws the sheet's face, the icon and the additions of on_paint, in that order.
 */
#include "ov/button_dark.h"

#include "ov/exception.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace ov {

namespace {

// Where the property `key` ("name:") starts in `sheet` as a whole name, or -1: "color:" must not be found
// inside "background-color:".
int find_property(const QString& sheet, const QString& key)
{
    // In "background-color:red;color:blue;" the key "color:" is first found at 11, behind a '-',
    // and rejected; the search goes on and accepts 21, behind a ';'. A key at the very start
    // counts as preceded by ';'.
    for (int at = sheet.indexOf(key); at >= 0; at = sheet.indexOf(key, at + 1)) {
        const QChar before = at > 0 ? sheet[at - 1] : QChar(';');
        if (before == ';' || before == '{' || before.isSpace())
            return at;
    }
    return -1;
}

// Fills %1, %2, ... in one pass, so that a filled-in text is never searched again; other placeholders stay.
QString fill(const QString& text, std::initializer_list<QString> values)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1].isDigit()) {
            // One digit is read, so %10 would be taken as %1 and a 0. A number beyond the list is
            // copied as it stands: with two values "%1 %3" keeps its %3, which update_style relies
            // on.
            const int n = text[i + 1].digitValue();
            if (n >= 1 && n <= int(values.size())) {
                out += *(values.begin() + n - 1);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A default QRect runs from (0,0) to (-1,-1); the frame constructor turns that into (4,4) to
// (0,0), which rect_set reports as not set.
const QRect null_rect;

} // namespace

void merge_style_sheet(QWidget* widget, const QString& declarations)
{
    if (declarations.isEmpty())
        return;
    QString text = declarations;
    // The loop needs this closing ';': without it indexOf would return -1, i would go back to 0
    // and the loop would not end.
    if (!text.endsWith(';'))
        text += ';';
    QString current = widget->styleSheet();
    for (int i = 0; i < text.size();) {
        const int end = text.indexOf(';', i);
        const QString decl = text.mid(i, end - i + 1);
        i = end + 1;
        const int colon = decl.indexOf(':');
        if (colon < 0) {
            current += decl;
            continue;
        }
        const int at = find_property(current, decl.left(colon + 1));
        if (at < 0) {
            current += decl;
            continue;
        }
        // The old declaration reaches to its ';', or to the end of the sheet when it has none.
        int stop = current.indexOf(';', at);
        stop = stop < 0 ? current.size() : stop + 1;
        if (current.mid(at, stop - at) != decl)
            current.replace(at, stop - at, decl);
    }
    widget->setStyleSheet(current);
}

// ---- ov::button

button::button(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // A margin of 2 without a border here, no margin with a border of 2 while highlighted: the sum
    // stays the same, so the contents do not move.
    merge_style_sheet(this, "border:none;margin:2px 2px 2px 2px;");
    setFocusPolicy(Qt::NoFocus);
}

button::button(QWidget* parent, const QRect& frame) : button(QString(), parent)
{
    highlight_rect = QRect(QPoint(frame.left() + 4, frame.top() + 4), QPoint(frame.right() + 1, frame.bottom() + 1));
}

bool button::rect_set() const
{
    return highlight_rect.right() >= highlight_rect.left() && highlight_rect.bottom() >= highlight_rect.top();
}

// Takes over the release without calling QPushButton, so it emits the signals itself, clicked
// before released. The mouse button and the position are not looked at. With a set rectangle the
// highlight is drawn in paintEvent, otherwise it comes from the style sheet.
void button::mouseReleaseEvent(QMouseEvent*)
{
    if (!rect_set())
        merge_style_sheet(this, "margin:0px 0px 0px 0px;border:2px solid rgb(222,222,222);");
    // With this as context the call is dropped when the button is destroyed within the 200 ms.
    QTimer::singleShot(200, this, &button::deaktivate_highlight);
    highlighted = true;
    // Draws at once; update would wait for the event loop, after directly connected slots have
    // run.
    repaint();
    emit clicked(false);
    emit released();
    emit toggled(isChecked());
}

void button::deaktivate_highlight()
{
    if (!rect_set())
        merge_style_sheet(this, "border:none;margin:2px 2px 2px 2px;");
    highlighted = false;
    repaint();
}

void button::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!rect_set() || !highlighted)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(222, 222, 222, 255), 2));
    p.drawRect(highlight_rect);
}

// ---- ov::button_html

button_html::button_html(QWidget* parent) : button_html(QString(), parent) {}

button_html::button_html(const QString& html, QWidget* parent) : button(parent, null_rect)
{
    QTextDocument document;
    document.setHtml(html);
    QPixmap face(int(document.size().width()), int(document.size().height()));
    face.fill(Qt::transparent);
    {
        // The block ends the painter before face is copied into the icon.
        QPainter p(&face);
        document.drawContents(&p, QRectF(face.rect()));
    }
    setIcon(face);
    setIconSize(face.size());
}

// ---- ov::button_custom

void button_custom::paintEvent(QPaintEvent*)
{
    // The base class is not called, so without on_paint nothing is drawn.
    if (!on_paint)
        return;
    QPainter p(this);
    on_paint(p);
}

void button_custom::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void button_custom::dropEvent(QDropEvent* event)
{
    if (on_drop)
        on_drop(event);
    else
        QWidget::dropEvent(event);
}

// ---- ov::button_dark::img_highlighter

void button_dark::img_highlighter::reload()
{
    // Icons of any pixel format are walked as 32-bit words below, so each is converted once after loading.
    normal = QImage(file).convertToFormat(QImage::Format_ARGB32);
    // The picture is loaded three times since each copy is recoloured in its own way. A file that
    // cannot be read gives null images: no pixels to recolour and a width of 0.
    highlighted = QImage(file).convertToFormat(QImage::Format_ARGB32);
    disabled = QImage(file).convertToFormat(QImage::Format_ARGB32);
    apply_colors();
    width = normal.width();
}

// Applies changed colours by loading again, as apply_colors overwrites the pixels and a second run
// would start from recoloured ones.
void button_dark::img_highlighter::refresh()
{
    if (!file.isEmpty())
        reload();
}

void button_dark::img_highlighter::apply_colors()
{
    auto pixels = [](QImage& image) {
        // Rows of 32-bit pixels have no padding, so width times height words cover the picture in
        // one run.
        return std::make_pair(reinterpret_cast<pixel_argb*>(image.bits()), size_t(image.width()) * image.height());
    };
    auto [n, n_count] = pixels(normal);
    auto [h, h_count] = pixels(highlighted);
    auto [d, d_count] = pixels(disabled);
    // Without keep_colors the file supplies the shape alone: each pixel gets a flat colour and
    // keeps its alpha, halved in the disabled picture, so 200 becomes 100.
    if (!keep_colors) {
        for (size_t i = 0; i < n_count; ++i)
            n[i] = pixel_argb(color.r, color.g, color.b, n[i].a);
        for (size_t i = 0; i < h_count; ++i)
            h[i] = pixel_argb(highlight_color.r, highlight_color.g, highlight_color.b, h[i].a);
        for (size_t i = 0; i < d_count; ++i)
            d[i] = pixel_argb(color.r, color.g, color.b, uint8_t(d[i].a >> 1));
        return;
    }
    // Looks for the pixel nearest to color by the sum of the three channel differences; 765 is 3 *
    // 255, the largest possible sum. Alpha does not count, the first of equally near pixels wins,
    // and an exact match ends the search.
    pixel_argb reference(0, 0, 0, 0);
    int best = 765;
    for (size_t i = 0; i < n_count && best > 0; ++i) {
        const int distance = std::abs(n[i].b - color.b) + std::abs(n[i].g - color.g) + std::abs(n[i].r - color.r);
        if (distance < best) {
            best = distance;
            reference = n[i];
        }
    }
    // Moves a channel by the step from reference to highlight_color. With a reference of 100 and a
    // highlight of 220, 90 becomes 210 and 150 becomes 270, held at 255. The reference colour
    // itself lands exactly on highlight_color, and shading around it is kept.
    auto shift = [](int channel, int towards, int from) { return uint8_t(std::clamp(channel + towards - from, 0, 255)); };
    for (size_t i = 0; i < h_count; ++i)
        h[i] = pixel_argb(shift(h[i].r, highlight_color.r, reference.r), shift(h[i].g, highlight_color.g, reference.g),
                          shift(h[i].b, highlight_color.b, reference.b), h[i].a);
    for (size_t i = 0; i < d_count; ++i)
        d[i].a = uint8_t(d[i].a >> 1);
}

// The returned painter holds this, so the icon must outlive it and stay at its address. The
// pictures are read at paint time, so a later refresh needs no new painter. An x or y of -1
// centres: a 16-pixel icon in a 100-pixel button starts at 42.
std::function<void(QPainter&, QPushButton*)> button_dark::img_highlighter::get_custom_paint_ex(int x, int y)
{
    return [this, x, y](QPainter& painter, QPushButton* b) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        button_dark* bd = qobject_cast<button_dark*>(b);
        OV_ASSERT(bd);
        const int px = x == -1 ? (b->width() - normal.width()) / 2 : x;
        const int py = y == -1 ? (b->height() - normal.height()) / 2 : y;
        const bool checked = b->isCheckable() && b->isChecked();
        const QImage& picture = !b->isEnabled()                                          ? disabled
                                : b->underMouse() || (bd->highlight_when_checked && checked) ? highlighted
                                                                                         : normal;
        painter.drawImage(px, py, picture);
        if (bd->checked_frame && checked) {
            painter.setPen(QPen(QBrush(QColor(129, 136, 133, 255)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawRect(0, 0, b->width(), b->height());
        }
    };
}

// ---- ov::button_dark

button_dark::button_dark(QWidget* parent) : button_dark(QString(), parent) {}

button_dark::button_dark(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    update_style();
    setFocusPolicy(Qt::NoFocus);
}

void button_dark::update_style()
{
    QString s = base_style;
    if (checked_border_image)
        s += checked_style_format;
    if (pressed_border_image)
        s += pressed_style_format;
    // Order matters: this fill puts in %1 and %2 and leaves %3, the disabled rule is filled before
    // it is appended, and the last replace puts padding and colour in place of %3. Appended
    // unfilled, a %3 in the disabled rule would be taken for that slot.
    s = fill(s, {image_name, text_align});
    QString extra;
    if (padding != 0)
        extra += fill(padding_format, {QString::number(padding)});
    if (use_text_color) {
        extra += QString("color:rgba(%1,%2,%3,%4);")
                     .arg(text_color.r)
                     .arg(text_color.g)
                     .arg(text_color.b)
                     .arg(text_color.a);
        s += fill(disabled_style_format,
                  {QString::number(text_color.r), QString::number(text_color.g), QString::number(text_color.b)});
    } else {
        s += disabled_style;
    }
    s.replace("%3", extra);
    setStyleSheet(s);
}

void button_dark::set_image_name(const QString& name)
{
    image_name = name;
    update_style();
}

void button_dark::set_text_align(const QString& align)
{
    text_align = align;
    update_style();
}

void button_dark::set_style_switches(bool checked_frame_, bool checked_border_image_, bool highlight_when_checked_,
                                     bool pressed_border_image_)
{
    // The two border image switches decide which rules enter the sheet; the other two are read
    // when the icon is painted.
    checked_frame = checked_frame_;
    checked_border_image = checked_border_image_;
    highlight_when_checked = highlight_when_checked_;
    pressed_border_image = pressed_border_image_;
    update_style();
}

void button_dark::set_padding(int px)
{
    padding = px;
    update_style();
}

void button_dark::set_text_color(const pixel_argb& c)
{
    text_color = c;
    use_text_color = true;
    update_style();
}

void button_dark::reset_text_color()
{
    use_text_color = false;
    update_style();
}

void button_dark::fit_width_to_icon(int left, int right)
{
    // Needs the icon loaded first, since reload sets the width: 4 + 16 + 4 gives 24, which a later
    // icon does not change.
    setFixedWidth(left + unchecked_icon.width + right);
}

namespace {

void load_icon(button_dark::img_highlighter& icon, const QString& file, const pixel_argb& highlight_color,
               const pixel_argb& color)
{
    // The colours go in before reload, because apply_colors reads them there. An empty file name
    // skips the load and leaves the earlier pictures.
    icon.color = color;
    icon.highlight_color = highlight_color;
    if (!QFile::exists(file))
        qDebug() << "Can't open icon" << file;
    icon.file = file;
    if (!file.isEmpty())
        icon.reload();
}

} // namespace

// Installs a painter for the unchecked icon alone, replacing one made by set_checked_icon or
// set_pressed_icon; call this first and those after it.
void button_dark::set_icon(const QString& file, int x, int y, const pixel_argb& highlight_color, const pixel_argb& color)
{
    load_icon(unchecked_icon, file, highlight_color, color);
    icon_painter = unchecked_icon.get_custom_paint_ex(x, y);
    repaint();
}

void button_dark::set_unchecked_icon(const QString& file, int x, int y, const pixel_argb& highlight_color,
                                     const pixel_argb& color)
{
    // Must be set before the load, where apply_colors reads it, and stays set for later set_icon
    // calls.
    unchecked_icon.keep_colors = true;
    set_icon(file, x, y, highlight_color, color);
}

void button_dark::set_checked_icon(const QString& file, int x, int y, const pixel_argb& highlight_color,
                                   const pixel_argb& color)
{
    load_icon(checked_icon, file, highlight_color, color);
    checked_border_image = false;
    // The unchecked icon gets a new painter at this x and y, so both pictures share one position,
    // whatever set_icon was given.
    icon_painter = [checked = checked_icon.get_custom_paint_ex(x, y),
                    unchecked = unchecked_icon.get_custom_paint_ex(x, y)](QPainter& p, QPushButton* b) {
        (b->isChecked() ? checked : unchecked)(p, b);
    };
    repaint();
}

void button_dark::set_checked_icon_only(const QString& file, int x, int y, const pixel_argb& highlight_color,
                                        const pixel_argb& color)
{
    checked_icon.keep_colors = true;
    set_checked_icon(file, x, y, highlight_color, color);
}

void button_dark::set_pressed_icon(const QString& file, int x, int y, const pixel_argb& highlight_color,
                                   const pixel_argb& color)
{
    load_icon(pressed_icon, file, highlight_color, color);
    // There is one icon_painter, so this replaces a checked and unchecked pair: the last setter
    // called decides.
    icon_painter = [pressed = pressed_icon.get_custom_paint_ex(x, y),
                    unpressed = unchecked_icon.get_custom_paint_ex(x, y)](QPainter& p, QPushButton* b) {
        (b->isDown() ? pressed : unpressed)(p, b);
    };
    repaint();
}

void button_dark::set_pressed_icon_only(const QString& file, int x, int y, const pixel_argb& highlight_color,
                                        const pixel_argb& color)
{
    pressed_icon.keep_colors = true;
    set_pressed_icon(file, x, y, highlight_color, color);
}

void button_dark::mousePressEvent(QMouseEvent* event)
{
    // Kept until the end of mouseReleaseEvent, so on_release and directly connected slots of
    // clicked can still read the modifiers.
    press_modifiers = event->modifiers();
    // With check_on_press a left press checks the button until its release, while a right press
    // toggles it and the state stays; a left click also ends such a state. Returning early keeps
    // QPushButton from putting the button down.
    if (isCheckable() && check_on_press) {
        if (event->button() == Qt::LeftButton) {
            setChecked(true);
            return;
        }
        if (event->button() == Qt::RightButton) {
            toggle();
            return;
        }
    }
    QPushButton::mousePressEvent(event);
}

void button_dark::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before on_release, which therefore sees the unchecked state.
    if (isCheckable() && isChecked() && check_on_press && event->button() == Qt::LeftButton)
        setChecked(false);
    if (on_release)
        on_release(event);
    QPushButton::mouseReleaseEvent(event);
    press_modifiers = Qt::NoModifier;
}

void button_dark::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (icon_painter)
        icon_painter(p, this);
    if (on_paint)
        on_paint(p);
}

void button_dark::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void button_dark::dropEvent(QDropEvent* event)
{
    if (on_drop)
        on_drop(event);
    else
        QWidget::dropEvent(event);
}

// ---- flat and round

button_dark_flat::button_dark_flat(const QString& text, QWidget* parent) : button_dark(text, parent)
{
    // The base constructor has already built a sheet from the default templates, hence the
    // update_style at the end.
    base_style = "QPushButton{color:rgb(146,152,148);border-style:none;border-width:3px;border-image:url(:/gui/button/"
                 "blank_normal.png) 3 stretch;font-size:12px;}QPushButton::hover{color:#d0d0d0;}QToolTip{border:1px "
                 "solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);color:rgb(228,228,228);font-"
                 "size:10px;}";
    checked_style_format = "QPushButton::checked      {color:rgb(228,228,228);}QPushButton::checked:hover{color:rgb("
                           "255,255,255);}";
    pressed_style_format = "QPushButton::checked      {color:rgb(228,228,228);}";
    setContentsMargins(0, 0, 0, 0);
    update_style();
}

button_dark_round::button_dark_round(const QString& text, QWidget* parent) : button_dark_flat(text, parent)
{
    // Replaces the sheet alone; the checked and pressed rules and the zero margins set by
    // button_dark_flat stay.
    base_style = "QPushButton{color:rgb(146,152,148);border:1px solid rgb(75,75,75);background-color:rgb(68,68,68);"
                 "border-radius:5px;font-size:12px;}QPushButton::checked{color:#d0d0d0;border:1px solid rgb(120,120,"
                 "120);background-color:rgb(113,113,113);}QPushButton::hover{color:#d0d0d0;border:1px solid rgb(120,"
                 "120,120);background-color:rgb(133,133,133);}QToolTip{border:1px solid rgb(99,99,99);background-"
                 "image:none;background-color:rgb(47,47,47);color:rgb(228,228,228);font-size:10px;}";
    update_style();
}

} // namespace ov
