#pragma once

#include "main_window.h"

#include "ov/hcl_lut_cone.h"
#include "ov/message_box.h"
#include "ov/widget_image_area.h"

#include "support/test_support.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QSettings>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace vexora_test {

/// A shown main window for one test; boxes are answered with OK and counted.
struct main_window_fixture : testing::Test {
    std::unique_ptr<MainWindow> window;
    int boxes = 0;

    void SetUp() override
    {
        ov::message_box::responder = [this](ov::message_box&) {
            ++boxes;
            return int(QMessageBox::Ok);
        };
        // The reopen of the last image fits the view 100 and 150 ms after construction, which would undo a
        // test's zoom at whatever moment; the tests of the reopen turn it on.
        QSettings().setValue("settings_reopen", false);
        window = std::make_unique<MainWindow>();
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        ov::message_box::responder = nullptr;
    }

    /// Shows a picture from memory in the main view.
    void show_picture(const QImage& image)
    {
        window->image_area->set_image(image);
        QApplication::processEvents();
    }

    /// A cone point with that 16-bit source (target the same).
    std::shared_ptr<ov::hcl_lut_cone_item> add_point(int r, int g, int b, bool auto_radius = false)
    {
        auto item = std::make_shared<ov::hcl_lut_cone_item>(window->cone_editor->cone_model, 0, 0, 0);
        item->source = item->target = item->original_source = {uint16_t(b), uint16_t(g), uint16_t(r), 0};
        item->auto_radius = auto_radius;
        window->cone_editor->add(item, true);
        return item;
    }
};

/// One flat colour.
inline QImage flat_picture(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace vexora_test
