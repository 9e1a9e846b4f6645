/*
 * Connects a plug-in component to its After Effects host: it answers the component's questions
 * about the host and records the component's changes for the host side to collect. Messages from
 * the component arrive in on_message, which updates a list of enabled flags and a set of changed
 * parameter indices; is_visible and next_changed_parameter read these back under the same locks.
 * Colour work needs a preview source set beforehand and reports false without one. Separately, a
 * process-wide registry maps instance ids to shared components, so that sequence data need only
 * carry an id.
 */
#include "aex_host_interface.h"
#include "editor_dialog.h"

#include "framework/image.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <cstdlib>
#include <cstring>

namespace ov1 {

// Handed out unchanged by get_host_type; stays -1 until a host kind has been assigned.
int host_kind = -1;
std::mutex render_mutex;

namespace {

// Lookups run on render threads while set-ups insert: shared for reading, exclusive for changes.
std::shared_mutex registry_lock;
// Shares ownership, so a registered component lives at least until its entry is replaced or taken
// out.
std::map<uint64_t, std::shared_ptr<icomponent_v1>> instance_registry;

// Last window handle obtained by get_host_main_window; while it is null, get_main_window reports
// false.
void* host_main_window = nullptr;

// The defaults stand for whatever cannot be found out about the running program.
struct host_identity {
    std::string name = "Host";
    version_info version{1, 0, 0, 0};
};

// The program that loaded us does not change while we are loaded: read once.
const host_identity& identity()
{
    static const host_identity found = [] {
        host_identity id;
        char path[PATH_MAX + 1] = {};
        // readlink writes no terminating zero, so the string is built from the returned length.
        const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
        if (length > 0) {
            const std::string name = host_name_from_path(std::string(path, size_t(length)));
            if (!name.empty())
                id.name = name;
        }
        // A null file name gives a handle on the running program itself, through which a version
        // record it exports can be looked up. The signature is checked before the numbers are
        // used. Each 32-bit half packs two parts: a file_version_ms of 0x00180002 gives 24 and 2.
        if (void* program = dlopen(nullptr, RTLD_LAZY)) {
            const auto* record = static_cast<const host_file_version_record*>(dlsym(program, host_file_version_symbol));
            if (record != nullptr && record->signature == host_file_version_signature)
                id.version = {record->file_version_ms >> 16, record->file_version_ms & 0xFFFF,
                              record->file_version_ls >> 16, record->file_version_ls & 0xFFFF};
            dlclose(program);
        }
        return id;
    }();
    return found;
}

// Messages name a parameter by id while the host side works with positions; -1 means that no
// parameter has this id.
int index_of_id(icomponent_v1& component, uint32_t id)
{
    const int count = component.get_parameter_count();
    for (int i = 0; i < count; ++i)
        if (auto parameter = component.get_parameter(i); parameter && parameter->get_id() == id)
            return i;
    return -1;
}

} // namespace

std::string host_name_from_path(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes, and a leading dot is kept: "/opt/app/Host.v2.exe" gives
    // "Host.v2", ".host" stays ".host".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

int language_from_environment()
{
    // The first variable that is set and not empty decides alone: LC_ALL "en_US" with LANG "de_DE"
    // gives English.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return std::strncmp(value, "de", 2) == 0 ? language_german : language_english;
    return language_english;
}

aex_host_interface::aex_host_interface(std::shared_ptr<icomponent_v1> component) : chost_v1(component)
{
    // Forces the one-time lookup now, so later name and version queries only read the stored
    // result.
    identity();
}

aex_host_interface::~aex_host_interface() = default;

int aex_host_interface::get_host_type()
{
    return host_kind;
}

std::string aex_host_interface::get_vendor()
{
    return "Adobe";
}

std::string aex_host_interface::get_name()
{
    return identity().name;
}

version_info aex_host_interface::get_version()
{
    return identity().version;
}

int aex_host_interface::get_language()
{
    return language_from_environment();
}

bool aex_host_interface::get_main_window(void** out)
{
    if (out == nullptr || host_main_window == nullptr)
        return false;
    *out = host_main_window;
    return true;
}

bool aex_host_interface::has_preview()
{
    const preview_source* preview = source.load();
    return preview != nullptr && preview->has_view_transform;
}

bool aex_host_interface::find_nearest_color(color4f& colour)
{
    const preview_source* preview = source.load();
    if (preview == nullptr || preview->transformed_lattice == nullptr)
        return false;
    const PF_PixelFloat* lattice = preview->transformed_lattice;
    // Squared distance is enough for finding the minimum. The strict comparison below keeps the
    // lowest index on a tie.
    float best = std::numeric_limits<float>::max();
    int winner = 0;
    for (int i = 0; i < lattice_points; ++i) {
        const float dg = colour.g - lattice[i].green, dr = colour.r - lattice[i].red, db = colour.b - lattice[i].blue;
        const float distance = dg * dg + dr * dr + db * db;
        if (distance < best) {
            best = distance;
            winner = i;
        }
    }
    // The answer is derived from the winner's index, not from its stored colour. The index is a
    // three-digit number in base lattice_levels, with red as the highest digit and blue as the
    // lowest; each digit stands for 15/255, so a red digit of 2 gives 30/255.
    const float step = 1.0f / 255.0f;
    colour.r = float(15 * (winner / (lattice_levels * lattice_levels))) * step;
    colour.g = float(15 * (winner / lattice_levels % lattice_levels)) * step;
    colour.b = float(15 * (winner % lattice_levels)) * step;
    return true;
}

bool aex_host_interface::convert_image(image& picture)
{
    preview_source* preview = source.load();
    // The world is created with 32-bit dimensions, so larger pictures are refused before the
    // casts.
    if (preview == nullptr || picture.data == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.width > INT32_MAX || picture.height > INT32_MAX)
        return false;
    const auto* worlds = preview->suites.try_get<AEGP_WorldSuite3>(kAEGPWorldSuite, 3);
    const auto* colours = preview->suites.try_get<PF_ColorSettingsSuite3>(kPFColorSettingsSuite, 3);
    if (worlds == nullptr || colours == nullptr)
        return false;
    // Every other format is handled as 8 bits per channel.
    const bool deep = picture.format == image_format_argb16_ae;
    AEGP_WorldH world = nullptr;
    if (worlds->AEGP_New(0, deep ? AEGP_WorldType_16 : AEGP_WorldType_8, int32_t(picture.width),
                         int32_t(picture.height), &world) != PF_Err_NONE ||
        world == nullptr)
        return false;
    uint64_t world_row = 0;
    uint8_t* pixels = nullptr;
    PF_Err got = worlds->AEGP_GetRowBytes(world, &world_row);
    if (got == PF_Err_NONE) {
        if (deep) {
            PF_Pixel16* p16 = nullptr;
            got = worlds->AEGP_GetBaseAddr16(world, &p16);
            pixels = reinterpret_cast<uint8_t*>(p16);
        } else {
            PF_Pixel8* p8 = nullptr;
            got = worlds->AEGP_GetBaseAddr8(world, &p8);
            pixels = reinterpret_cast<uint8_t*>(p8);
        }
    }
    // From here on the world exists, so each way out has to dispose of it.
    if (got != PF_Err_NONE || pixels == nullptr) {
        worlds->AEGP_Dispose(world);
        return false;
    }
    // The two row strides may differ, so the shorter one limits the copy: 4096 against 4000 copies
    // 4000 bytes. A negative stride counts as 0 rather than becoming a huge unsigned size.
    const size_t row_copy = size_t(std::min<uint64_t>(world_row, uint64_t(std::max<int64_t>(picture.row_bytes, 0))));
    for (int64_t y = 0; y < picture.height; ++y)
        std::memcpy(pixels + uint64_t(y) * world_row, picture.row(y), row_copy);
    // Source and destination are the same world, so the conversion happens in place.
    const PF_Err transformed = colours->PF_XformWorkingToViewColorSpace(preview->view, world, world);
    for (int64_t y = 0; y < picture.height; ++y)
        std::memcpy(picture.row(y), pixels + uint64_t(y) * world_row, row_copy);
    worlds->AEGP_Dispose(world);
    return transformed == PF_Err_NONE;
}

void aex_host_interface::on_message(framework_message message)
{
    switch (message.type) {
    case message_type::attached:
        if (auto owner = component.lock()) {
            const int count = owner->get_parameter_count();
            std::vector<bool> shown(size_t(std::max(count, 0)));
            for (int i = 0; i < count; ++i)
                if (auto parameter = owner->get_parameter(i))
                    shown[size_t(i)] = parameter->is_enabled();
            // The flags are gathered before the lock is taken, so it is held only for the move and
            // not during calls into the component.
            std::lock_guard hold(visibility_lock);
            visibility = std::move(shown);
        }
        break;
    case message_type::value_changed_in_plugin:
        if (auto owner = component.lock()) {
            const int index = index_of_id(*owner, message.value);
            if (index >= 0) {
                std::lock_guard hold(pending_lock);
                pending.insert(index);
            }
        }
        break;
    case message_type::enabled_changed:
        if (auto owner = component.lock()) {
            const int index = index_of_id(*owner, message.value);
            if (index >= 0) {
                const bool enabled = owner->get_parameter(index)->is_enabled();
                std::lock_guard hold(visibility_lock);
                if (size_t(index) < visibility.size())
                    visibility[size_t(index)] = enabled;
            }
        }
        break;
    default:
        break;
    }
    // The base class receives every message, handled above or not; the move comes last because the
    // cases still read the message.
    chost_v1::on_message(std::move(message));
}

// Takes out one index per call, so a caller drains the changes by repeating until -1.
int aex_host_interface::next_changed_parameter()
{
    std::lock_guard hold(pending_lock);
    if (pending.empty())
        return -1;
    const int first = *pending.begin();
    pending.erase(pending.begin());
    return first;
}

// Only the pointer is kept, so the preview must outlive its use here; null switches the colour
// functions off.
void aex_host_interface::set_preview_source(preview_source* preview)
{
    source.store(preview);
}

bool aex_host_interface::is_visible(int index)
{
    std::lock_guard hold(visibility_lock);
    return index >= 0 && size_t(index) < visibility.size() && visibility[size_t(index)];
}

int aex_host_interface::visibility_count()
{
    std::lock_guard hold(visibility_lock);
    return int(visibility.size());
}

// The returned pointer shares ownership, so the component stays valid after the lock is released,
// even if another thread removes the entry.
std::shared_ptr<icomponent_v1> find_instance(const aex_sequence_header* header)
{
    if (header == nullptr)
        return {};
    std::shared_lock hold(registry_lock);
    const auto found = instance_registry.find(header->instance_id);
    return found == instance_registry.end() ? nullptr : found->second;
}

void register_instance(uint64_t id, std::shared_ptr<icomponent_v1> component)
{
    std::unique_lock hold(registry_lock);
    // A component replaced is released with `component`, after the lock.
    std::swap(instance_registry[id], component);
}

bool is_registered(uint64_t id)
{
    std::shared_lock hold(registry_lock);
    return instance_registry.count(id) != 0;
}

// Goes by lowest id; repeated calls empty the registry, and the component is released by the
// caller, outside the lock.
std::shared_ptr<icomponent_v1> take_first_instance()
{
    std::unique_lock hold(registry_lock);
    if (instance_registry.empty())
        return {};
    auto first = std::move(instance_registry.begin()->second);
    instance_registry.erase(instance_registry.begin());
    return first;
}

void* get_host_main_window(PF_InData* in_data)
{
    // Starts from the last known handle, so a host that supplies none leaves it in force.
    void* window = host_main_window;
    if (in_data != nullptr && in_data->utils != nullptr && in_data->utils->get_platform_data != nullptr)
        in_data->utils->get_platform_data(in_data->effect_ref, PF_PlatData_MAIN_WND, &window);
    host_main_window = window;
    return window;
}

// Empty also when the component's host is of another class.
std::shared_ptr<aex_host_interface> aex_host_of(const std::shared_ptr<icomponent_v1>& component)
{
    return component ? std::dynamic_pointer_cast<aex_host_interface>(component->get_host()) : nullptr;
}

} // namespace ov1
