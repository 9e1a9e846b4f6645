#pragma once

// A look made in the cone effect as its editor makes one, saved as the editor's toolbar saves a preset and exported
// as its LUT export writes a .cube: what a user hands the simulated hosts, and ffmpeg.
#include "plugin-framework/vexora/vexora_fixture.h"
#include "vexora/preset_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace host_test {

struct exported_look {
    std::string preset, cube;
};

/// An 8-bit colour as the editor's fields give it.
inline ov1::color4f rgb(int r, int g, int b)
{
    return {1.0f, float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f};
}

/// Two cone points with their own fall-offs, the skin-tone and global settings.
inline void set_look(vexora_test::effect& e)
{
    e.set_color("Source Color 0", rgb(200, 100, 50));
    e.set_color("Target Color 0", rgb(220, 90, 40));
    e.typed<ov1::cparameter_continuous_v1>("Radius 0").set(90.0f, true);
    e.typed<ov1::cparameter_integral_v1>("Fall Off 0").set(2, true);
    e.set_color("Source Color 1", rgb(30, 60, 200));
    e.set_color("Target Color 1", rgb(40, 40, 220));
    e.typed<ov1::cparameter_continuous_v1>("Radius 1").set(150.5f, true);
    e.typed<ov1::cparameter_integral_v1>("Fall Off 1").set(3, true);
    e.typed<ov1::cparameter_continuous_v1>("Protect Skin Tones").set(40.0f, true);
    e.typed<ov1::cparameter_continuous_v1>("Global Contrast").set(25.0f, true);
    e.typed<ov1::cparameter_continuous_v1>("Global Chroma").set(-30.0f, true);
    e.typed<ov1::cparameter_continuous_v1>("Global Luminance").set(10.0f, true);
    e.set_bool("Global Luminance x8", true);
}

/// The look saved as the preset "look" (in the test's own presets folder) and exported as `dir`/look.cube.
inline exported_look export_look(const std::string& dir)
{
    vexora_test::effect e;
    set_look(e);
    e.render_begin();
    exported_look made;
    ov1::preset_manager presets(e.component);
    EXPECT_EQ(presets.preset_write("look", true), 0);
    made.preset = presets.presets_folder() + "/look.json";
    void* exporter = nullptr;
    EXPECT_TRUE(e.component->query_interface("lut_exporter", &exporter));
    ov1::lut3d lut(17);
    EXPECT_TRUE(static_cast<ov1::lut_exporter*>(exporter)->export_lut(&lut));
    made.cube = dir + "/look.cube";
    EXPECT_TRUE(lut.write_cube(made.cube, 17, "", "test"));
    return made;
}

} // namespace host_test
