#pragma once

// A simulated host of the effect API: loads an effect module as the hosts do (dlopen, the entry point named in
// the module's PiPL), serves the suites by name and version, keeps handles and worlds, iterates over pixels on
// several threads, records what the module defines and writes, checks that every acquire, lock and new is
// undone, and injects faults. Drives Vexora.aex in tests, benchmarks and the ae_host program.

#include "after_effects/effect_api.h"
#include "windows/file_version.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ae_host {

/// An image the host owns: 8- or 16-bit ARGB, rows of `rowbytes`.
struct frame {
    std::vector<uint8_t> pixels;
    PF_LayerDef layer{};

    frame(int width, int height, bool deep);
    frame(const frame& other);
    frame& operator=(const frame& other);
    bool deep() const { return (layer.world_flags & PF_WorldFlag_DEEP) != 0; }
    PF_Pixel8& at8(int x, int y);
    PF_Pixel16& at16(int x, int y);
    bool operator==(const frame& other) const;
};

/// The PiPL's properties the host reads, from the module's exported bytes.
struct pipl_info {
    bool valid = false;
    std::string kind, name, category, match_name, entry_point;
    uint32_t version = 0, out_flags = 0, out_flags2 = 0;
};
/// Reads a PiPL of `size` bytes; invalid when the list is damaged (pipl::read_properties) or names no entry point.
pipl_info read_pipl(const unsigned char* bytes, size_t size);

/// One effect instance: its sequence data and its parameters (0: the input layer).
struct instance {
    instance() = default;
    /// A copy with its own parameters (another frame's values) and the same sequence data.
    instance(const instance& other) : sequence_data(other.sequence_data), params(other.params) { point(); }
    instance& operator=(const instance& other)
    {
        sequence_data = other.sequence_data;
        params = other.params;
        point();
        return *this;
    }
    void point()
    {
        pointers.clear();
        for (PF_ParamDef& p : params)
            pointers.push_back(&p);
    }

    PF_Handle sequence_data = nullptr;
    std::vector<PF_ParamDef> params;
    std::vector<PF_ParamDef*> pointers;
    /// The index of a parameter by its name; -1 when none has it.
    int index_of(const std::string& name) const;
    PF_ParamDef& param(const std::string& name);
};

struct stream_write {
    int parameter; ///< host index
    AEGP_StreamValue2 value;
};
struct stream_flag {
    int parameter;
    int32_t flag;
    bool undoable, set;
};
struct ui_update {
    int parameter;
    uint32_t ui_flags;
};

/// Faults the host can be told to make.
struct fault_plan {
    bool handle_allocation_fails = false;
    int null_locks = 0; ///< the next this many locks give a null address
    bool handle_resize_fails = false;
    int add_param_fails_at = -1; ///< the index of the add that fails
    PF_Err add_param_error = 0;
    PF_Err iterate_error = 0;
    PF_Err set_stream_value_error = 0;
    bool effect_for_effect_fails = false;
    bool no_effect_for_effect = false; ///< the PF Interface suite's call is null
    bool stream_by_index_fails = false;
    bool no_active_item = false;        ///< the Item Suite finds no active item
    bool view_transform_fails = false;  ///< the colour transform answers an error
    bool layer_render_fails = false;    ///< rendering the upstream frame fails
    int world_new_fails = 0;            ///< the next this many AEGP_New calls fail
    bool checkout_fails = false;        ///< checkout_param answers an error
};

class simulated_host {
public:
    /// A host of the given kind ('FXTC', 'PrMr' or any other code) for the module at `module_path`; one host at a
    /// time per process.
    explicit simulated_host(std::string module_path, uint32_t appl_id = PF_APPL_ID_AFTER_EFFECTS);
    ~simulated_host();
    simulated_host(const simulated_host&) = delete;
    simulated_host& operator=(const simulated_host&) = delete;

    /// Loads the module (RTLD_LOCAL) and finds its entry point through the PiPL; false with `error` set, and
    /// `wrong_kind` too when the PiPL names another kind of module than an effect ('eFKT').
    bool load();
    /// Closes the module; true when it is gone from the process afterwards.
    bool unload();
    const pipl_info& pipl() const { return properties; }
    std::string error;
    bool wrong_kind = false;
    static constexpr const char* effect_kind = "eFKT";

    uint32_t appl_id;
    int threads = 1;           ///< threads of each iterate
    fault_plan faults;
    /// The host program's version as plug-ins read it.
    static void set_program_version(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    /// Suites the host does not give (name, version).
    std::set<std::pair<std::string, int32_t>> missing_suites;

    // ---- commands ----
    /// Sends one command. `out` receives the call's out_data (optional). For the sequence commands the instance
    /// takes the sequence data the module hands back.
    PF_Err send(PF_Cmd cmd, instance* target = nullptr, PF_LayerDef* output = nullptr, void* extra = nullptr,
                PF_OutData* out = nullptr);
    PF_Err global_setup(PF_OutData* out = nullptr) { return send(PF_Cmd_GLOBAL_SETUP, nullptr, nullptr, nullptr, out); }
    PF_Err global_setdown() { return send(PF_Cmd_GLOBAL_SETDOWN); }
    PF_Err params_setup(PF_OutData* out = nullptr) { return send(PF_Cmd_PARAMS_SETUP, nullptr, nullptr, nullptr, out); }
    /// A new instance with the defined parameters: SEQUENCE_SETUP, or SEQUENCE_RESETUP of `block` when given.
    std::unique_ptr<instance> new_instance(PF_Err* result = nullptr, const std::vector<uint8_t>* block = nullptr,
                                           PF_OutData* out = nullptr);
    /// USER_CHANGED_PARAM for the host parameter `index`.
    PF_Err user_changed(instance& target, int index, PF_OutData* out = nullptr);
    /// FRAME_SETUP, RENDER, FRAME_SETDOWN of `input` into `output`; the first error.
    PF_Err render(instance& target, frame& input, frame& output);

    // ---- what the module defined and wrote ----
    std::vector<PF_ParamDef> definitions; ///< as PARAMS_SETUP added them (names of popups kept by the host)
    std::vector<PF_CustomUIInfo> registered_ui;
    std::vector<std::string> options_button_names;
    std::vector<stream_write> stream_writes;
    std::vector<stream_flag> stream_flags;
    std::vector<ui_update> ui_updates;
    std::vector<int32_t> platform_data_asked;

    // ---- the host's blocks ----
    std::vector<uint8_t> block_of(PF_Handle handle) const;
    /// A handle holding these bytes, as the host makes one from a project file.
    PF_Handle make_handle(const std::vector<uint8_t>& bytes);
    void dispose_handle(PF_Handle handle);
    /// Project files: the flattened blocks of instances, in order. Saving replaces the file whole; loading takes a
    /// regular file of at most `largest_project` bytes and refuses any block longer than the bytes that follow.
    /// False with `error` (when given) saying why.
    static bool save_project(const std::string& path, const std::vector<std::vector<uint8_t>>& blocks,
                             std::string* error = nullptr);
    static bool load_project(const std::string& path, std::vector<std::vector<uint8_t>>& blocks,
                             std::string* error = nullptr);
    static constexpr uint64_t largest_project = uint64_t(256) << 20;

    // ---- balance ----
    /// Every misuse seen: a release without acquire, an unlock without lock, a dispose of an unknown handle, a
    /// print past the message, ... (empty when the module behaved).
    std::vector<std::string> violations() const;
    int suites_held() const;
    int handles_locked() const;
    int handles_alive() const;
    int worlds_alive() const;   ///< AEGP worlds
    int streams_alive() const;  ///< streams and effect references
    /// How often a pixel iteration began while another one ran (0: renders never overlapped).
    int overlapping_renders() const { return overlaps; }

    // ---- the editor dialog ----
    /// The frame entering the effect: After Effects renders it for the dialog's preview, Premiere checks it out
    /// as parameter 0. Without one both fail.
    std::optional<frame> upstream;
    /// Whether the active item's view shows colours through a transform; the transform takes each colour
    /// channel c (0..1) to sqrt(c) and keeps alpha.
    bool view_has_transform = true;
    /// The view transform of one channel value in 0..1.
    static float view_of(float c);
    int layer_renders = 0;    ///< upstream frames rendered for a dialog
    /// Pixel iterations (8- or 16-bit) begun so far: one per render of a frame or preview.
    int iterations() const { return iteration_count.load(); }
    int view_transforms = 0;  ///< worlds transformed into the view's colour space
    int render_options_alive() const;
    int receipts_alive() const;
    int pf_worlds_alive() const;      ///< new_world minus dispose_world
    int params_checked_out() const;   ///< checkout_param minus checkin_param
    /// (time, time step, time scale) of every checkout_param.
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> checkouts;

    /// The module's base address (platform data 4).
    void* module_base() const { return base; }

    // Internal: the callbacks reach the one live host through this.
    static simulated_host* current;
    struct handle_block {
        void* data = nullptr; // the master pointer a PF_Handle points at
        uint64_t size = 0;
        int locks = 0;
    };
    struct aegp_world {
        int32_t type = 0, width = 0, height = 0;
        std::vector<uint8_t> pixels;
        uint64_t row_bytes = 0;
    };
    mutable std::recursive_mutex lock;
    std::map<handle_block*, std::unique_ptr<handle_block>> handles;
    std::map<AEGP_WorldH, std::unique_ptr<aegp_world>> aegp_worlds;
    std::set<void*> live_refs;
    std::set<void*> live_options, live_receipts, live_pf_worlds;
    int checked_out = 0;
    std::map<std::pair<std::string, int32_t>, int> held_suites;
    std::vector<std::string> misuses;
    std::deque<std::string> kept_names;
    void note(const std::string& misuse);
    std::atomic<int> iterating{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> iteration_count{0};

private:
    std::string path;
    void* module = nullptr;
    void* base = nullptr;
    PF_EntryPointFunc entry = nullptr;
    pipl_info properties;
    PF_InData make_in_data(instance* target);
};

} // namespace ae_host
