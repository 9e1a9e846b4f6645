#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The vector types only (__m128i, __m256i); no vector instruction is used through this header.
#include <immintrin.h>

namespace ov {

/// Where register values come from: this machine's own `cpuid`/`xgetbv`, or a table of another processor's
/// answers in tests. `cpuid` fills eax, ebx, ecx, edx of a leaf (subleaf 0); `xgetbv` returns edx:eax of an
/// extended control register. `xgetbv` is only asked when leaf 1 reports OSXSAVE, as the instruction faults
/// otherwise.
struct cpu_register_source {
    std::function<void(int32_t registers[4], int32_t leaf)> cpuid;
    std::function<uint64_t(int32_t index)> xgetbv;
};

/// The source that executes the instructions on the calling processor. Any thread.
const cpu_register_source& host_register_source();

/// Runs `cpuid` with `leaf` and subleaf 0 on this processor; stores eax, ebx, ecx, edx in this order.
void cpuid(int32_t registers[4], int32_t leaf);
/// edx:eax of `xgetbv` for the register `index` on this processor. Faults unless the system set OSXSAVE.
uint64_t xgetbv(int32_t index);

/// Always true: the program is a 64-bit build.
bool detect_os_x64();
/// True when leaf 1 reports OSXSAVE and AVX and XCR0 enables the SSE and AVX states (mask 6).
bool detect_os_avx();
bool detect_os_avx(const cpu_register_source& source);
/// True when the AVX state is enabled and XCR0 also enables the opmask and both zmm upper states (mask 0xE6).
bool detect_os_avx512();
bool detect_os_avx512(const cpu_register_source& source);
/// The 12-character vendor text: ebx, edx, ecx of leaf 0, each in memory order.
std::string cpu_vendor_string();
std::string cpu_vendor_string(const cpu_register_source& source);

/// The processor's vendor and instruction-set flags. The hardware flags are the `cpuid` bits alone; whether
/// the system saves a register state is only in os_avx and os_avx512. Read-only once detected.
struct cpu_features {
    bool vendor_amd = false;
    bool vendor_intel = false;
    bool os_64bit = false;
    bool os_avx = false;
    bool os_avx512 = false;
    bool mmx = false;
    bool x64 = false;
    bool abm = false;
    bool rdrand = false;
    bool bmi1 = false;
    bool bmi2 = false;
    bool adx = false;
    bool prefetchwt1 = false;
    bool mpx = false;
    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse4_1 = false;
    bool sse4_2 = false;
    bool sse4a = false;
    bool aes = false;
    bool sha = false;
    bool avx = false;
    bool xop = false;
    bool fma3 = false;
    bool fma4 = false;
    bool avx2 = false;
    bool avx512_f = false;
    bool avx512_pf = false;
    bool avx512_er = false;
    bool avx512_cd = false;
    bool avx512_vl = false;
    bool avx512_bw = false;
    bool avx512_dq = false;
    bool avx512_ifma = false;
    bool avx512_vbmi = false;

    /// Clears every flag and detects this processor.
    cpu_features();
    /// Clears every flag and detects the processor that `source` describes.
    explicit cpu_features(const cpu_register_source& source);

    /// Fills the flags from this processor (flags not reported stay as they are).
    void detect_host();
    /// Fills the flags from the register values of `source`.
    void detect(const cpu_register_source& source);

    /// Writes the flag report to std::cout.
    void print() const;
    /// Prints the process-wide record, detecting it first if needed.
    static void print_host();
};

/// The process-wide record of this processor, detected on the first call. Any thread.
const cpu_features& host_cpu_features();

/// "0x" and the bytes of each 32-bit group in memory order ("0x01000000" for a lane holding 1), groups joined by
/// ",", then a blank and the lanes as unsigned decimals joined by ",".
std::string to_string_128(const __m128i& value);
std::string to_string_256(const __m256i& value);
/// The label, ": ", the value's text and one trailing blank.
std::string to_string_128(const char* label, const __m128i& value);
std::string to_string_256(const char* label, const __m256i& value);
/// Writes the value's text and std::endl to std::cout.
void print_128(const __m128i& value);
void print_256(const __m256i& value);

} // namespace ov
