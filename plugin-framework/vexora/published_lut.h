#pragma once

#include "framework/color4f.h"
#include "vexora/cone_lut.h"
#include "vexora/trilinear.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace ov1 {

/// The LUT a component renders with, read by render threads while another thread may publish a new one (an editor
/// preview rebuilding during a host render). Every lookup sees one whole LUT, the old or the new, never a mix or a
/// half-written one. Readers take no lock per lookup and write no shared memory. Publishes are serialised among
/// themselves.
class published_lut {
private:
    // One node wider than the LUT along each axis, the extra nodes repeating the top ones, so that a lookup finds
    // its corners at fixed offsets without asking whether it stands on the top node.
    static constexpr int padded_edge = lut_edge + 1;
    static constexpr int padded_entries = padded_edge * padded_edge * padded_edge;
    using padded_lattice = std::array<detail::lanes, padded_entries>;

public:
    /// The LUT as it was when taken, kept unchanged and alive for as long as a copy of this lives: what a loop over
    /// many pixels takes once and looks up through. Any thread, several at once.
    class held {
    public:
        /// lut_lookup_trilinear on the held LUT.
        color4f lookup(const color4f& pixel) const
        {
            const padded_lattice& entries = *lattice;
            return detail::trilinear<padded_edge>(pixel, [&](int i, int step) { return entries[size_t(i + step)]; });
        }

    private:
        friend class published_lut;
        explicit held(std::shared_ptr<const padded_lattice> lattice) : lattice(std::move(lattice)) {}
        std::shared_ptr<const padded_lattice> lattice;
    };

    /// Starts as the identity.
    published_lut();

    /// Makes `lut` the LUT every later lookup reads. Any thread. Throws std::bad_alloc when memory runs out, the
    /// current LUT unchanged then.
    void publish(const lut_lattice& lut);

    /// The current LUT, held. Any thread; waits for a publish under way.
    held hold() const;

    /// lut_lookup_trilinear on the current LUT. Any thread, also while another publishes. A loop over many pixels
    /// looks up through hold() instead, which reads the entries without the checks this makes per call.
    color4f lookup(const color4f& pixel) const
    {
        return read_consistently([&] {
            return detail::trilinear<padded_edge>(pixel, [&](int i, int step) {
                const entry_words& e = entries[size_t(i + step)];
                const word_lanes words = {int64_t(e.low.load(std::memory_order_acquire)),
                                          int64_t(e.high.load(std::memory_order_acquire))};
                return detail::lanes(words);
            });
        });
    }

    /// A copy of the current LUT. Any thread.
    void copy_to(lut_lattice& out) const;

private:
    // A sequence lock over the entries a lookup per call reads: odd while a publish writes. Every entry is two
    // 64-bit words, written and read as atomics, so a reader meeting a writer reads stale or mixed words, never
    // undefined ones, and then notices the changed sequence. The words are stored with release and loaded with
    // acquire rather than ordered by fences: the same plain moves on x86-64, and orders ThreadSanitizer follows.
    // A word of a publish read here puts that publish's odd sequence before the second read of the sequence.
    template <typename Read>
    auto read_consistently(Read read) const -> decltype(read())
    {
        for (;;) {
            const uint32_t before = sequence.load(std::memory_order_acquire);
            if ((before & 1) == 0) {
                auto result = read();
                if (sequence.load(std::memory_order_relaxed) == before)
                    return result;
            } else {
                std::this_thread::yield();
            }
        }
    }

    typedef int64_t word_lanes __attribute__((vector_size(16)));
    struct alignas(16) entry_words {
        std::atomic<uint64_t> low{0};  ///< A, R
        std::atomic<uint64_t> high{0}; ///< G, B
    };

    alignas(64) std::atomic<uint32_t> sequence{0};
    mutable std::mutex writer; ///< Held by a publish, and to take `current`.
    std::shared_ptr<const padded_lattice> current;
    alignas(64) std::array<entry_words, padded_entries> entries;
};

} // namespace ov1
