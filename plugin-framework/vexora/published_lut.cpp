#include "vexora/published_lut.h"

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
    for (int i = 0; i < lut_entries; ++i) {
        uint64_t pair[2];
        std::memcpy(pair, &lut[i], sizeof pair);
        entries[i].low.store(pair[0], std::memory_order_relaxed);
        entries[i].high.store(pair[1], std::memory_order_relaxed);
    }
    sequence.store(s + 2, std::memory_order_release);
}

void published_lut::copy_to(lut_lattice& out) const
{
    read_consistently([&] {
        for (int i = 0; i < lut_entries; ++i) {
            const uint64_t pair[2] = {entries[i].low.load(std::memory_order_relaxed),
                                      entries[i].high.load(std::memory_order_relaxed)};
            std::memcpy(&out[i], pair, sizeof pair);
        }
        return true;
    });
}

} // namespace ov1
