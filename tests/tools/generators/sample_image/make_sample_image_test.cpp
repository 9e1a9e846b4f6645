#include "ov/image_freeimage.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The bundled sample decodes, through the program's own loader, to the colours its script put into every patch:
// within 2 steps across a block around each centre (the window tests rely on these patches).
TEST(make_sample_image, the_bundled_sample_holds_the_scripts_patches)
{
    std::string listing;
    ASSERT_EQ(vexora_test::run_program({vexora_test::python(),
                                        vexora_test::source_dir() +
                                            "/tools/generators/sample_image/make_sample_image.py",
                                        "--patches"},
                                       &listing),
              0);
    ov::image_freeimage image;
    {
        vexora_test::capture_stream out(std::cout);
        image.load(QString::fromStdString(vexora_test::source_dir() + "/resources/samples/sample.jpg"), {});
    }
    ASSERT_TRUE(image.is_valid());
    ASSERT_EQ(image.width(), 1344);
    ASSERT_EQ(image.height(), 800);

    std::istringstream in(listing);
    int x, y, r, g, b, patches = 0;
    while (in >> x >> y >> r >> g >> b) {
        ++patches;
        for (int dy = -16; dy <= 16; dy += 4)
            for (int dx = -16; dx <= 16; dx += 4) {
                const uint8_t* p = image.scan_line(y + dy) + (x + dx) * 4;
                ASSERT_NEAR(p[2], r, 2) << "patch at " << x << ", " << y;
                ASSERT_NEAR(p[1], g, 2) << "patch at " << x << ", " << y;
                ASSERT_NEAR(p[0], b, 2) << "patch at " << x << ", " << y;
            }
    }
    EXPECT_EQ(patches, 40);
}
