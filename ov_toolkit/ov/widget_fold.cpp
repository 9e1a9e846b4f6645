/*
 * Two panels that fold their content away by animating heights. The first keeps its state in the
 * header button's checked flag: user clicks, open, close and toggle all end in the button's
 * clicked signal, whose handler runs one animation group forwards or backwards, and the panel's
 * own signals follow when the run finishes. It needs set_content_layout before the first click,
 * because that call gives the animations their values. The second, in namespace qt, keeps its own
 * flag and changes the height of the row that holds it in an enclosing cell layout.
 */
#include "ov/widget_fold.h"

#include <QCheckBox>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace ov {

widget_fold::widget_fold(const QString& title, QAbstractButton* button, int animation_ms_, bool start_open_,
                         QWidget* parent)
    : QWidget(parent), header_button(button), animation_ms(animation_ms_), start_open(start_open_)
{
    setStyleSheet("*{color:rgb(150,150,150);}");
    if (header_button == nullptr) {
        header_button = new QCheckBox(title);
        header_button->setStyleSheet(
            "QCheckBox{font-size: 16px;}QCheckBox::indicator:unchecked{image:url(:/gui/fold_closed.png);}QCheckBox::"
            "indicator:checked{image:url(:/gui/fold_open.png);}QToolTip{border:1px solid rgb(99,99,99);background-"
            "image:none;background-color:rgb(47,47,47);}");
    }
    header_button->setCheckable(true);
    header_button->setChecked(start_open);

    content_area.setObjectName("ov--widget_fold.scroll");
    content_area.setStyleSheet("ov--widget_fold.scroll { border: none; }");
    content_area.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content_area.setFrameShape(QFrame::NoFrame);
    // Height 0 is the folded state, and set_content_layout subtracts this maximum to find the
    // height of the header alone.
    content_area.setMaximumHeight(0);
    content_area.setMinimumHeight(0);

    // The order matters: set_content_layout treats animations 0 and 1 as the panel's heights and 2
    // as the content's. Minimum and maximum move together, which pins the panel to one height at
    // each moment.
    animations.addAnimation(new QPropertyAnimation(this, "minimumHeight"));
    animations.addAnimation(new QPropertyAnimation(this, "maximumHeight"));
    animations.addAnimation(new QPropertyAnimation(&content_area, "maximumHeight"));

    auto* main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    header_row = new QHBoxLayout;
    header_row->setContentsMargins(10, 5, 10, 5);
    header_row->setSpacing(10);
    header_row->addWidget(header_button);
    if (button != nullptr) {
        auto* label = new QLabel(title);
        label->setStyleSheet("QLabel{font-size: 16px; }");
        header_row->addWidget(label);
    }
    header_row->addStretch(1);
    main->addLayout(header_row);
    main->addWidget(&content_area, 1);

    connect(header_button, &QAbstractButton::clicked, this, [this](bool checked) {
        // Forward runs from the starting state, so "checked" always ends open.
        const bool forward = start_open ? !checked : checked;
        animations.setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // A click during a run only turns the direction round; start does nothing then, and the
        // panel moves back from where it is.
        animations.start();
    });
}

void widget_fold::set_content_layout(QLayout* layout)
{
    delete content_area.layout();
    content_area.setLayout(layout);
    const int content_h = layout->sizeHint().height();
    // With a header 30 high and content of 200, the first call finds collapsed = 30 - 0 = 30 and
    // expanded = 230.
    const int collapsed = sizeHint().height() - content_area.maximumHeight();
    const int expanded = collapsed + content_h;
    if (start_open) {
        content_area.setMaximumHeight(content_h);
        setMinimumHeight(expanded);
        setMaximumHeight(expanded);
    }
    for (int i = 0; i < animations.animationCount(); ++i) {
        auto* a = static_cast<QPropertyAnimation*>(animations.animationAt(i));
        a->setDuration(animation_ms);
        const int open = i < 2 ? expanded : content_h, shut = i < 2 ? collapsed : 0;
        // With those numbers a panel that starts closed runs from 30 to 230 and its content from 0
        // to 200. One that starts open has the ends swapped, which the click handler's choice of
        // direction relies on.
        a->setStartValue(start_open ? open : shut);
        a->setEndValue(start_open ? shut : open);
    }
    connect(&animations, &QAbstractAnimation::finished, this, [this] {
        if (header_button->isChecked()) {
            emit opened();
            emit state_changed(true);
        } else {
            emit closed();
            emit state_changed(false);
        }
    });
}

void widget_fold::open()
{
    if (header_button->isChecked())
        return;
    // setChecked does not emit clicked, so the signal is sent by hand to start the same animation
    // as a user's click. The state is set first because the finished handler reads it.
    header_button->setChecked(true);
    emit header_button->clicked(true);
}

void widget_fold::close()
{
    if (!header_button->isChecked())
        return;
    header_button->setChecked(false);
    emit header_button->clicked(false);
}

void widget_fold::toggle()
{
    const bool now = !header_button->isChecked();
    header_button->setChecked(now);
    emit header_button->clicked(now);
}

void widget_fold::set_closed(bool shut)
{
    if (shut)
        close();
    else
        open();
}

bool widget_fold::is_closed() const
{
    // The flag changes at the click, so this already reads closed while the panel is still
    // folding.
    return !header_button->isChecked();
}

void widget_fold::insert_header_widget(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    // Takes the last entry to be the stretch, so it belongs before any add_header_widget call,
    // which puts a widget behind the stretch.
    header_row->insertWidget(header_row->count() - 1, widget, stretch, alignment);
}

void widget_fold::add_header_widget(QWidget* widget, int stretch, Qt::Alignment alignment)
{
    header_row->addWidget(widget, stretch, alignment);
}

void widget_fold::use_arrow_style()
{
    header_button->setStyleSheet(
        "QCheckBox{font-size:16px;spacing:7px;}QCheckBox::indicator:unchecked{image:url(:/gui/checkbox/"
        "icon_arrow_down_2.png);width:14px;height:14px;}QCheckBox::indicator:checked  {image:url(:/gui/checkbox/"
        "icon_arrow_up_2.png);width:14px;height:14px;}QToolTip{border:1px solid rgb(99,99,99);background-image:none;"
        "background-color:rgb(47,47,47);}");
}

namespace qt {

widget_fold::widget_fold(QString title, QPushButton* given, double seconds_, int header_height_)
    : QWidget(nullptr), header_height(header_height_), seconds(seconds_), button(given)
{
    fold_layout = new qt::layout(2, false);
    if (button == nullptr) {
        button = new QPushButton("fold");
        owns_button = true;
    }
    cell button_cell(button);
    button_cell.apply_stylesheet({qt::row_height(header_height)});
    fold_layout->add(button_cell);
    fold_layout->connect_signal(button, &QPushButton::clicked, [this] { toggle(); });
    const int preferred = button->sizeHint().width();
    // A button with a preferred width of 80 gives a first column of 60; a preferred width of 0
    // falls back to header_height.
    fold_layout->column_widths[0] = preferred != 0 ? preferred - 20 : header_height;

    auto* title_widget = new QWidget;
    title_layout = new qt::layout(title_widget, 1, false);
    fold_layout->insert(cell(title_widget), 1, 0, false);
    if (!title.isEmpty())
        title_layout->add(cell(new QLabel(title)));

    auto* content_widget = new QWidget;
    content_layout = new qt::layout(content_widget, 1, false);
    cell content_cell(content_widget);
    content_cell.apply_stylesheet({qt::column_span(2)}, {qt::height(400)}, {qt::top(0)});
    fold_layout->add(content_cell);

    // Once the panel sits in its layout, the content takes the height of the row that holds the panel.
    for (int i = 0; i < 2; ++i)
        QTimer::singleShot(0, this, [this] {
            // Without an enclosing cell there is no row to follow, and the content keeps the 400
            // set above.
            const int* row_height = enclosing_row_height();
            const auto content = fold_layout->cells.find({0, 1});
            if (row_height != nullptr && content != fold_layout->cells.end())
                content->second.height = float(*row_height);
        });

    setLayout(fold_layout);
    fold_layout->relayout();
    window()->repaint();
}

int* widget_fold::enclosing_row_height()
{
    cell* c = layout::cell_of(this);
    if (c == nullptr || c->layout == nullptr || c->row < 0)
        return nullptr;
    std::vector<int>& rows = c->layout->row_heights;
    // For row 3 and a list with one entry, three zeros are appended. The returned pointer goes
    // stale when the list grows again, so it must be used at once and not stored.
    if (int(rows.size()) < c->row + 1)
        rows.resize(c->row + 1, 0);
    return &rows[c->row];
}

void widget_fold::toggle()
{
    is_folded = !is_folded;
    cell* enclosing = layout::cell_of(this);
    const int* row_height = enclosing_row_height();
    int target = 0;
    if (is_folded) {
        // Saved before the row shrinks: a row of 180 is stored, animated down to header_height,
        // and brought back to 180 by the next unfold.
        if (row_height != nullptr)
            open_height = *row_height;
        target = header_height;
        if (owns_button)
            button->setText("unfold");
    } else {
        target = open_height;
        if (owns_button)
            button->setText("fold");
    }
    // A row height that is not null implies that the enclosing cell exists, so this one test
    // covers both.
    if (row_height != nullptr)
        enclosing->animate_height(target, float(seconds));
    emit folded(!is_folded);
}

} // namespace qt
} // namespace ov
