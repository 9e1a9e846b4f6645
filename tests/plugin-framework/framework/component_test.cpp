/*
 * Checks how a component saves, restores and announces its parameter values, along with its
 * attachment to a host, lookups, undo, snapshots and bypass. Most tests start from an attached
 * component and a host that records messages, change values, then compare both the values and the
 * messages posted. Hand-built state blobs go through the same restore call as the component's own,
 * so lying headers and cut entries can be tried beside good ones. The undo tests share a fixture
 * that brackets an edit with two recorded steps and needs the view marked open, since a closed
 * view records nothing.
 */
#include "framework/component.h"

#include "plugin-framework/framework/framework_fakes.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using ov1_test::attached;
using message = std::pair<message_type, uint32_t>;
using blob = std::vector<uint8_t>;

// Builds a state blob from a header and entries, as any writer (or a damaged file) might lay it out.
class blob_writer {
public:
    // The count is written as given and never compared with the entries added later, so a test can
    // claim more, fewer or a negative number of them. The magic must supply at least four
    // characters, because exactly four are copied.
    explicit blob_writer(int32_t count, const char* magic = "s1vc")
    {
        bytes.assign(magic, magic + 4);
        append(&count, 4);
    }
    // An entry takes 48 bytes, the 44-byte record followed by its id. Nothing checks that the
    // record's kind suits the id, which lets a test pair the two wrongly. Returning the writer
    // allows chained calls.
    blob_writer& entry(const parameter_value& record, uint32_t id)
    {
        append(&record, sizeof record);
        append(&id, 4);
        return *this;
    }
    // Copies the front of the blob and leaves the writer untouched, so one good blob can serve
    // several cuts. A size past the end yields the whole blob instead of reading beyond it.
    blob cut(size_t size) const { return blob(bytes.begin(), bytes.begin() + std::min(size, bytes.size())); }
    blob bytes;

private:
    void append(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
};

// A record as the Amount parameter would save it: default 50, maximum 100, and a minimum left as
// the braces initialise it. The value is not clamped here, so NaN and infinities reach the
// component unchanged.
parameter_value amount_record(float value)
{
    parameter_value record{};
    record.kind = parameter_kind::continuous;
    record.value.continuous = value;
    record.default_value.continuous = 50.0f;
    record.maximum.continuous = 100.0f;
    return record;
}

// A record for Steps, a whole number from 1 to 3 with default 1. Tests also store it under a
// foreign id or with another kind to provoke a mismatch.
parameter_value steps_record(int value)
{
    parameter_value record{};
    record.kind = parameter_kind::integral;
    record.value.integral = value;
    record.default_value.integral = 1;
    record.minimum.integral = 1;
    record.maximum.integral = 3;
    return record;
}

TEST(ccomponent, state_blob_layout_and_round_trip)
{
    attached a;
    const blob state = a.component->get_state();
    ASSERT_EQ(state.size(), 8u + 48u * 5u);
    EXPECT_EQ(a.component->get_state_size(), static_cast<int64_t>(state.size()));
    // Compared by length, because the count 5 is stored as a little-endian 32-bit number whose
    // three zero bytes would end a string comparison early.
    EXPECT_EQ(std::memcmp(state.data(), "s1vc\x05\0\0\0", 8), 0);
    // Entry i starts at 8 + 48 * i, so the fifth covers bytes 200 to 247 and ends exactly at the
    // blob's size of 248.
    for (int i = 0; i < 5; ++i) {
        const uint8_t* entry = state.data() + 8 + 48 * i;
        const parameter_value record = a.component->get_parameter(i)->get_value();
        EXPECT_EQ(std::memcmp(entry, &record, 44), 0) << i;
        uint32_t id;
        std::memcpy(&id, entry + 44, 4);
        EXPECT_EQ(id, a.component->get_parameter(i)->get_id()) << i;
    }

    // Applying the component's own state changes nothing, posts once per parameter and calls no view.
    ASSERT_TRUE(a.component->set_state(state, true));
    // The list was not cleared beforehand, so a count of exactly five also relies on the fixture
    // handing over a host with no messages left from attaching.
    ASSERT_EQ(a.host->messages.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.host->received()[i], message(message_type::value_changed_by_host, hash_id(
                                                      a.component->get_parameter(i)->get_name())));
    EXPECT_TRUE(a.component->the_view().changes.empty());
    EXPECT_EQ(a.component->get_state(), state);

    // A changed state comes back whole; entries apply in blob order, wherever their parameter sits.
    a.component->amount().set(12.0f, false);
    a.component->steps().set(3, false);
    a.component->tint().set({0.5f, 0.25f, 0.0f, 1.0f}, false);
    const blob changed = a.component->get_state();
    // Going back to the defaults first matters: without it the next restore would find the changed
    // values already in place and prove nothing.
    ASSERT_TRUE(a.component->set_state(state, false));
    EXPECT_EQ(a.component->amount().get(), 50.0f);
    ASSERT_TRUE(a.component->set_state(changed, false));
    EXPECT_EQ(a.component->get_state(), changed);
    // Holds two of the five parameters, Steps before Amount, the reverse of their order in the
    // component. The messages must follow the blob, and a partial state is still accepted.
    blob_writer reversed(2);
    reversed.entry(steps_record(2), hash_id("Steps")).entry(amount_record(33.0f), hash_id("Amount"));
    a.host->messages.clear();
    ASSERT_TRUE(a.component->set_state(reversed.bytes, true));
    EXPECT_EQ(a.host->received(), (std::vector<message>{{message_type::value_changed_by_host, hash_id("Steps")},
                                                        {message_type::value_changed_by_host, hash_id("Amount")}}));
    EXPECT_EQ(a.component->steps().get(), 2);
    EXPECT_EQ(a.component->amount().get(), 33.0f);
}

TEST(ccomponent, a_component_without_parameters)
{
    auto component = std::make_shared<ov1::ccomponent_v1>();
    EXPECT_TRUE(component->get_state().empty());
    // The size counts the 8-byte header even though the state itself comes back empty, so the two
    // disagree when there are no parameters.
    EXPECT_EQ(component->get_state_size(), 8);
    // A bare header of 8 bytes is refused here, just as it is for a component that has parameters.
    EXPECT_FALSE(component->set_state(blob_writer(0).bytes, false));
    EXPECT_EQ(component->get_parameter(0), nullptr);
    EXPECT_FALSE(component->has_bypass_parameter());
    component->set_bypass(true);
    EXPECT_FALSE(component->is_bypassed());
    EXPECT_EQ(component->create_view(), nullptr);
    EXPECT_EQ(component->get_name(), "Vexora");
    EXPECT_EQ(component->get_vendor(), "Orvane");
    const ov1::version_info v = component->get_version();
    EXPECT_EQ(std::vector<uint32_t>({v.major, v.minor, v.patch, v.build}), std::vector<uint32_t>({3, 1, 0, 0}));
    // The nines are a marker: if the base class wrote any result for the pixel, the red channel
    // would no longer read 9.
    ov1::color4f out{9, 9, 9, 9};
    component->process_pixel(0, 0, {1, 1, 1, 1}, out);
    EXPECT_EQ(out.r, 9.0f);
    component->detach_host(); // nothing attached: nothing happens
    component->attach_host(nullptr);
    EXPECT_EQ(component->get_host(), nullptr);
}

TEST(ccomponent, state_blobs_from_outside_apply_only_what_they_hold)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Carries a valid whole number but claims to be a colour, so the kind alone must cause the
    // entry to be skipped.
    parameter_value wrong_kind = steps_record(2);
    wrong_kind.kind = parameter_kind::color;
    // One stray byte after an empty header. It sits just over the limit: 8 bytes are refused, 9
    // are accepted although no entry follows.
    blob nine = blob_writer(0).bytes;
    nine.push_back(0);
    // Amount appears twice, first 10 and then 20, so the final amount tells whether the third
    // entry was applied.
    const blob_writer good = blob_writer(3)
                                 .entry(amount_record(10.0f), hash_id("Amount"))
                                 .entry(steps_record(3), hash_id("Steps"))
                                 .entry(amount_record(20.0f), hash_id("Amount"));
    struct damaged {
        const char* what;
        blob bytes;
        // The expected return value of set_state. True means the header was acceptable, not that
        // any value changed.
        bool accepted;
        float amount;  // afterwards
        int steps;     // afterwards
        std::vector<uint32_t> unknown; // ids posted with message 10
    };
    // Entries apply one by one until the count or the bytes run out. In the 152-byte good blob the
    // second entry spans bytes 56 to 103, so a cut at 86 leaves only Amount 10; a cut at 151 loses
    // the third entry by one byte and keeps 10 and 3; uncut, the later duplicate wins with 20. A
    // mismatched kind or unknown id skips that entry alone, but only the unknown id is reported.
    // The non-finite row shows just the outcome of its last entry, minus infinity ending at 0.
    const damaged table[] = {
        {"empty", {}, false, 50, 1, {}},
        {"4 bytes", good.cut(4), false, 50, 1, {}},
        {"8 bytes", good.cut(8), false, 50, 1, {}},
        {"8 bytes, count 0", blob_writer(0).bytes, false, 50, 1, {}},
        {"9 bytes, count 0", nine, true, 50, 1, {}},
        {"wrong magic", blob_writer(1, "s1vC").entry(amount_record(10.0f), hash_id("Amount")).bytes, false, 50, 1, {}},
        {"count 0 with an entry", blob_writer(0).entry(amount_record(10.0f), hash_id("Amount")).bytes, true, 50, 1, {}},
        {"negative count", blob_writer(-1).entry(amount_record(10.0f), hash_id("Amount")).bytes, true, 50, 1, {}},
        {"count beyond the blob", blob_writer(2147483647).entry(amount_record(10.0f), hash_id("Amount")).bytes, true,
         10, 1, {}},
        {"cut in the second entry", good.cut(8 + 48 + 30), true, 10, 1, {}},
        {"cut before the last id", good.cut(8 + 48 * 3 - 1), true, 10, 3, {}},
        {"whole", good.bytes, true, 20, 3, {}},
        {"count smaller than the entries", blob_writer(1)
                                               .entry(amount_record(10.0f), hash_id("Amount"))
                                               .entry(steps_record(3), hash_id("Steps"))
                                               .bytes,
         true, 10, 1, {}},
        {"wrong kinds", blob_writer(2).entry(wrong_kind, hash_id("Steps")).entry(steps_record(3), hash_id("Amount")).bytes,
         true, 50, 1, {}},
        {"NaN and infinite values", blob_writer(3)
                                        .entry(amount_record(std::nanf("")), hash_id("Amount"))
                                        .entry(amount_record(inf), hash_id("Amount"))
                                        .entry(amount_record(-inf), hash_id("Amount"))
                                        .bytes,
         true, 0, 1, {}},
        {"unknown ids", blob_writer(3)
                            .entry(amount_record(10.0f), hash_id("Amount"))
                            .entry(steps_record(3), 12345)
                            .entry(steps_record(2), hash_id("Steps"))
                            .bytes,
         true, 10, 2, {12345}},
    };
    for (const damaged& d : table) {
        SCOPED_TRACE(d.what);
        // A new component for every row, since the expected 50 and 1 are the defaults and would
        // not hold after an earlier row's changes.
        attached a;
        a.host->messages.clear();
        EXPECT_EQ(a.component->set_state(d.bytes, true), d.accepted);
        EXPECT_EQ(a.component->amount().get(), d.amount);
        EXPECT_EQ(a.component->steps().get(), d.steps);
        std::vector<uint32_t> unknown;
        // Applied values post messages too, because notification is on, so the unknown ids are
        // picked out before comparing.
        for (const auto& [type, value] : a.host->received())
            if (type == message_type::unknown_parameter)
                unknown.push_back(value);
        EXPECT_EQ(unknown, d.unknown);
        EXPECT_EQ(a.host->has_unconvertible_parameters(), !d.unknown.empty());
    }
}

TEST(ccomponent, attach_and_detach_in_order)
{
    auto component = std::make_shared<ov1_test::test_component>();
    // The host is built around the component, but no parameters are expected until attach_host has
    // run.
    auto host = std::make_shared<ov1_test::recording_host>(component);
    component->attach_host(host);
    EXPECT_EQ(component->get_host(), host);
    EXPECT_EQ(component->get_parameter_count(), 5);
    EXPECT_EQ(host->received(), (std::vector<message>{{message_type::attached, ov1::invalid_id}}));
    EXPECT_EQ(component->received.size(), 1u) << "the host passed it on";
    // The initial state is the one right after the parameters were made.
    component->amount().set(5.0f, false);
    EXPECT_TRUE(component->reset_to_initial_state());
    EXPECT_EQ(component->amount().get(), 50.0f);

    component->create_view();
    // A weak pointer, so that the test does not itself keep the parameter alive and hide a
    // reference left over after detaching.
    std::weak_ptr<ov1::iparameter_v1> first = component->get_parameter(0);
    host->messages.clear();
    component->detach_host();
    // The farewell message must reach the host before the component drops its reference to it.
    EXPECT_EQ(host->received(), (std::vector<message>{{message_type::detached, ov1::invalid_id}}));
    EXPECT_EQ(component->get_parameter_count(), 0);
    EXPECT_EQ(component->get_host(), nullptr);
    EXPECT_EQ(component->get_view(), nullptr);
    EXPECT_TRUE(first.expired());
    // The one remaining owner is this test's own variable.
    EXPECT_EQ(host.use_count(), 1) << "the component let its host go";
}

TEST(ccomponent, lookups_by_index_name_and_id)
{
    attached a;
    // Both ends of the index range are tried: one below the first and one past the last give null
    // instead of reading outside the list.
    EXPECT_EQ(a.component->get_parameter(-1), nullptr);
    EXPECT_EQ(a.component->get_parameter(a.component->get_parameter_count()), nullptr);
    EXPECT_EQ(a.component->get_parameter(1)->get_name(), "Steps");
    EXPECT_EQ(a.component->get_parameter_by_name("Tint"), a.component->get_parameter(3));
    EXPECT_EQ(a.component->get_parameter_by_id(hash_id("Bypass")), a.component->get_parameter(4));
    // Names match by exact case.
    EXPECT_EQ(a.component->get_parameter_by_name("tint"), nullptr);
    EXPECT_EQ(a.component->get_parameter_by_id(0), nullptr);
}

// Edits as the view records them: a step at the start (advance) and at the end of each.
class undo_ring : public ::testing::Test {
protected:
    // With the view open and the history cleared, the default amount of 50 becomes the state that
    // undoing the first edit returns to.
    void SetUp() override
    {
        a.component->the_view().open_now = true;
        a.component->clear_undo_history();
    }
    // Two recordings make one undo step, the first opening it and the second capturing the state
    // after the change. The value is set without notification, so a test's message list holds no
    // trace of it.
    void edit(float value)
    {
        a.component->record_undo_step(true);
        a.component->amount().set(value, false);
        a.component->record_undo_step(false);
    }
    float amount() { return a.component->amount().get(); }
    attached a;
};

TEST_F(undo_ring, three_edits_undo_and_redo_to_both_ends)
{
    edit(1);
    edit(2);
    edit(3);
    std::vector<float> seen;
    // Four rounds for three edits, so the last call in each direction runs into the end of the
    // history and must leave the value alone: 2, 1, 50, 50 back, then 1, 2, 3, 3 forward.
    for (int i = 0; i < 4; ++i) {
        a.component->undo();
        seen.push_back(amount());
    }
    for (int i = 0; i < 4; ++i) {
        a.component->redo();
        seen.push_back(amount());
    }
    EXPECT_EQ(seen, (std::vector<float>{2, 1, 50, 50, 1, 2, 3, 3}));
}

TEST_F(undo_ring, a_new_edit_after_undos_ends_redo)
{
    edit(1);
    edit(2);
    edit(3);
    a.component->undo();
    a.component->undo();
    // The two undos stand at 1, so this edit replaces the undone 2 and 3. The history is now 50,
    // 1, 4, which is why redo stays at 4 and undo goes to 1.
    edit(4);
    a.component->redo();
    EXPECT_EQ(amount(), 4.0f);
    a.component->undo();
    EXPECT_EQ(amount(), 1.0f);
    a.component->undo();
    EXPECT_EQ(amount(), 50.0f);
    a.component->undo();
    EXPECT_EQ(amount(), 50.0f);
}

TEST_F(undo_ring, the_ring_holds_31_steps_back)
{
    // More edits than the ring can hold, so the oldest states are overwritten. From 40, 31 undos
    // reach 40 - 31 = 9, and the same number of redos return to 40.
    for (int i = 1; i <= 40; ++i)
        edit(static_cast<float>(i));
    for (int i = 0; i < 31; ++i)
        a.component->undo();
    EXPECT_EQ(amount(), 9.0f) << "the state after the ninth edit";
    a.component->undo();
    EXPECT_EQ(amount(), 9.0f);
    for (int i = 0; i < 31; ++i)
        a.component->redo();
    EXPECT_EQ(amount(), 40.0f);
}

TEST_F(undo_ring, restores_post_from_the_plugin_and_record_nothing)
{
    edit(7);
    edit(8);
    // A view that records a step for every change it sees, as an editor reacting to its controls might.
    a.component->the_view().on_change = [this] { a.component->record_undo_step(true); };
    a.host->messages.clear();
    a.component->undo();
    EXPECT_EQ(amount(), 7.0f);
    // One message per parameter, though only Amount differs: a restore applies the whole state.
    // The type also differs from a state set by the host, which posts value_changed_by_host.
    EXPECT_EQ(a.host->received().size(), 5u);
    for (const auto& [type, value] : a.host->received())
        EXPECT_EQ(type, message_type::value_changed_in_plugin);
    // Walks 7, 50, 7, 8 and back to 7. Had the view's callback recorded steps during a restore,
    // the states ahead would have been overwritten and the redos could not reach 8.
    a.component->undo();
    a.component->redo();
    a.component->redo();
    EXPECT_EQ(amount(), 8.0f);
    a.component->undo();
    EXPECT_EQ(amount(), 7.0f);
}

TEST_F(undo_ring, steps_are_recorded_only_while_the_view_is_open)
{
    a.component->the_view().open_now = false;
    // The value changes but leaves no step, so the undo that follows has nothing to go back to.
    edit(1);
    a.component->undo();
    EXPECT_EQ(amount(), 1.0f);
    a.component->the_view().open_now = true;
    // The opening step captures the current 1, including the edit made while closed, so undo
    // returns to 1 and not to 50.
    edit(2);
    a.component->undo();
    EXPECT_EQ(amount(), 1.0f);
    a.component->clear_undo_history();
    a.component->undo();
    a.component->redo();
    EXPECT_EQ(amount(), 1.0f);
}

TEST(ccomponent, snapshot_restore_posts_9_before_the_values)
{
    attached a;
    a.component->amount().set(20.0f, false);
    a.component->save_snapshot();
    a.component->amount().set(30.0f, false);
    a.host->messages.clear();
    EXPECT_TRUE(a.component->restore_snapshot());
    EXPECT_EQ(a.component->amount().get(), 20.0f);
    // One snapshot message plus one for each of the five parameters. The snapshot message comes
    // first, so a host can tell what the value changes after it belong to.
    ASSERT_EQ(a.host->messages.size(), 6u);
    EXPECT_EQ(a.host->received()[0], message(message_type::snapshot_restored, ov1::invalid_id));
    EXPECT_EQ(a.host->received()[1], message(message_type::value_changed_in_plugin, hash_id("Amount")));

    attached fresh; // no snapshot yet: message 9 still goes out, nothing changes
    EXPECT_FALSE(fresh.component->restore_snapshot());
    EXPECT_EQ(fresh.host->received(), (std::vector<message>{{message_type::snapshot_restored, ov1::invalid_id}}));
}

TEST(ccomponent, bypass_is_the_first_parameter_flagged_so)
{
    attached a;
    EXPECT_TRUE(a.component->has_bypass_parameter());
    EXPECT_FALSE(a.component->is_bypassed());
    a.component->set_bypass(true);
    EXPECT_TRUE(a.component->is_bypassed());
    EXPECT_EQ(a.host->received().back(), message(message_type::value_changed_in_plugin, hash_id("Bypass")));
    // Both parameters are booleans; the flag, not the kind, decides which one set_bypass changes.
    EXPECT_TRUE(a.component->enabled().get()) << "the other boolean is no bypass";
    a.component->set_bypass(false);
    EXPECT_FALSE(a.component->is_bypassed());

    // Built without a bypass parameter: setting bypass is then ignored, and the host hears
    // nothing.
    attached plain(false);
    EXPECT_FALSE(plain.component->has_bypass_parameter());
    plain.component->set_bypass(true);
    EXPECT_FALSE(plain.component->is_bypassed());
    EXPECT_TRUE(plain.host->messages.empty());
}

TEST(ccomponent, web_pages_open_on_the_makers_site)
{
    // Created before the pages are opened, so that the launches are recorded. Comparing the full
    // list checks their order and also rules out extra launches or arguments.
    vexora_test::fake_xdg_open opener;
    attached a;
    a.component->open_shop_page();
    a.component->open_tutorials_page();
    EXPECT_EQ(opener.recorded(), (std::vector<std::vector<std::string>>{
                                     {"https://www.orvane.example/products/index.php?id=10&buy=1"},
                                     {"https://www.orvane.example/products/tutorials.php?id=10"}}));
}

} // namespace
