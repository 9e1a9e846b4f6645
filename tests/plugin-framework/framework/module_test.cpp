/*
 * Loads a test module into the running process, calls the probe functions it exports and unloads
 * it, then inspects the file itself with nm and readelf. The probes come first because their
 * addresses are valid only while the module is loaded.
 */
#include "framework/hash_id.h"
#include "framework/utils.h"
#include "framework/window.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sstream>

namespace {

// A module built with vexora_plugin_module: only what it marks is exported, it keeps its own framework
// singletons, needs no Qt, and really unloads.
TEST(plugin_module, exports_only_its_entry_points_and_unloads)
{
    // RTLD_NOW resolves every function at load, so a missing one fails here and not at its first
    // call; RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
    void* module = dlopen(OV1_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using utils_probe = ov1::iutils* (*)();
    using id_probe = uint32_t (*)(int, const char*);
    auto module_utils = reinterpret_cast<utils_probe>(dlsym(module, "ov1_test_module_utils"));
    auto module_id = reinterpret_cast<id_probe>(dlsym(module, "ov1_test_module_localized_id"));
    ASSERT_NE(module_utils, nullptr);
    ASSERT_NE(module_id, nullptr);
    EXPECT_NE(module_utils(), &ov1::utils()) << "the module has its own utilities object";
    EXPECT_EQ(module_id(1, "{en:Warning}{de:Warnung}"), hash_id("Warnung"));
    // Its window class is named after its own handle, so two modules in one host never share one.
    using name_probe = const char* (*)();
    auto class_name = reinterpret_cast<name_probe>(dlsym(module, "ov1_test_module_window_class_name"));
    ASSERT_NE(class_name, nullptr);
    Dl_info info;
    // Finds the base address of the module that contains the function. Unlike dlclose, dladdr
    // returns 0 on failure.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(class_name), &info), 0);
    EXPECT_EQ(class_name(), ov1::window_class_name(info.dli_fbase));
    EXPECT_NE(class_name(), ov1::window_class::instance("ov_icon").class_name());
    EXPECT_EQ(dlsym(module, "_ZN3ov15utilsEv"), nullptr) << "framework symbols stay inside";
    EXPECT_EQ(dlclose(module), 0);
    // With RTLD_NOLOAD, dlopen gives a handle only if the module is still resident, so null shows
    // that dlclose removed it and did not just drop a reference.
    EXPECT_EQ(dlopen(OV1_TEST_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD), nullptr) << "unloaded";

    std::string symbols;
    ASSERT_EQ(vexora_test::run_program({"nm", "-D", "--defined-only", OV1_TEST_MODULE}, &symbols), 0);
    std::istringstream lines(symbols);
    std::vector<std::string> functions;
    // A line of nm holds an address, a type letter and a name; T marks a global function, and
    // skipping the 3 characters of " T " leaves the name. By default nm sorts by name, hence the
    // alphabetical list expected below.
    for (std::string line; std::getline(lines, line);)
        if (line.find(" T ") != std::string::npos)
            functions.push_back(line.substr(line.find(" T ") + 3));
    EXPECT_EQ(functions, (std::vector<std::string>{"ov1_test_module_localized_id", "ov1_test_module_utils",
                                                   "ov1_test_module_window_class_name"}));
    std::string needed;
    ASSERT_EQ(vexora_test::run_program({"readelf", "-d", OV1_TEST_MODULE}, &needed), 0);
    EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
}

} // namespace
