// The cone editor's six colour faders: their hooks, the numeric fields and the colour bars behind them.
#include "ov/hcl_lut_cone.h"

#include "ov/color_conversion.h"
#include "ov/hcl_to_rgb.h"

#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace ov {

namespace {

// Hue is in thousandths of a degree, chroma and luminance in thousandths of a percent, so (0,
// 100000, 50000) means hue 0 at full chroma and half luminance.
QColor rgb8(int hue, int chroma, int luminance)
{
    int r, g, b;
    hcl_to_rgb8(hue, chroma, luminance, r, g, b);
    return QColor(r, g, b);
}

} // namespace

// Copies the pointers held at the time of the call, so the widgets must exist already. The memory
// and value pointers lead back to the editor's own members, and writing through them changes the
// editor even though the struct is a copy.
hcl_lut_cone::colour_controls hcl_lut_cone::controls(side which)
{
    // The initialisers go by position and must keep the member order of colour_controls. Many
    // neighbours share a type, so a swapped pair would still compile and drive the wrong control.
    if (which == side::source)
        return {source_hue_fader,       source_chroma_fader,   source_luminance_fader, source_hue_edit,
                source_chroma_edit,     source_luminance_edit, &source_hue_memory,     &source_chroma_memory,
                &source_luminance_memory, &source_hue,          &source_chroma,         &source_luminance,
                source_color_button};
    return {target_hue_fader,       target_chroma_fader,   target_luminance_fader, target_hue_edit,
            target_chroma_edit,     target_luminance_edit, &target_hue_memory,     &target_chroma_memory,
            &target_luminance_memory, &target_hue,          &target_chroma,         &target_luminance,
            target_color_button};
}

// The result refers into the point itself: assigning to it recolours the point at once, and it is
// valid only as long as the point lives.
pixel_argb16& hcl_lut_cone::colour_of(hcl_lut_cone_item& point, side which)
{
    return which == side::source ? point.source : point.target;
}

// Must run after both panels are built, because the hooks keep copies of the widget pointers. The
// side is captured by value, since the loop variable is gone when a hook runs.
void hcl_lut_cone::install_fader_hooks()
{
    for (side which : {side::source, side::target}) {
        const colour_controls x = controls(which);
        // A right click on a source fader restores the original source; on a target fader it takes the source.
        x.hue->on_right_click = [this, which, f = x.hue] { reset_fader(which, 0, f); };
        x.chroma->on_right_click = [this, which, f = x.chroma] { reset_fader(which, 1, f); };
        x.luminance->on_right_click = [this, which, f = x.luminance] { reset_fader(which, 2, f); };
        x.hue->value_changed = [this, which](float a) { hue_changed(which, a); };
        x.chroma->value_changed = [this, which](float a) { chroma_or_luminance_changed(which, true, a); };
        x.luminance->value_changed = [this, which](float a) { chroma_or_luminance_changed(which, false, a); };
        x.chroma->on_press = [this, which](float v) { press_memory(which, true, v); };
        x.luminance->on_press = [this, which](float v) { press_memory(which, false, v); };
        // Hue is remembered on release and after each change, whereas chroma and luminance are
        // also taken on press, where the two depend on each other.
        x.hue->on_release = [f = x.hue, remembered = x.hue_value](float) { *remembered = f->current_value(); };
        x.hue->on_paint = [this](QPainter& p, int&, int&) { paint_hue_bar(p); };
        x.chroma->on_paint = [this, which](QPainter& p, int&, int&) { paint_chroma_bar(which, p); };
        x.luminance->on_paint = [this, which](QPainter& p, int&, int&) { paint_luminance_bar(which, p); };

        connect(x.hue_edit, &QLineEdit::editingFinished, this,
                [this, x] { field_finished(x.hue_edit, x.hue, *x.hue_value, 359); });
        connect(x.chroma_edit, &QLineEdit::editingFinished, this,
                [this, x] { field_finished(x.chroma_edit, x.chroma, *x.chroma_value, 100); });
        connect(x.luminance_edit, &QLineEdit::editingFinished, this,
                [this, x] { field_finished(x.luminance_edit, x.luminance, *x.luminance_value, 100); });
    }
}

// The mouse test keeps a linked edit from bouncing back: when the hovered fader moves its partner,
// the mouse is not over the partner, so the partner's handler sees no link and does the ordinary
// reporting.
bool hcl_lut_cone::linked(const fader* f) const
{
    return is_under_mouse(f) && (keyboard_modifiers() & Qt::ControlModifier);
}

void hcl_lut_cone::hue_changed(side which, float value)
{
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    const colour_controls x = controls(which);
    pixel_argb16& colour = colour_of(*p, which);
    int h, c, l;
    rgb16_to_hcl(colour.r, colour.g, colour.b, h, c, l);
    // Starting from a copy keeps whatever the pixel holds besides r, g and b.
    pixel_argb16 fresh = colour;
    hcl_to_rgb16(int(1000 * value), c, l, fresh.r, fresh.g, fresh.b);
    // The colour reached can differ in chroma and luminance from the one asked for, so the target
    // faders are moved to what the conversion back gives. They move without a report, as their
    // handlers would otherwise recolour the point again.
    if (which == side::target) {
        rgb16_to_hcl(fresh.r, fresh.g, fresh.b, h, c, l);
        target_chroma_fader->set_value(float(c / 1000), false);
        target_luminance_fader->set_value(float(l / 1000), false);
    }
    colour = fresh;
    p->disabled = false;
    eye_button->setChecked(false);
    const bool link = linked(x.hue);
    // In linked mode the report waits until after_colour_change has dealt with the partner.
    if (!link) {
        update();
        notify();
    }
    x.hue_edit->setText(QString::number(int(value)));
    set_button_color(x.colour_button, fresh.r >> 8, fresh.g >> 8, fresh.b >> 8);
    after_colour_change(x.hue, *x.hue_memory, p, value,
                        which == side::source ? target_hue_fader : source_hue_fader, link);
}

void hcl_lut_cone::chroma_or_luminance_changed(side which, bool chroma, float value)
{
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    const colour_controls x = controls(which);
    pixel_argb16& colour = colour_of(*p, which);
    // Built from the remembered values: a grey keeps the hue the user chose, and a chroma change keeps the
    // luminance the user chose even where the last conversion moved it.
    pixel_argb16 fresh = colour;
    // The remembered values are whole units and the conversion takes thousandths: hue 30, a new
    // chroma of 40 and luminance 50 go in as 30000, 40000 and 50000.
    if (chroma)
        hcl_to_rgb16_keep_chroma(int(*x.hue_value * 1000), int(value * 1000), int(1000 * *x.luminance_value),
                                 fresh.r, fresh.g, fresh.b);
    else
        hcl_to_rgb16(int(*x.hue_value * 1000), int(1000 * *x.chroma_value), int(value * 1000), fresh.r, fresh.g,
                     fresh.b);
    int h, c, l;
    rgb16_to_hcl(fresh.r, fresh.g, fresh.b, h, c, l);
    // The other fader of the pair shows what was really reached, cut to whole percent (47900 gives
    // 47), while its remembered value stays as it was, so dragging back can return to it.
    const int follower_value = chroma ? l / 1000 : c / 1000;
    (chroma ? x.luminance : x.chroma)->set_value(float(follower_value), false);
    (chroma ? x.luminance_edit : x.chroma_edit)->setText(QString::number(follower_value));
    colour = fresh;
    p->disabled = false;
    eye_button->setChecked(false);
    fader_medium* self = chroma ? x.chroma : x.luminance;
    const bool link = linked(self);
    if (!link) {
        update();
        notify();
    }
    (chroma ? x.chroma_edit : x.luminance_edit)->setText(QString::number(int(value)));
    set_button_color(x.colour_button, fresh.r >> 8, fresh.g >> 8, fresh.b >> 8);
    const colour_controls y = controls(which == side::source ? side::target : side::source);
    after_colour_change(self, chroma ? *x.chroma_memory : *x.luminance_memory, p, value,
                        chroma ? y.chroma : y.luminance, link);
}

// The common end of the three colour handlers: the linked-mode memory, the remembered values of this kind of
// fader on both sides, and in linked mode the partner fader moved by the same amount.
void hcl_lut_cone::after_colour_change(fader* f, fader_memory& memory, hcl_lut_cone_item* point, float value,
                                       fader* partner, bool link)
{
    // A negative value means nothing has been handled yet. Starting from the current value makes
    // the first linked difference 0, so the partner stays put.
    if (memory.last_value < 0)
        memory.last_value = value;
    if (memory.last_point == nullptr) {
        memory.last_point = point;
    } else if (memory.last_point != point) {
        // A change of point restarts the difference at 0 as well; otherwise the partner would jump
        // by the distance between the two points' values.
        memory.last_value = value;
        memory.last_point = point;
    }
    if (f == source_hue_fader || f == target_hue_fader) {
        target_hue = target_hue_fader->current_value();
        source_hue = source_hue_fader->current_value();
    } else if (f == source_chroma_fader || f == target_chroma_fader) {
        target_chroma = target_chroma_fader->current_value();
        source_chroma = source_chroma_fader->current_value();
    } else {
        target_luminance = target_luminance_fader->current_value();
        source_luminance = source_luminance_fader->current_value();
    }
    if (link) {
        // The partner's own handler reports the change; a partner that cannot move would leave this change
        // unreported until the next one, so it is reported here instead.
        const int before = partner->sliderPosition();
        // With a last value of 40, a new value of 46 and the partner at 70, the partner goes to
        // 76.
        partner->set_value(partner->current_value() + value - memory.last_value, true);
        if (partner->sliderPosition() == before) {
            update();
            notify();
        }
    }
    // Stored last because the difference above needs the old value, and stored without a link too,
    // so that pressing Ctrl in the middle of a drag counts only from there.
    memory.last_value = value;
}

void hcl_lut_cone::press_memory(side which, bool chroma, float value)
{
    const colour_controls x = controls(which);
    fader* pressed = chroma ? x.chroma : x.luminance;
    fader* other = chroma ? x.luminance : x.chroma;
    float& pressed_value = chroma ? *x.chroma_value : *x.luminance_value;
    float& other_value = chroma ? *x.luminance_value : *x.chroma_value;
    pressed_value = pressed->current_value();
    // Pressing the same fader again keeps the other value. If a chroma drag pushed luminance from
    // 50 to 47, the next chroma drag still builds from 50; pressing a different fader takes over
    // the 47.
    if (last_pressed_fader != pressed)
        other_value = other->current_value();
    last_pressed_fader = pressed;
    (chroma ? x.chroma_memory : x.luminance_memory)->last_value = value;
}

// `component` is 0 for hue, 1 for chroma and 2 for luminance, matching the order of the converted
// values. The fader is set with a report, so its normal handler does the recolouring.
void hcl_lut_cone::reset_fader(side which, int component, fader* f)
{
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    const pixel_argb16& c = which == side::source ? p->original_source : p->source;
    int hcl[3];
    rgb16_to_hcl(c.r, c.g, c.b, hcl[0], hcl[1], hcl[2]);
    f->set_value(float(hcl[component] / 1000), true);
}

// Text that is not a whole number leaves fader and remembered value alone. Numbers out of range
// take the nearer end: 400 in a hue field becomes 359, -5 becomes 0.
void hcl_lut_cone::field_finished(lineedit* field, fader* f, float& remembered, int top)
{
    field->clearFocus();
    bool ok = false;
    const int n = field->text().toInt(&ok, 10);
    if (ok) {
        const int clamped = std::clamp(n, 0, top);
        // Reports nothing now: the fader reports the new position at its next paint, and its handler changes
        // the point then.
        f->setValue(clamped);
        remembered = float(clamped);
    }
    update();
    notify();
    // Repaints the cone once more after the fader has normally had its paint and changed the
    // point. With the editor as context, the timer call is dropped if the editor is destroyed
    // first.
    QTimer::singleShot(50, this, [this] { cone_model->update(); });
}

void hcl_lut_cone::paint_hue_bar(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    const float step = 4.4166665f;
    float a = 12;
    QColor previous = rgb8(0, 100000, 50000);
    // Segment k ends at hue 10 + 10000·k thousandths: the first ends at 0.01 degrees, the last at 350.01.
    for (int k = 0; k < 36; ++k) {
        const QColor end = rgb8(10 + 10000 * k, 100000, 50000);
        QLinearGradient gradient(QPointF(a, 0), QPointF(a + step, 0));
        gradient.setColorAt(0, previous);
        gradient.setColorAt(1, end);
        painter.setBrush(gradient);
        // The rectangle includes both corners, so it is 5 pixels wide against a step of about
        // 4.42. The starts 12, 16, 20, 25 therefore leave no gaps, and the last segment ends at
        // 170 like the other bars.
        painter.drawRect(QRect(QPoint(int(a), 7), QPoint(int(a) + 4, 10)));
        previous = end;
        a += step;
    }
}

void hcl_lut_cone::paint_chroma_bar(side which, QPainter& painter)
{
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    const pixel_argb16& colour = colour_of(*p, which);
    int h, c, l;
    rgb16_to_hcl(colour.r, colour.g, colour.b, h, c, l);
    QLinearGradient gradient(QPointF(12, 0), QPointF(170, 0));
    gradient.setColorAt(0, QColor(128, 128, 128));
    // The right end has the point's hue at full chroma and a fixed half luminance, so the bar does
    // not change with the point's own luminance.
    gradient.setColorAt(1, rgb8(h, 100000, 50000));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(QRect(QPoint(12, 7), QPoint(170, 10)));
}

void hcl_lut_cone::paint_luminance_bar(side which, QPainter& painter)
{
    hcl_lut_cone_item* p = selected_point();
    if (p == nullptr)
        return;
    const pixel_argb16& colour = colour_of(*p, which);
    int h, c, l;
    rgb16_to_hcl(colour.r, colour.g, colour.b, h, c, l);
    QLinearGradient gradient(QPointF(12, 9), QPointF(170, 9));
    gradient.setColorAt(0, QColor(0, 0, 0));
    // The middle shows the point's hue and chroma at half luminance, the place on the scale where
    // that colour belongs between black and white.
    gradient.setColorAt(0.5, rgb8(h, c, 50000));
    gradient.setColorAt(1, QColor(255, 255, 255));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(QRect(QPoint(12, 7), QPoint(170, 10)));
}

} // namespace ov
