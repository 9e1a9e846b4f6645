#pragma once

#include "framework/color4f.h"
#include "vexora/cone_lut.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace ov1 {

/// The LUT a component renders with, read by render threads while another thread may publish a new one (an editor
/// preview rebuilding during a host render). Every lookup sees one whole LUT, the old or the new, never a mix or a
/// half-written one. Readers take no lock and write no shared memory; a lookup that meets a publish is repeated.
/// Publishes are serialised among themselves.
class published_lut {
public:
    /// Starts as the identity.
    published_lut();

    /// Makes `lut` the LUT every later lookup reads. Any thread.
    void publish(const lut_lattice& lut);

    /// lut_lookup_trilinear on the current LUT. Any thread, also while another publishes.
    color4f lookup(const color4f& pixel) const;

    /// A copy of the current LUT. Any thread.
    void copy_to(lut_lattice& out) const;

private:
    // A sequence lock: odd while a publish writes. Entries are held as two 64-bit words each, read and written
    // as relaxed atomics, so a reader racing a writer reads stale words rather than undefined ones, and then
    // notices the changed sequence.
    template <typename Read>
    auto read_consistently(Read read) const;

    alignas(64) std::atomic<uint32_t> sequence{0};
    std::mutex writer;
    alignas(64) std::array<std::atomic<uint64_t>, 2 * lut_entries> words{};
};

} // namespace ov1
