#pragma once

#include <QDialog>

/// The small "Saving..." window shown while the processed image is written: a tool window with a title bar and
/// no buttons, fixed at 285 × 70, holding one centred line of text. It shows itself when built. GUI thread.
class dialog_saving : public QDialog {
    Q_OBJECT
public:
    explicit dialog_saving(QWidget* parent);
    ~dialog_saving() override = default;
};
