#pragma once

#include "ov/cpu_features.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov {

/// The instruction sets that really run here, found by executing one short sequence per set (see
/// `detect_simd_support`). Twenty one-byte flags in this order, then 64 bytes where every probe stores its
/// result vector; later probes read what earlier ones left there.
struct simd_support {
    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse4_1 = false;
    bool sse4_2 = false;
    bool avx = false;
    bool avx2 = false;
    bool avx512_f = false;
    bool avx512_bw = false;
    bool avx512_cd = false;
    bool avx512_dq = false;
    bool avx512_er = false;
    bool avx512_ifma = false;
    bool avx512_pf = false;
    bool avx512_vbmi = false;
    bool avx512_vl = false;
    bool avx512_vpopcntdq = false;
    bool avx512_4fmaps = false;
    bool avx512_4vnniw = false;
    unsigned char scratch[64];

    /// The flags in declaration order (flag i of the probe table).
    static constexpr int flag_count = 20;
    bool& flag(int index) { return (&sse)[index]; }
    bool flag(int index) const { return (&sse)[index]; }
};
static_assert(offsetof(simd_support, scratch) == simd_support::flag_count);

/// One probe: runs its instruction sequence, stores the result vector into `scratch` (64 bytes) and returns
/// whether the result is the expected one. An instruction the processor lacks raises SIGILL instead.
using simd_probe = bool (*)(unsigned char* scratch);
/// A probe per flag, in flag order. Entries 12 and 14 are never run: avx512_er and avx512_pf are copied from the
/// processor record (the host table holds null there); a null entry leaves its flag false.
using simd_probe_table = std::array<simd_probe, simd_support::flag_count>;

/// The probes that execute the real instructions.
const simd_probe_table& host_simd_probes();

/// Clears the flags (not the scratch) and runs the probes of this processor: flags 0 to 5 always, 6 and 7
/// when `host_cpu_features()` reports os_avx, 8 to 19 when it reports os_avx512; avx512_er and avx512_pf are
/// copied from its avx512_er. A probe that raises SIGILL prints "SIGNAL 4" on std::cout and leaves its flag
/// false; the previous SIGILL handler is back afterwards. Uses a process-wide jump buffer: never on two threads
/// at once (`host_simd_support` is the one caller outside tests).
void detect_simd_support(simd_support& record);
/// The same with the groups gated by `features` and the probes of `probes` (tests: made-up processors,
/// faulting probes).
void detect_simd_support(simd_support& record, const cpu_features& features,
                         const simd_probe_table& probes = host_simd_probes());

/// The process-wide record, detected on the first call (thread-safe one-time initialisation). Any thread.
const simd_support& host_simd_support();

/// The SIGILL handler of the detection: jumps back into the detection, which writes "SIGNAL <sig>" and
/// std::endl to std::cout there and goes on with the next probe. Installed only while the probes run.
void simd_signal_handler(int sig);

/// Stores `value` at `address` with a non-temporal hint (MOVNTI). The caller fences before others read it.
void stream_store_32(int32_t* address, int32_t value);

/// The one question every dispatcher with SSE2 and AVX2 kernels asks, in the toolkit and the program alike:
/// true when the AVX2 kernel is to run, that is when the process-wide record reports avx2 and the SSE2 switch
/// below is off. Detects the record on first use. Any thread.
bool use_avx2();

/// The SSE2 switch for tests and benchmarks: while on, `use_avx2` is false, so every dispatcher takes its SSE2
/// kernel even on an AVX2 processor. Off at start. Process-wide; set it between operations, not during one.
/// Any thread.
void force_sse2(bool on);
/// Whether the SSE2 switch is on.
bool sse2_forced();

} // namespace ov
