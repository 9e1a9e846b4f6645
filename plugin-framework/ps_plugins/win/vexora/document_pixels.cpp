#include "ps_host_interface.h"

#include "framework/fresh_memory.h"
#include "framework/parallel_rows.h"
#include "framework/view.h"
#include "vexora/vexora.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace ov1 {

namespace {

constexpr int32_t preview_side = 1400;
// Three float images of this many pixels take 12 GiB: refused as out of memory before anything is allocated.
constexpr int64_t max_image_pixels = int64_t(1) << 28;

// The lane of an image pixel a channel type fills; -1 for a type the path does not handle.
int lane_of(int16_t channel_type)
{
    switch (channel_type) {
    case ctRed:
    case ctSelectionRed:
        return 1;
    case ctGreen:
    case ctSelectionGreen:
        return 2;
    case ctBlue:
    case ctSelectionBlue:
        return 3;
    case ctTransparency:
        return 0;
    default:
        return -1;
    }
}

typedef float lanes __attribute__((vector_size(16)));
static_assert(sizeof(lanes) == sizeof(color4f));

float& lane(const image& picture, int64_t x, int64_t y, int which)
{
    return reinterpret_cast<float*>(picture.row(y))[x * 4 + which];
}

PixelMemoryDesc memory(void* data, int64_t row_pixels, int32_t depth)
{
    return {data, int32_t(row_pixels * depth), depth, 0, depth};
}

bool supported_depth(int32_t depth)
{
    return depth == 8 || depth == 16;
}

uint32_t sample_at(const uint8_t* buffer, size_t index, int32_t depth)
{
    if (depth == 8)
        return buffer[index];
    uint16_t v;
    std::memcpy(&v, buffer + index * 2, 2);
    return v;
}

void put_sample(uint8_t* buffer, size_t index, int32_t depth, uint32_t value)
{
    if (depth == 8) {
        buffer[index] = uint8_t(value);
        return;
    }
    const uint16_t v = uint16_t(value);
    std::memcpy(buffer + index * 2, &v, 2);
}

void fail(filter_globals& globals, int16_t code)
{
    if (globals.result != nullptr)
        *globals.result = code;
}

bool stopped(const filter_globals& globals)
{
    return globals.result != nullptr && *globals.result != ps_no_error;
}

// The whole document as an image size; false for empty or inverted bounds.
bool document_size(const ReadChannelDesc& first, int64_t& width, int64_t& height)
{
    width = int64_t(first.bounds.right) - first.bounds.left;
    height = int64_t(first.bounds.bottom) - first.bounds.top;
    return width > 0 && height > 0;
}

/// What the call's document offers to read or write: the ports, its target channels and their size.
struct target_channels {
    const PSChannelPortsSuite3& ports;
    const ReadChannelDesc& first;
    int64_t width = 0, height = 0;
};

/// None when the call has no document, no ports or bounds that make no picture.
std::optional<target_channels> target_of(const filter_globals& globals)
{
    const ReadImageDocumentDesc* document = globals.document;
    if (document == nullptr || document->targetCompositeChannels == nullptr || globals.channel_ports == nullptr)
        return std::nullopt;
    target_channels target{*globals.channel_ports, *document->targetCompositeChannels};
    if (!document_size(target.first, target.width, target.height))
        return std::nullopt;
    return target;
}

/// Every target channel is one the conversions know.
bool depths_supported(const ReadChannelDesc& first)
{
    for (const ReadChannelDesc* c = &first; c != nullptr; c = c->next)
        if (!supported_depth(c->depth))
            return false;
    return true;
}

// Reads `port` resampled onto w × h samples of `depth` into `out` (a 2w × 2h read averaged in 2 × 2 blocks when
// `halve`).
SPErr read_scaled(const PSChannelPortsSuite3& ports, PIChannelPort port, const VRect& source, int64_t w, int64_t h,
                  int32_t depth, bool halve, uint8_t* out)
{
    const int64_t f = halve ? 2 : 1;
    const VRect rect{0, 0, int32_t(h * f), int32_t(w * f)};
    const PSScaling scaling{source, rect};
    if (!halve) {
        const PixelMemoryDesc desc = memory(out, w, depth);
        return ports.ReadScaledPixels(port, &rect, &scaling, &desc);
    }
    std::vector<uint8_t> work(size_t(w * f * h * f * depth / 8));
    const PixelMemoryDesc desc = memory(work.data(), w * f, depth);
    if (const SPErr e = ports.ReadScaledPixels(port, &rect, &scaling, &desc))
        return e;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const size_t top = size_t(2 * y * 2 * w + 2 * x), bottom = top + size_t(2 * w);
            const uint32_t sum = sample_at(work.data(), top, depth) + sample_at(work.data(), top + 1, depth) +
                                 sample_at(work.data(), bottom, depth) + sample_at(work.data(), bottom + 1, depth);
            put_sample(out, size_t(y * w + x), depth, sum >> 2);
        }
    return 0;
}

// A float to an integer as the conversion instruction does it (truncated; NaN and overflow give INT32_MIN),
// without the undefined behaviour of a plain cast.
int32_t truncate(float v)
{
    if (!(v > -2147483904.0f && v < 2147483648.0f))
        return INT32_MIN;
    return int32_t(v);
}

// A picture's channels are converted to or from its float image a row at a time for every channel: the image is
// eight to sixteen times the size of a channel, and each of its rows is taken once instead of once per channel
// (memory, not arithmetic, is what bounds these loops on many cores).

// Row y of the channels, w pixels wide, as a row of the float image. Every lane of every pixel is written, 0 where
// no channel fills it, so the image needs no clearing before.
void samples_into_row(const std::vector<const lane_samples*>& each, int64_t w, int64_t y, float* row)
{
    std::memset(row, 0, size_t(w) * sizeof(color4f));
    for (const lane_samples* c : each) {
        const uint8_t* samples = c->samples.get();
        const int32_t depth = c->depth;
        const int which = c->lane;
        for (int64_t x = 0; x < w; ++x)
            row[x * 4 + which] = sample_to_float(sample_at(samples, size_t(y * w + x), depth), depth);
    }
}

// Row y of the picture, w pixels wide, into its samples: transparency from the source, the colour lanes from the
// result.
void row_into_samples(const std::vector<lane_samples*>& each, const float* source_row, const float* result_row,
                      int64_t w, int64_t y)
{
    for (lane_samples* c : each) {
        uint8_t* samples = c->samples.get();
        const int32_t depth = c->depth;
        const int which = c->lane;
        const float* from = which == 0 ? source_row : result_row;
        for (int64_t x = 0; x < w; ++x)
            put_sample(samples, size_t(y * w + x), depth, float_to_sample(from[x * 4 + which], depth));
    }
}

template <typename Samples>
std::vector<Samples*> each_of(std::vector<lane_samples>& channels)
{
    std::vector<Samples*> each;
    for (lane_samples& c : channels)
        each.push_back(&c);
    return each;
}

const float* float_row(const image& picture, int64_t y)
{
    return reinterpret_cast<const float*>(picture.row(y));
}

void samples_into_image(std::vector<lane_samples>& channels, image& picture)
{
    for_rows_in_parallel(0, picture.height, [each = each_of<const lane_samples>(channels), w = picture.width,
                                             picture = &picture](int64_t first, int64_t last) {
        for (int64_t y = first; y < last; ++y)
            samples_into_row(each, w, y, reinterpret_cast<float*>(picture->row(y)));
    });
}

void image_into_samples(std::vector<lane_samples>& channels, const image& source, const image& result)
{
    if (channels.empty())
        return;
    for_rows_in_parallel(0, result.height, [each = each_of<lane_samples>(channels), source = &source,
                                            result = &result](int64_t first, int64_t last) {
        for (int64_t y = first; y < last; ++y)
            row_into_samples(each, float_row(*source, y), float_row(*result, y), result->width, y);
    });
}

// A block of `bytes` taken from `spares` when one has that size, its old samples still in it; otherwise a fresh
// one. Memory the process already has costs no fault and no zeroing by the system: the host's copy into a fresh
// block pays for them on one thread.
fresh_block reused(std::vector<fresh_block>& spares, size_t bytes)
{
    for (auto spare = spares.begin(); spare != spares.end(); ++spare)
        if (spare->get_deleter().bytes == std::max<size_t>(bytes, 1)) {
            fresh_block taken = std::move(*spare);
            spares.erase(spare);
            return taken;
        }
    return make_fresh_block(bytes);
}

void keep_blocks(std::vector<lane_samples>& channels, std::vector<fresh_block>& spares)
{
    for (lane_samples& c : channels)
        spares.push_back(std::move(c.samples));
    channels.clear();
}

// Blocks for the target channels that have a lane, in the document's order, at the document's size, to be
// written whole.
std::vector<lane_samples> written_channels(const target_channels& target, std::vector<fresh_block>& spares)
{
    std::vector<lane_samples> channels;
    for (const ReadChannelDesc* c = &target.first; c != nullptr; c = c->next)
        if (const int which = lane_of(c->channelType); which >= 0)
            channels.push_back({reused(spares, size_t(target.width * target.height * (c->depth / 8))), c->depth,
                                which});
    return channels;
}

// Samples converted for these target channels: the same channels, depths and lanes in the same order.
bool converted_for(const std::vector<lane_samples>& channels, const ReadChannelDesc& first)
{
    auto c = channels.begin();
    for (const ReadChannelDesc* d = &first; d != nullptr; d = d->next)
        if (const int which = lane_of(d->channelType); which >= 0) {
            if (c == channels.end() || c->depth != d->depth || c->lane != which)
                return false;
            ++c;
        }
    return c == channels.end();
}

void clear_image(const image& picture)
{
    for_rows_in_parallel(0, picture.height, [picture = &picture](int64_t first, int64_t last) {
        std::memset(picture->row(first), 0, size_t((last - first) * picture->row_bytes));
    });
}

void fill_ones(const image& picture)
{
    for_rows_in_parallel(0, picture.height, [w = picture.width, picture = &picture](int64_t first, int64_t last) {
        for (int64_t y = first; y < last; ++y) {
            float* row = reinterpret_cast<float*>(picture->row(y));
            std::fill(row, row + w * 4, 1.0f);
        }
    });
}

// A float image of w × h that replaces `old`, made on the old one's storage when nothing else holds that and it
// has this size; old storage is handed over as it is, for a caller that writes every byte before anything reads
// the image. A Start after a Start then writes memory the process already has: memory fresh from the system costs
// a fault and the system's zeroing on first touch, which many cores hardly speed up, and the three images of a
// 24-megapixel document are 1.1 GiB.
std::shared_ptr<image> renewed(std::shared_ptr<image>& old, int64_t w, int64_t h)
{
    if (!old || old.use_count() != 1 || !old->owns_data || old->data == nullptr || old->bottom_up != 0 ||
        old->format != image_format_argb_float || old->width != w || old->height != h ||
        old->row_bytes != w * image_bytes_per_pixel(image_format_argb_float)) {
        old.reset();
        return make_image(w, h, image_format_argb_float);
    }
    auto again = std::make_shared<image>(std::move(*old));
    old.reset();
    return again;
}

} // namespace

std::shared_ptr<image> make_image(int64_t width, int64_t height, uint32_t format)
{
    if (image_bytes_per_pixel(format) == 0) {
        auto empty = std::make_shared<image>();
        empty->width = width;
        empty->height = height;
        empty->format = format;
        return empty;
    }
    return std::make_shared<image>(width, height, format);
}

view_size read_size(int32_t width, int32_t height, bool preview)
{
    view_size size{width, height};
    if (!preview)
        return size;
    // A very long side leaves the other at least one pixel.
    if (width > height && width > preview_side) {
        size.width = preview_side;
        size.height = std::max(1, int32_t(double(height) / double(width) * preview_side));
    } else if (width <= height && height > preview_side) {
        size.height = preview_side;
        size.width = std::max(1, int32_t(double(width) / double(height) * preview_side));
    }
    return size;
}

float sample_to_float(uint32_t sample, int32_t depth)
{
    if (depth == 8)
        return float(sample) / 255.0f;
    return (float(sample) * 10.0f - 5.0f) / 327675.0f;
}

uint32_t float_to_sample(float value, int32_t depth)
{
    if (depth == 8)
        return uint8_t(truncate(value * 255.0f));
    return uint16_t(truncate((value * 327675.0f + 5.0f) * 0.1f));
}

bool ps_host_interface::read_pixels(filter_globals& globals, bool preview)
{
    const std::optional<target_channels> target = target_of(globals);
    if (!target)
        return false;
    const auto& [ports, first, width, height] = *target;
    if (width * height > max_image_pixels) {
        fail(globals, ps_error_out_of_memory);
        return false;
    }
    const view_size size = read_size(int32_t(width), int32_t(height), preview);
    const int64_t w = size.width, h = size.height;
    const bool scaled = w != width || h != height;
    // Every channel must be one the conversions know before anything is read.
    if (!depths_supported(first))
        return false;
    const ReadChannelDesc* selection = globals.document->selection;
    if (selection != nullptr && !supported_depth(selection->depth))
        return false;

    // The selection at its own depth: a 16-bit one weighs sample / 32768.
    const fresh_block weights = selection != nullptr ? make_fresh_block(size_t(w * h * 2)) : nullptr;
    // Each old image goes before its successor is made: a full-size read would otherwise hold two sets at once.
    // The source and the mask are filled below or left due (the source whichever way the read ends). The result
    // is zero until a render writes every pixel of it: it is cleared only if something reads it before (a Start
    // renders at once, and a clear of 384 MB that the render overwrites is a whole pass over memory for nothing).
    whole_mask = false;
    ones_due = false;
    source_due = false;
    keep_blocks(read_samples, spares);
    keep_blocks(converted, spares);
    source_image = renewed(source_image, w, h);
    result_image = renewed(result_image, w, h);
    zeros_due = true;
    mask_image = renewed(mask_image, w, h);

    // The loops below capture by value what they read per pixel (see for_rows_in_parallel).
    if (selection != nullptr) {
        const int32_t weight_depth = selection->depth;
        if (read_scaled(ports, selection->port, first.bounds, w, h, weight_depth, false, weights.get()) != 0) {
            clear_image(*source_image);
            clear_image(*mask_image);
            fail(globals, ps_error_host_insufficient);
            return false;
        }
        const float full_weight = weight_depth == 8 ? 255.0f : 32768.0f;
        for_rows_in_parallel(0, h, [w, weights = weights.get(), weight_depth, full_weight,
                                     mask = mask_image.get()](int64_t first, int64_t last) {
            for (int64_t y = first; y < last; ++y)
                for (int64_t x = 0; x < w; ++x) {
                    const float m = float(sample_at(weights, size_t(y * w + x), weight_depth)) / full_weight;
                    for (int l = 0; l < 4; ++l)
                        lane(*mask, x, y, l) = m;
                }
        });
    } else {
        // Without a selection every weight is 255 / 255, exactly 1: no buffer of weights to fill and read, and
        // the mask is written only when something asks for it (the render takes the 1 from a constant).
        whole_mask = true;
        ones_due = true;
    }

    // Whichever way the read ends, the channels read so far are in their lanes. They go into the source image
    // when something asks for it: a render without an open editor converts each row as it takes it, and the
    // source image, 384 MB for 24 megapixels, is neither written nor read again.
    std::vector<lane_samples> channels;
    const auto ended = [&](bool result) {
        read_samples = std::move(channels);
        source_due = true;
        return result;
    };
    for (const ReadChannelDesc* c = &first; c != nullptr; c = c->next) {
        if (stopped(globals))
            return ended(true);
        bool readable = false;
        if (ports.CanRead(c->port, &readable) != 0) {
            fail(globals, ps_error_host_insufficient);
            return ended(false);
        }
        if (!readable)
            return ended(false);
        fresh_block samples = reused(spares, size_t(w * h * (c->depth / 8))); // the reads below fill it whole
        if (scaled) {
            if (read_scaled(ports, c->port, first.bounds, w, h, c->depth, true, samples.get()) != 0) {
                fail(globals, ps_error_host_insufficient);
                return ended(false);
            }
        } else {
            const PixelMemoryDesc desc = memory(samples.get(), width, c->depth);
            if (ports.ReadPixelsFromLevel(c->port, 0, &first.bounds, &desc) != 0) {
                fail(globals, ps_error_host_insufficient);
                return ended(false);
            }
        }
        const int which = lane_of(c->channelType);
        if (which < 0) {
            fail(globals, ps_error_bad_channel);
            return ended(false);
        }
        channels.push_back({std::move(samples), c->depth, which});
    }
    return ended(true);
}

void ps_host_interface::render(filter_globals& globals, bool preview)
{
    if (change_counter <= 0)
        return;
    change_counter = 0;
    const auto owner = component.lock();
    if (!owner)
        return;
    keep_blocks(converted, spares);
    on_message(framework_message(message_type::render_begin, invalid_id));
    const auto view = owner->get_view();
    const bool view_open = view && view->is_open();
    if (view_open)
        source(); // the editor is shown the source with the result
    if (source_image && result_image && mask_image && source_image->data != nullptr) {
        const int64_t w = source_image->width, h = source_image->height;
        // A render of the whole document for the write that follows converts each row into the target channels'
        // samples while the row is still in the cache: a pass of its own would read the whole result from memory
        // again. An open editor may still show the result, so then write_pixels converts it.
        const std::optional<target_channels> target = target_of(globals);
        if (!preview && !view_open && target && target->width == w && target->height == h &&
            depths_supported(target->first)) {
            try {
                converted = written_channels(*target, spares);
            } catch (const std::bad_alloc&) {
                converted.clear(); // write_pixels tries again, and reports what it finds
            }
        }
        // The cone effect's LUT, held for the render: its pixels look it up inline, without a check per pixel,
        // while a publish meanwhile makes a new one beside it.
        std::optional<published_lut::held> cone_lut;
        if (const auto* cone = dynamic_cast<const vexora*>(owner.get()))
            cone_lut = cone->held_lut();
        // Each part renders with its own copies of the component, the width and the images: a virtual call per
        // pixel makes the loop read them again every time.
        // A mask of ones (no selection) is not read: the blend takes the same 1 from a constant, and the render,
        // bound by memory on many cores, moves a third less.
        const auto render_rows = [w, component = owner.get(), cone_lut, source = source_image.get(),
                                  mask = mask_image.get(), result = result_image.get(), whole = whole_mask,
                                  read = source_due ? each_of<const lane_samples>(read_samples)
                                                    : std::vector<const lane_samples*>{},
                                  from_samples = source_due,
                                  each = each_of<lane_samples>(converted)](int64_t first, int64_t last) {
            const published_lut::held* lut = cone_lut ? &*cone_lut : nullptr;
            // A row of the source made from the samples, in this thread's cache.
            std::vector<float> made(from_samples ? size_t(w) * 4 : 0);
            for (int64_t y = first; y < last; ++y) {
                if (from_samples)
                    samples_into_row(read, w, y, made.data());
                const float* source_row = from_samples ? made.data() : float_row(*source, y);
                const auto* in_row = reinterpret_cast<const color4f*>(source_row);
                const auto* mask_row = reinterpret_cast<const color4f*>(mask->row(y));
                auto* out_row = reinterpret_cast<color4f*>(result->row(y));
                for (int64_t x = 0; x < w; ++x) {
                    // The pixel made opaque in a register and stored whole: four single-lane stores read back as
                    // one would stall every pixel.
                    lanes pixel;
                    std::memcpy(&pixel, &in_row[x], sizeof pixel);
                    pixel[0] = 1.0f;
                    color4f in, out;
                    std::memcpy(&in, &pixel, sizeof in);
                    std::memcpy(&out, &pixel, sizeof out);
                    if (lut != nullptr)
                        out = lut->lookup(in);
                    else
                        component->process_pixel(int(x), int(y), in, out);
                    const color4f m = whole ? color4f{1.0f, 1.0f, 1.0f, 1.0f} : mask_row[x];
                    out_row[x] = {in.a + (out.a - in.a) * 1.0f, in.r + (out.r - in.r) * m.r,
                                  in.g + (out.g - in.g) * m.g, in.b + (out.b - in.b) * m.b};
                }
                row_into_samples(each, source_row, float_row(*result, y), w, y);
            }
        };
        const int32_t total = int32_t(h / 8);
        int32_t done = 0;
        const auto progress = globals.record != nullptr ? globals.record->progressProc : nullptr;
        // The rows run on every core; the host hears of the rows done from this thread, in row order, as one pass
        // over the rows would tell it.
        int64_t told = 0;
        try {
            for_rows_in_parallel(0, h, render_rows, [&](int64_t up_to) {
                for (; told < up_to && !preview; ++told)
                    if (told % 8 == 0) {
                        if (progress != nullptr)
                            progress(done, total);
                        ++done;
                    }
            });
        } catch (...) {
            converted.clear(); // rows a failed render left out are not written
            throw;
        }
        zeros_due = false;
    }
    spares.clear(); // what this render did not take, the read and the render after it will not either
    if (view_open)
        on_message(framework_message(message_type::frame_rendered, invalid_id, source_image, result_image));
    else
        on_message(framework_message(message_type::frame_rendered, invalid_id));
    on_message(framework_message(message_type::render_end, invalid_id));
}

const std::shared_ptr<image>& ps_host_interface::source()
{
    if (source_due && source_image)
        samples_into_image(read_samples, *source_image);
    source_due = false;
    read_samples.clear();
    return source_image;
}

const std::shared_ptr<image>& ps_host_interface::result()
{
    converted.clear();
    if (zeros_due && result_image)
        clear_image(*result_image);
    zeros_due = false;
    return result_image;
}

const std::shared_ptr<image>& ps_host_interface::mask()
{
    if (ones_due && mask_image)
        fill_ones(*mask_image);
    ones_due = false;
    return mask_image;
}

bool ps_host_interface::write_pixels(filter_globals& globals)
{
    const std::optional<target_channels> target = target_of(globals);
    if (!target)
        return false;
    const auto& [ports, first, width, height] = *target;
    // Only a full-size read of this document can be written back.
    if (!result_image || !source_image || result_image->data == nullptr || result_image->width != width ||
        result_image->height != height)
        return false;
    if (!depths_supported(first))
        return false;
    // Every channel with a lane is converted before the first write (see image_into_samples); the component's
    // alpha is always 1, so transparency goes back as the document had it.
    std::vector<lane_samples> channels = std::move(converted);
    converted.clear();
    if (!converted_for(channels, first)) {
        channels = written_channels(*target, spares);
        image_into_samples(channels, *source(), *result());
    }
    auto next = channels.begin();
    for (const ReadChannelDesc* c = &first; c != nullptr; c = c->next) {
        if (stopped(globals))
            return true;
        bool writable = false;
        if (c->writePort == nullptr)
            return false;
        if (ports.CanWrite(c->writePort, &writable) != 0) {
            fail(globals, ps_error_host_insufficient);
            return false;
        }
        if (!writable)
            return false;
        if (lane_of(c->channelType) < 0) {
            fail(globals, ps_error_bad_channel);
            return false;
        }
        const PixelMemoryDesc desc = memory((next++)->samples.get(), width, c->depth);
        if (ports.WritePixelsToBaseLevel(c->writePort, &first.bounds, &desc) != 0) {
            fail(globals, ps_error_host_insufficient);
            return false;
        }
    }
    keep_blocks(channels, spares); // for the next Start's read and render
    return true;
}

} // namespace ov1
