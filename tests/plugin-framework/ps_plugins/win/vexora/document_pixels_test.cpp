/*
 * Follows a document's pixels through the adapter: read from the host's channels into float
 * images, rendered, and written back as samples. Some tests call the conversion functions alone,
 * some drive one host object through direct_call in the order read_pixels, request_update, render,
 * write_pixels, and others play a whole run in a loaded host and compare the document before and
 * after. The images have four float lanes a pixel, alpha first, so colour channel c of the
 * document is lane c + 1. Besides the values, the tests pin which storage is reused, which host
 * calls are made, and what is left of the document when a call fails.
 */
#include "direct_call.h"

#include "support/test_environment.h"
#include "vexora/lut3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

using ps_test::direct_call;
using ps_test::loaded_host;
using ps_test::pattern;

TEST(document_pixels, preview_caps_the_longer_side_at_1400)
{
    const struct {
        int32_t w, h;
        bool preview;
        int32_t expect_w, expect_h;
    } cases[] = {
        {3000, 2000, true, 1400, 933}, {1000, 1000, true, 1000, 1000}, {2000, 2000, true, 1400, 1400},
        {2000, 3000, true, 933, 1400}, {1400, 1400, true, 1400, 1400}, {1401, 1, true, 1400, 1},
        {3000, 2, true, 1400, 1},      {2, 3000, true, 1, 1400},       {3000, 2000, false, 3000, 2000},
    };
    for (const auto& c : cases) {
        // The shorter side keeps the ratio: 2000 × 1400 / 3000 = 933.3 gives 933. For 1401 × 1 and
        // 3000 × 2 the exact result is below 1, yet the side comes out as 1, so a preview is not
        // empty.
        const ov1::view_size s = ov1::read_size(c.w, c.h, c.preview);
        EXPECT_EQ(s.width, c.expect_w) << c.w << " x " << c.h;
        EXPECT_EQ(s.height, c.expect_h) << c.w << " x " << c.h;
    }
}

TEST(document_pixels, make_image_sizes_by_format)
{
    // With a width of 3 the rows show the pixel sizes: 4 bytes for format 0, 8 for formats 1 and
    // 2, 16 for format 3. An unknown format still gives an image object with its width, but with
    // no storage and a row size of 0, so callers must look at data.
    const struct {
        uint32_t format;
        int64_t row_bytes;
        bool storage;
    } cases[] = {{0, 12, true}, {1, 24, true}, {2, 24, true}, {3, 48, true}, {4, 0, false}, {99, 0, false}};
    for (const auto& c : cases) {
        const auto made = ov1::make_image(3, 2, c.format);
        EXPECT_EQ(made->row_bytes, c.row_bytes) << c.format;
        EXPECT_EQ(made->data != nullptr, c.storage) << c.format;
        EXPECT_EQ(made->width, 3);
        EXPECT_EQ(made->bottom_up, 0u);
        if (c.storage) {
            EXPECT_TRUE(std::all_of(made->data, made->data + made->row_bytes * 2, [](uint8_t b) { return b == 0; }));
        }
    }
}

// Every read replaces the three images with zero-filled ones of the document's size. When nothing else holds an
// old image its storage is used again, cleared; an image held elsewhere keeps its pixels.
TEST(document_pixels, every_read_makes_zeroed_images_and_leaves_a_held_one_alone)
{
    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = pattern(37, 5, 8);
    direct_call call(host);
    ov1::ps_host_interface& object = *call.host_object;
    // Alpha is checked in any case, the colour lanes only on request: a source that has been read
    // holds colour but no alpha.
    const auto zero_except_colour = [](const ov1::image& picture, bool colour_too) {
        for (int64_t y = 0; y < picture.height; ++y)
            for (int64_t x = 0; x < picture.width; ++x)
                for (int l = 0; l < 4; ++l)
                    if ((l == 0 || colour_too) && direct_call::lane(picture, x, y, l) != 0.0f)
                        return false;
        return true;
    };
    // An ASSERT inside the lambda leaves only the lambda, so a failed read here is reported but
    // does not end the test.
    const auto read_and_render = [&] {
        ASSERT_TRUE(object.read_pixels(call.globals, false));
        object.request_update();
        object.render(call.globals, false);
    };
    read_and_render();
    // The bytes are copied, since the storage itself may be cleared and filled again by a later
    // read. 16 bytes are the four floats of a pixel, and the rows follow each other without gaps.
    const std::vector<uint8_t> first_source(object.source()->data, object.source()->data + 37 * 5 * 16);

    // Held elsewhere: a new result, and the held one as rendered.
    const std::shared_ptr<ov1::image> held = object.result();
    const std::vector<uint8_t> rendered(held->data, held->data + 37 * 5 * 16);
    ASSERT_FALSE(zero_except_colour(*held, true));
    ASSERT_TRUE(object.read_pixels(call.globals, false));
    // The second owner forces a new result, so the pixels of the held one stay as they were
    // rendered.
    EXPECT_NE(object.result(), held);
    EXPECT_EQ(std::vector<uint8_t>(held->data, held->data + 37 * 5 * 16), rendered);
    EXPECT_TRUE(zero_except_colour(*object.result(), true));

    // Held by nobody else: the same storage, cleared, and the document read into it again.
    object.request_update();
    object.render(call.globals, false);
    for (int64_t x = 0; x < 37; ++x)
        reinterpret_cast<float*>(object.source()->row(2))[x * 4] = 0.5f; // alpha: no channel of this document fills it
    // Plain pointers on purpose: a shared pointer kept here would count as another holder, and the
    // storage would not be used again.
    const ov1::image* old_source = object.source().get();
    const uint8_t* old_storage = object.result()->data;
    ASSERT_TRUE(object.read_pixels(call.globals, false));
    EXPECT_NE(object.source().get(), old_source);
    // The image object is a new one for each read; what carries over is the block of memory behind
    // it.
    EXPECT_EQ(object.result()->data, old_storage);
    EXPECT_TRUE(zero_except_colour(*object.result(), true));
    EXPECT_TRUE(zero_except_colour(*object.source(), false));
    // Equal to the first read in every byte, so the 0.5 put into alpha above is gone and the
    // colours were read afresh.
    EXPECT_EQ(std::vector<uint8_t>(object.source()->data, object.source()->data + 37 * 5 * 16), first_source);
    // A document without a selection gives a mask of 1; the last pixel shows that it is filled to
    // the end.
    EXPECT_EQ(direct_call::lane(*object.mask(), 36, 4, 3), 1.0f);

    // A selection that cannot be read leaves the new images as made: all zero.
    host.doc = pattern(37, 5, 8, false, 8);
    // The globals took the record and its document info when the call was set up, so both are
    // fetched again after the document has been exchanged.
    call.globals.record = &host.filter_record();
    call.globals.document = call.globals.record->documentInfo;
    read_and_render();
    ASSERT_FALSE(zero_except_colour(*object.mask(), true));
    host.faults["ReadScaledPixels"] = {};
    EXPECT_FALSE(object.read_pixels(call.globals, false));
    // The colour lanes are checked as well, so a failed read shows no part of the document in any
    // of the three images.
    for (const auto& picture : {object.source(), object.result(), object.mask()})
        EXPECT_TRUE(zero_except_colour(*picture, true));
}

// A render for the write converts each row as it goes, from the channels as read; the document gets the same
// samples as from images made whole before the render and converted after it. A result changed after the render
// is what goes back.
TEST(document_pixels, a_render_for_the_write_gives_what_the_whole_images_give)
{
    // The depth of the selection is independent of the document's depth, so the cases mix 8 and 16
    // bits in both directions.
    const struct {
        int depth;
        bool alpha;
        int selection;
    } cases[] = {{8, false, 0}, {16, false, 0}, {8, true, 16}, {16, true, 8}, {16, false, 16}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.depth) + (c.alpha ? " alpha" : "") + " selection " +
                                 std::to_string(c.selection);
        const ps_host::document before = pattern(37, 11, c.depth, c.alpha, c.selection);
        std::vector<ps_host::document> written;
        // The first pass leaves the conversion to the render and the write; the second asks for
        // the whole images in between. Both start from the same document.
        for (const bool whole_first : {false, true}) {
            ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
            host.doc = before;
            direct_call call(host);
            const auto contrast = call.component->get_parameter_by_name("Global Contrast");
            parameter_value v = contrast->get_value();
            // A contrast other than the default makes the render change the pixels, which the
            // comparison with the document before relies on.
            v.value.continuous = 40;
            contrast->set_value(v, true);
            ov1::ps_host_interface& object = *call.host_object;
            ASSERT_TRUE(object.read_pixels(call.globals, false)) << what;
            // Called for its effect, not its value: asking for the source makes the whole image
            // now, before the render could convert row by row.
            if (whole_first)
                object.source();
            object.request_update();
            object.render(call.globals, false);
            // Asking for the result likewise has the image made whole, and the write then starts
            // from it.
            if (whole_first)
                object.result();
            ASSERT_TRUE(object.write_pixels(call.globals)) << what;
            written.push_back(*host.doc);
        }
        // Without this check two runs that changed nothing would also count as equal.
        EXPECT_FALSE(written[0] == before) << what;
        EXPECT_EQ(written[0], written[1]) << what;
    }

    ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
    host.doc = pattern(9, 3, 8);
    direct_call call(host);
    ov1::ps_host_interface& object = *call.host_object;
    ASSERT_TRUE(object.read_pixels(call.globals, false));
    object.request_update();
    object.render(call.globals, false);
    // Four floats a pixel, so index 4 * 4 + 2 is lane 2 of the pixel at x = 4.
    reinterpret_cast<float*>(object.result()->row(1))[4 * 4 + 2] = 0.5f; // green of (4, 1)
    ASSERT_TRUE(object.write_pixels(call.globals));
    // Green is channel 1 of the document; 0.5 × 255 = 127.5 is written as 127, not 128.
    EXPECT_EQ(host.doc->channels[1].get(4, 1), 127u);
}

TEST(document_pixels, eight_bits_come_back_exactly_sixteen_bits_as_pinned)
{
    for (uint32_t v = 0; v <= 255; ++v)
        EXPECT_EQ(ov1::float_to_sample(ov1::sample_to_float(v, 8), 8), v);
    int lower = 0;
    uint32_t first = 0;
    // 16-bit samples run from 0 to 32768, not to 65535. A sample may come back one lower but never
    // higher or further off.
    for (uint32_t v = 0; v <= 32768; ++v) {
        const uint32_t back = ov1::float_to_sample(ov1::sample_to_float(v, 16), 16);
        ASSERT_TRUE(back == v || back + 1 == v) << v;
        // The increment runs only for a sample that differs, and only the first of them is kept in
        // first.
        if (back != v && lower++ == 0)
            first = v;
    }
    EXPECT_EQ(lower, 2002);
    EXPECT_EQ(first, 1028u);
    EXPECT_EQ(ov1::float_to_sample(ov1::sample_to_float(0, 16), 16), 0u);
    // Sample 0 maps to slightly below zero and still returns as 0 in the check above, so code
    // working on the floats must expect small negative values.
    EXPECT_LT(ov1::sample_to_float(0, 16), 0.0f);
    EXPECT_EQ(ov1::sample_to_float(32768, 16), 1.0f);
}

TEST(document_pixels, preview_averages_two_by_two_blocks_of_a_double_size_read)
{
    // 2800 × 4 is previewed at 1400 × 2 from a 2800 × 4 read: exactly the document's samples.
    for (const int depth : {8, 16}) {
        ps_host::simulated_host host(PluginMain, PiPL.data(), PiPL.size());
        host.doc.emplace(2800, 4, depth);
        // The largest sample of each depth: four of them add up to 1020 or 131072, more than the
        // sample type holds, so the averaging needs a wider sum.
        const uint32_t top = depth == 8 ? 255 : 32768;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2800; ++x) {
                // Each 2 × 2 block holds 1, 2 in its upper row and 3, 4 in its lower row, which
                // makes every averaged pixel the same.
                host.doc->channels[0].set(x, y, uint32_t(1 + x % 2 + 2 * (y % 2))); // blocks of 1, 2, 3, 4
                host.doc->channels[1].set(x, y, top);
            }
        direct_call call(host);
        ASSERT_TRUE(call.host_object->read_pixels(call.globals, true));
        const ov1::image& source = *call.host_object->source();
        ASSERT_EQ(source.width, 1400);
        ASSERT_EQ(source.height, 2);
        // The sum of 10 shifted by 2 gives 2; the average of 2.5 is cut, not rounded up. The
        // conversion to float comes after the averaging.
        EXPECT_EQ(direct_call::lane(source, 5, 1, 1), ov1::sample_to_float(2, depth)) << depth; // (1+2+3+4) >> 2
        EXPECT_EQ(direct_call::lane(source, 5, 1, 2), 1.0f) << depth;                          // no overflow
        EXPECT_EQ(direct_call::lane(*call.host_object->mask(), 7, 0, 0), 1.0f);
        // One scaled read for each colour channel, and no reads of the full level: the preview
        // does not go through the path used for the full size.
        EXPECT_EQ(host.calls["ReadScaledPixels"], 3);
        EXPECT_EQ(host.calls["ReadPixelsFromLevel"], 0);
    }
}

TEST(document_pixels, selection_weights_at_its_own_depth)
{
    // 8-bit pixels round-trip exactly: unselected ones come back unchanged, fully selected ones as without a
    // selection, the rest in between.
    ps_host::document plain = pattern(64, 8, 8);
    {
        // The reference run without a selection; its document replaces plain and serves both
        // selection depths below.
        auto host = loaded_host();
        host->doc = plain;
        ASSERT_EQ(host->play(ps_test::look()), 0);
        plain = *host->doc;
    }
    for (const int selection_depth : {8, 16}) {
        auto host = loaded_host();
        const ps_host::document before = pattern(64, 8, 8, false, selection_depth);
        host->doc = before;
        ASSERT_EQ(host->play(ps_test::look()), 0);
        int changed = 0;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < 8; ++y) {
                // Column 0 is unselected and must keep its samples, column 63 is fully selected
                // and must match the reference run.
                EXPECT_EQ(host->doc->channels[size_t(c)].get(0, y), before.channels[size_t(c)].get(0, y));
                EXPECT_EQ(host->doc->channels[size_t(c)].get(63, y), plain.channels[size_t(c)].get(63, y));
                for (int x = 0; x < 64; ++x)
                    changed += host->doc->channels[size_t(c)].get(x, y) != before.channels[size_t(c)].get(x, y);
            }
        // Out of 3 × 8 × 64 = 1536 samples; it proves that the look had a visible effect in the
        // selected part.
        EXPECT_GT(changed, 100) << selection_depth;
        ps_test::expect_balanced(*host);
    }
}

TEST(document_pixels, progress_every_eighth_row_of_a_full_render)
{
    // Each pair is the step and the total, the total being height / 8 cut down. With 17 rows,
    // calls come at rows 0, 8 and 16 with a total of 2; with 16 rows the last call is (1, 2), so
    // the total is not always reached. Below 8 rows the total is 0, and a receiver must not divide
    // by it.
    const struct {
        int height;
        std::vector<std::pair<int32_t, int32_t>> calls;
    } cases[] = {{1, {{0, 0}}}, {7, {{0, 0}}}, {10, {{0, 1}, {1, 1}}}, {16, {{0, 2}, {1, 2}}},
                 {17, {{0, 2}, {1, 2}, {2, 2}}}};
    for (const auto& c : cases) {
        auto host = loaded_host();
        host->doc = pattern(3, c.height, 8);
        ASSERT_EQ(host->run(false), 0);
        EXPECT_EQ(host->progress, c.calls) << c.height;
    }
}

// A document spoilt one way; the run must end with `code` and leave every channel as it was.
struct bad_document {
    const char* what;
    // Applied to the host after the document is set and before the run, so it may change the
    // document or add failing calls.
    std::function<void(ps_host::simulated_host&)> spoil;
    int16_t code;
};

TEST(document_pixels, bad_documents_and_failing_ports_leave_the_document_untouched)
{
    // An empty fault list makes the named call fail from the start, while {2} lets two level reads
    // pass first. The huge document has 2^40 pixels, 16 TiB for one image at 16 bytes a pixel, and
    // must end with the memory error instead of a crash.
    const bad_document cases[] = {
        {"no channels", [](auto& h) { h.doc->without_channels = true; }, ps_error_host_insufficient},
        {"empty bounds", [](auto& h) { h.doc->bounds = {0, 0, 0, 16}; }, ps_error_host_insufficient},
        {"inverted bounds", [](auto& h) { h.doc->bounds = {8, 16, 0, 0}; }, ps_error_host_insufficient},
        {"32-bit channel", [](auto& h) { h.doc->channels[1].depth = 32; }, ps_error_host_insufficient},
        {"4-bit selection", [](auto& h) { h.doc->selection->depth = 4; }, ps_error_host_insufficient},
        {"channel type 0", [](auto& h) { h.doc->channels[0].type = 0; }, ps_error_bad_channel},
        {"channel type 8", [](auto& h) { h.doc->channels[0].type = 8; }, ps_error_bad_channel},
        {"channel type 12", [](auto& h) { h.doc->channels[0].type = 12; }, ps_error_bad_channel},
        {"unreadable channel", [](auto& h) { h.doc->channels[2].readable = false; }, ps_error_host_insufficient},
        {"unwritable channel", [](auto& h) { h.doc->channels[0].writable = false; }, ps_error_host_insufficient},
        {"CanRead fails", [](auto& h) { h.faults["CanRead"] = {}; }, ps_error_host_insufficient},
        {"level read fails", [](auto& h) { h.faults["ReadPixelsFromLevel"] = {2}; }, ps_error_host_insufficient},
        {"selection read fails", [](auto& h) { h.faults["ReadScaledPixels"] = {}; }, ps_error_host_insufficient},
        {"CanWrite fails", [](auto& h) { h.faults["CanWrite"] = {}; }, ps_error_host_insufficient},
        {"write fails", [](auto& h) { h.faults["WritePixelsToBaseLevel"] = {}; }, ps_error_host_insufficient},
        {"huge document", [](auto& h) { h.doc->bounds = {0, 0, 1 << 20, 1 << 20}; }, ps_error_out_of_memory},
    };
    for (const auto& c : cases) {
        auto host = loaded_host();
        // A selection is part of the document because one case changes its depth.
        host->doc = pattern(16, 8, 16, false, 8);
        c.spoil(*host);
        // Copied after the spoiling, since some cases alter fields of the channels themselves;
        // only changes made by the run may show.
        const ps_host::document before = *host->doc;
        EXPECT_EQ(host->play(ps_test::look()), c.code) << c.what;
        EXPECT_EQ(host->doc->channels, before.channels) << c.what;
        ps_test::expect_balanced(*host, c.what);
    }
}

TEST(document_pixels, a_write_failing_midway_keeps_the_channels_written_before)
{
    auto host = loaded_host();
    host->doc = pattern(16, 8, 8);
    const ps_host::document before = *host->doc;
    // Calls are counted from 0: the first write succeeds and the second fails. There is no
    // rollback, so the caller is left with a new first channel beside old ones.
    host->faults["WritePixelsToBaseLevel"] = {1};
    EXPECT_EQ(host->play(ps_test::look()), ps_error_host_insufficient);
    EXPECT_EQ(host->doc->channels[0].writes, 1);
    EXPECT_FALSE(host->doc->channels[0] == before.channels[0]);
    EXPECT_EQ(host->doc->channels[1], before.channels[1]);
}

TEST(document_pixels, transparency_goes_back_as_the_document_had_it)
{
    for (const int depth : {8, 16}) {
        auto host = loaded_host();
        host->doc = pattern(32, 8, depth, true);
        const ps_host::document before = *host->doc;
        ASSERT_EQ(host->play(ps_test::look()), 0);
        // Alpha is written back once even though its values are meant to stay the same.
        EXPECT_EQ(host->doc->channels[3].writes, 1);
        // 16-bit samples come back as the pinned round trip gives them.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t v = before.channels[3].get(x, y);
                // At 16 bits a transparency of 1028 therefore returns as 1027, while 8 bits return
                // unchanged.
                EXPECT_EQ(host->doc->channels[3].get(x, y),
                          ov1::float_to_sample(ov1::sample_to_float(v, depth), depth));
            }
        EXPECT_FALSE(host->doc->channels[0] == before.channels[0]) << depth;
    }
}

TEST(document_pixels, an_8_bit_run_matches_ffmpeg_with_the_exported_cube)
{
    auto host = loaded_host();
    const ps_host::document before = pattern(64, 48, 8);
    host->doc = before;
    // A strong colour shift and a wide radius, so that many samples change and an error in the
    // look would show.
    ps_host::descriptor actions = ps_test::look();
    actions.object(ps_test::key("Source Color 0"), ov1::colour_class, ps_test::colour(200, 60, 40))
        .object(ps_test::key("Target Color 0"), ov1::colour_class, ps_test::colour(60, 200, 90))
        .number(ps_test::key("Radius 0"), 120);
    ASSERT_EQ(host->play(actions), 0);

    // The same look in a component of this process, exported as the editor's LUT export writes it.
    ps_host::simulated_host local(PluginMain, PiPL.data(), PiPL.size());
    // This host only serves to set up a component; the pixels compared below come from the first
    // host.
    direct_call call(local);
    // The state saved by the run is loaded here, so the exported table describes the very look
    // that was applied, not one set up a second time.
    ASSERT_TRUE(call.component->set_state(ps_test::saved_blob(*host), true));
    call.component->on_message(framework_message(message_type::render_begin, ov1::invalid_id));
    ov1::lut_exporter* exporter = nullptr;
    ASSERT_TRUE(call.component->query_interface("lut_exporter", reinterpret_cast<void**>(&exporter)));
    // 17 grid points on each axis; the file is written with the same size below.
    ov1::lut3d lut(17);
    ASSERT_TRUE(exporter->export_lut(&lut));
    const std::string dir = vexora_test::make_temp_dir("ffmpeg");
    ASSERT_TRUE(lut.write_cube(dir + "/look.cube", 17, "", "test"));

    std::ofstream ppm(dir + "/before.ppm", std::ios::binary);
    // A binary PPM is this header followed by red, green and blue bytes pixel by pixel, row by
    // row, so the separate channels are interleaved here.
    ppm << "P6\n64 48\n255\n";
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                ppm.put(char(before.channels[size_t(c)].get(x, y)));
    // Closing flushes the file before ffmpeg opens it.
    ppm.close();
    std::string after;
    // Raw rgb24 on the standard output has no header, which makes the expected length exactly 64 ×
    // 48 × 3 = 9216 bytes.
    ASSERT_EQ(vexora_test::run_program({"ffmpeg", "-v", "error", "-i", dir + "/before.ppm", "-vf",
                                        "lut3d=file=" + dir + "/look.cube:interp=trilinear", "-f", "rawvideo",
                                        "-pix_fmt", "rgb24", "-"},
                                       &after),
              0);
    ASSERT_EQ(after.size(), 64u * 48u * 3u);
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c) {
                const int ours = int(host->doc->channels[size_t(c)].get(x, y));
                // The cast matters where char is signed: a sample of 200 would otherwise read as
                // -56.
                const int theirs = uint8_t(after[size_t((y * 64 + x) * 3 + c)]);
                // One step of difference is allowed, as the two sides compute and round on their
                // own.
                EXPECT_NEAR(ours, theirs, 1) << x << "," << y << " channel " << c;
                differing += ours != int(before.channels[size_t(c)].get(x, y));
            }
    // If the look did nothing, both sides would agree trivially; more than 1000 of the 9216
    // samples must differ from the document before.
    EXPECT_GT(differing, 1000);
}

} // namespace
