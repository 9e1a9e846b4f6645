#pragma once

// The program's one main window and the owner of all its working state. The members are declared here once
// and for all; their behaviour is spread over files of their own:
//   main_window.cpp           construction in its fixed order, destruction, the first geometry
//   main_window_layout.cpp    the widgets: top bar, image view, navigator, histogram, cone editor
//   main_window_render.cpp    the look's LUT, rendering through it, the display tables, the view hooks, Z zoom
//   main_window_shortcuts, _log, _global, _pick, _undo, _external, _clipboard.cpp  commands, controls, views
//   main_window_presets.cpp   the preset box and its store
//   main_window_settings.cpp  the settings read at start and written at exit, the settings dialog
//   main_window_output.cpp    saving the processed image, LUT and filter-image export

#include "calc_lut.h"
#include "console_capture.h"
#include "display_lut.h"
#include "file_questions.h"
#include "monitor_profile_helper.h"
#include "render_through_lut.h"
#include "result_histogram.h"
#include "undo_ring.h"

#include "ov/application.h"
#include "ov/image_crossbreed.h"
#include "ov/image_unified.h"
#include "ov/json.h"
#include "ov/lut3d.h"
#include "ov/pixel.h"

#include <QCursor>
#include <QPixmap>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTransform>

#include <lcms2.h>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QMouseEvent;
class QPainter;
class QScrollArea;
class QTextEdit;
class QTimer;
class QVBoxLayout;

namespace ov {
class graphics_view;
class button_dark;
class checkbox;
class combobox;
class fader;
class hcl_lut_cone;
class histogram;
class lineedit;
class timer;
class navigator_zoom_widget;
class widget_image_area;
} // namespace ov

class MainWindow : public ov::main_window {
    Q_OBJECT
public:
    /// Builds the whole window; the first program argument, when there is one, is opened as the image.
    /// Throws std::bad_alloc when the display tables cannot be had.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The first geometry on a primary screen of `screen`'s size: at most 1350 × 958 (20 and 50 pixels less
    /// than the screen), centred without the screen's origin; on a screen up to 999 pixels wide at (10, 10).
    static QRect initial_geometry(QSize screen);
    /// Opens the first of the program's arguments (without the program's name) as the image and notes it in
    /// the log; further ones are ignored. A file that is not there is reported as one that does not load.
    /// False when there is no argument or its file is missing or does not load.
    bool open_command_line_image(const QStringList& arguments);

    // --- The look and its rendering (main_window_render.cpp) ---

    /// Recalculates `working_lut` from the cone and the global controls; `final_output` for a result that is
    /// written out (the points' influence marking is then left out).
    void calc_lut(bool final_output);
    /// The global controls' positions as the calculation reads them (all 0 until the controls exist).
    look_settings current_look_settings() const;
    /// Recalculates the look and redraws the histogram, the main view and the navigator.
    void update_image();
    /// Renders the histogram, the main view and the navigator through the current look; held back until the
    /// window is first shown.
    void render_pictures(ov::timer& timer);
    /// Counts the result histogram on a thumbnail of the loaded image rendered through the look.
    void refresh_resulting_histogram();
    /// Rebuilds the display table of the main view from the loaded image's transform towards `screen_profile`.
    void update_icc_lut();
    /// The same for the external view.
    void update_icc_lut_external();
    /// Z: from any zoom to 1:1 about the point under the cursor, from 1:1 back to Fit.
    void toggle_zoom();
    /// Everything a render of the loaded image reads, sampled from the window now (GUI thread).
    render_job make_render_job(const render_window& window, bool final_output) const;

    // --- Hooks (main_window_render.cpp) ---

    void on_view_painted();
    void on_view_changed();
    void on_image_loaded();
    void on_screen_profile_changed(cmsHPROFILE profile, QString description);

    // --- Layout (main_window_layout.cpp) ---

    void setup_top_bar(QGridLayout* grid);
    void setup_layout_view_and_navigator(QGridLayout* grid, QVBoxLayout* column);
    void setup_layout_histogram(QVBoxLayout* column);
    void setup_layout_cone(QVBoxLayout* column);
    /// The main view's paint and drop hooks, drops on the view, and `hatching_button`; the constructor sets them up
    /// after the settings are read and before a command-line image loads.
    void setup_view_hooks_and_hatching();
    void paint_histogram(QPainter& painter, QRect rect);

    // --- Events and shortcuts, log window, global controls, picking, undo, external view, clipboard ---
    // (main_window_shortcuts, _log, _global, _pick, _undo, _external, _clipboard.cpp)

    void on_visible_rect_changed(); ///< what `lambda_view_change` runs
    void capture_log_streams();     ///< std::cout and std::cerr into the log, early in the constructor
    void release_log_streams();     ///< gives the streams their buffers back before the settings are written
    void setup_log_window();
    void setup_system_report_shortcut();
    void setup_shortcuts();
    void setup_layout_skintone(QVBoxLayout* column);
    void setup_layout_contrast(QVBoxLayout* column);
    void show_about_dialog();
    void show_help();
    /// The cone model's change hook: automatic radii, the radius control of the selected point, the image.
    void on_cone_changed();
    void on_cone_pick_request(std::function<void(ov::pixel_argb)> receiver, bool show_original);
    /// Records the current look unless a look is being applied or it equals the last one recorded or applied.
    void push_undo_state();
    /// Creates the external view on first use; each call hides it when shown, else shows it.
    void open_external_view();

    void leave_full_screen();
    /// The last step of a reopen: Fit, then re-render whenever the navigator reports a new visible part.
    void attach_view_change();
    /// Moves newly captured console text into the log window while it is shown and not in use.
    void flush_log();
    /// A global fader moved: its field follows, the image is refreshed.
    void on_fader_changed(ov::fader* fader);
    /// A global field was left with an accepted text: its fader moves (and reports when it next paints).
    void on_field_edited(ov::lineedit* field);
    void on_reset_sliders();
    /// M: inverts the first selected point's influence marking.
    void toggle_point_influence();
    void start_color_pick(std::function<void(ov::pixel_argb)> callback, bool show_original);
    /// Delivers the pick; `external_view` is the external view's area for a press there (its colour under
    /// the cursor is delivered), else null (the window's `picked_color`).
    void pick_color(QMouseEvent* e, QWidget* external_view = nullptr);
    void end_color_pick();
    void track_pick_cursor(QMouseEvent* e);
    void finish_pick_on_release();
    /// The current look as a preset document (also an undo entry).
    ov::json::value preset_to_json() const;
    /// Applies a preset document to the controls and adds its points (callers clear the cone first); with
    /// `push_undo` the loaded look becomes one undo entry.
    void load_preset(const ov::json::value& document, bool push_undo);
    /// Releases every cone point without notification.
    void clear_cone();
    void update_image_external();
    void on_external_profile_changed(cmsHPROFILE profile, QString description);
    void on_external_view_painted();
    void on_external_image_loaded();
    void paste_image();
    void paste_image_external();
    /// Puts the whole image, processed for output, on the clipboard.
    void copy_image_to_clipboard();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void connect_global_control(ov::fader* fader, ov::lineedit* field);
    std::pair<ov::fader*, ov::lineedit*> global_control_of(const QObject* fader_or_field) const;
    QString global_field_text(const ov::fader* fader) const;
    std::vector<ov::graphics_view*> pick_views() const;
    void set_pick_cursor(bool on);
    void update_undo_buttons();
    void apply_history_entry(const ov::json::value* entry);
    void paste_into(ov::widget_image_area* area, cmsHPROFILE profile);

public:
    // --- Presets (main_window_presets.cpp) ---

    /// Constructor step: creates the preset folder and moves presets kept in the settings into files; a move
    /// that left some behind is told in a box.
    void prepare_preset_folder();
    /// Refills the preset box from the store in use, loading nothing; its text is empty afterwards.
    void refresh_preset_list();
    bool preset_exists(const QString& name);
    /// The stored document, or null when it cannot be read.
    ov::json::value read_preset(const QString& name);
    /// Writes or replaces a preset; a preset that could not be stored is told in a box.
    void store_preset(QString name, const ov::json::value& document);
    void remove_preset(const QString& name);
    void on_preset_selected(int index);
    void on_preset_name_entered();
    void on_preset_save_clicked();
    void on_preset_delete_clicked();

    // --- Settings (main_window_settings.cpp) ---

    /// "d50_fallback_profile" into the image toolkit's colour-space choice, before the first image loads.
    void read_fallback_profile_setting();
    /// Reads the save and export folders and, with "settings_reopen" on, reopens the last image; when that is
    /// to be `replaced` by another, returns its name unopened instead (empty when there is none to reopen).
    QString load_settings(bool replaced = false);
    /// 100 ms after a reopen: ends the guard of the last-image keys, fits, and re-renders once more.
    void finish_reopen();
    /// The keys written when the window goes (destructor).
    void save_settings();
    /// The settings dialog; a changed language offers to quit, which closes this window.
    void show_settings_dialog();

    // --- Saving and exports (main_window_output.cpp) ---

    void save_image();
    void export_lut();
    void export_zl_filter();
    /// The save dialog of saving and exports; tests answer it.
    save_file_question ask_save = ask_save_file;

public slots:
    void do_undo();
    void do_redo();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

public:
    ov::pixel_argb picked_color{0xFF000000u};
    std::function<void(ov::pixel_argb)> pick_callback;
    int pick_mode = 0; ///< 0 no pick, 1 a colour pick in progress
    ov::widget_image_area* image_area = nullptr;
    ov::hcl_lut_cone* cone_editor = nullptr;
    ov::button_dark* hatching_button = nullptr;
    ::histogram_bins histogram_bins{}; ///< red, green, blue, mean; each divided by its largest bin
    QScrollArea* controls_area = nullptr;
    ov::combobox* preset_combo = nullptr;
    ov::button_dark* reset_button = nullptr;
    QCursor pipette_cursor;
    QPixmap pick_sample;
    QString preset_file_location;
    ov::navigator_zoom_widget* navigator = nullptr;
    ov::histogram* histogram_view = nullptr;
    QTextEdit* log_window = nullptr;
    /// std::cout and std::cerr captured into one text, unbuffered, from early in the constructor until the
    /// destructor gives the streams back.
    std::unique_ptr<console_capture> log_capture;
    QTimer* log_timer = nullptr;
    ov::widget_image_area* external_area = nullptr;
    ov::fader* protect_fader = nullptr;
    ov::lineedit* protect_field = nullptr;
    ov::fader* boost_fader = nullptr;
    ov::lineedit* boost_field = nullptr;
    ov::fader* skintone_hue_fader = nullptr;
    ov::lineedit* skintone_hue_field = nullptr;
    ov::fader* chroma_fader = nullptr;
    ov::fader* luminance_fader = nullptr;
    ov::fader* contrast_fader = nullptr;
    ov::checkbox* chroma_x8 = nullptr;
    ov::checkbox* luminance_x8 = nullptr;
    ov::checkbox* contrast_x8 = nullptr;
    ov::lineedit* contrast_field = nullptr;
    ov::lineedit* chroma_field = nullptr;
    ov::lineedit* luminance_field = nullptr;
    ::render_window render_window{0, 0, -1, -1, 0, 0, 0};
    QString last_lut_export_path;
    ov::lut3d working_lut, hue_red_lut, hue_yellow_lut;
    /// Whole looks for undo and redo, the current one, and the last one recorded or applied.
    undo_ring undo_history;
    bool loading_preset = false;
    bool refreshing_presets = false;
    QSettings settings;
    ov::monitor_profile_helper profile_helper;
    cmsHPROFILE screen_profile = nullptr;
    display_lut_table display_lut; ///< 2²⁴ screen colours of the main view; none while no screen transform serves
    cmsHPROFILE screen_profile_external = nullptr;
    display_lut_table display_lut_external;
    ov::monitor_profile_helper profile_helper_external;
    QString dir_save;
    std::function<void()> lambda_view_change;

    /// The thumbnail the result histogram is counted on, kept while its size stays.
    ov::image_unified<ov::image_crossbreed> histogram_thumbnail;
    /// The main view's transform at the last paint.
    QTransform last_painted_transform;
    /// The window has been shown or a view painted: renders are no longer held back.
    bool pictures_seen = false;
    /// Renders were asked for before then; the show (or the first paint) makes them.
    bool pictures_wait_for_show = false;
    /// The show rendered them: its first paint checks that the view's size stayed.
    bool check_size_at_first_paint = false;
    /// The external view's transform at its last paint.
    QTransform last_external_transform;
    /// The main view's visible scene rectangle when it was last rendered for a view change.
    QRect visible_scene_rect;
};

/// The one main window while it exists, else null.
extern MainWindow* main_window_instance;
