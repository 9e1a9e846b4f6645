#pragma once

#include "after_effects/effect_api.h"
#include "framework/component.h"
#include "framework/host.h"
#include "windows/file_version.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace ov1 {

class preview_source;

/// The host object of every component the adapter makes: who the host is, which parameters the plug-in changed
/// itself (to be written back to the host's parameters), which are shown. Owned by its component.
class aex_host_interface final : public chost_v1 {
public:
    explicit aex_host_interface(std::shared_ptr<icomponent_v1> component);
    ~aex_host_interface() override;

    /// The host kind GLOBAL_SETUP found: 1 After Effects, 2 Premiere Pro, -1 another host.
    int get_host_type() override;
    /// "Adobe".
    std::string get_vendor() override;
    /// The host program's file name without its last extension.
    std::string get_name() override;
    /// The host program's version record, else 1.0.0.0.
    version_info get_version() override;
    /// 1 (German) when the locale's language is German, else 0.
    int get_language() override;
    bool get_main_window(void** out) override;
    /// True only while the editor dialog runs and found a colour-space transform on the host's current view.
    bool has_preview() override;
    /// Maps a colour seen on the host's view back to the working space: R, G, B become the lattice point (a
    /// multiple of 15/255 per channel) whose transformed colour is nearest (the first of equal ones). False, the
    /// colour untouched, without a dialog or its transformed lattice.
    bool find_nearest_color(color4f& colour) override;
    /// Converts an 8-bit or After Effects 16-bit image in place into the view's colour space through a host world
    /// (rows put back where they were read, bottom-up ones too). False, the image untouched, without a dialog or
    /// when the world cannot be made; false after the copy back when the transform fails.
    bool convert_image(image& picture) override;
    /// 0: the parameters' shown states; 3: the parameter goes into the pending set; 4: its shown state. Then the
    /// base's handling.
    void on_message(framework_message message) override;

    /// Removes and returns the smallest pending parameter index; -1 when none is pending.
    int next_changed_parameter();
    void set_preview_source(preview_source* source);
    /// Whether this instance's editor dialog runs (any thread): its host renders then leave the component alone.
    bool in_dialog() const { return source.load() != nullptr; }
    /// Whether the component's parameter `index` is shown (false outside the known parameters).
    bool is_visible(int index);
    int visibility_count();

private:
    std::mutex visibility_lock; // the parameters' shown states are written by messages from any thread
    std::vector<bool> visibility;
    std::set<int> pending;
    std::mutex pending_lock;
    std::atomic<preview_source*> source{nullptr};
};

/// The block each effect instance keeps in the host: this header, then the component's state.
struct aex_sequence_header {
    uint32_t magic; ///< 'aex1'
    uint32_t state_size;
    uint64_t instance_id;
};
static_assert(sizeof(aex_sequence_header) == 16);
inline constexpr uint32_t aex_sequence_magic = 0x61657831;

/// Process-wide: the host kind (GLOBAL_SETUP), the live components by instance id, and the mutex that lets one
/// render, frame set-up or state restore run at a time.
extern int host_kind;
extern std::mutex render_mutex;
/// A copy of the registered component with the header's id (it stays alive while held); empty for a null header
/// or an id that is not registered.
std::shared_ptr<icomponent_v1> find_instance(const aex_sequence_header* header);
/// Registers (or replaces) the component under `id`.
void register_instance(uint64_t id, std::shared_ptr<icomponent_v1> component);
bool is_registered(uint64_t id);
/// Removes and returns the entry with the lowest id; empty when there is none.
std::shared_ptr<icomponent_v1> take_first_instance();
/// The host's main window, asked of the host (platform data item 0) and kept.
void* get_host_main_window(PF_InData* in_data);

/// The host object of a component, when it is one of ours.
std::shared_ptr<aex_host_interface> aex_host_of(const std::shared_ptr<icomponent_v1>& component);

/// The host program's name as the host object reports it: the path's last part without its last extension
/// ("/opt/Host/AfterFX.exe" gives "AfterFX", "/usr/bin/host" gives "host"); empty for a path ending in "/".
std::string host_name_from_path(const std::string& path);
/// German (1) when the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty starts with "de", else 0.
int language_from_environment();

} // namespace ov1
