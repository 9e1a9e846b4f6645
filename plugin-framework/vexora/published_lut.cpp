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

void published_lut::publish(const lut_lattice& lut)
{
    std::lock_guard lock(writer);
    const uint32_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const auto node = [](int n) { return std::min(n, lut_edge - 1); }; // the top node again past it
    int i = 0;
    for (int r = 0; r < padded_edge; ++r)
        for (int g = 0; g < padded_edge; ++g)
            for (int b = 0; b < padded_edge; ++b, ++i) {
                uint64_t pair[2];
                std::memcpy(pair, &lut[lut_index(node(r), node(g), node(b))], sizeof pair);
                entries[i].low.store(pair[0], std::memory_order_relaxed);
                entries[i].high.store(pair[1], std::memory_order_relaxed);
            }
    sequence.store(s + 2, std::memory_order_release);
}

void published_lut::copy_to(lut_lattice& out) const
{
    read_consistently([&] {
        for (int r = 0; r < lut_edge; ++r)
            for (int g = 0; g < lut_edge; ++g)
                for (int b = 0; b < lut_edge; ++b) {
                    const entry_words& e = entries[(r * padded_edge + g) * padded_edge + b];
                    const uint64_t pair[2] = {e.low.load(std::memory_order_relaxed),
                                              e.high.load(std::memory_order_relaxed)};
                    std::memcpy(&out[lut_index(r, g, b)], pair, sizeof pair);
                }
        return true;
    });
}

} // namespace ov1
