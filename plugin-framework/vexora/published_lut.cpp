#include "vexora/published_lut.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ov1 {

published_lut::published_lut()
{
    auto identity = std::make_unique<lut_lattice>();
    lut_identity(*identity);
    publish(*identity);
}

// Every publish fills a lattice of its own, which nothing writes once it is current: a holder reads it while
// later publishes come, and the last holder frees it.
void published_lut::publish(const lut_lattice& lut)
{
    auto padded = std::make_shared<padded_lattice>();
    const auto node = [](int n) { return std::min(n, lut_edge - 1); }; // the top node again past it
    size_t i = 0;
    for (int r = 0; r < padded_edge; ++r)
        for (int g = 0; g < padded_edge; ++g)
            for (int b = 0; b < padded_edge; ++b, ++i)
                (*padded)[i] = detail::to_lanes(lut[lut_index(node(r), node(g), node(b))]);

    std::shared_ptr<const padded_lattice> lattice = std::move(padded);
    {
        std::lock_guard lock(writer);
        const uint32_t s = sequence.load(std::memory_order_relaxed);
        sequence.store(s + 1, std::memory_order_relaxed);
        for (size_t n = 0; n < entries.size(); ++n) {
            uint64_t pair[2];
            std::memcpy(pair, &(*lattice)[n], sizeof pair);
            entries[n].low.store(pair[0], std::memory_order_release);
            entries[n].high.store(pair[1], std::memory_order_release);
        }
        sequence.store(s + 2, std::memory_order_release);
        current.swap(lattice);
    }
    // The replaced lattice, when no holder has it, is freed here, outside the lock.
}

published_lut::held published_lut::hold() const
{
    std::lock_guard lock(writer);
    return held(current);
}

void published_lut::copy_to(lut_lattice& out) const
{
    const held now = hold();
    for (int r = 0; r < lut_edge; ++r)
        for (int g = 0; g < lut_edge; ++g)
            for (int b = 0; b < lut_edge; ++b)
                std::memcpy(&out[lut_index(r, g, b)], &(*now.lattice)[size_t((r * padded_edge + g) * padded_edge + b)],
                            sizeof(color4f));
}

} // namespace ov1
