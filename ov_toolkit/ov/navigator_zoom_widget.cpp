/*
 * Builds two panels that steer a view widget's zoom, fit and, in the larger one, background
 * brightness. A control acts on the view first and then tells its panel: zoom actions through
 * zoom_callback, "Fit" by emitting view_changed directly. In the larger panel, zoom changes coming
 * from the view arrive by a signal and by a callback, and both end in on_zoom_level_changed, which
 * refreshes the fader and the box. A static percentage shared by its instances decides whether
 * that change is announced.
 */
#include "ov/navigator_zoom_widget.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>

namespace ov {

// Shared by the instances, so when two panels are told of the same new zoom, the first emits
// view_changed and the second finds the value already stored and stays quiet.
float navigator_zoom_widget::last_zoom_percent = 0;

namespace {

const char* const tool_tip_style =
    "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

QString one_to_one_tip()
{
    return navigator_zoom_widget::tr(
        "Set the viewport zoom level to 100%\n(each image pixel has the size of a screen pixel, \"1:1\")");
}

} // namespace

navigator_zoom_widget::navigator_zoom_widget(ov::view_widget* view_widget, QWidget* parent,
                                             std::function<void()> open_external_view)
    : QWidget(parent), open_external_view(std::move(open_external_view)), view_widget(view_widget)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // The thumbnail spans rows 0 and 1 of column 0, with the controls in row 2 below it. Row 1 and
    // the empty column 2 take the spare space, which keeps the rest packed to the top left.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnMinimumWidth(1, 97);

    // The view is dereferenced here and connected to below, so it has to exist before the panel is
    // built.
    navigation = new graphics_view_navigation(view_widget->view, true);
    navigation->setFixedSize(240, 150);
    navigation->set_style_sheet(QStringLiteral("border: 2px solid rgb(55,63,61);"));
    grid->addWidget(navigation, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);

    connect(view_widget->view, &graphics_view::zoom_level_changed, this,
            [this](double z) { on_zoom_level_changed(float(z)); });

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    grid->addLayout(controls, 2, 0, Qt::AlignLeft | Qt::AlignTop);

    zoom_box = new combobox(this);
    zoom_box->setToolTip(tr("Change the viewport zoom level to the selected percentage"));
    const std::pair<const char*, double> zooms[] = {{"1%", 0.01}, {"2%", 0.02},  {"5%", 0.05}, {"10%", 0.1},
                                                    {"25%", 0.25}, {"50%", 0.5}, {"100%", 1},  {"150%", 1.5},
                                                    {"200%", 2},  {"500%", 5},   {"1000%", 10}};
    // The text is only a label; the scale factor travels as item data, so choosing "25%" later
    // reads back 0.25 without parsing.
    for (const auto& [text, zoom] : zooms)
        zoom_box->addItem(QString::fromLatin1(text), zoom);
    // Qt selects the first item added to an empty box. Clearing that keeps "1%" from showing
    // before a zoom has been reported.
    zoom_box->setCurrentIndex(-1);
    zoom_box->setMaxVisibleItems(20);
    // Editable, so the box can show zooms that are not in the list; read-only, so nobody types one.
    zoom_box->setEditable(true);
    // lineEdit() is null until the box is editable, so this has to follow setEditable(true).
    zoom_box->lineEdit()->setReadOnly(true);
    zoom_box->setFixedSize(63, 18);
    zoom_box->setStyleSheet(QStringLiteral(
        "QComboBox{outline:0px;selection-background-color:rgb(0,0,0);font-size:11px;color:rgb(198,213,210);"
        "background-color:rgb(47,47,47);border-style: solid; border-color: rgb(55,63,61); border-width: 0px 2px 2px "
        "2px;}QComboBox QAbstractItemView{outline:0px;selection-background-color:rgb(0,0,0);background-color:rgb(47,"
        "47,47);color:rgb(198,213,210);border: 2px solid rgb(55,63,61);}QComboBox::drop-down{outline:0px;selection-"
        "background-color:rgb(0,0,0);border-width:0px;border-left:2px solid rgb(55,63,61);}QComboBox::down-arrow{"
        "image:url(:/gui/combobox/arrow.png);width:20;}") + QLatin1String(tool_tip_style));
    // Qt sends activated only for a choice by the user, so the setEditText() call in
    // on_zoom_level_changed does not come back here as a new zoom.
    connect(zoom_box, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const float z = zoom_box->itemData(index).toFloat();
        // Written with this-> because the constructor parameter has the same name and hides the
        // member; the lambda captures only this.
        this->view_widget->set_zoom(z);
        zoom_callback(z);
    });
    controls->addWidget(zoom_box);

    one_to_one_button = new QPushButton(QStringLiteral("1:1"), this);
    one_to_one_button->setToolTip(one_to_one_tip());
    one_to_one_button->setStyleSheet(
        QStringLiteral("QPushButton{font-size:11px;border-style: solid; border-color: rgb(55,63,61); border-width: "
                       "0px 2px 2px 0px;}") +
        QLatin1String(tool_tip_style));
    one_to_one_button->setFixedSize(31, 18);
    connect(one_to_one_button, &QPushButton::clicked, this, [this] {
        this->view_widget->set_zoom(1);
        zoom_callback(1);
    });
    controls->addWidget(one_to_one_button);

    fit_button = new QPushButton(tr("Fit", "Button in Navigator panel"), this);
    fit_button->setToolTip(tr("Fix the image into the viewport"));
    fit_button->setStyleSheet(
        QStringLiteral("QPushButton{font-size:11px;border-style: solid; border-color: rgb(55,63,61); border-width: "
                       "0px 2px 2px 0px; padding: 0em 0.5em 0em 0.5em;}") +
        QLatin1String(tool_tip_style));
    fit_button->setFixedHeight(18);
    connect(fit_button, &QPushButton::clicked, this, [this] {
        // No zoom_callback here: view_changed goes out on each click, even when fitting leaves the
        // zoom as it was.
        this->view_widget->update_view(true);
        emit view_changed();
    });
    controls->addWidget(fit_button);

    zoom_fader = new fader_small(10, 1000, 100, false);
    zoom_fader->setToolTip(tr("Move to change the viewport zoom level"));
    // The fader counts in percent and the view in scale factors, so a fader value of 250 becomes a
    // zoom of 2.5.
    zoom_fader->value_changed = [this](float x) {
        this->view_widget->set_zoom(x / 100);
        zoom_callback(x / 100);
    };
    controls->addWidget(zoom_fader);
    controls->addStretch(1);

    background_dial = new dial(0, 255, 0, 0, 255, this);
    background_dial->setToolTip(tr("Change the background brightness of the viewport"));
    background_dial->setFixedSize(77, 61);
    grid->addWidget(background_dial, 0, 1, Qt::AlignHCenter);
    // Has to be assigned before the set_value() call below, which sends the stored brightness
    // through this callback to the viewport and the thumbnail.
    background_dial->value_changed = [this](float g) {
        this->view_widget->set_background(g);
        navigation->set_background_color(QColor(int(g), int(g), int(g)));
        QSettings().setValue(QStringLiteral("view_background_color"), g);
    };
    background_dial->on_paint = [](QPainter& painter, int& x, int& y) {
        // Loaded at the first paint and then shared by the dials of all panels, so the resource is
        // decoded once. x and y go back to the dial by reference.
        static const QImage backdrop(QStringLiteral(":/gui/poti/background.png"));
        painter.drawImage(0, 0, backdrop);
        x = 20;
        y = 6;
    };
    // The stored brightness is applied (and written back) unless it is the dial's own 0.
    background_dial->set_value(float(QSettings().value(QStringLiteral("view_background_color"), 64).toInt()));

    // Tests the member, because the parameter of the same name was moved from in the initialiser
    // list.
    if (this->open_external_view) {
        auto* external = new button_dark(this);
        external->set_icon(QStringLiteral(":/gui/graphics_view/external_view.png"), -1, -1, pixel_argb(0xFFF0F0F0u),
                           pixel_argb(0xFF818885u));
        external->setToolTip(tr("Open the external view.\nThe external view is a window that mirrors the viewport. "
                                "It can be used e.g. to display a preview to the customer."));
        external->setFixedSize(31, 31);
        grid->addWidget(external, 1, 1, Qt::AlignHCenter);
        connect(external, &QPushButton::clicked, this, [this] { this->open_external_view(); });
    }

    // Gives the widgets created without a parent, such as the thumbnail and the fader, this panel
    // as parent, so they are deleted with it.
    setLayout(grid);
    // A second route beside the signal connected above. A change that arrives by both emits
    // view_changed once, since the second call finds the percentage already stored.
    view_widget->view->on_zoom_changed = [this](float z) { on_zoom_level_changed(z); };
    zoom_callback = [this](float z) { on_zoom_level_changed(z); };
}

void navigator_zoom_widget::on_zoom_level_changed(float z)
{
    const float x = 100 * z;
    zoom_fader->set_value(x, false);
    // Below one percent a decimal is kept, so the text does not round to 0% or 1%: a z of 0.005
    // shows "0.5%", while 0.333 shows "33%".
    zoom_box->setEditText(QString::number(x, 'f', x < 1 ? 1 : 0) + QLatin1Char('%'));
    // The fader and box are refreshed before this test, so a panel that emits nothing still shows
    // the current zoom.
    if (x != last_zoom_percent) {
        last_zoom_percent = x;
        emit view_changed();
    }
}

void navigator_zoom_widget::click_fit()
{
    // Emitting the signal runs the connected handlers directly, without the pressed look and even
    // while the button is disabled, where QAbstractButton::click() would do nothing.
    emit fit_button->clicked();
}

void navigator_zoom_widget::click_one_to_one()
{
    emit one_to_one_button->clicked();
}

navigator_zoom_widget_2::navigator_zoom_widget_2(ov::view_widget* view_widget, QWidget* parent)
    : QWidget(parent), view_widget(view_widget)
{
    // The thumbnail's 240 pixels plus the layout margin of 1 on each side.
    setFixedWidth(242);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    setLayout(column);

    header_layout = new QHBoxLayout;
    header_layout->setContentsMargins(10, 5, 10, 5);
    header_layout->setSpacing(0);
    column->addLayout(header_layout);
    auto* title = new QLabel(tr("Navigation"), this);
    QFont font = title->font();
    font.setPixelSize(14);
    font.setWeight(75);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color:rgb(228,228,228);"));
    header_layout->addWidget(title);
    header_layout->addStretch(1);

    navigation = new graphics_view_navigation(view_widget->view, true);
    navigation->setFixedSize(240, 150);
    column->addWidget(navigation);

    fit_button = new button_dark_flat(navigator_zoom_widget::tr("Fit", "Button in Navigator panel"), this);
    fit_button->setToolTip(navigator_zoom_widget::tr("Fix the image into the viewport"));
    fit_button->set_image_name(QStringLiteral("blank"));
    fit_button->setFixedHeight(18);
    header_layout->addWidget(fit_button);
    connect(fit_button, &QPushButton::clicked, this, [this] {
        this->view_widget->update_view(true);
        emit view_changed();
    });

    one_to_one_button = new button_dark_flat(QStringLiteral("1:1"), this);
    one_to_one_button->setToolTip(one_to_one_tip());
    one_to_one_button->set_image_name(QStringLiteral("blank"));
    one_to_one_button->setFixedSize(31, 18);
    header_layout->addWidget(one_to_one_button);
    connect(one_to_one_button, &QPushButton::clicked, this, [this] {
        this->view_widget->set_zoom(1);
        // This constructor leaves zoom_callback empty, unlike the larger panel, and calling an
        // empty std::function throws.
        if (zoom_callback)
            zoom_callback(1);
    });
}

void navigator_zoom_widget_2::click_fit()
{
    emit fit_button->clicked();
}

void navigator_zoom_widget_2::click_one_to_one()
{
    emit one_to_one_button->clicked();
}

void navigator_zoom_widget_2::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Drawn over the panel's own background but beneath its child widgets, which Qt paints
    // afterwards. The painter ends with this block, before the event returns.
    if (on_paint) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        on_paint(painter);
    }
}

} // namespace ov
