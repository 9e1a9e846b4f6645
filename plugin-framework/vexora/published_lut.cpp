#include "vexora/published_lut.h"

#include "vexora/trilinear.h"

#include <cstring>
#include <memory>
#include <thread>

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
        words[2 * i].store(pair[0], std::memory_order_relaxed);
        words[2 * i + 1].store(pair[1], std::memory_order_relaxed);
    }
    sequence.store(s + 2, std::memory_order_release);
}

template <typename Read>
auto published_lut::read_consistently(Read read) const
{
    for (;;) {
        const uint32_t before = sequence.load(std::memory_order_acquire);
        if ((before & 1) == 0) {
            auto result = read();
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before)
                return result;
        } else {
            std::this_thread::yield();
        }
    }
}

color4f published_lut::lookup(const color4f& pixel) const
{
    return read_consistently([&] {
        return detail::trilinear(pixel, [&](int i) {
            const uint64_t pair[2] = {words[2 * i].load(std::memory_order_relaxed),
                                      words[2 * i + 1].load(std::memory_order_relaxed)};
            detail::lanes v;
            std::memcpy(&v, pair, sizeof v);
            return v;
        });
    });
}

void published_lut::copy_to(lut_lattice& out) const
{
    read_consistently([&] {
        for (int i = 0; i < lut_entries; ++i) {
            const uint64_t pair[2] = {words[2 * i].load(std::memory_order_relaxed),
                                      words[2 * i + 1].load(std::memory_order_relaxed)};
            std::memcpy(&out[i], pair, sizeof pair);
        }
        return true;
    });
}

} // namespace ov1
