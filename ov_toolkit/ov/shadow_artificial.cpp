/*
 * Builds a shadow from the alpha bytes of a four-byte image and writes it back into the same
 * image. Alpha is copied into a one-byte plane, and a row-shifted copy of that plane becomes the
 * mask. Two pool tasks then work at the same time, one widening and softening the mask, the other
 * blurring and scaling the shadow. The planes are combined and applied to the pixels only after
 * both tasks have ended, so a failure in either task leaves the image as it was. The two entry
 * points differ in their kernel set and in the pool they own.
 */
#include "ov/shadow_artificial.h"

#include "ov/blur_box.h"
#include "ov/image_threaded_process.h"
#include "ov/timer.h"
#include "ov/window_kernels.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace ov {

namespace {

using plane = image_unified<image_simple<1>>;

// The instruction-set-specific steps of run_shadow. Lengths count pixels, so apply gets four bytes
// in its first buffer for each byte in its second.
struct shadow_kernels {
    void (*strength)(uint8_t*, int64_t, float);
    void (*combine)(uint8_t*, const uint8_t*, int64_t);
    void (*apply)(uint8_t*, const uint8_t*, int64_t);
};

// Products are limited before they become integers: a fraction of any size (or NaN) must not make the
// conversion undefined. A radius above L or an offset beyond the height changes nothing more that matters.
int radius_of(int length, float fraction)
{
    // The negated test catches NaN as well as zero and negative products. With length 100, a
    // fraction of 0.125 gives 12.5 and so radius 12, while 3.0 is capped at 100.
    const float product = float(length) * fraction;
    if (!(product > 0.0f))
        return 0;
    return product >= float(length) ? length : int(product);
}

int offset_of(int length, int height, float fraction)
{
    // NaN is the one value that differs from itself. It has to be caught here because both range
    // tests below are false for it and it would reach the conversion.
    const float product = float(length) * fraction;
    if (product != product)
        return 0;
    if (product >= float(height))
        return height;
    if (product <= -float(height))
        return -height;
    return int(product);
}

int checkpoint_bytes(int64_t bytes)
{
    // Sizes are computed in 64 bits and capped here: area * 12 already exceeds INT_MAX at
    // 178,956,971 pixels.
    return bytes > INT_MAX ? INT_MAX : int(bytes);
}

void run_shadow(image_access<pixel_argb> image, float strength, float shadow_blur, float mask_blur, float mask_offset,
                float mask_spread, const shadow_kernels& kernels, thread_pool<void>& pool)
{
    const int w = image.width;
    const int h = image.height;
    // Written as a negation so that a NaN strength also returns here.
    if (!(strength > 0.0f) || w <= 0 || h <= 0 || image.data == nullptr)
        return;
    // From 255 on every non-zero byte saturates, so a larger strength (infinity included) gives the same bytes.
    strength = std::min(strength, 255.0f);
    const int length = std::max(w, h);
    const int64_t area = int64_t(w) * h;
    timer total("shadow_artificial", true, uint64_t(area) * 4);

    plane shadow(w, h, false);
    // This pointer, like m below, is fetched once and used again after the blurs, so each plane
    // must keep its buffer in place. Indexing by y * w also relies on rows without padding.
    uint8_t* const s = reinterpret_cast<uint8_t*>(shadow.data);
    total.checkpoint("alloc", 0);

    const QRect all(0, 0, w, h);
    pixel_argb* const pixels = image.data;
    // Counted in pixels, not bytes: width 100 with a row gap of 4 puts row 2 at pixel 208.
    const int64_t pitch = int64_t(w) + image.row_gap;
    image_threaded_process<image_simple<1>, 0>(shadow, all, [=](plane&, const QRect& band) {
        for (int64_t y = band.top(); y <= band.bottom(); ++y)
            for (int64_t x = 0; x < w; ++x)
                s[y * w + x] = pixels[y * pitch + x].a;
    });
    total.checkpoint("copy alpha to create shadow image", checkpoint_bytes(area * 4));

    const int offset = offset_of(length, h, mask_offset);
    // The mask has to be copied before the tasks start, because the shadow task overwrites s in
    // place.
    plane mask(w, h, false);
    uint8_t* const m = reinterpret_cast<uint8_t*>(mask.data);
    for (int64_t y = 0; y < h; ++y) {
        // With h = 10 and offset 2, row 0 takes row 2 and rows 8 and 9 become 0, as their source
        // lies outside the plane.
        const int64_t from = y + offset;
        if (from >= 0 && from < h)
            std::memcpy(m + y * w, s + from * w, size_t(w));
        else
            std::memset(m + y * w, 0, size_t(w));
    }
    total.checkpoint("copy shifted mask", checkpoint_bytes(area * 4));

    // The two tasks run at once on this variant's own workers; each box blur counts its own bands, so their
    // striped calls may overlap. Completion and the first failure are counted for this call alone.
    auto call = std::make_shared<detail::stripe_call>();
    // Locals are captured by reference, so run_shadow may not leave before both tasks are done.
    // The call object is held by value and therefore lives as long as its last user.
    const auto mask_task = [&, call](thread&) {
        try {
            timer sub("artificial shadow sub timer mask", true, uint64_t(area) * 4);
            const int spread = radius_of(length, mask_spread);
            if (spread > 0)
                blur_box_bpp1(mask, spread, true, false);
            sub.checkpoint("blur mask rows only", checkpoint_bytes(area * 2));
            // Any trace the sideways blur left, even a 1, becomes 255, which turns the faint
            // fringe into a full-strength wider shape. With a spread of 0 this still makes partly
            // transparent pixels solid.
            for (int64_t i = 0; i < area; ++i)
                m[i] = m[i] != 0 ? 255 : 0;
            sub.checkpoint("mask threshold", checkpoint_bytes(area));
            const int soften = radius_of(length, mask_blur);
            // Three box blurs in a row come close to a Gaussian falloff.
            if (soften > 0)
                for (int i = 0; i < 3; ++i)
                    blur_box_bpp1(mask, soften, true, true);
            sub.checkpoint("blur mask", checkpoint_bytes(area * 12));
        } catch (...) {
            call->keep(std::current_exception());
        }
        // Reached after success and after a caught exception alike; a task that skipped it would
        // leave wait() blocked.
        call->band_done();
    };
    const auto shadow_task = [&, call](thread&) {
        try {
            timer sub("artificial shadow sub timer shadow", true, uint64_t(area) * 4);
            const int blur = radius_of(length, shadow_blur);
            if (blur > 0)
                for (int i = 0; i < 2; ++i)
                    blur_box_bpp1(shadow, blur, true, true);
            sub.checkpoint("blur shadow", checkpoint_bytes(area * 8));
            image_threaded_process<image_simple<1>, 0>(shadow, all, [=](plane&, const QRect& band) {
                kernels.strength(s + int64_t(band.top()) * w, int64_t(band.height()) * w, strength);
            });
            sub.checkpoint("shadow strength", checkpoint_bytes(area));
            // The third pass comes after the scaling so that it also smooths the hard edges left
            // where bytes saturated at 255.
            if (blur > 0)
                blur_box_bpp1(shadow, blur, true, true);
            sub.checkpoint("blur shadow", checkpoint_bytes(area * 4));
        } catch (...) {
            call->keep(std::current_exception());
        }
        call->band_done();
    };
    // Set before queuing, since a worker may finish and count down before add_all returns.
    call->pending = 2;
    // Both tasks or neither are queued.
    pool.add_all({mask_task, shadow_task});
    // Waiting comes before rethrowing: unwinding earlier would destroy the planes while the other
    // task still uses them.
    call->wait();
    call->rethrow();
    total.checkpoint("blur shadow and mask", 0);

    image_threaded_process<image_simple<1>, 0>(shadow, all, [=](plane&, const QRect& band) {
        const int64_t first = int64_t(band.top()) * w;
        kernels.combine(s + first, m + first, int64_t(band.height()) * w);
    });
    total.checkpoint("combine shadow image with the mask", checkpoint_bytes(area * 2));

    image_threaded_process<image_simple<1>, 0>(shadow, all, [=](plane&, const QRect& band) {
        uint8_t* const first = reinterpret_cast<uint8_t*>(pixels + int64_t(band.top()) * pitch);
        // Without a gap the band is one contiguous run and needs a single kernel call. Otherwise
        // each row is handled alone, so the pixels between rows are not written.
        if (pitch == w) {
            kernels.apply(first, s + int64_t(band.top()) * w, int64_t(band.height()) * w);
            return;
        }
        for (int64_t y = band.top(); y <= band.bottom(); ++y)
            kernels.apply(reinterpret_cast<uint8_t*>(pixels + y * pitch), s + y * w, w);
    });
    total.checkpoint("apply shadow to image", checkpoint_bytes(area * 4));
}

} // namespace

void shadow_artificial_sse2(image_access<pixel_argb> image, float strength, float shadow_blur, float mask_blur,
                            float mask_offset, float mask_spread)
{
    // Created on the first call and shared by later calls of this variant; two workers let the
    // mask and shadow tasks run side by side.
    static thread_pool<void> pool(2);
    static const shadow_kernels kernels{shadow_strength_sse2, shadow_combine_sse2, shadow_apply_sse2};
    run_shadow(image, strength, shadow_blur, mask_blur, mask_offset, mask_spread, kernels, pool);
}

void shadow_artificial_avx2(image_access<pixel_argb> image, float strength, float shadow_blur, float mask_blur,
                            float mask_offset, float mask_spread)
{
    static thread_pool<void> pool(2);
    static const shadow_kernels kernels{shadow_strength_avx2, shadow_combine_avx2, shadow_apply_avx2};
    run_shadow(image, strength, shadow_blur, mask_blur, mask_offset, mask_spread, kernels, pool);
}

} // namespace ov
