// The effect taken into a module as the plug-ins take it: the module exports only the factory, which makes a
// working effect.
#include "framework/component.h"
#include "framework/host.h"

#include "plugin-framework/framework/framework_fakes.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sstream>

TEST(vexora_module, exports_the_factory_alone_which_makes_a_working_effect)
{
    std::string symbols;
    ASSERT_EQ(vexora_test::run_program({"nm", "-D", "--defined-only", VEXORA_EFFECT_TEST_MODULE}, &symbols), 0);
    std::istringstream lines(symbols);
    std::vector<std::string> functions;
    // In nm's listing " T " marks a global function in the code section, and the name starts three
    // characters later. Data and weak symbols carry other letters and are not collected.
    for (std::string line; std::getline(lines, line);)
        if (line.find(" T ") != std::string::npos)
            functions.push_back(line.substr(line.find(" T ") + 3));
    EXPECT_EQ(functions, std::vector<std::string>{"create_ccomponent"});

    void* module = dlopen(VEXORA_EFFECT_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using factory = ov1::icomponent_v1* (*)();
    auto make = reinterpret_cast<factory>(dlsym(module, "create_ccomponent"));
    // The effect's code lives in the module, so the inner block must destroy the effect and the
    // host before dlclose unloads it.
    ASSERT_NE(make, nullptr);
    {
        std::shared_ptr<ov1::icomponent_v1> effect(make());
        ASSERT_TRUE(effect);
        auto host = std::make_shared<ov1_test::recording_host>(effect);
        effect->attach_host(host);
        EXPECT_EQ(effect->get_parameter_count(), 52);
        // An 8-byte header and 52 records of 48 bytes: 8 + 2496 = 2504.
        EXPECT_EQ(effect->get_state_size(), 2504);
        host->on_message(framework_message(message_type::render_begin, ov1::invalid_id));
        ov1::color4f out{};
        effect->process_pixel(0, 0, {0.25f, 0.5f, 0.5f, 0.5f}, out);
        EXPECT_EQ(out.a, 0.25f);
        // The default global pass brightens by 256/255, so 0.5 comes out as 128/255; an unbuilt
        // LUT would return 0.5.
        EXPECT_NEAR(out.r, 128.0f / 255, 1e-6f);
        effect->detach_host();
    }
    EXPECT_EQ(dlclose(module), 0);
}
