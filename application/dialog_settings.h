#pragma once

#include <QDialog>

namespace ov {
class button_dark;
class combobox;
class fader_small;
class lineedit;
class radio;
} // namespace ov

/// The settings dialog: JPEG quality (field and fader), LUT author, the colour space for images whose profile
/// cannot be used, and the interface language, filled from the program's settings and written back by "Ok".
/// GUI thread.
class dialog_settings : public QDialog {
    Q_OBJECT
public:
    explicit dialog_settings(QWidget* parent);

    /// "Ok": refuses a quality that is not a whole number from 1 to 100 with a box (nothing written, the dialog
    /// stays); otherwise writes the four settings and accepts the dialog.
    void apply();

    ov::lineedit* quality_field = nullptr;
    ov::fader_small* quality_fader = nullptr;
    ov::lineedit* author_field = nullptr;
    ov::radio* srgb = nullptr;
    ov::radio* adobe_rgb = nullptr;
    ov::combobox* language_box = nullptr;
    ov::button_dark* ok_button = nullptr;
};
