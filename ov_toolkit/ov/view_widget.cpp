/*
 * Shows one image in a zoomable, hand-scrolled view with an optional row of buttons above it. The
 * constructor builds scene, view and row once; after that set_image only exchanges the picture
 * behind the scene item, and update_view brings the scene rectangle, the fit and a possible
 * thumbnail view in line with its size. The scale lives in the view's transform alone, which
 * set_zoom writes and get_zoom reads back. Drops go to the client's on_drop hook.
 */
#include "ov/view_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

#include <iostream>

namespace ov {

view_widget::view_widget(QWidget* parent, bool with_buttons)
    : QWidget(parent), background(new QImage), image(new QImage), with_buttons(with_buttons), layout(new QVBoxLayout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);

    item = new scene_image(image, background);
    scene = new QGraphicsScene(this);
    // One item: an index would only have to be kept in step with the image's changing size.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene->addItem(item);

    view = new graphics_view(nullptr, true);
    view->setObjectName(QStringLiteral("view"));
    view->setScene(scene);
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setFrameStyle(0);
    set_dark_scrollbars(view);

    setStyleSheet(base_style_sheet);

    if (with_buttons) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("buttons"));
        row->setStyleSheet(QStringLiteral("#buttons{background-color:rgb(14,14,14);}"));
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(14, 6, 14, 6);
        row_layout->setSpacing(0);
        layout->addWidget(row);
        left_part = new QHBoxLayout;
        middle_part = new QHBoxLayout;
        right_part = new QHBoxLayout;
        for (QHBoxLayout* part : {left_part, middle_part, right_part}) {
            part->setContentsMargins(0, 0, 0, 0);
            part->setSpacing(6);
        }
        // The stretches place the buttons: one behind the left part, one on either side of the
        // middle, one in front of the right. add_button counts on these positions.
        left_part->addStretch();
        middle_part->addStretch();
        middle_part->addStretch();
        right_part->addStretch();
        row_layout->addLayout(left_part);
        row_layout->addLayout(middle_part);
        row_layout->addLayout(right_part);
    }

    set_background(0);
    layout->addWidget(view, 1);
    // Qt 5 keeps an unpolished scroll area's first style-sheet background when the sheet changes again before
    // the widget is shown, and the stored grey arrives just so; once polished, every change reaches the viewport.
    ensurePolished();
}

view_widget::~view_widget()
{
    // The item goes first: its destructor takes it out of the scene, so the scene, destroyed later
    // as a child object, does not delete it again, and the images it points to still exist at that
    // moment.
    delete item;
    delete image;
    delete background;
}

void view_widget::add_button(QWidget* button, int part)
{
    if (!with_buttons) {
        std::cerr << "This view_widget has buttons disabled... you can't do this." << std::endl;
        return;
    }
    switch (part) {
    case 0:
        // Index count() - 1 is the slot in front of the trailing stretch. The middle part starts
        // with two stretches, so its first button goes to index 1 and the next to index 2, which
        // keeps the calling order.
        left_part->insertWidget(left_part->count() - 1, button);
        break;
    case 1:
        middle_part->insertWidget(middle_part->count() - 1, button);
        break;
    case 2:
        right_part->addWidget(button);
        break;
    default:
        break;
    }
}

void view_widget::set_image(QImage* new_image, bool fit)
{
    // Without `fit` the scene rectangle stays as it was, so after a change of size the caller has
    // to follow up with update_view.
    item->set_image(new_image);
    if (fit)
        update_view(true);
}

void view_widget::update_view(bool fit)
{
    if (item->image == nullptr)
        return;
    const QRectF r(item->image->rect());
    if (fit)
        view->fitInView(r, Qt::KeepAspectRatio);
    view->setSceneRect(r);
    view->update();
    // The list follows the order in which views were attached. The constructor attached this
    // widget's own view first, so index 1 is the first one a client added.
    const QList<QGraphicsView*> views = scene->views();
    if (views.size() > 1) {
        QGraphicsView* thumbnail = views[1];
        thumbnail->fitInView(r, Qt::KeepAspectRatio);
        thumbnail->setSceneRect(r);
        thumbnail->update();
    }
    if (view->on_zoom_changed)
        view->on_zoom_changed(float(view->transform().m11()));
}

void view_widget::set_zoom(float z)
{
    const QTransform t = view->transform();
    // The comparison is exact and looks at the horizontal scale only; an equal value leaves the
    // view untouched.
    if (z == t.m11())
        return;
    view->set_transform(QTransform(z, t.m12(), t.m13(), t.m21(), z, t.m23(), t.m31(), t.m32(), t.m33()), false);
}

float view_widget::get_zoom() const
{
    return float(view->transform().m11());
}

void view_widget::set_background(float grey)
{
    // Replaces the widget's whole style sheet, so the base rules are put in again. The grey is
    // truncated and fills all three places: 46.9 gives
    // `#view{border:none;background:rgb(46,46,46);}`.
    setStyleSheet(QStringLiteral("#view{") + base_style_sheet +
                  QStringLiteral("background:rgb(%1,%1,%1);").arg(int(grey)) + QStringLiteral("}"));
}

void view_widget::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void view_widget::dropEvent(QDropEvent* event)
{
    if (on_drop)
        on_drop(event);
    else
        QWidget::dropEvent(event);
}

void set_dark_scrollbars(QAbstractScrollArea* area)
{
    // setStyle does not take ownership, so the area becomes the style's parent; both bars share
    // the one object.
    QStyle* style = QStyleFactory::create(QStringLiteral("fusion"));
    style->setParent(area);
    area->verticalScrollBar()->setStyle(style);
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical {    border: none;    background-color:rgb(47,47,47);    width:11px;        margin: 0px 0px "
        "0px 0px;}QScrollBar::handle:vertical {    border: 1px solid black;    border-radius: 5px;    background: "
        "rgb(0,0,0);    min-height: 20px;}QScrollBar::add-line:vertical {    background: black;    height: 0px;    "
        "subcontrol-position: bottom;    subcontrol-origin: margin;}QScrollBar::sub-line:vertical {    background: "
        "black;    height: 0px;    subcontrol-position: top;    subcontrol-origin: margin;}"));
    area->horizontalScrollBar()->setStyle(style);
    area->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal {    border: none;    background-color:rgb(47,47,47);    height:11px;        margin: "
        "0px 0px 0px 0px;}QScrollBar::handle:horizontal {    border: 1px solid black;    border-radius: 5px;    "
        "background: rgb(0,0,0);    min-width: 20px;}QScrollBar::add-line:horizontal {    background: black;    "
        "width: 0px;    subcontrol-position: left;    subcontrol-origin: margin;}QScrollBar::sub-line:horizontal {    "
        "background: black;    width: 0px;    subcontrol-position: right;    subcontrol-origin: margin;}"));
}

} // namespace ov
