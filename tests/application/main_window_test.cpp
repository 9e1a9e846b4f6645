#include "main_window.h"

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/hcl_lut_cone.h"
#include "ov/histogram.h"
#include "ov/language.h"
#include "ov/message_box.h"
#include "ov/navigator_zoom_widget.h"
#include "ov/widget_image_area.h"

#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Four flat quarters: hatched-black, rgb-hatched, hatched-white and a plain colour, so that every view position
// can be told by its quarter.
QImage quarters(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            image.setPixel(x, y, !right && !bottom ? qRgb(0, 0, 1)
                                 : right && !bottom ? qRgb(0, 128, 255)
                                 : !right          ? qRgb(254, 255, 255)
                                                   : qRgb(90, 160, 200));
        }
    return image;
}

// Whether the picture is one colour (or nothing) on every pixel next to p.
bool flat_around(const QImage& image, QPoint p)
{
    auto at = [&](int x, int y) { return image.rect().contains(x, y) ? image.pixel(x, y) : 0u; };
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (at(p.x() + dx, p.y() + dy) != at(p.x(), p.y()))
                return false;
    return true;
}

// Counts the boxes shown while alive and answers each with OK.
struct box_counter {
    std::vector<QString> titles;
    box_counter()
    {
        ov::message_box::responder = [this](ov::message_box& box) {
            titles.push_back(box.windowTitle());
            return int(QMessageBox::Ok);
        };
    }
    ~box_counter() { ov::message_box::responder = nullptr; }
};

struct main_window_shown : testing::Test {
    std::unique_ptr<MainWindow> window;
    box_counter boxes;

    void SetUp() override
    {
        vexora_test::capture_stream out(std::cout);
        // No reopen chain: it would fit the view at a moment of its own (its tests turn it on).
        QSettings().setValue("settings_reopen", false);
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
    }

    // Opens the picture as a PNG file, as a user would.
    void show_picture(const QImage& image)
    {
        const QString file = QString::fromStdString(vexora_test::make_temp_dir("picture")) + "/picture.png";
        ASSERT_TRUE(image.save(file));
        vexora_test::capture_stream out(std::cout);
        vexora_test::capture_stream err(std::cerr);
        window->image_area->load_file(file);
        ASSERT_TRUE(window->image_area->loaded_image.is_valid());
        QApplication::processEvents();
    }

    // The colour the main view's picture shows at viewport position p, and the source pixel there.
    QRgb shown_at(QPoint p) const { return window->image_area->view_image.pixel(p); }
    QPoint source_at(QPoint p) const
    {
        const QPointF s = window->image_area->view_widget->view->mapToScene(p);
        return QPoint(int(std::floor(s.x())), int(std::floor(s.y())));
    }
};

} // namespace

TEST(main_window, initial_geometry_follows_the_primary_screen)
{
    struct row {
        QSize screen;
        QRect expected;
    } rows[] = {
        {{1920, 1080}, {285, 61, 1350, 958}},
        {{1280, 1024}, {10, 33, 1260, 958}},   // W − 20 wide, centred
        {{2560, 1440}, {605, 241, 1350, 958}}, // the largest size
        {{1000, 700}, {10, 25, 980, 650}},     // just wider than the small-screen rule
        {{999, 700}, {10, 10, 979, 650}},      // small screens: (10, 10)
        {{800, 600}, {10, 10, 780, 550}},
    };
    for (const row& r : rows)
        EXPECT_EQ(MainWindow::initial_geometry(r.screen), r.expected) << r.screen.width() << "x" << r.screen.height();
}

// The application object hands an event to its main window only while that window is shown, and then answers
// as the window does.
TEST(main_window, application_events_reach_only_a_visible_window)
{
    struct counting_window : QWidget {
        int seen = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::FileOpen) {
                ++seen;
                return false;
            }
            return QWidget::event(e);
        }
    };
    QFileOpenEvent open(QStringLiteral("/nowhere/x.jpg"));
    EXPECT_TRUE(ov::forward_to_main_window(nullptr, &open, true));
    counting_window w;
    EXPECT_TRUE(ov::forward_to_main_window(&w, &open, true));
    EXPECT_EQ(w.seen, 0);
    w.show();
    EXPECT_FALSE(ov::forward_to_main_window(&w, &open, true));
    EXPECT_EQ(w.seen, 1);
}

TEST_F(main_window_shown, construction_sets_the_window_up)
{
    EXPECT_EQ(main_window_instance, window.get());
    EXPECT_EQ(window->minimumSize(), QSize(1000, 550));
    // The offscreen screen is 800 × 600: a small screen.
    EXPECT_EQ(window->pos(), QPoint(10, 10));
    EXPECT_EQ(window->windowTitle(), QString());
    // No display table until a screen transform needs one: the views show the identity's colours.
    EXPECT_EQ(window->display_lut, nullptr);
    EXPECT_EQ(window->display_lut_external, nullptr);
    // The look starts as the identity with its cells.
    ov::lut3d identity;
    identity.set_identity();
    EXPECT_EQ(window->working_lut.lattice, identity.lattice);
    EXPECT_EQ(window->working_lut.cells[0].corner[7], identity.lattice[ov::lut3d::index(1, 1, 1)]);
    EXPECT_NE(window->hue_red_lut.lattice, identity.lattice);
    EXPECT_NE(window->hue_yellow_lut.lattice, identity.lattice);
    EXPECT_EQ(window->preset_file_location.right(8), "/presets");
    EXPECT_EQ(window->pipette_cursor.hotSpot(), QPoint(1, 30));
    EXPECT_FALSE(window->pipette_cursor.pixmap().isNull());
    EXPECT_EQ(QApplication::font().family(), "FreeSans");

    window.reset();
    EXPECT_EQ(main_window_instance, nullptr);
}

// The cone editor has its panel in the column below the histogram, and its points are the look's first stage:
// the final form leaves a point's influence marking out, the live view shows it.
TEST_F(main_window_shown, the_cone_editor_sits_below_the_histogram_and_feeds_the_look)
{
    ASSERT_NE(window->cone_editor, nullptr);
    EXPECT_TRUE(window->cone_editor->isVisible());
    EXPECT_TRUE(window->controls_area->isAncestorOf(window->cone_editor));
    EXPECT_GE(window->cone_editor->mapTo(window.get(), QPoint()).y(),
              window->histogram_view->mapTo(window.get(), QPoint()).y() + window->histogram_view->height());

    auto point = std::make_shared<ov::hcl_lut_cone_item>(window->cone_editor->cone_model, 0, 0, 0);
    point->source = point->original_source = {32768, 32768, 32768, 0};
    point->target = {8192, 8192, 57344, 0};
    window->cone_editor->add(point, true);
    const size_t grey = ov::lut3d::index(8, 8, 8);
    window->calc_lut(true);
    const ov::pixel_argb16 moved = window->working_lut.lattice[grey];
    EXPECT_GT(moved.r, 40000);
    EXPECT_LT(moved.b, 20000);

    point->show_influence = true;
    window->calc_lut(true);
    EXPECT_EQ(window->working_lut.lattice[grey], moved);
    window->calc_lut(false);
    EXPECT_NE(window->working_lut.lattice[grey], moved);
}

TEST_F(main_window_shown, layout_places_the_view_beside_a_fixed_column)
{
    window->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(window->controls_area->width(), 503);
    EXPECT_EQ(window->image_area->width(), 497);
    EXPECT_EQ(window->histogram_view->size(), QSize(453, 70));
    EXPECT_TRUE(window->preset_combo->isEditable());
    EXPECT_EQ(window->preset_combo->currentIndex(), -1);

    ASSERT_NE(window->hatching_button, nullptr);
    EXPECT_TRUE(window->hatching_button->isCheckable());
    EXPECT_EQ(window->hatching_button->size(), QSize(23, 22));
    EXPECT_EQ(window->hatching_button->toolTip().count('\n'), 1);
    EXPECT_TRUE(window->image_area->view_widget->isAncestorOf(window->hatching_button));

    // The top bar's buttons, told by their tooltips: sizes as pinned.
    struct row {
        const char* tip;
        QSize size;
    } rows[] = {
        {"Show settings dialog", {27, 26}},
        {"Saves a preset with the name entered into the combo box. Names must be unique.", {23, 22}},
        {"Deletes the currently selected preset.", {23, 22}},
        {"Show information about this program", {27, 26}},
        {"Display the help page for this program", {27, 26}},
    };
    const auto buttons = window->findChildren<ov::button_dark*>();
    for (const row& r : rows) {
        auto it = std::find_if(buttons.begin(), buttons.end(), [&](auto* b) { return b->toolTip() == r.tip; });
        ASSERT_NE(it, buttons.end()) << r.tip;
        EXPECT_EQ((*it)->size(), r.size) << r.tip;
    }
    for (const char* text : {"To LUT", "To ZL"}) {
        auto it = std::find_if(buttons.begin(), buttons.end(), [&](auto* b) { return b->text() == text; });
        ASSERT_NE(it, buttons.end()) << text;
        EXPECT_EQ((*it)->height(), 26);
    }
}

// With the identity look and no screen profile the view shows the picture's own colours; hatching stripes the
// clipped quarters and leaves the plain one alone; the histogram counts the picture.
TEST_F(main_window_shown, the_view_shows_the_picture_through_the_look)
{
    show_picture(quarters(64, 48));
    const ov::image_unified<ov::image_crossbreed>& shown = window->image_area->view_image;
    ASSERT_EQ(QSize(shown.pixel_width(), shown.pixel_height()), window->image_area->view_widget->view->viewport()->size());

    const QImage source = quarters(64, 48);
    int inside = 0;
    for (int y = 0; y < shown.pixel_height(); y += 7)
        for (int x = 0; x < shown.pixel_width(); x += 7) {
            const QPoint s = source_at(QPoint(x, y));
            if (!flat_around(source, s))
                continue; // on an edge, where rounding may pick either side
            if (!source.rect().contains(s)) {
                EXPECT_EQ(shown_at({x, y}), 0u) << x << "," << y; // transparent beside the picture
                continue;
            }
            ++inside;
            EXPECT_EQ(shown_at({x, y}), source.pixel(s)) << x << "," << y;
        }
    EXPECT_GT(inside, 20);

    // Histogram of four equal quarters: red 0 in two of them, 254 and 90 in one each.
    EXPECT_FLOAT_EQ(window->histogram_bins[0][0], 1.0f);   // red 0 in two quarters
    EXPECT_FLOAT_EQ(window->histogram_bins[0][254], 0.5f);
    EXPECT_FLOAT_EQ(window->histogram_bins[0][90], 0.5f);
    EXPECT_FLOAT_EQ(window->histogram_bins[2][255], 1.0f); // blue 255 in two quarters

    window->hatching_button->click();
    QApplication::processEvents();
    bool plain_unchanged = true, stripes_seen = false;
    for (int y = 0; y < shown.pixel_height(); y += 3)
        for (int x = 0; x < shown.pixel_width(); x += 3) {
            const QPoint s = source_at(QPoint(x, y));
            if (!source.rect().contains(s) || !flat_around(source, s))
                continue;
            const QRgb c = shown_at({x, y});
            if (source.pixel(s) == qRgb(90, 160, 200))
                plain_unchanged = plain_unchanged && c == qRgb(90, 160, 200);
            else if (source.pixel(s) == qRgb(0, 0, 1))
                stripes_seen = stripes_seen || c == qRgb(128, 0, 0);
        }
    EXPECT_TRUE(plain_unchanged);
    EXPECT_TRUE(stripes_seen);
}

// A paint with the view's transform unchanged does not render again (the transform is remembered after every
// comparison); a new zoom does.
TEST_F(main_window_shown, painting_renders_again_only_for_a_new_transform)
{
    show_picture(quarters(64, 48));
    QGraphicsView* view = window->image_area->view_widget->view;
    auto& shown = window->image_area->view_image;
    const QPoint centre(view->viewport()->width() / 2, view->viewport()->height() / 2);

    for (int pass = 0; pass < 2; ++pass) {
        shown.setPixel(centre, 0x12345678u);
        view->viewport()->repaint();
        QApplication::processEvents();
        EXPECT_EQ(shown_at(centre), 0x12345678u) << "pass " << pass;
    }
    {
        vexora_test::capture_stream out(std::cout);
        window->image_area->view_widget->set_zoom(window->image_area->view_widget->get_zoom() * 2);
        view->viewport()->repaint();
        QApplication::processEvents();
    }
    EXPECT_NE(shown_at(centre), 0x12345678u);
    EXPECT_EQ(shown_at(centre), window->image_area->display_image.pixel(source_at(centre)));
}

// A new screen profile replaces the old one, maps the display table and so the view; a move back to a screen
// without profile shows the picture's colours again.
TEST_F(main_window_shown, a_screen_profile_change_maps_the_view)
{
    show_picture(quarters(64, 48));
    // In the (0, 128, 255) quarter, a colour the AdobeRGB screen shows otherwise.
    const QPoint centre = window->image_area->view_widget->view->mapFromScene(QPointF(48.5, 12.5));
    const QRgb own = window->image_area->display_image.pixel(source_at(centre));
    ASSERT_EQ(shown_at(centre), own);

    {
        vexora_test::capture_stream out(std::cout);
        vexora_test::capture_stream err(std::cerr);
        emit window->profile_helper.profile_changed(ov::load_adobe_rgb_profile(), "AdobeRGB (1998) compatible");
    }
    ASSERT_NE(window->screen_profile, nullptr);
    const uint32_t mapped = window->display_lut[own & 0xFFFFFF];
    EXPECT_NE(mapped, own);
    EXPECT_EQ(shown_at(centre), mapped);

    {
        vexora_test::capture_stream out(std::cout);
        vexora_test::capture_stream err(std::cerr);
        emit window->profile_helper.profile_changed(nullptr, QString());
    }
    EXPECT_EQ(window->screen_profile, nullptr);
    EXPECT_EQ(shown_at(centre), own);
    EXPECT_EQ(window->display_lut, nullptr) << "the identity needs no table";
}

// Renders asked for while the window is built (a picture loaded before the show) wait until something can be
// seen: the show, or a paint of the hidden window such as a grab. Then they are made once, the same pictures as
// a render asked for afterwards. After the show, the first paint renders again only when the view's size has
// changed since (the layout can still move it then).
TEST(main_window_start, renders_before_the_show_wait_for_it)
{
    for (const bool grab : {false, true}) {
        SCOPED_TRACE(grab ? "grab" : "show");
        vexora_test::capture_stream out(std::cout);
        QSettings().setValue("settings_reopen", false);
        MainWindow window;
        window.image_area->set_image(quarters(64, 48));
        for (const auto& bins : window.histogram_bins)
            ASSERT_TRUE(std::all_of(bins.begin(), bins.end(), [](float v) { return v == 0.0f; }));
        if (grab)
            window.grab();
        else
            window.show();
        QGraphicsView* view = window.image_area->view_widget->view;
        auto& shown = window.image_area->view_image;
        const QSize size_then = view->viewport()->size();
        ASSERT_EQ(shown.size(), size_then);
        EXPECT_FLOAT_EQ(window.histogram_bins[0][0], 1.0f);
        const QPoint centre = view->viewport()->rect().center();
        if (!grab) {
            const QRgb rendered = shown.pixel(centre);
            shown.setPixel(centre, 0x12345678u);
            QApplication::processEvents();
            view->viewport()->repaint();
            const bool moved = view->viewport()->size() != size_then;
            EXPECT_EQ(shown.pixel(centre) != 0x12345678u, moved);
            EXPECT_EQ(shown.size(), view->viewport()->size());
            if (!moved)
                shown.setPixel(centre, rendered);
        }
        const QImage made = shown.copy();
        window.update_image();
        EXPECT_EQ(static_cast<const QImage&>(shown), made);
        const QPointF source = view->mapToScene(centre);
        EXPECT_EQ(shown.pixel(centre),
                  window.image_area->display_image.pixel(int(std::floor(source.x())), int(std::floor(source.y()))));
    }
}

// The first argument is opened and logged; a missing file, a folder or a file that is no image gives the
// loader's report and an empty view; a name beyond ASCII opens like any other.
TEST_F(main_window_shown, command_line_images)
{
    {
        vexora_test::capture_stream out(std::cout);
        window->open_command_line_image({});
        EXPECT_EQ(out.text(), "");
    }
    const QString dir = QString::fromStdString(vexora_test::make_temp_dir("args"));
    {
        QFile f(dir + "/not_an_image.jpg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is text, not a picture\n");
    }
    QDir(dir).mkdir("folder.jpg");
    for (const QString& bad : {dir + "/missing.jpg", dir + "/folder.jpg", dir + "/not_an_image.jpg"}) {
        boxes.titles.clear();
        vexora_test::capture_stream out(std::cout);
        vexora_test::capture_stream err(std::cerr);
        window->open_command_line_image({bad});
        EXPECT_EQ(boxes.titles.size(), 1u) << bad.toStdString();
        EXPECT_FALSE(window->image_area->loaded_image.is_valid()) << bad.toStdString();
    }

    const QString name = dir + "/Bild äöü 写真.png";
    ASSERT_TRUE(quarters(40, 30).save(name));
    boxes.titles.clear();
    vexora_test::capture_stream out(std::cout);
    vexora_test::capture_stream err(std::cerr);
    window->open_command_line_image({name, dir + "/missing.jpg"});
    EXPECT_TRUE(boxes.titles.empty());
    EXPECT_EQ(window->image_area->loaded_image.width(), 40);
    EXPECT_NE(out.text().find("args[0]: " + name.toStdString() + " \n"), std::string::npos);
}

TEST_F(main_window_shown, z_switches_between_one_to_one_and_fit)
{
    show_picture(quarters(3000, 2000));
    auto* box = window->navigator->zoom_box;
    ASSERT_NE(box->currentText(), "100%");
    vexora_test::capture_stream out(std::cout);
    window->toggle_zoom();
    QApplication::processEvents();
    EXPECT_EQ(box->currentText(), "100%");
    window->toggle_zoom();
    QApplication::processEvents();
    EXPECT_NE(box->currentText(), "100%");
}

// The look is calculated from whatever global controls the window holds: none reads as all at 0 (the identity
// here), set ones as their positions and switches.
TEST_F(main_window_shown, calc_lut_reads_the_global_controls)
{
    vexora_test::capture_stream out(std::cout);
    window->calc_lut(false);
    ov::lut3d expected;
    expected.set_identity();
    EXPECT_EQ(window->working_lut.lattice, expected.lattice);

    ov::fader_normal chroma(-1000, 1000, -400, false, true), luminance(-12500, 12500, 1000, false, true);
    ov::fader_normal protect(0, 100, 60, false, false);
    ov::checkbox x8("x8", nullptr, true);
    window->chroma_fader = &chroma;
    window->luminance_fader = &luminance;
    window->protect_fader = &protect;
    window->luminance_x8 = &x8;
    window->calc_lut(false);
    const look_settings settings = window->current_look_settings();
    EXPECT_EQ(settings.chroma, -400);
    EXPECT_EQ(settings.luminance, 1000);
    EXPECT_EQ(settings.protect, 60);
    EXPECT_TRUE(settings.luminance_x8);
    EXPECT_FALSE(settings.chroma_x8);
    calc_lut_stages(expected, settings);
    EXPECT_EQ(window->working_lut.lattice, expected.lattice);
    window->chroma_fader = window->luminance_fader = window->protect_fader = nullptr;
    window->luminance_x8 = nullptr;
}

// The histogram panel: nothing without a mean count (also for NaN bins); bins at 1 fill the whole box and put
// the outlines along its top edge.
TEST(main_window_histogram, paint_histogram_draws_the_outlines_in_the_box)
{
    vexora_test::capture_stream out(std::cout);
    MainWindow window;
    const QRect box(20, 10, 256, 60);
    auto paint = [&] {
        QImage image(300, 90, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        window.paint_histogram(p, box);
        return image;
    };
    QImage empty(300, 90, QImage::Format_ARGB32);
    empty.fill(Qt::black);
    EXPECT_EQ(paint(), empty);
    for (auto& bins : window.histogram_bins)
        bins.fill(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(paint(), empty);

    for (auto& bins : window.histogram_bins)
        bins.fill(1.0f);
    const QImage full = paint();
    EXPECT_NEAR(qGray(full.pixel(box.center())), 64, 2);        // the mean's fill, white at alpha 64
    EXPECT_GT(qGray(full.pixel(box.center().x(), box.top())), 100); // the outlines along the top
    EXPECT_EQ(full.pixel(box.center().x(), box.top() - 3), qRgb(0, 0, 0));
    EXPECT_EQ(full.pixel(box.left() - 3, box.center().y()), qRgb(0, 0, 0));

    // Only red counted: no mean, so nothing at all.
    for (int c = 1; c < 4; ++c)
        window.histogram_bins[c].fill(0.0f);
    EXPECT_EQ(paint(), empty);
}

// With the German language the window's own texts are German.
TEST(main_window_language, german_texts)
{
    std::vector<QTranslator*> translators = ov::install_translators("de");
    {
        vexora_test::capture_stream out(std::cout);
        MainWindow window;
        const auto buttons = window.findChildren<ov::button_dark*>();
        EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(),
                                [](auto* b) { return b->toolTip() == "Einstellungsdialog anzeigen"; }));
        EXPECT_FALSE(std::any_of(buttons.begin(), buttons.end(),
                                 [](auto* b) { return b->toolTip() == "Show settings dialog"; }));
    }
    for (QTranslator* t : translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}
