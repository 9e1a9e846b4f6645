/*
 * Plays the host's side of a filter module's life: it builds the filter record, calls the module's
 * entry point with one selector after another and serves the callbacks and suites the record
 * points to. The callbacks get no context argument and find their host through
 * simulated_host::current, which has to be set before the module runs. Many of them first ask
 * inject() whether a planned fault hits them, and misuse by the module is collected with note().
 * Pixels pass through ports into the document's tiled channels; scripting and saved state pass
 * through descriptors, whose live objects the host tracks.
 */
#include "simulated_host.h"

#include "module_loader.h"
#include "pipl_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

// What the module gets to hold: opaque to it, ours here.
struct ps_read_descriptor {
    // A copy, so the reader stays usable when the handle it was opened from is disposed first.
    ps_host::descriptor items;
    // The keys the module said it expects; close_reader() compares them with `items`.
    std::vector<DescriptorKeyID> keys;
    // Index of the item get_key() hands out next.
    size_t next = 0;
    // Points into `items`, which must therefore not change while the reader is open. Null until
    // the first get_key(), which the getters refuse.
    const ps_host::item* current = nullptr;
};
struct ps_write_descriptor {
    ps_host::descriptor items;
};
struct ps_action_descriptor {
    ps_host::descriptor items;
};

namespace ps_host {

// Set by the constructors and again before each call into a module, so that with several hosts the
// callbacks reach the one whose module is running.
simulated_host* simulated_host::current = nullptr;

namespace {

constexpr char fresh_byte = char(0xCD); // new host memory is not zero
// Also what the pixel procs answer when they refuse a port, a rectangle or a memory description.
constexpr SPErr suite_not_found = -30900;
constexpr OSType type_data = four_cc("tdta");

// Data slots the module filled are never freed by it: they stay reachable here once a host is gone (the list
// itself is never destroyed, so the leak checker at exit still finds them).
std::vector<intptr_t>& retired_slots = *new std::vector<intptr_t>;

// Dereferences without a test, so a callback may run only while a host is current;
// release_suite(), which can come later, tests for itself.
simulated_host& host()
{
    return *simulated_host::current;
}

// Counts the call under its name even when no fault is planned for it; `code` changes only when
// the answer is true.
bool failing(const char* call, SPErr& code)
{
    return host().inject(call, code);
}

// ---- handles ----

Handle new_handle_proc(int32_t size)
{
    SPErr code = 0;
    // A negative size gets the same null handle as a planned fault, and still counts as a call
    // because the fault test comes first.
    if (failing("newProc", code) || size < 0)
        return nullptr;
    return host().new_handle(size);
}

void dispose_handle_proc(Handle handle)
{
    host().dispose_handle(handle);
}

// A handle is the address of its block's `data` member, so this cast holds only while `data` is
// the first member of handle_block. The result serves as a lookup key and is not dereferenced
// before it is found, which lets an unknown handle be noted instead of read.
simulated_host::handle_block* block_of(Handle handle)
{
    return reinterpret_cast<simulated_host::handle_block*>(handle);
}

int32_t handle_size_proc(Handle handle)
{
    const auto found = host().handles.find(block_of(handle));
    if (found == host().handles.end()) {
        host().note("size of an unknown handle");
        return 0;
    }
    return found->second->size;
}

HandleProcs handle_procs{new_handle_proc, dispose_handle_proc, handle_size_proc};

// ---- suites ----

// A port names a channel (index + 1), whether it is the selection, and whether it writes.
struct port_id {
    int channel;
    bool selection;
    bool write;
};
// Packs index + 1 above two flag bits: channel 0 for reading is 4, channel 2 for writing is 3 << 2
// | 1 = 13, and the selection, index -1, for reading is 2. None of these is 0, so a null port can
// stand for no port.
PIChannelPort make_port(port_id p)
{
    return reinterpret_cast<PIChannelPort>(uintptr_t(p.channel + 1) << 2 | uintptr_t(p.selection) << 1 |
                                           uintptr_t(p.write));
}
port_id read_port(PIChannelPort port)
{
    const auto v = reinterpret_cast<uintptr_t>(port);
    return {int(v >> 2) - 1, (v & 2) != 0, (v & 1) != 0};
}

// Looks the port up in the document of the moment, so a port holds no pointer that could go stale
// when `doc` is replaced. Misuse gives null and a note; a selection port on a document without a
// selection gives null and no note.
channel* channel_of(PIChannelPort port, bool writing)
{
    if (!host().doc || port == nullptr) {
        host().note("a port without a document");
        return nullptr;
    }
    const port_id p = read_port(port);
    if (p.write != writing) {
        host().note(writing ? "a write through a read port" : "a read through a write port");
        return nullptr;
    }
    document& d = *host().doc;
    if (p.selection)
        return d.selection ? &*d.selection : nullptr;
    if (p.channel < 0 || size_t(p.channel) >= d.channels.size()) {
        host().note("an unknown port");
        return nullptr;
    }
    return &d.channels[size_t(p.channel)];
}

bool empty_rect(const VRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The memory must be the channel's depth, whole samples, rows long enough.
bool fits(const channel& c, const VRect& r, const PixelMemoryDesc* m)
{
    // Depths must match because the copies do not convert between 8 and 16 bits. Rows may be
    // longer than needed: 10 pixels at 16 bits ask for at least 160 bits. The product is taken in
    // 64 bits so a wide rectangle cannot overflow it.
    if (m == nullptr || m->data == nullptr || m->depth != c.depth || m->colBits != c.depth || m->bitOffset != 0 ||
        int64_t(m->rowBits) < int64_t(r.right - r.left) * c.depth) {
        host().note("pixel memory that does not fit the read or write");
        return false;
    }
    return true;
}

// `x` and `y` count from the corner of the rectangle being read, not from the channel's. fits()
// must have accepted `m` before.
void store(const PixelMemoryDesc* m, int64_t x, int64_t y, uint32_t value)
{
    uint8_t* at = static_cast<uint8_t*>(m->data) + y * (m->rowBits / 8) + x * (m->depth / 8);
    if (m->depth == 8) {
        *at = uint8_t(value);
        return;
    }
    const uint16_t v = uint16_t(value);
    // Copied as bytes, so the module's rows need not be aligned for 16-bit access.
    std::memcpy(at, &v, 2);
}

SPErr can_read(PIChannelPort port, bool* answer)
{
    SPErr code = 0;
    if (failing("CanRead", code))
        return code;
    // A port that cannot be resolved is still a successful call with the answer false; an error
    // code comes only from a planned fault, and `answer` is then left as it was.
    const channel* c = channel_of(port, false);
    *answer = c != nullptr && c->readable;
    return 0;
}

SPErr can_write(PIChannelPort port, bool* answer)
{
    SPErr code = 0;
    if (failing("CanWrite", code))
        return code;
    // Resolved as a port for writing, so a read port passed here is noted and answered with false.
    const channel* c = channel_of(port, true);
    *answer = c != nullptr && c->writable;
    return 0;
}

// An empty rectangle counts as outside, so the copy loops that follow a true answer have at least
// one sample to move.
bool inside(const channel& c, const VRect& r)
{
    return !empty_rect(r) && r.left >= 0 && r.top >= 0 && r.right <= c.width && r.bottom <= c.height;
}

// Adds the time of one channel-port copy to the host's total.
struct copy_timer {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Runs on every way out of the proc, so refused and failed copies add their time too.
    ~copy_timer()
    {
        host().pixel_copy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Copies row by row in runs that end at tile borders, since neighbouring samples of a row lie side
// by side in memory only within one tile.
SPErr read_level(PIChannelPort port, int32_t level, const VRect* rect, const PixelMemoryDesc* m)
{
    const copy_timer timed;
    SPErr code = 0;
    if (failing("ReadPixelsFromLevel", code))
        return code;
    const channel* c = channel_of(port, false);
    // The order of the tests matters: inside() and fits() need a channel and a rectangle that are
    // not null. Levels other than 0 are refused.
    if (c == nullptr || level != 0 || rect == nullptr || !inside(*c, *rect) || !fits(*c, *rect, m))
        return suite_not_found;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        uint8_t* row = static_cast<uint8_t*>(m->data) + int64_t(y - rect->top) * (m->rowBits / 8);
        for (int32_t x = rect->left; x < rect->right;) {
            auto [samples, count] = c->run(x, y);
            // The run may reach past the rectangle and is cut to it. If tiles were 8 wide, a row
            // from 6 to 20 would go in runs of 2, 8 and 4.
            count = std::min(count, rect->right - x);
            // Tiles keep samples of both depths in 16 bits, so 8-bit ones are narrowed one by one
            // and 16-bit ones are copied as they are.
            if (m->depth == 8)
                std::transform(samples, samples + count, row + (x - rect->left),
                               [](uint16_t v) { return uint8_t(v); });
            else
                std::memcpy(row + int64_t(x - rect->left) * 2, samples, size_t(count) * 2);
            x += count;
        }
    }
    return 0;
}

// Mirrors read_level(), with run() giving a writable pointer into the document's own tiles.
SPErr write_base(PIChannelPort port, const VRect* rect, const PixelMemoryDesc* m)
{
    const copy_timer timed;
    SPErr code = 0;
    if (failing("WritePixelsToBaseLevel", code))
        return code;
    channel* c = channel_of(port, true);
    if (c == nullptr || rect == nullptr || !inside(*c, *rect) || !fits(*c, *rect, m))
        return suite_not_found;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(m->data) + int64_t(y - rect->top) * (m->rowBits / 8);
        for (int32_t x = rect->left; x < rect->right;) {
            auto [samples, count] = c->run(x, y);
            count = std::min(count, rect->right - x);
            if (m->depth == 8) {
                // Each byte widens to a 16-bit sample here, so no value above 255 can enter an
                // 8-bit channel this way.
                std::copy(row + (x - rect->left), row + (x - rect->left) + count, samples);
            } else {
                std::memcpy(samples, row + int64_t(x - rect->left) * 2, size_t(count) * 2);
                // Checked as a whole run first: a call in the loop would keep it from running on vectors.
                uint16_t highest = 0;
                for (int32_t i = 0; i < count; ++i)
                    highest = std::max(highest, samples[i]);
                // Skipped when the highest sample is in range. Otherwise each sample above the
                // limit gets a note of its own; the samples are in the document by then and stay
                // there.
                for (int32_t i = 0; i < count && highest > 32768; ++i)
                    if (samples[i] > 32768)
                        host().note("a 16-bit sample above 32768 written");
            }
            x += count;
        }
    }
    // Counts writes that went through; refused and failed ones return earlier.
    ++c->writes;
    return 0;
}

// Nearest sample: destination pixel (x, y) takes the source pixel its position falls in.
SPErr read_scaled(PIChannelPort port, const VRect* rect, const PSScaling* scaling, const PixelMemoryDesc* m)
{
    const copy_timer timed;
    SPErr code = 0;
    if (failing("ReadScaledPixels", code))
        return code;
    const channel* c = channel_of(port, false);
    // The source rectangle must lie inside the channel, while the destination one need only have
    // an area, as it describes the scaled picture and not the document.
    if (c == nullptr || rect == nullptr || scaling == nullptr || !inside(*c, scaling->sourceRect) ||
        empty_rect(scaling->destinationRect) || empty_rect(*rect) || !fits(*c, *rect, m))
        return suite_not_found;
    const VRect& s = scaling->sourceRect;
    const VRect& d = scaling->destinationRect;
    // `rect` is the part of the scaled picture wanted now. The mapping below starts from the
    // destination's corner, so a picture fetched in pieces has the same pixels as one fetched
    // whole.
    if (rect->left < d.left || rect->top < d.top || rect->right > d.right || rect->bottom > d.bottom)
        return suite_not_found;
    const int64_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        // With 100 source rows scaled to 30, destination row 10 takes source row 10 * 100 / 30 =
        // 33, and the last, 29, takes 96. The quotient stays below `sh`, so the sample read stays
        // inside the source rectangle. The product is in 64 bits to keep large pictures from
        // overflowing.
        const int64_t sy = s.top + (int64_t(y) - d.top) * sh / dh;
        for (int32_t x = rect->left; x < rect->right; ++x) {
            const int64_t sx = s.left + (int64_t(x) - d.left) * sw / dw;
            store(m, x - rect->left, y - rect->top, c->get(int32_t(sx), int32_t(sy)));
        }
    }
    return 0;
}

const PSChannelPortsSuite3 channel_ports{can_read, can_write, read_level, write_base, read_scaled};

// The suite can be acquired, but using it leaves a note and gives no memory.
char* buffer_new(uint32_t*, uint32_t)
{
    host().note("the buffer suite is not served");
    return nullptr;
}
void buffer_dispose(char**)
{
    host().note("the buffer suite is not served");
}
const PSBufferSuite2 buffer_suite{buffer_new, buffer_dispose};

OSErr get_property(OSType signature, OSType key, int32_t index, intptr_t* simple, Handle*)
{
    SPErr code = 0;
    if (failing("GetProperty", code))
        return OSErr(code);
    // The version at index 0 is the one property answered; a request for another gets -1 and
    // leaves `simple` untouched.
    if (signature != kPhotoshopSignature || key != propVersion || index != 0 || simple == nullptr)
        return -1;
    *simple = intptr_t(host().version);
    return 0;
}
const PSPropertySuite1 property_suite{get_property};

SPErr convert_to_monitor(int16_t space, const void* input, void* output, uint16_t count)
{
    SPErr code = 0;
    if (failing("ConvertToMonitorRGB", code))
        return code;
    // Recorded after the fault test, so a call that fails by plan leaves no entry.
    host().conversion_spaces.push_back(space);
    const auto* in = static_cast<const uint8_t*>(input);
    auto* out = static_cast<uint8_t*>(output);
    if (host().monitor_conversion)
        return host().monitor_conversion(space, in, out, count);
    // Without a conversion of the host's own, colours pass unchanged at four bytes each.
    std::memcpy(out, in, size_t(count) * 4);
    return 0;
}
const PSColorSpaceSuite1 colour_space_suite{convert_to_monitor};

// Looks the pointer up among the live ones before anything reads through it, so a freed or foreign
// descriptor is noted rather than dereferenced.
ps_action_descriptor* action(PIActionDescriptor d)
{
    if (!host().live_descriptors.count(d)) {
        host().note("an unknown action descriptor");
        return nullptr;
    }
    return d;
}

SPErr registry_register(const char* key, PIActionDescriptor d, bool persistent)
{
    SPErr code = 0;
    if (failing("Register", code))
        return code;
    // Noted, but the state is stored all the same.
    if (!persistent)
        host().note("a saved state registered for this session only");
    const ps_action_descriptor* a = action(d);
    if (a == nullptr || key == nullptr)
        return -1;
    // Stores a copy that replaces what the key held before. The descriptor itself stays alive
    // until the module frees it.
    host().registry[key] = a->items;
    return 0;
}

SPErr registry_erase(const char* key)
{
    // Erasing a key that is not there succeeds as well.
    host().registry.erase(key);
    return 0;
}

SPErr registry_get(const char* key, PIActionDescriptor* out)
{
    SPErr code = 0;
    if (failing("Get", code))
        return code;
    *out = nullptr;
    // An absent key is success with a null descriptor, so the module has to look at the pointer
    // and not just at the code.
    const auto found = host().registry.find(key);
    if (found == host().registry.end())
        return 0;
    // The module gets its own copy: changing it leaves the registry alone, and it counts in
    // descriptors_alive() until the module frees it.
    auto* made = new ps_action_descriptor{found->second};
    host().live_descriptors.insert(made);
    *out = made;
    return 0;
}
const PSDescriptorRegistryProcs1 registry_suite{registry_register, registry_erase, registry_get};

SPErr descriptor_make(PIActionDescriptor* out)
{
    SPErr code = 0;
    if (failing("Make", code))
        return code;
    auto* made = new ps_action_descriptor;
    host().live_descriptors.insert(made);
    *out = made;
    return 0;
}

SPErr descriptor_free(PIActionDescriptor d)
{
    if (action(d) == nullptr)
        return -1;
    // Leaves the live set before it is deleted, so that action() can recognise a second free
    // without touching the memory.
    host().live_descriptors.erase(d);
    delete d;
    return 0;
}

SPErr put_data(PIActionDescriptor d, DescriptorKeyID key, int32_t length, const void* data)
{
    SPErr code = 0;
    if (failing("PutData", code))
        return code;
    ps_action_descriptor* a = action(d);
    if (a == nullptr || length < 0)
        return -1;
    item i;
    i.key = key;
    i.type = type_data;
    // A length of 0 stores an empty item and does not look at `data`, which may then be null.
    if (length > 0)
        i.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    // Appended without a search for the same key. As find() returns the first match, an earlier
    // item with this key goes on answering.
    a->items.items.push_back(std::move(i));
    return 0;
}

SPErr get_data_length(PIActionDescriptor d, DescriptorKeyID key, int32_t* length)
{
    SPErr code = 0;
    if (failing("GetDataLength", code))
        return code;
    const ps_action_descriptor* a = action(d);
    const item* i = a != nullptr ? a->items.find(key) : nullptr;
    // An item of another type is reported as missing, just like an absent key.
    if (i == nullptr || i->type != type_data)
        return ps_error_missing_key;
    *length = int32_t(i->data.size());
    return 0;
}

SPErr get_data(PIActionDescriptor d, DescriptorKeyID key, void* out)
{
    SPErr code = 0;
    if (failing("GetData", code))
        return code;
    const ps_action_descriptor* a = action(d);
    const item* i = a != nullptr ? a->items.find(key) : nullptr;
    if (i == nullptr || i->type != type_data)
        return ps_error_missing_key;
    // The call carries no buffer size: `out` must have room for as many bytes as get_data_length()
    // reports. An empty item leaves it untouched.
    if (!i->data.empty())
        std::memcpy(out, i->data.data(), i->data.size());
    return 0;
}
const PSActionDescriptorProcs5 action_descriptor_suite{descriptor_make, descriptor_free, put_data, get_data_length,
                                                       get_data};

struct served_suite {
    const char* name;
    int32_t version;
    const void* suite;
};
// Both name and version must match an entry: the property suite asked for at version 2 is not
// found.
const served_suite served[] = {
    {kPSChannelPortsSuite, 3, &channel_ports},
    {kPSBufferSuite, 2, &buffer_suite},
    {kPSPropertySuite, 1, &property_suite},
    {kPSColorSpaceSuite, 1, &colour_space_suite},
    {kPSDescriptorRegistrySuite, 1, &registry_suite},
    {kPSActionDescriptorSuite, 5, &action_descriptor_suite},
};

SPErr acquire_suite(const char* name, int32_t version, const void** out)
{
    *out = nullptr;
    const std::pair<std::string, int32_t> id{name, version};
    // Refuses a suite although the table has it, so the module meets a host that lacks it.
    if (host().missing_suites.count(id))
        return suite_not_found;
    for (const served_suite& s : served)
        if (id.first == s.name && version == s.version) {
            // Counted by name and version; suites_held() adds these counts up and release_suite()
            // takes them back.
            ++host().held[id];
            *out = s.suite;
            return 0;
        }
    return suite_not_found;
}

SPErr release_suite(const char* name, int32_t version)
{
    // A module built into the host's own process gives its suites back at exit, after every host is gone.
    if (simulated_host::current == nullptr)
        return -1;
    // Makes a zero entry for a suite that was never acquired, which the next test then notes.
    int& count = host().held[{name, version}];
    if (count == 0) {
        host().note(std::string("a release of ") + name + " without an acquire");
        return -1;
    }
    --count;
    return 0;
}

SPBasicSuite basic_suite{acquire_suite, release_suite};

// ---- scripting descriptors ----

bool check_reader(PIReadDescriptor reader)
{
    if (!host().live_descriptors.count(reader)) {
        host().note("an unknown reader");
        return false;
    }
    return true;
}

PIReadDescriptor open_reader(PIDescriptorHandle handle, DescriptorKeyIDArray keys)
{
    SPErr code = 0;
    if (failing("openReadDescriptor", code))
        return nullptr;
    // A null or unknown handle gives no reader, and no note either.
    const auto found = host().descriptor_handles.find(handle);
    if (found == host().descriptor_handles.end())
        return nullptr;
    auto* reader = new ps_read_descriptor{found->second, {}, 0, nullptr};
    // The expected keys end at a zero key; without an array there are none to miss.
    for (const DescriptorKeyID* k = keys; k != nullptr && *k != 0; ++k)
        reader->keys.push_back(*k);
    host().live_descriptors.insert(reader);
    return reader;
}

OSErr close_reader(PIReadDescriptor reader)
{
    if (!check_reader(reader))
        return -1;
    host().live_descriptors.erase(reader);
    // Frees the reader on return, after the loop below has read its keys for the last time. It
    // comes before the fault test, so a close that fails by plan still ends the reader.
    std::unique_ptr<ps_read_descriptor> gone(reader);
    SPErr code = 0;
    if (failing("closeReadDescriptor", code))
        return OSErr(code);
    // A missing key is reported only now, when the reader is already closed; the module must not
    // close it again.
    for (DescriptorKeyID k : reader->keys)
        if (reader->items.find(k) == nullptr)
            return ps_error_missing_key;
    return 0;
}

bool get_key(PIReadDescriptor reader, DescriptorKeyID* key, DescriptorTypeID* type, int32_t* flags)
{
    // False means the end of the items and also an unknown reader, so a reading loop stops in both
    // cases.
    if (!check_reader(reader) || reader->next >= reader->items.items.size())
        return false;
    // Items come in the descriptor's order, not in that of the expected keys. The getters read the
    // item made current here, as often as they are called.
    reader->current = &reader->items.items[reader->next++];
    *key = reader->current->key;
    *type = reader->current->type;
    *flags = 0;
    return true;
}

// The current item when it has the type asked for.
const item* current_item(PIReadDescriptor reader, DescriptorTypeID type, const char* call, OSErr& code)
{
    // Each path from here on sets `code`, because the getters pass it in uninitialised. A planned
    // fault is looked up under the getter's own name.
    SPErr injected = 0;
    if (failing(call, injected)) {
        code = OSErr(injected);
        return nullptr;
    }
    if (!check_reader(reader) || reader->current == nullptr) {
        code = -1;
        return nullptr;
    }
    if (reader->current->type != type) {
        code = ps_error_wrong_type;
        return nullptr;
    }
    code = 0;
    return reader->current;
}

OSErr get_integer(PIReadDescriptor reader, int32_t* v)
{
    OSErr code;
    if (const item* i = current_item(reader, typeInteger, "getInteger", code))
        *v = i->integer;
    return code;
}
OSErr get_float(PIReadDescriptor reader, double* v)
{
    OSErr code;
    if (const item* i = current_item(reader, typeFloat, "getFloat", code))
        *v = i->number;
    return code;
}
OSErr get_enumerated(PIReadDescriptor reader, DescriptorEnumID* v)
{
    OSErr code;
    if (const item* i = current_item(reader, typeEnumerated, "getEnumerated", code))
        *v = i->enum_value;
    return code;
}
OSErr get_boolean(PIReadDescriptor reader, uint8_t* v)
{
    OSErr code;
    if (const item* i = current_item(reader, typeBoolean, "getBoolean", code))
        *v = i->boolean ? 1 : 0;
    return code;
}
OSErr get_object(PIReadDescriptor reader, DescriptorClassID* object_class, PIDescriptorHandle* out)
{
    OSErr code;
    *out = nullptr;
    if (const item* i = current_item(reader, typeObject, "getObject", code)) {
        *object_class = i->object_class;
        // Each call makes a new handle to a copy of the nested descriptor, which counts in
        // handles_alive() until it is disposed. An object item without a descriptor gives success
        // and a null handle.
        if (i->object)
            *out = host().descriptor_handle(*i->object);
    }
    return code;
}

ReadDescriptorProcs read_procs{open_reader,    close_reader,   get_key,     get_integer,
                               get_float,      get_enumerated, get_boolean, get_object};

ps_write_descriptor* writer_of(PIWriteDescriptor writer)
{
    if (!host().live_descriptors.count(writer)) {
        host().note("an unknown writer");
        return nullptr;
    }
    return writer;
}

PIWriteDescriptor open_writer()
{
    SPErr code = 0;
    if (failing("openWriteDescriptor", code))
        return nullptr;
    auto* writer = new ps_write_descriptor;
    host().live_descriptors.insert(writer);
    return writer;
}

// Turns the written items into a handle that open_reader() and put_object() accept.
OSErr close_writer(PIWriteDescriptor writer, PIDescriptorHandle* out)
{
    *out = nullptr;
    if (writer_of(writer) == nullptr)
        return -1;
    host().live_descriptors.erase(writer);
    // The writer ends here even when the close fails by plan; `out` is then still null. The items
    // are copied into the new handle before this pointer frees them on return.
    std::unique_ptr<ps_write_descriptor> gone(writer);
    SPErr code = 0;
    if (failing("closeWriteDescriptor", code))
        return OSErr(code);
    *out = host().descriptor_handle(writer->items);
    return 0;
}

OSErr put(PIWriteDescriptor writer, const char* call, item i)
{
    // Shared end of the put functions. `call` names the one whose planned fault applies, and a
    // faulted put adds nothing to the writer.
    SPErr code = 0;
    if (failing(call, code))
        return OSErr(code);
    ps_write_descriptor* w = writer_of(writer);
    if (w == nullptr)
        return -1;
    w->items.items.push_back(std::move(i));
    return 0;
}

OSErr put_integer(PIWriteDescriptor writer, DescriptorKeyID key, int32_t v)
{
    item i;
    i.key = key, i.type = typeInteger, i.integer = v;
    return put(writer, "putInteger", std::move(i));
}
OSErr put_float(PIWriteDescriptor writer, DescriptorKeyID key, const double* v)
{
    item i;
    i.key = key, i.type = typeFloat, i.number = *v;
    return put(writer, "putFloat", std::move(i));
}
OSErr put_enumerated(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorTypeID type, DescriptorEnumID v)
{
    item i;
    i.key = key, i.type = typeEnumerated, i.enum_type = type, i.enum_value = v;
    return put(writer, "putEnumerated", std::move(i));
}
OSErr put_boolean(PIWriteDescriptor writer, DescriptorKeyID key, bool v)
{
    item i;
    i.key = key, i.type = typeBoolean, i.boolean = v;
    return put(writer, "putBoolean", std::move(i));
}
OSErr put_object(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID object_class, PIDescriptorHandle h)
{
    // Looked up before put() runs, so an unknown handle is noted and does not count as a call of
    // "putObject".
    const auto found = host().descriptor_handles.find(h);
    if (found == host().descriptor_handles.end()) {
        host().note("an object from an unknown handle");
        return -1;
    }
    item i;
    i.key = key, i.type = typeObject, i.object_class = object_class;
    // Nests a copy, so the module may dispose `h` right afterwards; nothing here disposes it for
    // the module.
    i.object = std::make_shared<descriptor>(found->second);
    return put(writer, "putObject", std::move(i));
}

WriteDescriptorProcs write_procs{open_writer,    close_writer, put_integer, put_float,
                                 put_enumerated, put_boolean,  put_object};

void progress_proc(int32_t done, int32_t total)
{
    // Runs before the new entry is added, so the callback finds only the earlier reports in
    // `progress`.
    if (host().on_progress)
        host().on_progress();
    host().progress.emplace_back(done, total);
}

} // namespace

// ---- documents ----

channel::channel(int32_t width, int32_t height, int32_t depth, int16_t type, std::string name)
    : width(width), height(height), depth(depth), type(type), name(std::move(name)),
      tiles_across(std::max(1, (width + tile - 1) / tile))
{
    // Rounded up, with full-sized tiles at the edges: if tiles were 8 high, a height of 20 would
    // take (20 + 7) / 8 = 3 rows of them. A height of 0 still gets one row.
    const int32_t rows = std::max(1, (height + tile - 1) / tile);
    tiles.assign(size_t(tiles_across) * size_t(rows), std::vector<uint16_t>(tile * tile, 0));
}

uint32_t channel::get(int32_t x, int32_t y) const
{
    // The first index picks the tile, the second the sample in it. Were tiles 8 wide and 3 across,
    // sample (10, 9) would be in tile 1 * 3 + 1 = 4 at 1 * 8 + 2 = 10. The coordinates are not
    // checked here, so callers must keep them inside the channel.
    return tiles[size_t(y / tile * tiles_across + x / tile)][size_t(y % tile * tile + x % tile)];
}

void channel::set(int32_t x, int32_t y, uint32_t value)
{
    // Keeps the low 16 bits of `value` and does not check it against the channel's depth.
    tiles[size_t(y / tile * tiles_across + x / tile)][size_t(y % tile * tile + x % tile)] = uint16_t(value);
}

// Gives the sample's address and how many samples follow to the end of its tile row, itself
// included. At the right edge that can pass the channel's width, so callers must cut the count.
std::pair<const uint16_t*, int32_t> channel::run(int32_t x, int32_t y) const
{
    return {&tiles[size_t(y / tile * tiles_across + x / tile)][size_t(y % tile * tile + x % tile)], tile - x % tile};
}

std::pair<uint16_t*, int32_t> channel::run(int32_t x, int32_t y)
{
    return {&tiles[size_t(y / tile * tiles_across + x / tile)][size_t(y % tile * tile + x % tile)], tile - x % tile};
}

// Compares format and pixels; the name, the access flags and the write count may differ.
bool channel::operator==(const channel& other) const
{
    return width == other.width && height == other.height && depth == other.depth && type == other.type &&
           tiles == other.tiles;
}

// `bounds` lists top, left, bottom, right, hence the height before the width.
document::document(int32_t width, int32_t height, int32_t depth, bool alpha, int32_t selection_depth)
    : image_mode(depth == 16 ? plugInModeRGB48 : plugInModeRGBColor), depth(depth), bounds{0, 0, height, width}
{
    // A port carries a channel's index in this list, so the order decides which channel a port
    // reaches as well as the order of the records the module walks.
    channels.emplace_back(width, height, depth, ctRed, "Red");
    channels.emplace_back(width, height, depth, ctGreen, "Green");
    channels.emplace_back(width, height, depth, ctBlue, "Blue");
    if (alpha)
        channels.emplace_back(width, height, depth, ctTransparency, "Transparency");
    // Other depths leave the document without a selection.
    if (selection_depth == 8 || selection_depth == 16) {
        selection.emplace(width, height, selection_depth, ctSelectionMask, "Selection");
        // A new selection covers the whole document; full is 255 at 8 bits and 32768 at 16.
        const uint32_t full = selection_depth == 8 ? 255 : 32768;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                selection->set(x, y, full);
    }
}

// Returns the first item with the key. The pointer goes stale when `items` grows.
const item* descriptor::find(OSType key) const
{
    for (const item& i : items)
        if (i.key == key)
            return &i;
    return nullptr;
}

// Like its siblings below, appends without replacing an item of the same key, and returns the
// descriptor so that calls can be chained.
descriptor& descriptor::integer(OSType key, int32_t v)
{
    item i;
    i.key = key, i.type = typeInteger, i.integer = v;
    items.push_back(std::move(i));
    return *this;
}
descriptor& descriptor::number(OSType key, double v)
{
    item i;
    i.key = key, i.type = typeFloat, i.number = v;
    items.push_back(std::move(i));
    return *this;
}
descriptor& descriptor::boolean(OSType key, bool v)
{
    item i;
    i.key = key, i.type = typeBoolean, i.boolean = v;
    items.push_back(std::move(i));
    return *this;
}
descriptor& descriptor::enumerated(OSType key, OSType type, OSType v)
{
    item i;
    i.key = key, i.type = typeEnumerated, i.enum_type = type, i.enum_value = v;
    items.push_back(std::move(i));
    return *this;
}
descriptor& descriptor::object(OSType key, OSType object_class, std::shared_ptr<descriptor> v)
{
    item i;
    i.key = key, i.type = typeObject, i.object_class = object_class, i.object = std::move(v);
    items.push_back(std::move(i));
    return *this;
}

// ---- the PiPL ----

pipl_info read_pipl(const unsigned char* bytes, size_t size)
{
    pipl::property_list list = pipl::read_properties(bytes, size);
    pipl_info info;
    // When a key comes twice, the later property wins in the fields picked out here, while
    // `properties` keeps both.
    for (auto& [key, data] : list.properties) {
        if (key == four_cc("kind"))
            info.kind = pipl::code_text(data);
        if (key == four_cc("8664"))
            info.entry_point = pipl::zero_terminated(data);
        // A 16-bit number at byte 12 and a text from byte 14 are read, so shorter data is passed
        // over. At exactly 14 bytes the text is empty.
        if (key == four_cc("hstm") && data.size() >= 14) {
            info.terminology_id = int32_t(pipl::le16(data.data() + 12));
            info.unique_id = pipl::zero_terminated(data, 14);
        }
        // Moves the data away, so it must stay the last use of `data` in the loop.
        info.properties.emplace_back(key, std::move(data));
    }
    // An incomplete list is refused even if the entry point was found before the damage.
    info.valid = list.complete && !info.entry_point.empty();
    return info;
}

// ---- the host ----

simulated_host::simulated_host(std::string module_path) : path(std::move(module_path))
{
    current = this;
}

// Serves an entry point that is already in the process: no file is opened, and the PiPL is read
// from the given bytes.
simulated_host::simulated_host(PluginMainFunc entry_point, const unsigned char* pipl, size_t pipl_size)
    : entry(entry_point), properties(read_pipl(pipl, pipl_size))
{
    current = this;
}

simulated_host::~simulated_host()
{
    // The module may call back while it is unloaded, and another host may have become current
    // since.
    current = this;
    unload();
    if (slot != 0)
        retired_slots.push_back(slot);
    // Done after unload(), as the module may still reach its handles while it goes. The map owns
    // the blocks, but their memory comes from malloc and has to be freed by hand.
    for (auto& [key, block] : handles)
        std::free(block->data);
    current = nullptr;
}

bool simulated_host::inject(const char* call, int32_t& code)
{
    // Counted whether or not a fault is planned; `made` is the number of calls before this one.
    const int made = calls[call]++;
    const auto found = faults.find(call);
    if (found == faults.end())
        return false;
    const fault& f = found->second;
    // With `after` 2 and `times` 3 the first two calls pass, the next three fail and later ones
    // pass again.
    if (made < f.after || made >= f.after + f.times)
        return false;
    code = f.code;
    return true;
}

Handle simulated_host::new_handle(int32_t size)
{
    auto block = std::make_unique<handle_block>();
    block->size = size;
    // At least one byte, because malloc may return null for a size of 0.
    block->data = static_cast<char*>(std::malloc(size_t(std::max(size, 1))));
    std::memset(block->data, fresh_byte, size_t(size));
    // Taken before the move. The block stays where it is on the heap while the map changes, so the
    // handle made from its address remains valid.
    auto* key = block.get();
    handles[key] = std::move(block);
    return &key->data;
}

void simulated_host::dispose_handle(Handle handle)
{
    const auto found = handles.find(block_of(handle));
    if (found == handles.end()) {
        note("a dispose of an unknown handle");
        return;
    }
    std::free(found->second->data);
    handles.erase(found);
    // A descriptor handle has this second entry. Left behind, it would make a later handle at the
    // same address pass for a descriptor.
    descriptor_handles.erase(handle);
}

Handle simulated_host::descriptor_handle(const descriptor& d)
{
    // The descriptor is kept beside the handle, not in its four bytes, which hold just the filler.
    // As new_handle_proc() is not involved, faults planned for "newProc" do not hit descriptor
    // handles.
    const Handle h = new_handle(4);
    descriptor_handles[h] = d;
    return h;
}

std::optional<uint8_t> simulated_host::parameters_byte() const
{
    if (parameters == nullptr)
        return std::nullopt;
    return uint8_t((*parameters)[0]);
}

int simulated_host::suites_held(bool counting_kept) const
{
    int total = 0;
    for (const auto& [id, count] : held) {
        // The module keeps these while it is loaded.
        const bool kept = (id.first == kPSChannelPortsSuite && id.second == 3) ||
                          (id.first == kPSBufferSuite && id.second == 2) ||
                          (id.first == kPSPropertySuite && id.second == 1);
        if (counting_kept || !kept)
            total += count;
    }
    return total;
}

int simulated_host::handles_alive() const
{
    // Includes descriptor handles, among them the host's own one for scripting.
    return int(handles.size());
}

int simulated_host::descriptors_alive() const
{
    // Readers, writers and action descriptors together.
    return int(live_descriptors.size());
}

bool simulated_host::load()
{
    module_loader::loaded loaded = module_loader::load(path, filter_kind, properties, read_pipl);
    // Kept after a failure too, so that unload() can close a module that was opened and then
    // refused.
    module = loaded.handle;
    entry = reinterpret_cast<PluginMainFunc>(loaded.entry);
    wrong_kind = loaded.wrong_kind;
    error = std::move(loaded.error);
    return entry != nullptr;
}

const unsigned char* simulated_host::module_data(const char* name, size_t& size) const
{
    return module_loader::exported_data(module, name, size);
}

bool simulated_host::unload()
{
    if (slot != 0)
        retired_slots.push_back(slot);
    // A reloaded module starts with an empty slot, while `parameters` and the registry outlive the
    // unload.
    slot = 0;
    // With no module open, `entry` is kept, so a host built on an entry point can go on calling
    // it.
    if (module == nullptr)
        return true;
    current = this; // the module gives back what it kept while it unloads
    // Makes call() throw from now on instead of jumping into code that may be gone.
    entry = nullptr;
    return module_loader::close(module, path);
}

void simulated_host::set_port_records()
{
    // Rebuilt from nothing for each record, since the entries point at one another and at names
    // inside `doc`. They hold until the document is replaced or the next rebuild.
    channel_records.clear();
    selection_record.reset();
    document_record = {};
    if (!doc)
        return;
    document& d = *doc;
    for (size_t i = 0; i < d.channels.size(); ++i) {
        const channel& c = d.channels[i];
        channel_records.push_back({nullptr, make_port({int(i), false, false}), make_port({int(i), false, true}),
                                   d.bounds, c.depth, c.type, c.name.c_str()});
    }
    // Linked in a second pass, because push_back may move the records and leave earlier links
    // dangling.
    for (size_t i = 0; i + 1 < channel_records.size(); ++i)
        channel_records[i].next = &channel_records[i + 1];
    // Offered with a read port and no write port.
    if (d.selection)
        selection_record = ReadChannelDesc{nullptr, make_port({-1, true, false}), nullptr, d.bounds,
                                           d.selection->depth, d.selection->type, d.selection->name.c_str()};
    document_record.imageMode = d.image_mode;
    document_record.depth = d.depth;
    document_record.bounds = d.bounds;
    document_record.targetCompositeChannels =
        channel_records.empty() || d.without_channels ? nullptr : &channel_records.front();
    document_record.selection = selection_record ? &*selection_record : nullptr;
    // The transparency record is still linked into the chain of composite channels as well; this
    // pointer is a second way to it.
    for (ReadChannelDesc& c : channel_records)
        if (c.channelType == ctTransparency)
            document_record.targetTransparency = &c;
}

// The record points at members of this host, so it is good only while the host lives and its
// document stays as it is.
FilterRecord& simulated_host::filter_record()
{
    current = this;
    set_port_records();
    platform.hwnd = main_window;
    scripting.readDescriptorProcs = &read_procs;
    scripting.writeDescriptorProcs = &write_procs;
    scripting.playInfo = play_info;
    // Clears what the last call left, so that fields not set below are zero.
    record = FilterRecord{};
    record.parameters = parameters;
    record.handleProcs = &handle_procs;
    record.platformData = &platform;
    record.documentInfo = doc ? &document_record : nullptr;
    record.descriptorParameters = offer_descriptors ? &scripting : nullptr;
    record.progressProc = progress_proc;
    record.sSPBasic = &basic_suite;
    return record;
}

SPBasicSuite* simulated_host::basic()
{
    return &basic_suite;
}

int16_t simulated_host::call(int16_t selector)
{
    // A call before load(), or after unload() closed the module, is a mistake of the calling
    // program and not a result of the module, so it throws.
    if (entry == nullptr)
        throw std::logic_error("no module loaded");
    current = this;
    // About starts from success, as hosts set it, and the module leaves it so unless About fails; every other
    // selector must set it.
    int16_t result = selector == filterSelectorAbout ? 0 : 0x7BAD;
    // About gets a small record of its own, without document, parameters or scripting, so nothing
    // has to be read back afterwards.
    if (selector == filterSelectorAbout) {
        platform.hwnd = main_window;
        AboutRecord about{&platform, &basic_suite};
        entry(selector, &about, &slot, &result);
        return result;
    }
    filter_record();
    entry(selector, &record, &slot, &result);
    // The module may have made or replaced the handle during the call. It must be taken over
    // before the record is cleared, or the next selector would start without it.
    parameters = record.parameters;
    record_info = scripting.recordInfo;
    // The record lives only during the call, as in a real host.
    record = FilterRecord{};
    return result;
}

int16_t simulated_host::about()
{
    return call(filterSelectorAbout);
}

void simulated_host::set_scripting(std::optional<descriptor> actions)
{
    // The handle may be the one set here earlier or one the module left in its place; either way
    // it is disposed before it is replaced, and so does not add to handles_alive().
    if (scripting.descriptor != nullptr)
        dispose_handle(scripting.descriptor);
    scripting.descriptor = actions ? descriptor_handle(*actions) : nullptr;
}

int16_t simulated_host::run(bool with_parameters)
{
    // A result other than 0 from the dialog call ends the run before Prepare.
    if (with_parameters)
        if (const int16_t e = call(filterSelectorParameters))
            return e;
    // The first result other than 0 is returned at once, and Finish is not called then.
    for (const int16_t selector : {filterSelectorPrepare, filterSelectorStart, filterSelectorContinue})
        if (const int16_t e = call(selector))
            return e;
    return finish();
}

int16_t simulated_host::finish()
{
    const int16_t e = call(filterSelectorFinish);
    // The descriptor is the one the module was given or what it put there instead. `recorded`
    // takes a copy that outlives the handle, and keeps its earlier value when Finish fails or
    // there is no descriptor.
    if (e == 0 && scripting.descriptor != nullptr) {
        const auto found = descriptor_handles.find(scripting.descriptor);
        if (found != descriptor_handles.end())
            recorded = found->second;
    }
    return e;
}

int16_t simulated_host::play(const descriptor& actions, int16_t info)
{
    set_scripting(actions);
    // Stays set after the play, so a later run() passes the same value unless it is changed in
    // between.
    play_info = info;
    // Unlike run(), goes from Start straight to Finish, without Parameters or Continue.
    for (const int16_t selector : {filterSelectorPrepare, filterSelectorStart})
        if (const int16_t e = call(selector))
            return e;
    return finish();
}

} // namespace ps_host
