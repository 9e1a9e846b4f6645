#pragma once

#include "framework/color4f.h"
#include "framework/iobject.h"
#include "framework/message.h"
#include "framework/parameter.h"
#include "framework/version_info.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The component state blob: "s1vc", a signed 32-bit entry count, then per parameter its 44-byte record and its
/// 32-bit id (little-endian). A component without parameters writes an empty blob.
namespace component_state {
inline constexpr uint8_t magic[4] = {0x73, 0x31, 0x76, 0x63};
inline constexpr size_t header_bytes = 8;
inline constexpr size_t entry_bytes = 48;
} // namespace component_state

namespace ov1 {

class ihost_v1;
class iview_v1;

/// One effect as the framework sees it: its parameters, its host object and its editor view, its state blob,
/// undo ring, snapshot and bypass. Always owned by a std::shared_ptr (parameters, host and view refer back to it
/// weakly). No lock of its own: host adapters call it from one thread at a time, except process_pixel, which a
/// host may call on several threads at once during a render.
class icomponent_v1 : public iobject, public std::enable_shared_from_this<icomponent_v1> {
public:
    /// Makes the editor view, keeps it in `view` and returns it (empty when the component has none).
    virtual std::shared_ptr<iview_v1> create_view() = 0;
    virtual std::string get_name() = 0;
    virtual std::string get_vendor() = 0;
    virtual version_info get_version() = 0;
    /// The attached host; empty when none is attached.
    virtual std::shared_ptr<ihost_v1> get_host() = 0;
    /// Keeps the host, makes the parameters, posts message 0 and records the initial state. An empty pointer does
    /// nothing. Adapters attach once: a second host makes the parameters again.
    virtual void attach_host(std::shared_ptr<ihost_v1> host) = 0;
    /// Releases the view, posts message 1, erases the parameters and releases the host; nothing without a host.
    virtual void detach_host() = 0;
    /// Makes the component's parameters (called by attach_host).
    virtual void create_parameters() = 0;
    /// Applies a state blob; see ccomponent_v1.
    virtual bool set_state(const std::vector<uint8_t>& blob, bool from_host) = 0;
    /// The state blob of the current values.
    virtual std::vector<uint8_t> get_state() = 0;
    /// 8 + 48 × the parameter count.
    virtual int64_t get_state_size() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    /// Keeps the current state as the snapshot (the view does this when it opens).
    virtual void save_snapshot() = 0;
    /// Records the current state in the undo ring while the view is open: at the start of an edit with advance
    /// true, at its end with advance false.
    virtual void record_undo_step(bool advance) = 0;
    /// Forgets every undo step (the view does this when it opens).
    virtual void clear_undo_history() = 0;
    virtual int get_parameter_count() = 0;
    virtual std::shared_ptr<iparameter_v1> get_parameter_by_name(std::string name) = 0;
    /// The first parameter, in index order, with this id; empty when none has it.
    virtual std::shared_ptr<iparameter_v1> get_parameter_by_id(uint32_t id) = 0;
    /// The parameter at `index`; empty outside 0..count-1.
    virtual std::shared_ptr<iparameter_v1> get_parameter(int index) = 0;
    virtual std::shared_ptr<iview_v1> get_view() = 0;
    /// Receives every framework message, from the host object.
    virtual void on_message(framework_message message) = 0;
    /// Maps one pixel (A, R, G, B floats) through the effect; may run on several threads at once.
    virtual void process_pixel(int x, int y, const color4f& input, color4f& output) = 0;
    /// Opens the product's shop page in the user's browser.
    virtual void open_shop_page() = 0;
    /// Opens the product's tutorials page in the user's browser.
    virtual void open_tutorials_page() = 0;
    /// Whether some parameter has the bypass flag.
    virtual bool has_bypass_parameter() = 0;
    /// Sets the first bypass parameter (from_host false); nothing without one.
    virtual void set_bypass(bool on) = 0;
    /// The first bypass parameter's value; false without one.
    virtual bool is_bypassed() = 0;
    /// Applies the state recorded when the host was attached.
    virtual bool reset_to_initial_state() = 0;
    /// Posts message 9, then applies the snapshot.
    virtual bool restore_snapshot() = 0;

protected:
    std::shared_ptr<ihost_v1> host;
    std::shared_ptr<iview_v1> view;
};

/// The web site of the product's shop and tutorials pages.
inline constexpr const char* orvane_web_site = "https://www.orvane.example";

/// The default component: the whole interface, with no parameters and no view of its own. The effect derives
/// from it and makes its parameters in create_parameters and its view in create_view.
class ccomponent_v1 : public icomponent_v1 {
public:
    bool query_interface(const std::string& name, void** out) override;
    std::shared_ptr<iview_v1> create_view() override;
    std::string get_name() override;
    std::string get_vendor() override;
    version_info get_version() override;
    std::shared_ptr<ihost_v1> get_host() override;
    void attach_host(std::shared_ptr<ihost_v1> host) override;
    void detach_host() override;
    void create_parameters() override;

    /// False, changing nothing, without parameters, for a blob of 8 bytes or fewer or without the magic.
    /// Otherwise applies, in blob order, as many whole entries as the count names and the blob holds (never
    /// reading past its end): each to the first parameter with its id through set_value(record, from_host), or to
    /// on_unknown_parameter; and answers true, also when entries were ignored or the count is 0 or negative.
    bool set_state(const std::vector<uint8_t>& blob, bool from_host) override;
    std::vector<uint8_t> get_state() override;
    int64_t get_state_size() override;

    /// Restores the step before the current one, never past the oldest the ring still holds (at most 31 back
    /// from the newest); from_host false. Nothing at the start of the history.
    void undo() override;
    /// Restores the step after the current one; nothing at the newest.
    void redo() override;
    void save_snapshot() override;
    /// Ignored unless the view is set and open and no undo or redo is running. A new step after undos drops
    /// the steps that could have been redone.
    void record_undo_step(bool advance) override;
    void clear_undo_history() override;

    int get_parameter_count() override;
    std::shared_ptr<iparameter_v1> get_parameter_by_name(std::string name) override;
    std::shared_ptr<iparameter_v1> get_parameter_by_id(uint32_t id) override;
    std::shared_ptr<iparameter_v1> get_parameter(int index) override;
    std::shared_ptr<iview_v1> get_view() override;
    /// Ignores every message.
    void on_message(framework_message message) override;
    /// Leaves the output as it is.
    void process_pixel(int x, int y, const color4f& input, color4f& output) override;
    void open_shop_page() override;
    void open_tutorials_page() override;
    bool has_bypass_parameter() override;
    void set_bypass(bool on) override;
    bool is_bypassed() override;
    bool reset_to_initial_state() override;
    bool restore_snapshot() override;

    /// Called by set_state for an entry whose id names no parameter: posts message 10 with the id to the host.
    virtual void on_unknown_parameter(uint32_t id, const parameter_value& record, bool from_host);

    /// Steps the undo ring holds: its slots, and how far back undo can go.
    static constexpr int undo_slots = 32;
    static constexpr int max_undo_steps = undo_slots - 1;

    /// Where the undo ring stands; an editor that keeps a ring of its own in step compares with it.
    struct undo_position {
        int32_t newest = 0;
        int32_t stored = 0;
        int32_t current = 0;
        bool operator==(const undo_position&) const = default;
    };
    undo_position get_undo_position() const { return {undo_newest, undo_stored, undo_current}; }

protected:
    std::shared_ptr<iparameter_v1> bypass_parameter();

    std::vector<std::shared_ptr<iparameter_v1>> parameters;
    std::array<std::vector<uint8_t>, undo_slots> undo_ring;
    int32_t undo_newest = 0;  ///< the newest step redo can reach
    int32_t undo_stored = 0;  ///< steps before undo_newest the ring still holds (0..31)
    int32_t undo_current = 0; ///< the step the parameters show
    bool undoing = false;
    bool redoing = false;
    std::vector<uint8_t> initial_state;
    std::vector<uint8_t> snapshot;
};

} // namespace ov1
