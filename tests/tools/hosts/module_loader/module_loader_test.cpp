// Loading a module as both simulated hosts do, step by step: each way it can fail says why in the hosts' words,
// keeps what was opened for close(), and a module that loads is found whole and leaves the process on close().
#include "module_loader.h"
#include "pipl_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using identify_function = std::function<module_loader::identity(const unsigned char*, size_t)>;

// Reads the kind and the entry point as the hosts do; `entry_point` replaces the one the list names when given.
identify_function identify_as_read(std::string entry_point = "")
{
    // The name is captured by value because the returned function outlives this call. A property
    // that is missing leaves its field empty, and a damaged list shows as `valid` being false.
    return [entry_point](const unsigned char* bytes, size_t size) {
        const pipl::property_list list = pipl::read_properties(bytes, size);
        module_loader::identity found;
        found.valid = list.complete;
        for (const pipl::property& p : list.properties) {
            if (p.key == 0x6B696E64) // 'kind'
                found.kind = pipl::code_text(p.data);
            if (p.key == 0x38363634) // '8664'
                found.entry_point = entry_point.empty() ? pipl::zero_terminated(p.data) : entry_point;
        }
        return found;
    };
}

TEST(module_loader, says_why_a_module_does_not_load_and_keeps_what_it_opened_for_close)
{
    const std::string aex = VEXORA_AEX_MODULE;
    const std::string filter = VEXORA_8BF_MODULE;
    // The rows follow the stages of loading: open the file, find the PiPL, read it, compare the
    // kind, look up the entry point. Some rows replace the identify function, which brings about a
    // damaged list, an unknown kind or a missing entry in a module that is otherwise whole.
    const struct {
        const char* name;
        std::string path;
        std::string expected_kind;
        identify_function identify;
        std::string error;
        // Whether a handle is expected despite the failure; it also decides how strictly the
        // message is compared.
        bool opened;
        // Set for a kind mismatch only, so that a caller can tell it from the other failures
        // without reading the message.
        bool wrong_kind;
    } cases[] = {
        {"missing file", "/nonexistent/Vexora.aex", "eFKT", identify_as_read(), "/nonexistent/Vexora.aex", false,
         false},
        {"no PiPL", OV1_TEST_MODULE, "eFKT", identify_as_read(), "the module has no PiPL", true, false},
        {"damaged PiPL", aex, "eFKT", [](const unsigned char*, size_t) { return module_loader::identity{}; },
         "the module's PiPL is damaged", true, false},
        {"filter for an effect host", filter, "eFKT", identify_as_read(),
         filter + " is a filter module ('8BFM'), not an effect module ('eFKT'): run it with ps_host", true, true},
        {"effect for a filter host", aex, "8BFM", identify_as_read(),
         aex + " is an effect module ('eFKT'), not a filter module ('8BFM'): run it with ae_host", true, true},
        {"unknown kind", aex, "8BFM",
         [](const unsigned char*, size_t) { return module_loader::identity{true, "XYZW", "EntryPointFunc"}; },
         aex + " is a module of kind 'XYZW', not a filter module ('8BFM')", true, true},
        {"entry point missing", aex, "eFKT", identify_as_read("NoSuchEntry"),
         "the module lacks its entry point NoSuchEntry", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        module_loader::loaded module = module_loader::load(c.path, c.expected_kind, c.identify);
        EXPECT_EQ(module.entry, nullptr);
        EXPECT_EQ(module.wrong_kind, c.wrong_kind);
        // Once the file is open, the wording is the loader's own and is compared exactly. For a
        // file that cannot be opened, only the path is required and the rest is left open.
        if (c.opened)
            EXPECT_EQ(module.error, c.error);
        else
            EXPECT_NE(module.error.find(c.error), std::string::npos) << module.error;
        EXPECT_EQ(module.handle != nullptr, c.opened);
        // This also runs for the missing file, where the handle is null: closing nothing counts as
        // success. close() clears the handle it is given, so no stale one remains.
        EXPECT_TRUE(module_loader::close(module.handle, c.path));
        EXPECT_EQ(module.handle, nullptr);
    }
}

TEST(module_loader, loads_each_module_whole_and_closing_takes_it_out_of_the_process)
{
    const struct {
        std::string path;
        std::string kind;
    } modules[] = {{VEXORA_AEX_MODULE, "eFKT"}, {VEXORA_8BF_MODULE, "8BFM"}};
    for (const auto& m : modules) {
        SCOPED_TRACE(m.path);
        module_loader::loaded module = module_loader::load(m.path, m.kind, identify_as_read());
        ASSERT_NE(module.entry, nullptr) << module.error;
        EXPECT_EQ(module.error, "");
        EXPECT_NE(module.base, nullptr);
        size_t size = 0;
        void* base = nullptr;
        // The data's size and the module's base come back through the arguments; the base must be
        // the one load() reported.
        const unsigned char* pipl = module_loader::exported_data(module.handle, "PiPL", size, &base);
        ASSERT_NE(pipl, nullptr);
        // The local pointer has the same name as the namespace, but a name before :: is never
        // looked up among variables, so this still calls the reader.
        EXPECT_TRUE(pipl::read_properties(pipl, size).complete);
        EXPECT_EQ(base, module.base);
        // `size` still holds the PiPL's length from the call above, so the zero checked next
        // proves that a failed lookup resets it.
        EXPECT_EQ(module_loader::exported_data(module.handle, "NoSuchData", size), nullptr);
        EXPECT_EQ(size, 0u);

        EXPECT_TRUE(module_loader::close(module.handle, m.path));
        EXPECT_EQ(module.handle, nullptr);
        // The handle is null after close(), and a lookup through it must find nothing, not the
        // same name somewhere else in the process.
        EXPECT_EQ(module_loader::exported_data(module.handle, "PiPL", size), nullptr);
    }
}

} // namespace
