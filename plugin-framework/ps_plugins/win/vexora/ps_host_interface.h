#pragma once

#include "filter_entry.h"
#include "framework/color4f.h"
#include "framework/fresh_memory.h"
#include "framework/host.h"
#include "framework/image.h"
#include "framework/window_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov1 {

/// A channel's samples, width × height at `depth`, and the image lane they belong to (0 transparency, 1..3
/// red, green, blue).
struct lane_samples {
    fresh_block samples;
    int32_t depth;
    int lane;
};

/// The filter's host object: who the host is, whether a render is due, the editor's cancel request, and the
/// three images of the pixel path (document, rendered, selection weights). One per process, made by
/// get_component and owned by the component; used on the host's main thread only.
class ps_host_interface : public chost_v1 {
public:
    explicit ps_host_interface(std::weak_ptr<icomponent_v1> component);
    ~ps_host_interface() override;

    /// True and this object for "ps_host_interface"; otherwise false and a null pointer.
    bool query_interface(const std::string& name, void** out) override;
    /// 5.
    int get_host_type() override;
    /// "Orvane".
    std::string get_vendor() override;
    /// "ps".
    std::string get_name() override;
    /// host_version.
    version_info get_version() override;
    /// The thread locale's primary language: German 1, English 0, any other the base's answer.
    int get_language() override;
    /// The window of the filter call in progress (platform data); false and null outside a call or without one.
    bool get_main_window(void** out) override;
    /// True.
    bool has_preview() override;
    /// The document colour whose monitor rendition is nearest to `colour` (an 18-level lattice); false,
    /// untouched, without the ColorSpace suite.
    bool find_nearest_color(color4f& colour) override;
    /// Converts a float ARGB image in place from the document's colour space to the monitor's, row by row;
    /// false, untouched, without the ColorSpace suite or for another format.
    bool convert_image(image& picture) override;
    /// Counts a change, then posts message 8.
    bool request_update() override;
    /// 2 and 3 count a change; 9 sets the cancel request; then the base's handling.
    void on_message(framework_message message) override;

    /// Reads the document's target channels and selection into the three images, the longer side capped at
    /// 1,400 pixels for a preview. False when it stopped early (with a code in the globals' result where the
    /// host failed).
    bool read_pixels(filter_globals& globals, bool preview);
    /// Writes the rendered image back into the document's target channels; false when it stopped early. The
    /// samples the last render of the whole document converted as it went are written when they are still those
    /// of the result image.
    bool write_pixels(filter_globals& globals);
    /// Runs every pixel through the component and blends it with the selection, when a change is counted. A
    /// render of the whole document with the editor closed also converts each row for the document's target
    /// channels, for write_pixels.
    void render(filter_globals& globals, bool preview);
    /// Returns the cancel request and clears it.
    bool take_cancel_request();

    /// The images of the last read (empty before the first). Each is written out here when a read left it due
    /// (the source from the channels read, the result zero, the mask ones); a caller may change the result, so the
    /// samples a render converted from it for write_pixels go.
    const std::shared_ptr<image>& source();
    const std::shared_ptr<image>& result();
    const std::shared_ptr<image>& mask();
    int32_t changes() const { return change_counter; }

private:
    std::shared_ptr<image> source_image;
    std::shared_ptr<image> result_image;
    std::shared_ptr<image> mask_image;
    std::array<color4f, 18 * 18 * 18> lattice{};
    int16_t colour_space = plugIncolorServicesRGBSpace;
    int32_t change_counter = 0;
    bool cancelled = false;
    std::vector<lane_samples> read_samples; ///< the channels of the last read, while the source is due
    std::vector<lane_samples> converted; ///< the result in the target channels' samples, from the render
    std::vector<fresh_block> spares;     ///< sample blocks of the last Start, for the next read and render
    bool source_due = false; ///< the source image is not yet made from read_samples
    bool zeros_due = false; ///< the result is zero but its storage not yet cleared (a render writes it whole)
    bool ones_due = false;  ///< the mask is 1 everywhere but its storage not yet filled
    bool whole_mask = false; ///< the mask holds 1 everywhere (no selection): the render need not read it
};

/// A new zero-filled image of width × height pixels of `format` (0..3), rows packed, top row first; any other
/// format gives an image without storage and row bytes 0. Throws std::bad_alloc when memory runs out.
std::shared_ptr<image> make_image(int64_t width, int64_t height, uint32_t format);

/// The image size a read takes for a document of width × height: the document's, or for a preview with a side
/// above 1,400 that side 1,400 and the other in proportion (truncated, at least 1).
view_size read_size(int32_t width, int32_t height, bool preview);

/// Pixel conversions of the path, single precision as pinned.
float sample_to_float(uint32_t sample, int32_t depth);
uint32_t float_to_sample(float value, int32_t depth);

} // namespace ov1
