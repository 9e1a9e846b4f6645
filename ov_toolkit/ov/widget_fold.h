#pragma once

#include "ov/cell_layout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

namespace ov {

/// A panel with a header check box (or the caller's checkable button) that opens and closes its content by
/// animating the panel's height; the header's checked state is the panel's state (checked = open), and the
/// signals follow when the animation ends. GUI thread.
class widget_fold : public QWidget {
    Q_OBJECT
public:
    /// Without a header button the panel makes a check box carrying the title; with one, a separate title label.
    widget_fold(const QString& title, QAbstractButton* header_button, int animation_ms, bool start_open,
                QWidget* parent);

    /// Installs the content (replacing an earlier layout) and sets the animations up from its preferred height.
    void set_content_layout(QLayout* layout);
    void set_closed(bool closed);
    bool is_closed() const;
    QHBoxLayout* header_layout() { return header_row; }
    /// Before the header's trailing stretch.
    void insert_header_widget(QWidget* widget, int stretch, Qt::Alignment alignment);
    /// After the header's trailing stretch.
    void add_header_widget(QWidget* widget, int stretch, Qt::Alignment alignment);
    /// Arrow pictures for the header check box.
    void use_arrow_style();

    QAbstractButton* header_button = nullptr;
    QParallelAnimationGroup animations;
    QScrollArea content_area;
    int animation_ms = 0;
    bool start_open = false;
    QHBoxLayout* header_row = nullptr;

public slots:
    void open();
    void close();
    void toggle();

signals:
    void opened();
    void closed();
    void state_changed(bool open);
};

namespace qt {

/// A fold panel for an `ov::qt::layout`: a "fold"/"unfold" button beside a title above a content area;
/// folding animates the height of the enclosing layout's row that holds the panel (blocking). Outside such a
/// layout a click only changes the state, the text and the signal.
class widget_fold : public QWidget {
    Q_OBJECT
public:
    widget_fold(QString title, QPushButton* button, double seconds, int header_height);

    qt::layout* fold_layout = nullptr;
    bool owns_button = false;
    bool is_folded = false;
    int header_height = 0;
    /// The row height restored by unfolding.
    int open_height = 25;
    qt::layout* title_layout = nullptr;
    /// Callers add their cells here.
    qt::layout* content_layout = nullptr;
    double seconds = 0;
    QPushButton* button = nullptr;

signals:
    /// After each fold or unfold: true when the panel is open afterwards.
    void folded(bool open);

private:
    void toggle();
    /// The enclosing row's height, null without an enclosing cell.
    int* enclosing_row_height();
};

} // namespace qt
} // namespace ov
