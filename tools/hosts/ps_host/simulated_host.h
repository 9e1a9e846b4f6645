#pragma once

// A simulated host of the filter API: loads a filter module as the hosts do (dlopen, the entry point named by the
// PiPL's '8664' property) or takes an entry point of this process, and runs selector sequences on in-memory tiled
// documents (8- or 16-bit RGB, optional transparency and 8- or 16-bit selection). It serves handles, the suites by
// exact name and version (acquires and releases counted), channel ports with scaled reads, the property and
// colour-space suites, scripting descriptors and a descriptor registry kept across runs, progress and play
// information; every host call can be made to fail. Drives Vexora.8bf in tests, benchmarks and the ps_host
// program.
#include "photoshop/filter_api.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ps_host {

/// One channel's samples (8 or 16 bits; 16-bit samples run 0..32768), kept in 64 × 64 tiles.
class channel {
public:
    channel(int32_t width, int32_t height, int32_t depth, int16_t type, std::string name);
    uint32_t get(int32_t x, int32_t y) const;
    void set(int32_t x, int32_t y, uint32_t value);
    /// The samples from (x, y) to the end of that row of its tile, and their count: whole rows are copied run
    /// by run, as a host copies its tiles, not looked up sample by sample.
    std::pair<const uint16_t*, int32_t> run(int32_t x, int32_t y) const;
    std::pair<uint16_t*, int32_t> run(int32_t x, int32_t y);
    bool operator==(const channel& other) const;

    int32_t width, height, depth;
    int16_t type;
    std::string name;
    bool readable = true;
    bool writable = true;
    int writes = 0; ///< whole writes the module made

private:
    static constexpr int tile = 64;
    int32_t tiles_across;
    std::vector<std::vector<uint16_t>> tiles;
};

/// A document: its target channels in order (R, G, B, then transparency when asked) and an optional selection.
struct document {
    /// width × height, `depth` bits, with a transparency channel when `alpha`, with a selection of
    /// `selection_depth` bits when that is 8 or 16. Samples start at 0; the selection fully selected.
    document(int32_t width, int32_t height, int32_t depth, bool alpha = false, int32_t selection_depth = 0);
    bool operator==(const document& other) const { return channels == other.channels && selection == other.selection; }

    int32_t image_mode = plugInModeRGBColor;
    int32_t depth;
    VRect bounds;  ///< every channel's bounds as the host reports them (tests may spoil them)
    std::vector<channel> channels;
    std::optional<channel> selection;
    bool without_channels = false; ///< report no target channels at all
};

/// An item of a scripting descriptor.
struct item {
    OSType key = 0;
    OSType type = 0; ///< typeInteger, typeFloat, typeBoolean, typeEnumerated, typeObject, or 'tdta' for data
    int32_t integer = 0;
    double number = 0;
    bool boolean = false;
    OSType enum_type = 0, enum_value = 0;
    OSType object_class = 0;
    std::shared_ptr<struct descriptor> object; ///< null: the host hands out a null object
    std::vector<uint8_t> data;
};

/// An ordered list of items, as actions record them.
struct descriptor {
    std::vector<item> items;
    const item* find(OSType key) const;
    descriptor& integer(OSType key, int32_t v);
    descriptor& number(OSType key, double v);
    descriptor& boolean(OSType key, bool v);
    descriptor& enumerated(OSType key, OSType type, OSType v);
    descriptor& object(OSType key, OSType object_class, std::shared_ptr<descriptor> v);
};

/// The PiPL's properties, from the module's exported bytes.
struct pipl_info {
    bool valid = false;
    std::vector<std::pair<OSType, std::vector<uint8_t>>> properties;
    std::string kind;          ///< 'kind' as text ("8BFM" for a filter)
    std::string entry_point;   ///< '8664'
    std::string unique_id;     ///< 'hstm'
    int32_t terminology_id = 0;
};
/// Reads a PiPL of `size` bytes; invalid when the list is damaged (pipl::read_properties) or names no entry point.
pipl_info read_pipl(const unsigned char* bytes, size_t size);

/// A host call to make fail: after `after` successful calls, the next `times` answer `code`.
struct fault {
    int after = 0;
    int times = 1 << 30;
    int32_t code = -1;
};

class simulated_host {
public:
    /// A host for the module at `module_path`; one host at a time per process.
    explicit simulated_host(std::string module_path);
    /// A host for an entry point of this process with its PiPL (tests of the adapter in-process).
    simulated_host(PluginMainFunc entry, const unsigned char* pipl, size_t pipl_size);
    ~simulated_host();
    simulated_host(const simulated_host&) = delete;
    simulated_host& operator=(const simulated_host&) = delete;

    /// Loads the module (RTLD_LOCAL) and finds its entry point through the PiPL; false with `error` set, and
    /// `wrong_kind` too when the PiPL names another kind of module than a filter ('8BFM').
    bool load();
    /// Closes the module (its data slot is forgotten); true when it is gone from the process afterwards.
    bool unload();
    /// An exported data symbol of the module and its size; null when missing.
    const unsigned char* module_data(const char* name, size_t& size) const;
    const pipl_info& pipl() const { return properties; }
    std::string error;
    bool wrong_kind = false;
    static constexpr const char* filter_kind = "8BFM";

    // ---- what the host is ----
    std::optional<document> doc;        ///< the document the filter runs on
    uint32_t version = 0x00170102;      ///< the 'vers' property: 23.1.2
    void* main_window = reinterpret_cast<void*>(0x5eed);
    bool offer_descriptors = true;
    int16_t play_info = plugInDialogDontDisplay;
    bool null_parameters_handle_allowed = true;
    std::set<std::pair<std::string, int32_t>> missing_suites;
    std::map<std::string, fault> faults; ///< by call name ("CanRead", "ReadScaledPixels", "newProc", "getFloat", ...)
    /// The monitor conversion; identity when empty. Gets the space, the input and output colours and the count.
    std::function<SPErr(int16_t, const uint8_t*, uint8_t*, uint16_t)> monitor_conversion;
    /// Called at every progress report (it may throw, as a broken host would).
    std::function<void()> on_progress;

    // ---- selectors ----
    int16_t call(int16_t selector);
    /// The filter record a call gets, filled for the current document (for calling the module's functions
    /// directly); valid until the next call.
    FilterRecord& filter_record();
    /// The host's suite dispenser.
    static SPBasicSuite* basic();
    /// About: the result the module leaves, which starts as 0 (the module sets it only on failure).
    int16_t about();
    /// Parameters (when asked), Prepare, Start, Continue, Finish, stopping at the first error; after Finish the
    /// descriptor the module left is kept in `recorded`.
    int16_t run(bool with_parameters);
    /// Finish; the descriptor the module left is kept in `recorded`.
    int16_t finish();
    /// Plays `actions` back: Prepare, Start, Finish with it as the scripting descriptor and `info` as play
    /// information; after Finish the descriptor the module left is kept in `recorded`.
    int16_t play(const descriptor& actions, int16_t info = plugInDialogDontDisplay);
    /// The descriptor the next Start reads (none: no descriptor handle).
    void set_scripting(std::optional<descriptor> actions);
    std::optional<descriptor> recorded;

    // ---- what the module did ----
    std::vector<std::pair<int32_t, int32_t>> progress;
    std::vector<int16_t> conversion_spaces; ///< the colour space of each monitor conversion
    /// Seconds spent in the channel ports' reads and writes: the host's own copying, which a benchmark tells
    /// apart from the module's work.
    double pixel_copy_seconds = 0;
    intptr_t data_slot() const { return slot; }
    /// The show-dialog byte of the parameters handle; none without a handle.
    std::optional<uint8_t> parameters_byte() const;
    /// The saved states the registry holds, by key.
    std::map<std::string, descriptor> registry;
    int16_t record_info = -1;

    // ---- balance ----
    std::vector<std::string> violations() const { return misuses; }
    /// Suites acquired and not released, not counting those the module keeps while loaded.
    int suites_held(bool counting_kept = false) const;
    int handles_alive() const;
    int descriptors_alive() const; ///< action descriptors, readers and writers

    // Internal: the callbacks reach the one live host through this.
    static simulated_host* current;
    bool inject(const char* call, int32_t& code);
    void note(const std::string& misuse) { misuses.push_back(misuse); }
    struct handle_block {
        char* data = nullptr; // the master pointer a Handle points at
        int32_t size = 0;
    };
    std::map<handle_block*, std::unique_ptr<handle_block>> handles;
    std::map<Handle, descriptor> descriptor_handles;
    std::map<std::pair<std::string, int32_t>, int> held;
    std::set<void*> live_descriptors;
    std::map<std::string, int> calls;
    std::vector<std::string> misuses;
    Handle parameters = nullptr;
    PIDescriptorParameters scripting{};
    Handle new_handle(int32_t size);
    void dispose_handle(Handle handle);
    Handle descriptor_handle(const descriptor& d);
    void set_port_records();
    std::vector<ReadChannelDesc> channel_records;
    std::optional<ReadChannelDesc> selection_record;
    ReadImageDocumentDesc document_record{};

private:
    std::string path;
    void* module = nullptr;
    PluginMainFunc entry = nullptr;
    pipl_info properties;
    intptr_t slot = 0;
    PlatformData platform{};
    FilterRecord record{};
};

} // namespace ps_host
