// Sequence data: the block's layout, set-up, re-set-up from projects (damaged ones too), flatten and set-down.
#include "aex_fixture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace {

using aex_test::flattened;
using aex_test::header_of;
using aex_test::state_value;

std::vector<uint8_t> u32_bytes(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

void put_u32(std::vector<uint8_t>& block, size_t at, uint32_t v)
{
    std::memcpy(block.data() + at, &v, 4);
}

// The byte offset of the named parameter's entry in a block.
size_t entry_of(const std::vector<uint8_t>& block, const std::string& name)
{
    const uint32_t id = hash_id(name);
    for (size_t at = 24; at + 48 <= block.size(); at += 48)
        if (std::memcmp(block.data() + at + 44, &id, 4) == 0)
            return at;
    ADD_FAILURE() << name;
    return 0;
}

ae_host::frame rendered(ae_host::simulated_host& host, ae_host::instance& target)
{
    ae_host::frame input = aex_test::pattern(false), output(64, 32, false);
    EXPECT_EQ(host.render(target, input, output), PF_Err_NONE);
    return output;
}

} // namespace

TEST(aex_sequence_data, a_new_block_holds_magic_size_id_and_the_state_at_once)
{
    auto host = aex_test::started_host();
    // The host's own random numbers are none of the module's business.
    std::srand(7);
    const int first = std::rand();
    std::srand(7);
    auto target = host->new_instance();
    EXPECT_EQ(std::rand(), first);

    // Before any flatten the block is whole (new host memory is not zero).
    const std::vector<uint8_t> fresh = host->block_of(target->sequence_data);
    ASSERT_EQ(fresh.size(), 2520u);
    EXPECT_EQ(std::vector<uint8_t>(fresh.begin(), fresh.begin() + 4), (std::vector<uint8_t>{0x31, 0x78, 0x65, 0x61}));
    EXPECT_EQ(std::vector<uint8_t>(fresh.begin() + 4, fresh.begin() + 8), u32_bytes(2504));
    EXPECT_EQ(std::vector<uint8_t>(fresh.begin() + 16, fresh.begin() + 20), (std::vector<uint8_t>{'s', '1', 'v', 'c'}));
    EXPECT_EQ(std::vector<uint8_t>(fresh.begin() + 20, fresh.begin() + 24), u32_bytes(52));
    EXPECT_EQ(flattened(*host, *target), fresh);

    // Instances set up at once never share an id.
    std::set<uint64_t> ids = {header_of(fresh).id};
    std::vector<std::unique_ptr<ae_host::instance>> more;
    for (int i = 0; i < 50; ++i) {
        more.push_back(host->new_instance());
        ids.insert(header_of(host->block_of(more.back()->sequence_data)).id);
    }
    EXPECT_EQ(ids.size(), 51u);
    aex_test::expect_balanced(*host);
}

TEST(aex_sequence_data, resetup_finds_the_live_component_or_restores_one_in_a_new_process)
{
    std::vector<uint8_t> block;
    ae_host::frame look(1, 1, false);
    {
        auto host = aex_test::started_host();
        auto original = host->new_instance();
        original->param("Global Contrast").u.float_slider.value = 35;
        host->user_changed(*original, original->index_of("Global Contrast"));
        block = flattened(*host, *original);

        // A copy of the block (a duplicated effect) is served by the same component: a change through the copy
        // shows in the original's state.
        PF_Err result = -1;
        auto copy = host->new_instance(&result, &block);
        ASSERT_EQ(result, PF_Err_NONE);
        copy->param("Global Chroma").u.float_slider.value = -20;
        host->user_changed(*copy, copy->index_of("Global Chroma"));
        EXPECT_EQ(state_value(flattened(*host, *original), "Global Chroma")->value.continuous, -20.0f);

        // Removing one of the two leaves the other working.
        EXPECT_EQ(host->send(PF_Cmd_SEQUENCE_SETDOWN, copy.get()), PF_Err_NONE);
        EXPECT_EQ(copy->sequence_data, nullptr);
        original->param("Global Chroma").u.float_slider.value = -20;
        look = rendered(*host, *original);
        block = flattened(*host, *original);
        EXPECT_EQ(host->global_setdown(), PF_Err_NONE);
        aex_test::expect_balanced(*host);
    }
    // A new process: the stored block makes a component under the stored id with the stored values.
    auto host = aex_test::started_host();
    PF_Err result = -1;
    auto restored = host->new_instance(&result, &block);
    ASSERT_EQ(result, PF_Err_NONE);
    EXPECT_EQ(header_of(host->block_of(restored->sequence_data)).id, header_of(block).id);
    restored->param("Global Contrast").u.float_slider.value = 35;
    restored->param("Global Chroma").u.float_slider.value = -20;
    EXPECT_TRUE(rendered(*host, *restored) == look);
    EXPECT_EQ(flattened(*host, *restored), block);
    aex_test::expect_balanced(*host);
}

TEST(aex_sequence_data, a_state_of_another_size_resizes_at_resetup_and_fails_flatten)
{
    auto host = aex_test::started_host();
    auto source = host->new_instance();
    std::vector<uint8_t> block = flattened(*host, *source);
    host->global_setdown(); // forget the component: the block is restored into a new one

    // A state of 51 entries (the last one dropped) restores the rest; the block grows back to the whole state.
    std::vector<uint8_t> shorter(block.begin(), block.end() - 48);
    put_u32(shorter, 4, 2504 - 48);
    put_u32(shorter, 20, 51);
    PF_Err result = -1;
    auto target = host->new_instance(&result, &shorter);
    ASSERT_EQ(result, PF_Err_NONE);
    const std::vector<uint8_t> grown = host->block_of(target->sequence_data);
    ASSERT_EQ(grown.size(), 2520u);
    EXPECT_EQ(header_of(grown).state_size, 2504u);
    EXPECT_EQ(grown, flattened(*host, *target));

    // The block's size field says otherwise than the state: flatten refuses and leaves the block alone.
    std::vector<uint8_t> bigger = grown;
    bigger.resize(2520 + 48);
    put_u32(bigger, 4, 2504 + 48);
    PF_Handle handle = host->make_handle(bigger);
    ae_host::instance other = *target;
    other.sequence_data = handle;
    EXPECT_EQ(host->send(PF_Cmd_SEQUENCE_FLATTEN, &other), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(host->block_of(handle), bigger);

    // A resize the host refuses.
    host->global_setdown();
    host->faults.handle_resize_fails = true;
    auto refused = host->new_instance(&result, &shorter);
    EXPECT_EQ(result, PF_Err_INTERNAL_STRUCT_DAMAGED);
    host->dispose_handle(refused->sequence_data);
    host->dispose_handle(handle);
    aex_test::expect_balanced(*host);
}

TEST(aex_sequence_data, unknown_parameters_restore_the_rest_and_tell_the_user_in_the_host_language)
{
    const struct {
        const char* lang;
        const char* start;
        size_t length;
    } cases[] = {
        {"en_US.UTF-8", "Parameters from Vexora can't be converted. Your image could look wrong. Please use the "
                        "version of Vexora you used",
         232},
        {"de_DE.UTF-8", "Die Einstellungen der alten Vexora Version konnten nicht geladen werden.", 237},
    };
    for (const auto& c : cases) {
        setenv("LANG", c.lang, 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        auto host = aex_test::started_host();
        auto source = host->new_instance();
        source->param("Global Luminance").u.float_slider.value = 12;
        host->user_changed(*source, source->index_of("Global Luminance"));
        std::vector<uint8_t> block = flattened(*host, *source);
        host->global_setdown();
        put_u32(block, entry_of(block, "Global Contrast") + 44, 0x12345678); // an id the effect does not have
        PF_Err result = -1;
        PF_OutData out{};
        auto target = host->new_instance(&result, &block, &out);
        EXPECT_EQ(result, PF_Err_NONE);
        EXPECT_EQ(out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, uint32_t(PF_OutFlag_DISPLAY_ERROR_MESSAGE));
        EXPECT_EQ(std::string(out.return_msg).rfind(c.start, 0), 0u) << out.return_msg;
        EXPECT_EQ(std::strlen(out.return_msg), c.length);
        EXPECT_EQ(state_value(flattened(*host, *target), "Global Luminance")->value.continuous, 12.0f);
        aex_test::expect_balanced(*host);
    }
    unsetenv("LANG");
}

// Blocks from damaged projects: the module answers 512 (or restores what it can), never reads past the host's
// block, and leaves every lock undone.
TEST(aex_sequence_data, damaged_blocks_from_a_project)
{
    std::vector<uint8_t> good;
    {
        auto host = aex_test::started_host();
        auto source = host->new_instance();
        good = flattened(*host, *source);
    }
    const auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    const size_t contrast = entry_of(good, "Global Contrast");
    const auto contrast_value = [&](std::vector<uint8_t>& b, float v, float lo, float hi) {
        std::memcpy(b.data() + contrast + 4, &v, 4);
        std::memcpy(b.data() + contrast + 36, &lo, 4);
        std::memcpy(b.data() + contrast + 40, &hi, 4);
    };
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::vector<uint8_t> block;
        PF_Err result;
    } cases[] = {
        {"empty", {}, PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"under 16 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 15), PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"header alone", std::vector<uint8_t>(good.begin(), good.begin() + 16), PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"size past the end", with([](auto& b) { put_u32(b, 4, 2505); }), PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"size far past the end", with([](auto& b) { put_u32(b, 4, 0xFFFFFFF0); }), PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"wrong block magic", with([](auto& b) { b[0] = 'x'; }), PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"wrong state magic", with([](auto& b) { b[16] = 'x'; }), PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"count beyond the blob", with([](auto& b) { put_u32(b, 20, 1000); }), PF_Err_NONE},
        {"negative count", with([](auto& b) { put_u32(b, 20, 0xFFFFFFFF); }), PF_Err_NONE},
        {"NaN value", with([&](auto& b) { contrast_value(b, std::nanf(""), -100, 100); }), PF_Err_NONE},
        {"infinite range", with([&](auto& b) { contrast_value(b, inf, -inf, inf); }), PF_Err_NONE},
        {"widened range", with([&](auto& b) { contrast_value(b, 1e38f, -1e38f, 1e38f); }), PF_Err_NONE},
        {"unknown ids", with([](auto& b) { put_u32(b, 24 + 44, 1), put_u32(b, 24 + 48 + 44, 2); }), PF_Err_NONE},
        {"a trailing byte", with([](auto& b) { b.push_back(0); }), PF_Err_NONE},
    };
    for (const auto& c : cases) {
        auto host = aex_test::started_host();
        PF_Err result = -1;
        auto target = host->new_instance(&result, &c.block);
        EXPECT_EQ(result, c.result) << c.what;
        // Whatever was restored renders a look within the frame's range, through every command.
        if (result == PF_Err_NONE) {
            ae_host::frame input = aex_test::pattern(false), output(64, 32, false);
            EXPECT_EQ(host->render(*target, input, output), PF_Err_NONE) << c.what;
            EXPECT_EQ(host->send(PF_Cmd_SEQUENCE_SETDOWN, target.get()), PF_Err_NONE) << c.what;
        } else {
            host->dispose_handle(target->sequence_data);
        }
        aex_test::expect_balanced(*host, c.what);
    }
}

// A good block whose state the component refuses: the component made for its id stays registered at its
// defaults, and the instance renders the default look.
TEST(aex_sequence_data, a_refused_state_leaves_a_registered_default_component)
{
    auto host = aex_test::started_host();
    auto fresh = host->new_instance();
    ae_host::frame input = aex_test::pattern(false), expected(64, 32, false), output(64, 32, false);
    ASSERT_EQ(host->render(*fresh, input, expected), PF_Err_NONE);

    std::vector<uint8_t> block = flattened(*host, *fresh);
    block[0x10] = 'x';  // the state's magic
    block[8] ^= 0x5A;   // another id
    PF_Err result = -1;
    auto target = host->new_instance(&result, &block);
    EXPECT_EQ(result, PF_Err_INTERNAL_STRUCT_DAMAGED);
    ae_host::instance same = *target;
    EXPECT_EQ(host->render(same, input, output), PF_Err_NONE);
    EXPECT_TRUE(output == expected);
    host->dispose_handle(target->sequence_data);
    aex_test::expect_balanced(*host);
}

TEST(aex_sequence_data, missing_handles_and_failing_host_memory)
{
    auto host = aex_test::started_host();
    ae_host::instance none;
    none.params.resize(53);
    none.point();
    for (const PF_Cmd cmd : {PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_SETDOWN,
                             PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN})
        EXPECT_EQ(host->send(cmd, &none), PF_Err_INTERNAL_STRUCT_DAMAGED) << cmd;

    // A block naming no live instance.
    auto target = host->new_instance();
    std::vector<uint8_t> block = flattened(*host, *target);
    block[8] ^= 1;
    ae_host::instance stranger = *target;
    stranger.sequence_data = host->make_handle(block);
    for (const PF_Cmd cmd : {PF_Cmd_SEQUENCE_FLATTEN, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER,
                             PF_Cmd_FRAME_SETDOWN})
        EXPECT_EQ(host->send(cmd, &stranger), PF_Err_INTERNAL_STRUCT_DAMAGED) << cmd;
    EXPECT_EQ(host->block_of(stranger.sequence_data), block);
    host->dispose_handle(stranger.sequence_data);

    // No memory for a block: 4. A lock that gives nothing: set-up answers 512; re-set-up sets up anew.
    host->faults.handle_allocation_fails = true;
    PF_Err result = -1;
    host->new_instance(&result);
    EXPECT_EQ(result, PF_Err_OUT_OF_MEMORY);
    host->faults.handle_allocation_fails = false;
    const int before = host->handles_alive();
    host->faults.null_locks = 1;
    host->new_instance(&result);
    EXPECT_EQ(result, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(host->handles_alive(), before);
    host->faults.null_locks = 1;
    ae_host::instance again = *target;
    EXPECT_EQ(host->send(PF_Cmd_SEQUENCE_RESETUP, &again), PF_Err_NONE);
    ASSERT_NE(again.sequence_data, target->sequence_data);
    EXPECT_NE(header_of(host->block_of(again.sequence_data)).id, header_of(host->block_of(target->sequence_data)).id);
    aex_test::expect_balanced(*host);
}
