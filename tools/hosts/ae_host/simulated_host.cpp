/*
 * Plays the effect host inside this process: it loads a module, sends commands to its entry point
 * and serves the callbacks and suites the module calls in return. Those callbacks are plain
 * functions without a host argument, so they reach the living simulated_host through the static
 * pointer `current`. What they hand out is entered in that host's tables under its lock and struck
 * off when it comes back; an unknown or repeated return becomes a note in `misuses`. The counting
 * methods report what is still out. Parameter set-up has to precede new_instance, which copies the
 * collected definitions.
 */
#include "simulated_host.h"

#include "files/regular_file.h"
#include "module_loader.h"
#include "pipl_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

// The host program's version as plug-ins read it (they look this record up in the program).
extern "C" {
// C linkage keeps the symbol's name unmangled and default visibility keeps it exported even in a
// build that hides symbols, since plug-ins find the record by that name. set_program_version
// rewrites its two version words in place.
__attribute__((visibility("default"))) host_file_version_record host_fixed_file_info{
    host_file_version_signature, 0x00010000, 1 << 16, 0};
}

namespace ae_host {

// The constructor sets this and the destructor clears it, so one host can live at a time: a second
// one made early would take over the callbacks of the first, and destroying either would leave the
// other without any.
simulated_host* simulated_host::current = nullptr;

namespace {

constexpr uint8_t fresh_byte = 0xCD; // new host memory is not zero

// Dereferences without a check, so a callback may run only between a host's construction and its
// destruction.
simulated_host& host()
{
    return *simulated_host::current;
}

simulated_host::handle_block* block_of_handle(PF_Handle handle)
{
    // A handle is the address of its block's master pointer, the block's first member.
    return reinterpret_cast<simulated_host::handle_block*>(handle);
}

// Looks the address up without reading through it, which lets a disposed or made-up handle be
// tested without touching freed memory. The caller holds the lock, because the table may change on
// another thread.
bool known_handle(PF_Handle handle)
{
    return handle != nullptr && host().handles.count(block_of_handle(handle)) != 0;
}

// ---- utility callbacks ----

PF_Err get_platform_data(PF_ProgPtr, int32_t which, void* out)
{
    // Every request is recorded, also one for a selector that is not served. In that case `out` is
    // left as the caller had it and the call still succeeds.
    std::lock_guard hold(host().lock);
    host().platform_data_asked.push_back(which);
    if (which == PF_PlatData_INSTANCE)
        *static_cast<void**>(out) = host().module_base();
    else if (which == PF_PlatData_MAIN_WND)
        *static_cast<void**>(out) = reinterpret_cast<void*>(0x5eed);
    // The main window is only a non-null token: a module may pass it around or compare it, but
    // there is nothing behind the address to read.
    return PF_Err_NONE;
}

// Shared body of the 8-bit and 16-bit iterate callbacks. It splits the rows of the area into
// contiguous bands, runs one on the calling thread and the others on workers, and returns only
// after all have finished. Source and destination are addressed with the same x and y, each
// through its own row stride, so their row gaps may differ.
template <typename Pixel, typename Func>
PF_Err iterate_any(PF_InData*, int32_t, int32_t, PF_EffectWorld* source, const PF_Rect* area, void* refcon,
                   Func pixel, PF_EffectWorld* destination)
{
    // A planted error returns before any pixel is visited, and such a call counts neither as an
    // iteration nor as an overlap.
    if (host().faults.iterate_error != 0)
        return host().faults.iterate_error;
    ++host().iteration_count;
    // Iterations of two renders at once would mean the module lets renders overlap.
    if (host().iterating.fetch_add(1) != 0)
        ++host().overlaps;
    // Leaves the running count on every way out of the function. It is destroyed after the workers
    // are joined, so the iteration counts as running until its last pixel.
    struct done {
        ~done() { --host().iterating; }
    } leave;
    const PF_Rect whole{0, 0, destination->width, destination->height};
    const PF_Rect r = area != nullptr ? *area : whole;
    // No more threads than rows, so that no band is empty, and at least one. An area without rows
    // gives one thread whose loop does nothing.
    const int threads = std::max(1, std::min(host().threads, r.bottom - r.top));
    std::atomic<PF_Err> first{PF_Err_NONE};
    // By value, and copied into each worker: a worker reading the rectangle, the worlds and the callback through
    // references into this frame after every pixel call would share cache lines with this thread's own stores.
    const auto rows = [r, source, destination, refcon, pixel, &first](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* in = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(source->data) + size_t(y) * source->rowbytes);
            auto* out = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(destination->data) +
                                                 size_t(y) * destination->rowbytes);
            for (int x = r.left; x < r.right; ++x)
                if (const PF_Err e = pixel(refcon, x, y, in + x, out + x)) {
                    // The exchange succeeds only while `first` still holds no error, so the
                    // earliest stored error is the one returned. Only the failing band stops; the
                    // others go on to their own end or their own error.
                    PF_Err none = PF_Err_NONE;
                    first.compare_exchange_strong(none, e);
                    return;
                }
        }
    };
    std::vector<std::thread> workers;
    const int height = r.bottom - r.top;
    // Each band ends where the next one's formula starts, so rounding neither skips nor repeats a
    // row. With 48 rows from 0 and 5 threads the calling thread takes 0 to 9 and the workers 9 to
    // 19, 19 to 28, 28 to 38 and 38 to 48, the end row excluded each time.
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(rows, r.top + height * t / threads, r.top + height * (t + 1) / threads);
    rows(r.top, r.top + height / threads);
    // Joining has to come before the return: the workers write to `first` in this frame, and
    // destroying a thread that is still joinable ends the program.
    for (std::thread& w : workers)
        w.join();
    return first;
}

PF_Err iterate8(PF_InData* in_data, int32_t base, int32_t final, PF_EffectWorld* source, const PF_Rect* area,
                void* refcon, PF_IteratePixel8Func pixel, PF_EffectWorld* destination)
{
    return iterate_any<PF_Pixel8>(in_data, base, final, source, area, refcon, pixel, destination);
}

PF_Err iterate16(PF_InData* in_data, int32_t base, int32_t final, PF_EffectWorld* source, const PF_Rect* area,
                 void* refcon, PF_IteratePixel16Func pixel, PF_EffectWorld* destination)
{
    return iterate_any<PF_Pixel16>(in_data, base, final, source, area, refcon, pixel, destination);
}

// Effect worlds of new_world: flag bit 0 asks for 16 bits per channel. Pixels start as host memory does.
PF_Err new_world(PF_ProgPtr, int32_t width, int32_t height, uint32_t flags, PF_EffectWorld* world)
{
    if (world == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    *world = PF_EffectWorld{};
    // By now the caller's record has been cleared, so after a refusal or a failed allocation its
    // data pointer is null instead of a leftover address.
    if (width <= 0 || height <= 0)
        return PF_Err_BAD_CALLBACK_PARAM;
    const bool deep = (flags & PF_WorldFlag_DEEP) != 0;
    // Four channels of one or two bytes, with no gap between rows: 64 pixels take 256 bytes at 8
    // bits and 512 at 16. This differs from `frame`, whose rows have padding.
    const size_t row = size_t(width) * (deep ? 8 : 4);
    void* pixels = std::malloc(row * size_t(height));
    if (pixels == nullptr)
        return PF_Err_OUT_OF_MEMORY;
    std::memset(pixels, fresh_byte, row * size_t(height));
    world->data = pixels;
    world->rowbytes = int32_t(row);
    world->width = width;
    world->height = height;
    world->world_flags = deep ? uint32_t(PF_WorldFlag_DEEP) : 0u;
    world->extent_hint = {0, 0, width, height};
    std::lock_guard hold(host().lock);
    // The pixel address is the world's identity. dispose_world looks for it here, so a module that
    // replaces world->data can no longer give the world back.
    host().live_pf_worlds.insert(pixels);
    return PF_Err_NONE;
}

PF_Err dispose_world(PF_ProgPtr, PF_EffectWorld* world)
{
    std::lock_guard hold(host().lock);
    // The address is struck off before the memory is freed, and freeing clears the data pointer. A
    // second dispose of the same record therefore looks for null, finds nothing and is noted
    // instead of freeing twice.
    if (world == nullptr || host().live_pf_worlds.erase(world->data) == 0) {
        host().note("dispose of an unknown effect world");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    std::free(world->data);
    world->data = nullptr;
    return PF_Err_NONE;
}

char* host_strcpy(char* destination, const char* source)
{
    return std::strcpy(destination, source);
}

PF_UtilCallbacks util_callbacks{get_platform_data, iterate8, iterate16, new_world, dispose_world, {host_strcpy}};

// ---- interaction callbacks ----

PF_Err add_param(PF_ProgPtr, int32_t index, PF_ParamDef* definition)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    // The size of the list is the index this definition would get, counted from 0. A fault set to
    // 2 lets two definitions through and refuses the third.
    if (int(h.definitions.size()) == h.faults.add_param_fails_at)
        return h.faults.add_param_error;
    if (index != -1)
        h.note("add_param at an index");
    // The definition is copied because the module may reuse its record for the next parameter. The
    // texts it points to are copied as well, so the kept definitions stay readable whatever the
    // module does with its own strings. `kept_names` must never move its elements, since the
    // definitions hold raw pointers into them.
    PF_ParamDef copy = *definition;
    if (copy.param_type == PF_Param_POPUP && copy.u.popup.names != nullptr)
        copy.u.popup.names = h.kept_names.emplace_back(copy.u.popup.names).c_str();
    if (copy.param_type == PF_Param_CHECKBOX && copy.u.checkbox.label != nullptr)
        copy.u.checkbox.label = h.kept_names.emplace_back(copy.u.checkbox.label).c_str();
    if (copy.param_type == PF_Param_SLIDER) {
        copy.u.slider.value_text = h.kept_names.emplace_back(copy.u.slider.value_text).c_str();
        copy.u.slider.value_description = h.kept_names.emplace_back(copy.u.slider.value_description).c_str();
    }
    // The copy is kept even when the name fills its field without a zero byte; the note is what
    // reports it.
    if (std::memchr(copy.name, 0, sizeof copy.name) == nullptr)
        h.note("a parameter name without its terminator");
    h.definitions.push_back(copy);
    return PF_Err_NONE;
}

PF_Err register_ui(PF_ProgPtr, PF_CustomUIInfo* info)
{
    std::lock_guard hold(host().lock);
    host().registered_ui.push_back(*info);
    return PF_Err_NONE;
}

// Parameter 0 is the frame entering the effect; its pixels stay the host's.
PF_Err checkout_param(PF_ProgPtr, int32_t index, int32_t time, int32_t time_step, uint32_t time_scale,
                      PF_ParamDef* definition)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    // Recorded before anything is tested, so refused checkouts leave their times in the list too.
    h.checkouts.emplace_back(time, time_step, time_scale);
    if (definition == nullptr || index != 0 || h.faults.checkout_fails || !h.upstream)
        return PF_Err_BAD_CALLBACK_PARAM;
    *definition = PF_ParamDef{};
    definition->param_type = PF_Param_LAYER;
    // Copies the layer record but not the pixels: the module reads the memory of `upstream`, which
    // must stay unchanged until the matching checkin_param.
    definition->u.layer = h.upstream->layer;
    ++h.checked_out;
    return PF_Err_NONE;
}

PF_Err checkin_param(PF_ProgPtr, PF_ParamDef* definition)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    // Checkouts are counted, not told apart, so any non-null definition settles one of them. What
    // is still open shows in params_checked_out.
    if (definition == nullptr || h.checked_out == 0) {
        h.note("checkin_param without checkout");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    --h.checked_out;
    return PF_Err_NONE;
}

// ---- suites ----

int host_sprintf(char* buffer, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text would have had, not what fitted, and a negative
    // number when formatting fails. That is why the length is tested first and then bounded from
    // both sides.
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The real message field holds 256 bytes; the host writes whatever it is given.
    if (length > 255)
        host().note("printed " + std::to_string(length) + " bytes into the 256-byte message");
    // At most 255 bytes and a zero are written. A text of 300 bytes is noted, cut to 255 and still
    // reported as 300; a formatting failure leaves an empty string and returns the negative
    // length.
    const size_t kept = std::min<size_t>(size_t(std::max(length, 0)), 255);
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    return length;
}
const PF_ANSISuite1 ansi_suite{host_sprintf};

PF_Handle new_handle(uint64_t size)
{
    simulated_host& h = host();
    if (h.faults.handle_allocation_fails)
        return nullptr;
    auto block = std::make_unique<simulated_host::handle_block>();
    block->size = size;
    // At least one byte is allocated, so a handle of size 0 still has a non-null address to lock.
    // The recorded size stays 0.
    block->data = std::malloc(std::max<uint64_t>(size, 1));
    std::memset(block->data, fresh_byte, size);
    std::lock_guard hold(h.lock);
    // The key is read before the block is moved into the table. Moving the unique_ptr leaves the
    // block where it is, so the address of its `data` member serves as the handle for the block's
    // whole life.
    auto* key = block.get();
    h.handles[key] = std::move(block);
    return &key->data;
}

void* lock_handle(PF_Handle handle)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    if (!known_handle(handle)) {
        h.note("lock of an unknown handle");
        return nullptr;
    }
    // The lock is counted before the planted failure is applied, so a module that gets null from
    // here still owes an unlock and handles_locked shows it when that is left out.
    ++block_of_handle(handle)->locks;
    if (h.faults.null_locks > 0) {
        --h.faults.null_locks;
        return nullptr;
    }
    return *handle;
}

void unlock_handle(PF_Handle handle)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    // A block without locks is refused, which keeps the count from going below zero and hiding a
    // missing unlock elsewhere.
    if (!known_handle(handle) || block_of_handle(handle)->locks == 0) {
        h.note("unlock without lock");
        return;
    }
    --block_of_handle(handle)->locks;
}

void dispose_handle_callback(PF_Handle handle)
{
    host().dispose_handle(handle);
}

PF_Err resize_handle(uint64_t size, PF_Handle* handle)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    if (handle == nullptr || !known_handle(*handle)) {
        h.note("resize of an unknown handle");
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    if (h.faults.handle_resize_fails)
        return PF_Err_OUT_OF_MEMORY;
    simulated_host::handle_block* block = block_of_handle(*handle);
    // Resizing under a lock is noted but still carried out, so the address from that lock is stale
    // afterwards.
    if (block->locks != 0)
        h.note("resize of a locked handle");
    // Always moves, so a module that kept the old address reads freed memory under the sanitizer.
    void* moved = std::malloc(std::max<uint64_t>(size, 1));
    std::memset(moved, fresh_byte, size);
    // Keeps the shorter of the two lengths. Growing from 8 to 12 bytes preserves the first 8 and
    // leaves the last 4 at the fresh fill; shrinking drops the tail. The handle does not change,
    // because only the pointer inside the block is replaced.
    std::memcpy(moved, block->data, std::min(size, block->size));
    std::free(block->data);
    block->data = moved;
    block->size = size;
    return PF_Err_NONE;
}

uint64_t handle_size(PF_Handle handle)
{
    std::lock_guard hold(host().lock);
    // An unknown handle gives 0 without a note, the same answer as a known handle of size 0.
    return known_handle(handle) ? block_of_handle(handle)->size : 0;
}

const PF_HandleSuite2 handle_suite{new_handle, lock_handle, unlock_handle, dispose_handle_callback, resize_handle,
                                   handle_size};

PF_Err world_new(int32_t, int32_t type, int32_t width, int32_t height, AEGP_WorldH* out)
{
    simulated_host& h = host();
    // A counter and not a flag: with 2 set, the next two requests fail and the third goes through.
    if (h.faults.world_new_fails > 0) {
        --h.faults.world_new_fails;
        return PF_Err_OUT_OF_MEMORY;
    }
    // Bytes per pixel of the three world types. A type that is none of them gives 0 and is refused
    // below along with empty sizes.
    const int bytes = type == AEGP_WorldType_8 ? 4 : type == AEGP_WorldType_16 ? 8 : type == AEGP_WorldType_32 ? 16 : 0;
    if (bytes == 0 || width <= 0 || height <= 0)
        return PF_Err_BAD_CALLBACK_PARAM;
    // The record's own address becomes the world handle. It stays valid when the unique_ptr is
    // moved into the table, and erasing the entry frees record and pixels together.
    auto world = std::make_unique<simulated_host::aegp_world>();
    world->type = type, world->width = width, world->height = height;
    world->row_bytes = uint64_t(width) * bytes;
    world->pixels.assign(world->row_bytes * height, fresh_byte);
    std::lock_guard hold(h.lock);
    *out = reinterpret_cast<AEGP_WorldH>(world.get());
    h.aegp_worlds[*out] = std::move(world);
    return PF_Err_NONE;
}

// The caller holds the lock and must go on holding it while it uses the pointer, as a dispose on
// another thread would free the record. An unknown world is noted here, so callers only have to
// return their error.
simulated_host::aegp_world* find_world(AEGP_WorldH world)
{
    const auto found = host().aegp_worlds.find(world);
    if (found == host().aegp_worlds.end()) {
        host().note("an unknown world");
        return nullptr;
    }
    return found->second.get();
}

PF_Err world_dispose(AEGP_WorldH world)
{
    std::lock_guard hold(host().lock);
    if (find_world(world) == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    host().aegp_worlds.erase(world);
    return PF_Err_NONE;
}

PF_Err world_type(AEGP_WorldH world, int32_t* type)
{
    std::lock_guard hold(host().lock);
    auto* w = find_world(world);
    return w == nullptr ? PF_Err_BAD_CALLBACK_PARAM : (*type = w->type, PF_Err_NONE);
}

PF_Err world_size(AEGP_WorldH world, int32_t* width, int32_t* height)
{
    std::lock_guard hold(host().lock);
    auto* w = find_world(world);
    return w == nullptr ? PF_Err_BAD_CALLBACK_PARAM : (*width = w->width, *height = w->height, PF_Err_NONE);
}

PF_Err world_row_bytes(AEGP_WorldH world, uint64_t* row_bytes)
{
    std::lock_guard hold(host().lock);
    auto* w = find_world(world);
    return w == nullptr ? PF_Err_BAD_CALLBACK_PARAM : (*row_bytes = w->row_bytes, PF_Err_NONE);
}

template <typename Pixel>
PF_Err world_base(AEGP_WorldH world, Pixel** pixels, int32_t type)
{
    std::lock_guard hold(host().lock);
    auto* w = find_world(world);
    // Asking for the pixels in another depth than the world's is refused, so nobody walks the
    // buffer with the wrong pixel size.
    if (w == nullptr || w->type != type)
        return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = reinterpret_cast<Pixel*>(w->pixels.data());
    return PF_Err_NONE;
}

PF_Err world_fill_out(AEGP_WorldH world, PF_EffectWorld* effect_world)
{
    std::lock_guard hold(host().lock);
    auto* w = find_world(world);
    // A 32-bit world is refused because the flag filled in below can only tell 8 from 16 bits. The
    // filled record borrows the pixels and is good only until the AEGP world is disposed of.
    if (w == nullptr || effect_world == nullptr || w->type == AEGP_WorldType_32)
        return PF_Err_BAD_CALLBACK_PARAM;
    *effect_world = PF_EffectWorld{};
    effect_world->data = w->pixels.data();
    effect_world->rowbytes = int32_t(w->row_bytes);
    effect_world->width = w->width;
    effect_world->height = w->height;
    effect_world->world_flags = w->type == AEGP_WorldType_16 ? uint32_t(PF_WorldFlag_DEEP) : 0u;
    effect_world->extent_hint = {0, 0, w->width, w->height};
    return PF_Err_NONE;
}

const AEGP_WorldSuite3 world_suite{
    world_new,
    world_dispose,
    world_type,
    world_size,
    world_row_bytes,
    [](AEGP_WorldH w, PF_Pixel8** p) { return world_base(w, p, AEGP_WorldType_8); },
    [](AEGP_WorldH w, PF_Pixel16** p) { return world_base(w, p, AEGP_WorldType_16); },
    [](AEGP_WorldH w, PF_PixelFloat** p) { return world_base(w, p, AEGP_WorldType_32); },
    world_fill_out,
};

PF_Err set_options_button_name(PF_ProgPtr, const char* name)
{
    std::lock_guard hold(host().lock);
    host().options_button_names.emplace_back(name);
    return PF_Err_NONE;
}
const PF_EffectUISuite1 effect_ui_suite{set_options_button_name};

// Effect references and streams are small records the host hands out and takes back.
struct effect_record {
    PF_ProgPtr effect_ref;
};
// Streams and effects share the set `live_refs`, which holds bare addresses. Only the typed
// dispose functions know which record to delete.
struct stream_record_data {
    int index;
};

PF_Err new_effect_for_effect(int32_t, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect)
{
    if (host().faults.effect_for_effect_fails)
        return PF_Err_BAD_CALLBACK_PARAM;
    auto* record = new effect_record{effect_ref};
    std::lock_guard hold(host().lock);
    host().live_refs.insert(record);
    *effect = reinterpret_cast<AEGP_EffectRefH>(record);
    return PF_Err_NONE;
}
const AEGP_PFInterfaceSuite1 interface_suite{new_effect_for_effect};
// The suite can be acquired but its one function is null, so a module has to test the pointer
// before calling it. suite_for picks this table for Premiere, and elsewhere when the fault asks
// for it.
const AEGP_PFInterfaceSuite1 interface_suite_without_effects{nullptr};

PF_Err stream_by_index(int32_t, AEGP_EffectRefH effect, int32_t index, AEGP_StreamRefH* stream)
{
    std::lock_guard hold(host().lock);
    // An unknown effect is only noted here and a stream is still made, unlike the calls on an
    // unknown stream, which fail.
    if (!host().live_refs.count(effect))
        host().note("a stream of an unknown effect");
    if (host().faults.stream_by_index_fails)
        return PF_Err_BAD_CALLBACK_PARAM;
    auto* record = new stream_record_data{index};
    host().live_refs.insert(record);
    *stream = reinterpret_cast<AEGP_StreamRefH>(record);
    return PF_Err_NONE;
}

PF_Err set_stream_value(int32_t, AEGP_StreamRefH stream, AEGP_StreamValue2* value)
{
    std::lock_guard hold(host().lock);
    if (!host().live_refs.count(stream)) {
        host().note("a value for an unknown stream");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // The write is recorded before the planted error is returned, so the list shows what the
    // module tried to set even when it was told that it failed.
    host().stream_writes.push_back({reinterpret_cast<stream_record_data*>(stream)->index, *value});
    return host().faults.set_stream_value_error;
}

// Strikes the address off without freeing it. The caller deletes the record only on success, so a
// second dispose is noted and the memory is not freed twice.
PF_Err dispose_ref(void* ref, const char* what)
{
    std::lock_guard hold(host().lock);
    if (host().live_refs.erase(ref) == 0) {
        host().note(std::string("dispose of an unknown ") + what);
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return PF_Err_NONE;
}

PF_Err dispose_stream(AEGP_StreamRefH stream)
{
    const PF_Err e = dispose_ref(stream, "stream");
    if (e == PF_Err_NONE)
        delete reinterpret_cast<stream_record_data*>(stream);
    return e;
}
const AEGP_StreamSuite stream_suite{stream_by_index, set_stream_value, dispose_stream};

PF_Err set_dynamic_stream_flag(AEGP_StreamRefH stream, int32_t flag, bool undoable, bool set)
{
    std::lock_guard hold(host().lock);
    if (!host().live_refs.count(stream)) {
        host().note("a flag for an unknown stream");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    host().stream_flags.push_back({reinterpret_cast<stream_record_data*>(stream)->index, flag, undoable, set});
    return PF_Err_NONE;
}
const AEGP_DynamicStreamSuite5 dynamic_stream_suite{set_dynamic_stream_flag};

PF_Err dispose_effect(AEGP_EffectRefH effect)
{
    const PF_Err e = dispose_ref(effect, "effect");
    if (e == PF_Err_NONE)
        delete reinterpret_cast<effect_record*>(effect);
    return e;
}
const AEGP_EffectSuite effect_suite{dispose_effect};

PF_Err update_param_ui(PF_ProgPtr, int32_t index, const PF_ParamDef* definition)
{
    std::lock_guard hold(host().lock);
    // Only the index and the interface flags are kept; other changes in the definition are not
    // recorded.
    host().ui_updates.push_back({index, definition->ui_flags});
    return PF_Err_NONE;
}
const PF_ParamUtilsSuite3 param_utils_suite{update_param_ui};

// One active item with one view; both are tokens.
int active_item_token, view_token;

PF_Err get_active_item(AEGP_ItemH* item)
{
    *item = host().faults.no_active_item ? nullptr : reinterpret_cast<AEGP_ItemH>(&active_item_token);
    return host().faults.no_active_item ? PF_Err_BAD_CALLBACK_PARAM : PF_Err_NONE;
}

PF_Err get_item_mru_view(AEGP_ItemH item, AEGP_ItemViewP* view)
{
    if (item != reinterpret_cast<AEGP_ItemH>(&active_item_token)) {
        host().note("a view of an unknown item");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    *view = reinterpret_cast<AEGP_ItemViewP>(&view_token);
    return PF_Err_NONE;
}
const AEGP_ItemSuite13 item_suite{get_active_item, get_item_mru_view};

PF_Err view_has_xform(AEGP_ItemViewP view, bool* has)
{
    if (view != reinterpret_cast<AEGP_ItemViewP>(&view_token)) {
        host().note("an unknown view");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    *has = host().view_has_transform;
    return PF_Err_NONE;
}

// Applies the simulated view transform from one world to another of the same type and size. The
// source is copied whole first and the colours are then changed in the destination, so alpha
// passes through and the same world may stand on both sides.
PF_Err xform_to_view(AEGP_ItemViewP view, AEGP_WorldH source, AEGP_WorldH destination)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    auto* from = find_world(source);
    auto* to = find_world(destination);
    if (view != reinterpret_cast<AEGP_ItemViewP>(&view_token) || from == nullptr || to == nullptr ||
        from->type != to->type || from->width != to->width || from->height != to->height) {
        h.note("a colour transform of unknown or unequal worlds");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    if (h.faults.view_transform_fails)
        return PF_Err_BAD_CALLBACK_PARAM;
    // Counted once the worlds and the planted failure have let the call through, also when the
    // view has no transform and the call is a plain copy.
    ++h.view_transforms;
    to->pixels = from->pixels;
    if (!h.view_has_transform)
        return PF_Err_NONE;
    for (int y = 0; y < to->height; ++y) {
        uint8_t* row = to->pixels.data() + y * to->row_bytes;
        for (int x = 0; x < to->width; ++x) {
            if (to->type == AEGP_WorldType_32) {
                auto* p = reinterpret_cast<PF_PixelFloat*>(row) + x;
                // Float colours are bounded only from below, by view_of; values above 1 keep their
                // range, so 4.0 becomes 2.0.
                p->red = simulated_host::view_of(p->red);
                p->green = simulated_host::view_of(p->green);
                p->blue = simulated_host::view_of(p->blue);
            } else if (to->type == AEGP_WorldType_16) {
                auto* p = reinterpret_cast<PF_Pixel16*>(row) + x;
                // 16-bit channels run from 0 to 32768, not 65535. Larger values are cut to 32768
                // first, so the result cannot exceed it either: 8192 is 0.25, its root 0.5, stored
                // as 16384.
                for (uint16_t* c : {&p->red, &p->green, &p->blue})
                    *c = uint16_t(std::lround(simulated_host::view_of(std::min(*c, uint16_t(32768)) / 32768.0f) * 32768));
            } else {
                auto* p = reinterpret_cast<PF_Pixel8*>(row) + x;
                // The same over 0 to 255: 64 is about 0.251, its root about 0.501, which rounds to
                // 128.
                for (uint8_t* c : {&p->red, &p->green, &p->blue})
                    *c = uint8_t(std::lround(simulated_host::view_of(*c / 255.0f) * 255));
            }
        }
    }
    return PF_Err_NONE;
}
const PF_ColorSettingsSuite3 color_settings_suite{view_has_xform, xform_to_view};

PF_Err options_upstream(int32_t, AEGP_EffectRefH effect, AEGP_LayerRenderOptionsH* options)
{
    std::lock_guard hold(host().lock);
    if (!host().live_refs.count(effect)) {
        host().note("render options of an unknown effect");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // The integer has no meaning of its own; allocating it gives each set of options a distinct
    // address to be known by.
    auto* made = new int(0);
    host().live_options.insert(made);
    *options = reinterpret_cast<AEGP_LayerRenderOptionsH>(made);
    return PF_Err_NONE;
}

PF_Err options_dispose(AEGP_LayerRenderOptionsH options)
{
    std::lock_guard hold(host().lock);
    if (host().live_options.erase(options) == 0) {
        host().note("dispose of unknown render options");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    delete reinterpret_cast<int*>(options);
    return PF_Err_NONE;
}
const AEGP_LayerRenderOptionsSuite2 render_options_suite{options_upstream, options_dispose};

// A receipt holds the AEGP world the upstream frame was rendered into.
PF_Err render_layer_frame(AEGP_LayerRenderOptionsH options, AEGP_CancelFunc, void*, AEGP_FrameReceiptH* receipt)
{
    simulated_host& h = host();
    {
        // The checks hold the lock only in this scope, and world_new takes it by itself.
        // `upstream` is read after the scope ends, so it must not be replaced while a module is
        // rendering.
        std::lock_guard hold(h.lock);
        if (!h.live_options.count(options)) {
            h.note("a render of unknown options");
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        if (h.faults.layer_render_fails || !h.upstream)
            return PF_Err_BAD_CALLBACK_PARAM;
    }
    AEGP_WorldH world = nullptr;
    const frame& up = *h.upstream;
    if (const PF_Err e = world_new(0, up.deep() ? AEGP_WorldType_16 : AEGP_WorldType_8, up.layer.width,
                                   up.layer.height, &world))
        return e;
    std::lock_guard hold(h.lock);
    auto* w = find_world(world);
    // Copied row by row because the strides differ: a 64-pixel row at 16 bits takes 528 bytes in
    // the frame, padding included, and 512 in the world. The world's shorter row is the length to
    // copy.
    for (int y = 0; y < up.layer.height; ++y)
        std::memcpy(w->pixels.data() + y * w->row_bytes, static_cast<const uint8_t*>(up.layer.data) + y * up.layer.rowbytes,
                    w->row_bytes);
    // The receipt is the world's address under another type, entered in both tables. receipt_world
    // therefore only has to cast it, and checkin_frame removes both entries.
    h.live_receipts.insert(world);
    ++h.layer_renders;
    *receipt = reinterpret_cast<AEGP_FrameReceiptH>(world);
    return PF_Err_NONE;
}
const AEGP_RenderSuite8 render_suite8{render_layer_frame};

PF_Err receipt_world(AEGP_FrameReceiptH receipt, AEGP_WorldH* world)
{
    std::lock_guard hold(host().lock);
    if (!host().live_receipts.count(receipt)) {
        host().note("the world of an unknown receipt");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    *world = reinterpret_cast<AEGP_WorldH>(receipt);
    return PF_Err_NONE;
}

PF_Err checkin_frame(AEGP_FrameReceiptH receipt)
{
    std::lock_guard hold(host().lock);
    if (host().live_receipts.erase(receipt) == 0) {
        host().note("check-in of an unknown receipt");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // Checking in the receipt also frees the world it stands for, so the pixels obtained through
    // receipt_world must not be used afterwards.
    host().aegp_worlds.erase(reinterpret_cast<AEGP_WorldH>(receipt));
    return PF_Err_NONE;
}
const AEGP_RenderSuite5 render_suite5{receipt_world, checkin_frame};

// Name and version both have to match; a version that is not listed is as absent as an unknown
// name. The tables are static, so a pointer stays good while the program runs, whatever has been
// released.
const void* suite_for(const std::string& name, int32_t version)
{
    if (name == kPFANSISuite && version == 1)
        return &ansi_suite;
    if (name == kPFHandleSuite && version == 2)
        return &handle_suite;
    if (name == kAEGPWorldSuite && version == 3)
        return &world_suite;
    if (name == kPFEffectUISuite && version == 1)
        return &effect_ui_suite;
    if (name == kAEGPPFInterfaceSuite && version == 1)
        return host().appl_id == PF_APPL_ID_PREMIERE || host().faults.no_effect_for_effect
                   ? &interface_suite_without_effects
                   : &interface_suite;
    // One table answers for both versions, so a module gets the same functions whichever it asks
    // for.
    if (name == kAEGPStreamSuite && (version == 7 || version == 9))
        return &stream_suite;
    if (name == kAEGPDynamicStreamSuite && version == 5)
        return &dynamic_stream_suite;
    if (name == kAEGPEffectSuite && (version == 1 || version == 2))
        return &effect_suite;
    if (name == kPFParamUtilsSuite && version == 3)
        return &param_utils_suite;
    if (name == kAEGPItemSuite && version == 13)
        return &item_suite;
    if (name == kPFColorSettingsSuite && version == 3)
        return &color_settings_suite;
    if (name == kAEGPLayerRenderOptionsSuite && version == 2)
        return &render_options_suite;
    if (name == kAEGPRenderSuite && version == 8)
        return &render_suite8;
    if (name == kAEGPRenderSuite && version == 5)
        return &render_suite5;
    return nullptr;
}

int32_t acquire_suite(const char* name, int32_t version, const void** suite)
{
    simulated_host& h = host();
    *suite = nullptr;
    // Suites listed as missing are refused before the lookup, which lets a run play a host without
    // them. Failure is 1 with the suite pointer left null, and nothing is counted as held.
    if (h.missing_suites.count({name, version}))
        return 1;
    *suite = suite_for(name, version);
    if (*suite == nullptr)
        return 1;
    std::lock_guard hold(h.lock);
    // Each acquire adds one under its name and version, and a release must name the same pair.
    // Acquiring twice and releasing once leaves 1 in suites_held.
    ++h.held_suites[{name, version}];
    return 0;
}

int32_t release_suite(const char* name, int32_t version)
{
    simulated_host& h = host();
    std::lock_guard hold(h.lock);
    int& held = h.held_suites[{name, version}];
    if (held == 0) {
        h.note(std::string("release of ") + name + " " + std::to_string(version) + " not acquired");
        return 1;
    }
    --held;
    return 0;
}

SPBasicSuite basic_suite{acquire_suite, release_suite};

// Reads a string whose first byte is its length. The length is limited to the bytes that follow,
// so a first byte of 5 with three bytes after it gives three characters, and empty data gives an
// empty string.
std::string counted(const std::vector<uint8_t>& data)
{
    if (data.empty())
        return {};
    return std::string(reinterpret_cast<const char*>(data.data()) + 1, std::min<size_t>(data[0], data.size() - 1));
}

} // namespace

// ---- frames ----

frame::frame(int width, int height, bool deep)
{
    const int bytes = deep ? 8 : 4;
    layer.width = width;
    layer.height = height;
    // For 64 pixels that is 272 bytes a row at 8 bits and 528 at 16. Code that takes width times
    // pixel size for the stride drifts from the second row on.
    layer.rowbytes = width * bytes + 16; // rows with a gap, as hosts give them
    layer.world_flags = deep ? uint32_t(PF_WorldFlag_DEEP) : 0u;
    layer.extent_hint = {0, 0, width, height};
    pixels.assign(size_t(layer.rowbytes) * height, 0);
    layer.data = pixels.data();
}

frame::frame(const frame& other) : pixels(other.pixels), layer(other.layer)
{
    // The copied layer still points at the other frame's pixels. Without this line a render into
    // the copy would write to the original, or to freed memory once that is gone.
    layer.data = pixels.data();
}

frame& frame::operator=(const frame& other)
{
    pixels = other.pixels;
    layer = other.layer;
    layer.data = pixels.data();
    return *this;
}

// Neither the coordinates nor the depth are checked: the caller keeps x and y inside the frame and
// picks at8 or at16 by deep().
PF_Pixel8& frame::at8(int x, int y)
{
    return reinterpret_cast<PF_Pixel8*>(pixels.data() + size_t(y) * layer.rowbytes)[x];
}

PF_Pixel16& frame::at16(int x, int y)
{
    return reinterpret_cast<PF_Pixel16*>(pixels.data() + size_t(y) * layer.rowbytes)[x];
}

bool frame::operator==(const frame& other) const
{
    // With equal width and depth the strides are equal too, which is why this frame's stride can
    // serve both sides below.
    if (layer.width != other.layer.width || layer.height != other.layer.height || deep() != other.deep())
        return false;
    // Only the pixels of a row are compared. The gap is left out, so a module that writes there
    // does not make two equal pictures differ.
    const size_t row = size_t(layer.width) * (deep() ? 8 : 4);
    for (int y = 0; y < layer.height; ++y)
        if (std::memcmp(pixels.data() + size_t(y) * layer.rowbytes, other.pixels.data() + size_t(y) * layer.rowbytes,
                        row) != 0)
            return false;
    return true;
}

// Collects the properties the host uses and ignores other keys; when a key occurs twice the later
// one wins. Numbers are read only when at least four bytes are there, otherwise the field keeps
// its default.
pipl_info read_pipl(const unsigned char* bytes, size_t size)
{
    const pipl::property_list list = pipl::read_properties(bytes, size);
    pipl_info info;
    for (const auto& [key, data] : list.properties) {
        if (key == four_cc("kind")) {
            info.kind = pipl::code_text(data);
        } else if (key == four_cc("name")) {
            info.name = counted(data);
        } else if (key == four_cc("catg")) {
            info.category = counted(data);
        } else if (key == four_cc("eMNA")) {
            info.match_name = counted(data);
        } else if (key == four_cc("8664")) {
            info.entry_point = pipl::zero_terminated(data);
        } else if (key == four_cc("eVER") && data.size() >= 4) {
            info.version = pipl::le32(data.data());
        } else if (key == four_cc("eGLO") && data.size() >= 4) {
            info.out_flags = pipl::le32(data.data());
        } else if (key == four_cc("eGL2") && data.size() >= 4) {
            info.out_flags2 = pipl::le32(data.data());
        }
    }
    // A list that was cut short or names no entry point is not valid, even if other properties
    // were read from it.
    info.valid = list.complete && !info.entry_point.empty();
    return info;
}

// ---- instances ----

int instance::index_of(const std::string& name) const
{
    // Starts at 1 because parameter 0 is the input layer. When two parameters have the same name
    // the first is found.
    for (size_t i = 1; i < params.size(); ++i)
        if (name == params[i].name)
            return int(i);
    return -1;
}

PF_ParamDef& instance::param(const std::string& name)
{
    const int index = index_of(name);
    if (index < 0)
        throw std::runtime_error("no host parameter " + name);
    return params[size_t(index)];
}

// ---- the host ----

simulated_host::simulated_host(std::string module_path, uint32_t appl_id) : appl_id(appl_id), path(std::move(module_path))
{
    current = this;
}

simulated_host::~simulated_host()
{
    // The module goes first, while the handles and `current` still exist, since code it runs on
    // being unloaded may call the host. Blocks the module never disposed of are freed after that.
    unload();
    for (auto& [key, block] : handles)
        std::free(block->data);
    current = nullptr;
}

void simulated_host::set_program_version(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    host_fixed_file_info.file_version_ms = a << 16 | (b & 0xFFFF);
    host_fixed_file_info.file_version_ls = c << 16 | (d & 0xFFFF);
}

void simulated_host::note(const std::string& misuse)
{
    // Callers such as lock_handle and find_world's users already hold the lock when they come
    // here, so it has to be a recursive one; with a plain mutex the first misuse would hang the
    // host.
    std::lock_guard hold(lock);
    misuses.push_back(misuse);
}

bool simulated_host::load()
{
    // The loader judges the module by its properties, which it reads through read_pipl. The
    // outcome is copied into the host whether it worked or not, so `error` and `wrong_kind` can be
    // asked for after a false.
    module_loader::loaded loaded = module_loader::load(path, effect_kind, properties, read_pipl);
    module = loaded.handle;
    base = loaded.base;
    entry = reinterpret_cast<PF_EntryPointFunc>(loaded.entry);
    wrong_kind = loaded.wrong_kind;
    error = std::move(loaded.error);
    return entry != nullptr;
}

bool simulated_host::unload()
{
    // Cleared before the module is closed, so a later send returns an error instead of jumping
    // into unmapped code.
    entry = nullptr;
    return module_loader::close(module, path);
}

// Built anew for each command, so the module sees the instance's current sequence data. Without an
// instance the effect reference and the sequence data are null, as in the global commands.
PF_InData simulated_host::make_in_data(instance* target)
{
    PF_InData in{};
    in.appl_id = appl_id;
    in.effect_ref = reinterpret_cast<PF_ProgPtr>(target);
    in.utils = &util_callbacks;
    in.inter = {add_param, register_ui, checkout_param, checkin_param};
    in.sequence_data = target != nullptr ? target->sequence_data : nullptr;
    // Time stands still at 0 with one step of 1/25 second, so successive renders differ only
    // through the parameters and the input.
    in.current_time = 0;
    in.time_step = 1;
    in.time_scale = 25;
    in.pica_basicP = &basic_suite;
    return in;
}

PF_Err simulated_host::send(PF_Cmd cmd, instance* target, PF_LayerDef* output, void* extra, PF_OutData* out)
{
    if (entry == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_InData in = make_in_data(target);
    PF_OutData local{};
    PF_OutData& o = out != nullptr ? *out : local;
    // Cleared also when the caller passes its own record, so flags and messages of an earlier
    // command cannot be taken for this one's. The sequence data is then put back, and a module
    // that leaves it alone keeps what it had.
    std::memset(&o, 0, sizeof o);
    o.sequence_data = in.sequence_data;
    PF_ParamDef** params = target != nullptr && !target->pointers.empty() ? target->pointers.data() : nullptr;
    const PF_Err result = entry(cmd, &in, &o, params, output, extra);
    // Only these commands may replace the instance's sequence data, and only when they succeed.
    // After an error, or after any other command, the instance keeps its handle whatever the
    // module left in the output record.
    if (target != nullptr && (cmd == PF_Cmd_SEQUENCE_SETUP || cmd == PF_Cmd_SEQUENCE_RESETUP ||
                              cmd == PF_Cmd_SEQUENCE_FLATTEN || cmd == PF_Cmd_SEQUENCE_SETDOWN))
        if (result == PF_Err_NONE)
            target->sequence_data = o.sequence_data;
    return result;
}

std::unique_ptr<instance> simulated_host::new_instance(PF_Err* result, const std::vector<uint8_t>* block,
                                                       PF_OutData* out)
{
    auto made = std::make_unique<instance>();
    // One more than the module defined, because slot 0 is the input layer. If parameter set-up has
    // not run, the list holds that slot alone.
    made->params.resize(definitions.size() + 1);
    std::memset(static_cast<void*>(&made->params[0]), 0, sizeof(PF_ParamDef));
    made->params[0].param_type = PF_Param_LAYER;
    std::copy(definitions.begin(), definitions.end(), made->params.begin() + 1);
    // Comes after the list has its final size and contents: send passes the instance's pointers to
    // the module, and a later resize could move the parameters they refer to.
    made->point();
    PF_Err e;
    if (block != nullptr) {
        // With a saved block the module gets it in a fresh handle and is asked to set up again
        // from it; without one it starts from nothing. After success the instance holds whatever
        // handle the module returned.
        made->sequence_data = make_handle(*block);
        e = send(PF_Cmd_SEQUENCE_RESETUP, made.get(), nullptr, nullptr, out);
    } else {
        e = send(PF_Cmd_SEQUENCE_SETUP, made.get(), nullptr, nullptr, out);
    }
    // The instance is returned even when the module refused it, so the caller must look at the
    // result before using it.
    if (result != nullptr)
        *result = e;
    return made;
}

PF_Err simulated_host::user_changed(instance& target, int index, PF_OutData* out)
{
    PF_UserChangedParamExtra extra{index};
    // Old change flags are cleared first, so flags found set after the call come from this
    // command.
    for (PF_ParamDef& p : target.params)
        p.change_flags = 0;
    return send(PF_Cmd_USER_CHANGED_PARAM, &target, nullptr, &extra, out);
}

PF_Err simulated_host::render(instance& target, frame& input, frame& output)
{
    // The parameter borrows the input's pixels, so the frame must live as long as the module may
    // read parameter 0.
    target.params[0].u.layer = input.layer;
    PF_Err e = send(PF_Cmd_FRAME_SETUP, &target, &output.layer);
    if (e == PF_Err_NONE)
        e = send(PF_Cmd_RENDER, &target, &output.layer);
    // Set-down is sent even when the set-up or the render failed, giving the module a chance to
    // release what it took for the frame. The earlier error is returned ahead of one from here.
    const PF_Err down = send(PF_Cmd_FRAME_SETDOWN, &target, &output.layer);
    return e != PF_Err_NONE ? e : down;
}

float simulated_host::view_of(float c)
{
    return std::sqrt(std::max(c, 0.0f));
}

int simulated_host::render_options_alive() const
{
    std::lock_guard hold(lock);
    return int(live_options.size());
}

int simulated_host::receipts_alive() const
{
    std::lock_guard hold(lock);
    return int(live_receipts.size());
}

int simulated_host::pf_worlds_alive() const
{
    std::lock_guard hold(lock);
    return int(live_pf_worlds.size());
}

int simulated_host::params_checked_out() const
{
    std::lock_guard hold(lock);
    return checked_out;
}

std::vector<uint8_t> simulated_host::block_of(PF_Handle handle) const
{
    std::lock_guard hold(lock);
    // The lookup uses the address only, so a null or stale handle is harmless and gives an empty
    // result. A known one is copied out whatever its lock count, and the copy outlives the handle.
    const auto found = handles.find(block_of_handle(handle));
    if (handle == nullptr || found == handles.end())
        return {};
    const auto* bytes = static_cast<const uint8_t*>(found->second->data);
    return std::vector<uint8_t>(bytes, bytes + found->second->size);
}

PF_Handle simulated_host::make_handle(const std::vector<uint8_t>& bytes)
{
    // The planted allocation failure is meant for the module's requests, so it is switched off
    // while the host makes a handle for itself and put back afterwards.
    const bool fails = faults.handle_allocation_fails;
    faults.handle_allocation_fails = false;
    PF_Handle handle = new_handle(bytes.size());
    faults.handle_allocation_fails = fails;
    if (!bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

void simulated_host::dispose_handle(PF_Handle handle)
{
    std::lock_guard hold(lock);
    if (!known_handle(handle)) {
        misuses.push_back("dispose of an unknown handle");
        return;
    }
    handle_block* block = block_of_handle(handle);
    // A locked handle is noted and freed all the same, so its locks leave the count of
    // handles_locked with it.
    if (block->locks != 0)
        misuses.push_back("dispose of a locked handle");
    // The data goes first: erasing the entry destroys the block, and the only pointer to the data
    // with it.
    std::free(block->data);
    handles.erase(block);
}

bool simulated_host::save_project(const std::string& file, const std::vector<std::vector<uint8_t>>& blocks,
                                  std::string* error)
{
    // The format is a header line, a line with the block count, then for each block a line with
    // its size, its raw bytes and a line feed. A block "abc" alone is saved as the header, "1",
    // "3" and "abc", each on its own line. Since sizes are written out, a block may itself contain
    // line feeds or zeros.
    std::string bytes = "ae_host project 1\n" + std::to_string(blocks.size()) + "\n";
    for (const auto& block : blocks) {
        bytes += std::to_string(block.size()) + "\n";
        bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
        bytes += "\n";
    }
    const regular_file::status written = regular_file::replace(file, bytes);
    if (!written.ok() && error != nullptr)
        *error = written.message();
    return written.ok();
}

namespace {

// A decimal number and its line feed at the start of `rest`, taken off it.
bool take_number(std::string_view& rest, size_t& number)
{
    const size_t end = rest.find('\n');
    // An empty number is refused, and so is one without a line feed. At most 19 digits are taken,
    // because the largest such number still fits 64 bits and the sum below cannot wrap.
    if (end == 0 || end == std::string_view::npos || end > 19)
        return false;
    number = 0;
    for (const char c : rest.substr(0, end)) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + size_t(c - '0');
    }
    // The text is shortened only on success; after a failure `rest` still starts at the bad
    // number.
    rest.remove_prefix(end + 1);
    return true;
}

} // namespace

bool simulated_host::load_project(const std::string& file, std::vector<std::vector<uint8_t>>& blocks,
                                  std::string* error)
{
    const auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    regular_file::status status;
    const std::optional<std::string> bytes = regular_file::read(file, largest_project, &status);
    if (!bytes)
        return fail(status.message());
    std::string_view rest(*bytes);
    constexpr std::string_view header = "ae_host project 1\n";
    size_t count = 0;
    if (rest.substr(0, header.size()) != header)
        return fail("not an ae_host project");
    rest.remove_prefix(header.size());
    if (!take_number(rest, count))
        return fail("no block count");
    // Blocks gather here and reach the caller only once the whole file has proved good, so a
    // failed load leaves `blocks` as it was. No room is reserved from the count, as a damaged one
    // could be huge; it fails at the first block that is not there.
    std::vector<std::vector<uint8_t>> read;
    // Every length is checked against the bytes the file really has before a block is made.
    for (size_t i = 0; i < count; ++i) {
        size_t size = 0;
        const std::string block = "block " + std::to_string(i + 1) + " of " + std::to_string(count);
        if (!take_number(rest, size))
            return fail(block + " has no size");
        // Equality is refused too, because a line feed must follow the block. With size 3 the rest
        // has to be at least 4 bytes, and only then may rest[3] be read.
        if (size >= rest.size())
            return fail(block + " claims more bytes than the file has");
        if (rest[size] != '\n')
            return fail(block + " does not end where its size says");
        read.emplace_back(rest.begin(), rest.begin() + std::ptrdiff_t(size));
        rest.remove_prefix(size + 1);
    }
    // A count smaller than the number of blocks written ends up here, as does anything appended to
    // the file.
    if (!rest.empty())
        return fail("bytes after the last block");
    blocks = std::move(read);
    return true;
}

std::vector<std::string> simulated_host::violations() const
{
    std::lock_guard hold(lock);
    return misuses;
}

int simulated_host::suites_held() const
{
    std::lock_guard hold(lock);
    // Sums the acquires still open, so one suite acquired twice counts as two.
    int held = 0;
    for (const auto& [key, count] : held_suites)
        held += count;
    return held;
}

int simulated_host::handles_locked() const
{
    std::lock_guard hold(lock);
    // Counts locks and not handles: one block locked twice adds 2.
    int locked = 0;
    for (const auto& [key, block] : handles)
        locked += block->locks;
    return locked;
}

int simulated_host::handles_alive() const
{
    std::lock_guard hold(lock);
    return int(handles.size());
}

int simulated_host::worlds_alive() const
{
    std::lock_guard hold(lock);
    return int(aegp_worlds.size());
}

int simulated_host::streams_alive() const
{
    std::lock_guard hold(lock);
    // Effect references live in the same set as streams, so a leaked effect shows in this number
    // as well.
    return int(live_refs.size());
}

} // namespace ae_host
