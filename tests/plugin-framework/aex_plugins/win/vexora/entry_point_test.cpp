// The module as a host finds it (PiPL, exports, dependencies), the process-wide commands and the dispatch.
#include "aex_fixture.h"

#include "support/test_environment.h"
#include "support/test_files.h"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The property list written out by hand: codes byte-reversed, integers little-endian.
std::string expected_pipl()
{
    // The length 10 is passed because the bytes hold zeros, at which a plain C string would end: 2
    // + 4 + 4 bytes. The 0x0c must equal the number of property() calls below, twelve, so a
    // property added there needs this count raised as well.
    std::string b("\x01\x00" "\x00\x00\x00\x00" "\x0c\x00\x00\x00", 10);
    // One entry is 16 fixed bytes (tag, key, four zeros, length) followed by its data padded to
    // four. Twelve entries give 192 bytes, their padded data 72 and the header 10, which makes the
    // 274 that the test checks.
    const auto property = [&](const char* reversed_key, std::string data, uint32_t length) {
        b += "MIB8";
        b += reversed_key;
        b += std::string(4, '\0');
        // The length's bytes are taken as they lie in memory, so the expected list comes out right
        // on a little-endian machine.
        b += std::string(reinterpret_cast<const char*>(&length), 4);
        // Rounds up to a multiple of four with zeros, while the length written above stays the
        // unpadded one: "FNIe" states 2 and occupies (2 + 3) / 4 * 4 = 4 bytes.
        data.resize((data.size() + 3) / 4 * 4, '\0');
        b += data;
    };
    property("dnik", "TKFe", 4);
    // A count byte, six letters and a closing zero make 8 bytes, so no padding is added.
    property("eman", std::string("\x06Vexora\x00", 8), 8);
    property("gtac", std::string("\x06Orvane\x00", 8), 8);
    property("4668", std::string("EntryPointFunc\0\0", 16), 16);
    property("RVPe", std::string("\x02\x00\x00\x00", 4), 4);
    property("RVSe", std::string("\x0d\x00\x19\x00", 4), 4);
    // Read as a little-endian integer this is 0x00188000, the version global set-up must report.
    // The two flag words below (0x06008430 and 0x18008040) are tied to set-up in the same way.
    property("REVe", std::string("\x00\x80\x18\x00", 4), 4);
    property("FNIe", std::string("\x00\x00", 2), 2);
    property("OLGe", std::string("\x30\x84\x00\x06", 4), 4);
    property("2LGe", std::string("\x40\x80\x00\x18", 4), 4);
    property("ANMe", std::string("\x06Vexora\x00", 8), 8);
    property("LFea", std::string(4, '\0'), 4);
    return b;
}

// A line feed at the very end yields no extra empty line, and empty text yields an empty list.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(aex_entry_point, pipl_exports_and_dependencies_are_what_a_host_reads)
{
    // RTLD_NOW resolves the module's symbols at once, so an unresolved function fails here and not
    // at its first call.
    void* module = dlopen(VEXORA_AEX_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto* pipl = static_cast<const char*>(dlsym(module, "PiPL"));
    ASSERT_NE(pipl, nullptr);
    const std::string expected = expected_pipl();
    // dlsym gives an address without a size, so the expected length is pinned before 274 bytes are
    // read from it. The string made from those bytes is a copy; the pointer itself is dead after
    // dlclose.
    ASSERT_EQ(expected.size(), 274u);
    EXPECT_EQ(std::string(pipl, 274), expected);
    dlclose(module);

    std::string symbols;
    ASSERT_EQ(vexora_test::run_program({"nm", "-D", "--defined-only", VEXORA_AEX_MODULE}, &symbols), 0);
    std::vector<std::string> names;
    // The name is what follows the last space of an nm line, as in "0000000000001230 T PiPL". The
    // comparison below is on the whole list, so one additional exported symbol fails it.
    for (const std::string& line : lines_of(symbols))
        names.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"EntryPointFunc", "PiPL", "create_ccomponent"}));

    std::string dynamic;
    ASSERT_EQ(vexora_test::run_program({"readelf", "-d", VEXORA_AEX_MODULE}, &dynamic), 0);
    EXPECT_EQ(dynamic.find("Qt"), std::string::npos) << dynamic;
}

TEST(aex_entry_point, global_setup_reports_version_and_flags_in_every_host_and_lattices_only_in_after_effects)
{
    for (const uint32_t appl_id : {PF_APPL_ID_AFTER_EFFECTS, PF_APPL_ID_PREMIERE, four_cc("Othr")}) {
        ae_host::simulated_host host(VEXORA_AEX_MODULE, appl_id);
        ASSERT_TRUE(host.load()) << host.error;
        PF_OutData out{};
        ASSERT_EQ(host.global_setup(&out), PF_Err_NONE);
        // Each value is compared with a literal and with the property list, so changing the code
        // or the list alone is noticed.
        EXPECT_EQ(out.my_version, 0x00188000u);
        EXPECT_EQ(out.my_version, host.pipl().version);
        EXPECT_EQ(out.out_flags, 0x06008430u);
        EXPECT_EQ(out.out_flags, host.pipl().out_flags);
        EXPECT_EQ(out.out_flags2, 0x18008040u);
        EXPECT_EQ(out.out_flags2, host.pipl().out_flags2);
        EXPECT_EQ(host.platform_data_asked, std::vector<int32_t>{PF_PlatData_INSTANCE});
        if (appl_id == PF_APPL_ID_AFTER_EFFECTS) {
            ASSERT_EQ(host.worlds_alive(), 2);
            // The first world holds the lattice: point (r, g, b) at pixel (r·18 + g)·18 + b, levels 15·i/255.
            int filled = 0;
            // The worlds are told apart by content, not by their place in the container: a first
            // pixel with alpha 1 marks the filled one, and the count after the loop requires
            // exactly one.
            for (const auto& [handle, world] : host.aegp_worlds) {
                ASSERT_EQ(world->type, AEGP_WorldType_32);
                // 18 levels for each of three channels make 18 * 18 * 18 = 5832 points in a single
                // row.
                ASSERT_EQ(world->width, 5832);
                ASSERT_EQ(world->height, 1);
                const auto* p = reinterpret_cast<const PF_PixelFloat*>(world->pixels.data());
                if (p[0].alpha != 1.0f)
                    continue; // the second world waits for the view's transform
                ++filled;
                // The expected levels are products with this rounded step and are compared
                // exactly. Dividing by 255 could differ in the last bit.
                const float step = 1.0f / 255.0f;
                // The first point, the last (pixel 5831, level 15 * 17 = 255) and one with three
                // different coordinates, which exposes swapped channels: (3 * 18 + 11) * 18 + 7 =
                // 1177.
                for (const auto [r, g, b] : {std::array{0, 0, 0}, std::array{17, 17, 17}, std::array{3, 11, 7}}) {
                    const PF_PixelFloat& q = p[(r * 18 + g) * 18 + b];
                    EXPECT_EQ(q.alpha, 1.0f);
                    EXPECT_EQ(q.red, float(15 * r) * step);
                    EXPECT_EQ(q.green, float(15 * g) * step);
                    EXPECT_EQ(q.blue, float(15 * b) * step);
                }
            }
            EXPECT_EQ(filled, 1);
        } else {
            EXPECT_EQ(host.worlds_alive(), 0);
        }
        EXPECT_EQ(host.global_setdown(), PF_Err_NONE);
        EXPECT_EQ(host.worlds_alive(), 0);
        aex_test::expect_balanced(host);
        EXPECT_TRUE(host.unload());
    }
}

TEST(aex_entry_point, unlisted_commands_and_a_change_without_extra_do_nothing)
{
    auto host = aex_test::started_host();
    auto target = host->new_instance();
    // The state is flattened before the handles are counted and again only after that count is
    // compared, so the flattening cannot disturb the comparison.
    const std::vector<uint8_t> before = aex_test::flattened(*host, *target);
    const int handles = host->handles_alive();
    for (const PF_Cmd cmd : {PF_Cmd(2), PF_Cmd(PF_Cmd_EVENT), PF_Cmd(16), PF_Cmd(-1)}) {
        PF_OutData out{};
        EXPECT_EQ(host->send(cmd, target.get(), nullptr, nullptr, &out), PF_Err_NONE) << cmd;
        EXPECT_EQ(out.out_flags, 0u) << cmd;
    }
    // The extra block is what names the changed parameter; with a null one there is nothing to
    // look up, and the command must still succeed.
    EXPECT_EQ(host->send(PF_Cmd_USER_CHANGED_PARAM, target.get(), nullptr, nullptr), PF_Err_NONE);
    EXPECT_EQ(host->handles_alive(), handles);
    EXPECT_EQ(aex_test::flattened(*host, *target), before);
    EXPECT_TRUE(host->stream_writes.empty());
    aex_test::expect_balanced(*host);
}

TEST(aex_entry_point, about_names_the_effect_and_the_host_program_and_needs_the_print_suite)
{
    ae_host::simulated_host::set_program_version(1, 2, 3, 4);
    {
        auto host = aex_test::started_host();
        PF_OutData out{};
        ASSERT_EQ(host->send(PF_Cmd_ABOUT, nullptr, nullptr, nullptr, &out), PF_Err_NONE);
        EXPECT_STREQ(out.return_msg, "Vexora v3.1.0.0\n\nHost name: plugin_aex_tests\nHost version: v1.2.3.4");
        host->missing_suites.insert({kPFANSISuite, 1});
        EXPECT_EQ(host->send(PF_Cmd_ABOUT), PF_Err_BAD_CALLBACK_PARAM);
        aex_test::expect_balanced(*host);
    }
    ae_host::simulated_host::set_program_version(1, 0, 0, 0);
}

// The host program's name is its file's name without the last extension, whatever its length: a copy of the
// ae_host program under other names shows it.
TEST(aex_entry_point, about_fits_any_program_name)
{
    const std::string dir = vexora_test::make_temp_dir("programs");
    // 250 characters in all, which still fits the usual 255-byte limit on a file name.
    const std::string long_name = std::string(246, 'x') + ".exe";
    const struct {
        std::string file, shown;
    } cases[] = {
        {"AfterFX.exe", "AfterFX"},
        {"AFTERFX.EXE", "AFTERFX"},
        {"host", "host"},
        {"my.host.bin", "my.host"},
        {long_name, std::string(246, 'x')},
    };
    for (const auto& c : cases) {
        const std::string program = dir + "/" + c.file;
        fs::copy_file(VEXORA_AE_HOST, program, fs::copy_options::overwrite_existing);
        std::string output;
        ASSERT_EQ(vexora_test::run_program({program, "about", VEXORA_AEX_MODULE}, &output), 0) << c.file << output;
        // An empty output stays empty: 0 - 1 wraps to the largest size and substr takes what there
        // is.
        const std::string text = output.substr(0, output.size() - 1); // the program adds a line feed
        if (c.file == long_name) {
            // The text before the name has 28 characters, so 28 + 246 = 274 is cut to 255: 227
            // letters of the name remain and the version line is lost.
            EXPECT_EQ(text.size(), 255u);
            EXPECT_EQ(text, ("Vexora v3.1.0.0\n\nHost name: " + c.shown).substr(0, 255));
        } else {
            EXPECT_EQ(text, "Vexora v3.1.0.0\n\nHost name: " + c.shown + "\nHost version: v1.0.0.0") << c.file;
        }
        fs::remove(program);
    }
}

// The whole life of a project in each kind of host, as the ae_host program runs it: set-ups, 8- and 16-bit
// frames with animated values, flatten, the project saved, set-downs, unload, reload, the instance restored
// from the project, the same frames bit for bit, everything acquired given back.
TEST(aex_entry_point, a_project_survives_unload_and_reload_in_every_host)
{
    const std::string dir = vexora_test::make_temp_dir("project");
    for (const char* kind : {"", "--premiere", "--other-host"}) {
        std::vector<std::string> argv = {VEXORA_AE_HOST, "run", VEXORA_AEX_MODULE, "--threads", "3", "--project",
                                         dir + "/project.bin"};
        // The empty kind adds no argument, since an empty string would still reach the program as
        // one.
        if (*kind != '\0')
            argv.push_back(kind);
        std::string output;
        // These are expectations and not assertions, so a failure in one kind of host does not
        // hide the others.
        EXPECT_EQ(vexora_test::run_program(argv, &output), 0) << kind << "\n" << output;
        EXPECT_NE(output.find("params setup: 0, 52 definitions"), std::string::npos) << output;
        EXPECT_NE(output.find("unloaded: yes"), std::string::npos) << output;
        EXPECT_NE(output.find("same frames after reload: yes"), std::string::npos) << output;
    }
}

// The editor's pictures and window icon travel inside the module, byte for byte as drawn at build time.
TEST(aex_entry_point, the_module_carries_the_editors_pictures)
{
    const std::string module = vexora_test::read_file(VEXORA_AEX_MODULE);
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(VEXORA_EDITOR_ARTWORK_DIR)) {
        const std::string picture = vexora_test::read_file(entry.path());
        // An empty picture would be found in any module, so its size is checked before the search.
        ASSERT_GT(picture.size(), 8u) << entry.path();
        EXPECT_NE(module.find(picture), std::string::npos) << entry.path().filename();
        ++pictures;
    }
    // The count keeps the test from passing on an empty or incomplete directory.
    EXPECT_EQ(pictures, 35);
}
