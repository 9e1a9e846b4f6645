// The factory when memory runs out: null, never an exception, nothing leaked. This binary replaces the global
// allocation functions so that a test can refuse requests of chosen sizes.
#include "vexora/vexora.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// These are the replacements themselves: GCC cannot tell them from a mismatched pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<size_t> refuse_from{SIZE_MAX}, refuse_to{SIZE_MAX}; // refuse sizes in [from, to)

void* allocate(size_t size, size_t alignment)
{
    if (size >= refuse_from.load() && size < refuse_to.load())
        return nullptr;
    void* p = nullptr;
    if (posix_memalign(&p, std::max(alignment, sizeof(void*)), size ? size : 1) != 0)
        return nullptr;
    return p;
}

struct refusal {
    refusal(size_t from, size_t to)
    {
        refuse_from = from;
        refuse_to = to;
    }
    ~refusal()
    {
        refuse_from = SIZE_MAX;
        refuse_to = SIZE_MAX;
    }
};

} // namespace

void* operator new(size_t size)
{
    if (void* p = allocate(size, alignof(std::max_align_t)))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, std::align_val_t alignment)
{
    if (void* p = allocate(size, static_cast<size_t>(alignment)))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }

TEST(create_ccomponent, answers_null_when_memory_runs_out)
{
    const size_t object = sizeof(ov1::vexora), lattice = sizeof(ov1::lut_lattice);
    ASSERT_GT(object, 1000000u);
    struct refusal_case {
        const char* what;
        size_t from, to;
    } cases[] = {
        {"the object itself", object, object + 1},
        {"a scratch lattice while it is made", lattice, lattice + 1},
        {"every request", 0, SIZE_MAX - 1},
    };
    for (const refusal_case& c : cases) {
        ov1::icomponent_v1* made;
        {
            refusal refused(c.from, c.to);
            made = create_ccomponent();
        }
        EXPECT_EQ(made, nullptr) << c.what;
    }
    std::shared_ptr<ov1::icomponent_v1> effect(create_ccomponent());
    EXPECT_TRUE(effect);
}
