/*
 * Answers the component's questions about its host and converts colours through Photoshop's
 * ColorSpace suite. The answers rest on process-wide values that belong to the filter call in
 * progress, so the window and the document's mode are looked up afresh on each request. Change
 * notices and update requests raise a counter, while a restored snapshot sets a cancel flag that
 * is read once and cleared. Both are plain members without locking, which is why the object stays
 * on one thread.
 */
#include "ps_host_interface.h"

#include "suite.h"
#include "windows/shell.h"

#include <cstring>
#include <limits>
#include <vector>

namespace ov1 {

namespace {

constexpr float unit = 0.003921569f; // 1/255 as the conversions take it
// Levels lie 15 apart, so 18 of them span 0 to 255 exactly (15 * 17 = 255). The lattice member is
// sized for 18 cubed, 5832 entries, and must change along with this.
constexpr int lattice_levels = 18;

// A float channel as the work row's byte: truncated, then its low byte (no clamping).
uint8_t to_byte(float v)
{
    // Written as a negated range test so that NaN also gives 0. Within the range, 300 wraps to 44
    // and -1 to 255.
    if (!(v > -2147483904.0f && v < 2147483648.0f))
        return 0;
    return uint8_t(int32_t(v));
}

} // namespace

// The component owns this object, so a weak pointer back to it avoids a cycle that would keep both
// alive.
ps_host_interface::ps_host_interface(std::weak_ptr<icomponent_v1> component) : chost_v1(std::move(component)) {}

ps_host_interface::~ps_host_interface()
{
    // The images go first, before the sample blocks, which are destroyed with the other members
    // afterwards. An image someone else still shares lives on.
    mask_image.reset();
    result_image.reset();
    source_image.reset();
}

bool ps_host_interface::query_interface(const std::string& name, void** out)
{
    if (out == nullptr)
        return false;
    // The pointer handed out is a ps_host_interface, so a caller must cast it back to exactly that
    // type. It carries no reference and does not prolong the object's life.
    if (hash_id(name) == ps_host_interface_id) {
        *out = this;
        return true;
    }
    *out = nullptr;
    return false;
}

int ps_host_interface::get_host_type()
{
    return host_type_photoshop;
}

std::string ps_host_interface::get_vendor()
{
    return "Orvane";
}

std::string ps_host_interface::get_name()
{
    return "ps";
}

version_info ps_host_interface::get_version()
{
    return host_version;
}

int ps_host_interface::get_language()
{
    switch (windows_shell::thread_primary_language()) {
    case windows_shell::primary_language_german:
        return language_german;
    case windows_shell::primary_language_english:
        return language_english;
    default:
        return chost_v1::get_language();
    }
}

bool ps_host_interface::get_main_window(void** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    // Only the record of the call in progress: after a call the host may have freed it.
    if (current_globals == nullptr || current_globals->record == nullptr ||
        current_globals->record->platformData == nullptr)
        return false;
    *out = current_globals->record->platformData->hwnd;
    return true;
}

bool ps_host_interface::has_preview()
{
    return true;
}

// Converts each lattice colour to the monitor's space, picks the entry with the smallest squared
// distance to the input and returns that entry's document-space colour. Alpha plays no part and is
// left alone.
bool ps_host_interface::find_nearest_color(color4f& colour)
{
    acquired_suite<PSColorSpaceSuite1> colour_suite(basic_suite, kPSColorSpaceSuite, 1);
    if (!colour_suite)
        return false;
    lattice.fill(color4f{});
    size_t n = 0;
    for (int r = 0; r < lattice_levels; ++r)
        for (int g = 0; g < lattice_levels; ++g)
            for (int b = 0; b < lattice_levels; ++b, ++n) {
                const uint8_t in[4] = {0, uint8_t(15 * r), uint8_t(15 * g), uint8_t(15 * b)};
                uint8_t monitor[4] = {};
                // A failed conversion leaves the entry at its default colour, which still takes
                // part in the search.
                if (colour_suite->ConvertToMonitorRGB(colour_space, in, monitor, 1) == 0)
                    lattice[n] = {0.0f, float(monitor[1]) * unit, float(monitor[2]) * unit, float(monitor[3]) * unit};
            }
    float best = std::numeric_limits<float>::max();
    size_t best_index = 0;
    for (size_t i = 0; i < lattice.size(); ++i) {
        const float dr = colour.r - lattice[i].r, dg = colour.g - lattice[i].g, db = colour.b - lattice[i].b;
        const float d = dr * dr + dg * dg + db * db;
        // The strict comparison gives a tie to the lowest index. With a NaN in the input no entry
        // wins, and index 0, black, is returned.
        if (d < best) {
            best = d;
            best_index = i;
        }
    }
    // Undoes the loop order, where blue runs fastest: index 5000 gives r 15, g 7 and b 14, hence
    // the levels 225, 105 and 210.
    const int r = int(best_index) / (lattice_levels * lattice_levels),
              g = int(best_index) / lattice_levels % lattice_levels, b = int(best_index) % lattice_levels;
    colour.r = float(15 * r) * unit;
    colour.g = float(15 * g) * unit;
    colour.b = float(15 * b) * unit;
    return true;
}

bool ps_host_interface::convert_image(image& picture)
{
    if (picture.format != image_format_argb_float || picture.data == nullptr)
        return false;
    acquired_suite<PSColorSpaceSuite1> colour_suite(basic_suite, kPSColorSpaceSuite, 1);
    if (!colour_suite)
        return false;
    const int32_t image_mode = current_globals != nullptr && current_globals->document != nullptr
                                   ? current_globals->document->imageMode
                                   : plugInModeRGBColor;
    const int16_t space = image_mode_colour_space(image_mode);
    // The count is 16-bit: a longer row goes in parts.
    constexpr int64_t part = std::numeric_limits<uint16_t>::max();
    // One buffer pair serves every part, sized for the longest: a row of 70,000 pixels goes as
    // 65,535 and then 4,465.
    std::vector<uint8_t> work(size_t(std::min(picture.width, part) * 4)), monitor(work.size());
    for (int64_t y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<float*>(picture.row(y));
        for (int64_t start = 0; start < picture.width; start += part) {
            const int64_t count = std::min(part, picture.width - start);
            float* pixels = row + start * 4;
            // All four lanes, alpha included, pass through 8 bits, so precision is lost: 0.5
            // becomes 127 and, if the suite leaves it unchanged, returns as about 0.498.
            for (int64_t i = 0; i < count * 4; ++i)
                work[size_t(i)] = to_byte(pixels[i] * 255.0f);
            // A part the suite refuses keeps its original floats, and the remaining parts are
            // still converted.
            if (colour_suite->ConvertToMonitorRGB(space, work.data(), monitor.data(), uint16_t(count)) != 0)
                continue;
            for (int64_t i = 0; i < count * 4; ++i)
                pixels[i] = float(monitor[size_t(i)]) * unit;
        }
    }
    return true;
}

bool ps_host_interface::request_update()
{
    // Counted before the message goes out, so whoever handles it already finds a render due.
    ++change_counter;
    return chost_v1::request_update();
}

void ps_host_interface::on_message(framework_message message)
{
    // The type is examined before the message is moved into the base call.
    if (message.type == message_type::value_changed_by_host || message.type == message_type::value_changed_in_plugin)
        ++change_counter;
    else if (message.type == message_type::snapshot_restored)
        cancelled = true;
    chost_v1::on_message(std::move(message));
}

bool ps_host_interface::take_cancel_request()
{
    const bool was = cancelled;
    cancelled = false;
    return was;
}

} // namespace ov1
