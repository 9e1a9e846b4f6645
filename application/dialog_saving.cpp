/*
 * Builds a fixed-size notice from two nested one-column layouts and shows it at the end of the
 * constructor.
 */
#include "dialog_saving.h"

#include "ov/cell_layout.h"

#include <QLabel>

dialog_saving::dialog_saving(QWidget* parent) : QDialog(parent)
{
    setStyleSheet("background-color:rgb(47,47,47); color:rgb(198,213,210); border-color:rgb(99,99,99); font: 12px;");
    resize(285, 70);
    setMinimumSize(285, 70);
    setMaximumSize(285, 70);

    auto* outer = new ov::qt::layout(1, false);
    setLayout(outer);
    auto* container = new QWidget(this);
    ov::qt::cell frame(container);
    frame.apply_stylesheet({ov::qt::margin(10, 10, 15, 10)});
    outer->add(frame);

    auto* inner = new ov::qt::layout(1, false);
    container->setLayout(inner);
    auto* text = new QLabel(tr("Saving... please wait..."), container);
    text->setAlignment(Qt::AlignCenter);
    ov::qt::cell line(text);
    line.apply_stylesheet({ov::qt::style("font-size:14px;")});
    inner->add(line);

    // CustomizeWindowHint switches off the default title bar buttons, leaving the title alone.
    // Changing the flags hides a visible window, so show() has to follow; the text is painted only
    // once the caller lets events run.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setSizeGripEnabled(false);
    setWindowTitle(tr("Saving..."));
    show();
}
