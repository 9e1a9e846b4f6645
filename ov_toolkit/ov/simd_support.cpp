/*
 * Finds out which vector instruction sets work by executing a short sequence of each and comparing
 * the stored result with a known value. detect_simd_support installs a SIGILL handler, sends each
 * probe through run_guarded, and restores the old handler at the end; a faulting probe jumps back
 * into run_guarded and counts as unsupported. The probes share one scratch buffer, and the last
 * ones depend on what their predecessors stored, so their order matters. host_simd_support keeps
 * the result for the process, and use_avx2 combines it with a switch that can force SSE2.
 */
#include "ov/simd_support.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <iostream>

// Every probe is spelled as instructions: the assembler takes any of them while the unit itself is compiled for
// the baseline, so no compiler-generated AVX code can run before the probes have said it may. Each AVX probe
// ends with vzeroupper so that later SSE code pays no transition penalty.

namespace ov {

namespace {

// Copying through memcpy allows reading any four bytes of the buffer without alignment or aliasing
// trouble.
uint32_t word_at(const unsigned char* scratch, int index)
{
    uint32_t word;
    std::memcpy(&word, scratch + 4 * index, 4);
    return word;
}

float float_at(const unsigned char* scratch, int index)
{
    float value;
    std::memcpy(&value, scratch + 4 * index, 4);
    return value;
}

// The scratch is reused from probe to probe, so word 0 is wiped to keep an older result from being
// taken for the new one.
void clear_word_0(unsigned char* scratch)
{
    std::memset(scratch, 0, 4);
}

// These constants live in memory because the probes load them through memory operands; the AVX
// form of vbroadcastss, for one, accepts no register source.
const float one_float = 1.0f;
const int32_t one_int = 1;
const double thousand = 1000.0;
// The first entry of each array starts the accumulator; the other four fill the register block
// that the instruction multiplies with memory.
const float fmaps_values[5] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
const int32_t vnniw_values[5] = {0x00010001, 0x00020002, 0x00030003, 0x00040004, 0x00050005};

// Copies 1.0 into four lanes and stores them as two halves, which demands no alignment of the
// scratch.
bool probe_sse(unsigned char* s)
{
    __asm__ volatile("movss %[one], %%xmm0\n\t"
                     "shufps $0, %%xmm0, %%xmm0\n\t"
                     "movlps %%xmm0, (%[s])\n\t"
                     "movhps %%xmm0, 8(%[s])"
                     :
                     : [one] "m"(one_float), [s] "r"(s)
                     : "xmm0", "memory");
    return float_at(s, 0) == 1.0f;
}

bool probe_sse2(unsigned char* s)
{
    __asm__ volatile("movd %[v], %%xmm0\n\t"
                     "pshufd $0, %%xmm0, %%xmm0\n\t"
                     "movups %%xmm0, (%[s])"
                     :
                     : [v] "r"(1), [s] "r"(s)
                     : "xmm0", "memory");
    return word_at(s, 0) == 1;
}

// movshdup copies each odd lane over the even lane below it; as the lanes all hold 1.0, lane 0
// must still read 1.0.
bool probe_sse3(unsigned char* s)
{
    __asm__ volatile("movss %[one], %%xmm0\n\t"
                     "shufps $0, %%xmm0, %%xmm0\n\t"
                     "movshdup %%xmm0, %%xmm1\n\t"
                     "movups %%xmm1, (%[s])"
                     :
                     : [one] "m"(one_float), [s] "r"(s)
                     : "xmm0", "xmm1", "memory");
    return float_at(s, 0) == 1.0f;
}

bool probe_ssse3(unsigned char* s)
{
    // Control bytes 0x00, 0x01 eight times spread the low 16-bit word (1) over every word.
    __asm__ volatile("movd %[v], %%xmm0\n\t"
                     "movd %[control], %%xmm2\n\t"
                     "pshufd $0, %%xmm2, %%xmm2\n\t"
                     "movdqa %%xmm0, %%xmm1\n\t"
                     "pshufb %%xmm2, %%xmm0\n\t"
                     "pshufb %%xmm2, %%xmm1\n\t"
                     "phsubw %%xmm1, %%xmm0\n\t"
                     "movups %%xmm0, (%[s])"
                     :
                     : [v] "r"(1), [control] "r"(0x01000100), [s] "r"(s)
                     : "xmm0", "xmm1", "xmm2", "memory");
    // Both operands hold 1 in every word, so each horizontal difference is 1 - 1 = 0.
    return word_at(s, 0) == 0;
}

// Flags 4 and 5 use SSE2 instructions only, so they hold on every 64-bit processor.
bool probe_sse4_1(unsigned char* s)
{
    // Checks the low lane as moved back to a general register, not the copy in the scratch.
    uint32_t lane = 0;
    __asm__ volatile("movd %[v], %%xmm0\n\t"
                     "pshufd $0, %%xmm0, %%xmm0\n\t"
                     "movups %%xmm0, (%[s])\n\t"
                     "movd %%xmm0, %[lane]"
                     : [lane] "=r"(lane)
                     : [v] "r"(42), [s] "r"(s)
                     : "xmm0", "memory");
    return lane == 42;
}

bool probe_sse4_2(unsigned char* s)
{
    __asm__ volatile("movd %[two], %%xmm0\n\t"
                     "pshufd $0, %%xmm0, %%xmm0\n\t"
                     "movd %[one], %%xmm1\n\t"
                     "pshufd $0, %%xmm1, %%xmm1\n\t"
                     "pcmpgtd %%xmm1, %%xmm0\n\t"
                     "movups %%xmm0, (%[s])"
                     :
                     : [two] "r"(2), [one] "r"(1), [s] "r"(s)
                     : "xmm0", "xmm1", "memory");
    // In this operand order the comparison is 2 > 1, and a true lane is filled with ones.
    return word_at(s, 0) == 0xFFFFFFFFu;
}

// Writes 32 bytes, twice as many as the SSE probes. Naming xmm0 as clobbered covers the full ymm
// register.
bool probe_avx(unsigned char* s)
{
    __asm__ volatile("vbroadcastss %[one], %%ymm0\n\t"
                     "vmovups %%ymm0, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [one] "m"(one_float), [s] "r"(s)
                     : "xmm0", "memory");
    return float_at(s, 0) == 1.0f;
}

bool probe_avx2(unsigned char* s)
{
    __asm__ volatile("vmovd %[v], %%xmm0\n\t"
                     "vpbroadcastd %%xmm0, %%ymm0\n\t"
                     "vpabsd %%ymm0, %%ymm0\n\t"
                     "vmovdqu %%ymm0, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "r"(-1), [s] "r"(s)
                     : "xmm0", "memory");
    // The absolute value of -1 is 1. After probe_avx the scratch held the bits of 1.0f there,
    // 0x3F800000, so a leftover cannot pass for the result.
    return word_at(s, 0) == 1;
}

bool probe_avx512_f(unsigned char* s)
{
    clear_word_0(s);
    __asm__ volatile("vmovd %[v], %%xmm0\n\t"
                     "vpbroadcastd %%xmm0, %%zmm0\n\t"
                     "vpabsd %%zmm0, %%zmm0\n\t"
                     "vmovdqu32 %%zmm0, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "r"(int32_t(0xF8A432EBu)), [s] "r"(s)
                     : "xmm0", "memory");
    // 0xF8A432EB is -123456789 as a signed 32-bit number, so vpabsd must yield 123456789.
    return word_at(s, 0) == 123456789u;
}

bool probe_avx512_bw(unsigned char* s)
{
    clear_word_0(s);
    __asm__ volatile("kmovq %[mask], %%k1\n\t"
                     "vmovd %[v], %%xmm0\n\t"
                     "vpbroadcastb %%xmm0, %%zmm0\n\t"
                     "vpabsb %%zmm0, %%zmm1%{%%k1%}%{z%}\n\t"
                     "vmovdqu8 %%zmm1, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [mask] "r"(int64_t(-1)), [v] "r"(0xD6), [s] "r"(s)
                     : "xmm0", "xmm1", "memory");
    // The byte 0xD6 is -42 when signed, and its absolute value is 42. The mask has all 64 bits
    // set, so zero-masking drops none of the byte lanes.
    return s[0] == 42;
}

bool probe_avx512_cd(unsigned char* s)
{
    clear_word_0(s);
    __asm__ volatile("vmovd %[v], %%xmm0\n\t"
                     "vpbroadcastd %%xmm0, %%zmm0\n\t"
                     "vplzcntd %%zmm0, %%zmm1\n\t"
                     "vmovdqu32 %%zmm1, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "r"(0x0FFFFFFF), [s] "r"(s)
                     : "xmm0", "xmm1", "memory");
    // 0x0FFFFFFF has its top four bits clear, hence a leading-zero count of 4.
    return word_at(s, 0) == 4;
}

bool probe_avx512_dq(unsigned char* s)
{
    clear_word_0(s);
    // The instruction repeats the lowest pair of 32-bit values across the register. The pair is
    // filled with 1 first, so each lane ends up as 1.
    __asm__ volatile("vbroadcastss %[one], %%xmm0\n\t"
                     "vbroadcasti32x2 %%xmm0, %%zmm1\n\t"
                     "vmovdqu32 %%zmm1, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [one] "m"(one_int), [s] "r"(s)
                     : "xmm0", "xmm1", "memory");
    return word_at(s, 0) == 1;
}

bool probe_avx512_ifma(unsigned char* s)
{
    clear_word_0(s);
    // Accumulator and both factors 1: the high 52 bits of 1 x 1 are 0, so the accumulator stays 1.
    __asm__ volatile("vmovq %[v], %%xmm0\n\t"
                     "vpbroadcastq %%xmm0, %%zmm0\n\t"
                     "vmovdqa64 %%zmm0, %%zmm1\n\t"
                     "vmovdqa64 %%zmm0, %%zmm2\n\t"
                     "vpmadd52huq %%zmm2, %%zmm1, %%zmm0\n\t"
                     "vmovdqu64 %%zmm0, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "r"(int64_t(1)), [s] "r"(s)
                     : "xmm0", "xmm1", "xmm2", "memory");
    return word_at(s, 0) == 1;
}

bool probe_avx512_vbmi(unsigned char* s)
{
    clear_word_0(s);
    __asm__ volatile("vmovd %[index], %%xmm0\n\t"
                     "vpbroadcastd %%xmm0, %%zmm0\n\t"
                     "vmovd %[table], %%xmm1\n\t"
                     "vpbroadcastd %%xmm1, %%zmm1\n\t"
                     "vpermb %%zmm1, %%zmm0, %%zmm2\n\t"
                     "vmovdqu32 %%zmm2, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [index] "r"(0x01010101), [table] "r"(0x02020202), [s] "r"(s)
                     : "xmm0", "xmm1", "xmm2", "memory");
    // Every index byte is 1 and selects table byte 1, which is 2; four such bytes make 0x02020202.
    return word_at(s, 0) == 0x02020202u;
}

bool probe_avx512_vl(unsigned char* s)
{
    clear_word_0(s);
    // XNOR of a mask register with itself sets its bits whatever it held before, so both double
    // lanes are kept by the zero-masking.
    __asm__ volatile("kxnorw %%k1, %%k1, %%k1\n\t"
                     "vmovddup %[v], %%xmm0\n\t"
                     "vgetexppd %%xmm0, %%xmm1%{%%k1%}%{z%}\n\t"
                     "vmovupd %%xmm1, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "m"(thousand), [s] "r"(s)
                     : "xmm0", "xmm1", "memory");
    double value;
    std::memcpy(&value, s, 8);
    // vgetexppd returns the binary exponent as a double: 1000 lies between 512 and 1024, so the
    // answer is 9.
    return value == 9.0;
}

bool probe_avx512_vpopcntdq(unsigned char* s)
{
    clear_word_0(s);
    __asm__ volatile("vmovd %[v], %%xmm0\n\t"
                     "vpbroadcastd %%xmm0, %%zmm0\n\t"
                     "vpopcntq %%zmm0, %%zmm1\n\t"
                     "vmovdqu64 %%zmm1, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "r"(0xFF), [s] "r"(s)
                     : "xmm0", "xmm1", "memory");
    // Each 64-bit lane holds 0xFF twice, so 8 + 8 = 16 bits are set. The lanes stay in the scratch
    // as input for probe_avx512_4fmaps.
    return word_at(s, 0) == 16;
}

// The memory operand is the scratch as the population-count probe left it: 64-bit sixteens, read as floats
// tiny denormals, so the sum stays 1.0. It leaves floats 1.0 for the next probe.
bool probe_avx512_4fmaps(unsigned char* s)
{
    // The scratch is input here, so it must not be cleared first. The instruction names only zmm4
    // but reads zmm4 to zmm7, which is why exactly these registers are loaded.
    __asm__ volatile("vbroadcastss 0(%[v]), %%zmm0\n\t"
                     "vbroadcastss 4(%[v]), %%zmm4\n\t"
                     "vbroadcastss 8(%[v]), %%zmm5\n\t"
                     "vbroadcastss 12(%[v]), %%zmm6\n\t"
                     "vbroadcastss 16(%[v]), %%zmm7\n\t"
                     "v4fmaddps (%[s]), %%zmm4, %%zmm0\n\t"
                     "vmovups %%zmm0, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "r"(fmaps_values), [s] "r"(s)
                     : "xmm0", "xmm4", "xmm5", "xmm6", "xmm7", "memory");
    return float_at(s, 0) == 1.0f;
}

// Floats 1.0 left by the previous probe are 16-bit halves 0 and 16256: 65537 + (2 + 3 + 4 + 5) x 16256.
bool probe_avx512_4vnniw(unsigned char* s)
{
    // The accumulator starts at 0x00010001, which is 65537. The products with 16256 are 32512,
    // 48768, 65024 and 81280, and the sum is 293121.
    __asm__ volatile("vpbroadcastd 0(%[v]), %%zmm0\n\t"
                     "vpbroadcastd 4(%[v]), %%zmm4\n\t"
                     "vpbroadcastd 8(%[v]), %%zmm5\n\t"
                     "vpbroadcastd 12(%[v]), %%zmm6\n\t"
                     "vpbroadcastd 16(%[v]), %%zmm7\n\t"
                     "vp4dpwssd (%[s]), %%zmm4, %%zmm0\n\t"
                     "vmovdqu32 %%zmm0, (%[s])\n\t"
                     "vzeroupper"
                     :
                     : [v] "r"(vnniw_values), [s] "r"(s)
                     : "xmm0", "xmm4", "xmm5", "xmm6", "xmm7", "memory");
    return word_at(s, 0) == 293121u;
}

// Filled by run_guarded before each probe and used by the handler. It is valid only while that
// run_guarded call is active.
sigjmp_buf jump_buffer;
// The signal the handler caught, for the line written once its jump has landed.
volatile std::sig_atomic_t caught_signal = 0;

// The jump lands in this frame, in which nothing changes between sigsetjmp and the probe, so no value has to
// survive it. The saved signal mask is restored by the jump: SIGILL, blocked while its handler runs, is open
// again for the next probe. The fault's line is written here rather than in the handler, where a stream that
// locks or allocates (std::cout may be redirected into anything) must not run; nothing happens in between, so
// the output is the same.
__attribute__((noinline)) int run_guarded(simd_probe probe, unsigned char* scratch)
{
    // A direct call of sigsetjmp returns 0 and goes on to the probe; the handler's jump makes it
    // return a second time, with 1.
    if (sigsetjmp(jump_buffer, 1) != 0) {
        std::cout << "SIGNAL " << int(caught_signal) << std::endl;
        return -1;
    }
    return probe(scratch) ? 1 : 0;
}

// Relaxed access is enough because the flag stands alone and publishes no other data.
std::atomic<bool> sse2_switch{false};

} // namespace

const simd_probe_table& host_simd_probes()
{
    // The position ties a probe to its flag, so the order must match the declarations in
    // simd_support. Entries 17 to 19 must also stay in sequence, as each passes its scratch
    // contents to the next.
    static const simd_probe_table probes{
        probe_sse,          probe_sse2,          probe_sse3,      probe_ssse3,          probe_sse4_1,
        probe_sse4_2,       probe_avx,           probe_avx2,      probe_avx512_f,       probe_avx512_bw,
        probe_avx512_cd,    probe_avx512_dq,     nullptr,         probe_avx512_ifma,    nullptr,
        probe_avx512_vbmi,  probe_avx512_vl,     probe_avx512_vpopcntdq, probe_avx512_4fmaps, probe_avx512_4vnniw,
    };
    return probes;
}

void simd_signal_handler(int sig)
{
    // Only a sig_atomic_t is written before the jump. Returning normally would run the faulting
    // instruction again and raise the signal anew.
    caught_signal = sig;
    siglongjmp(jump_buffer, 1);
}

void detect_simd_support(simd_support& record, const cpu_features& features, const simd_probe_table& probes)
{
    // Clearing first leaves a definite false for groups that are skipped below.
    for (int i = 0; i < simd_support::flag_count; ++i)
        record.flag(i) = false;

    struct sigaction action {};
    action.sa_handler = simd_signal_handler;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGILL, &action, &previous);

    // Runs an inclusive range of the table. Comparing with 1 turns both a wrong result (0) and a
    // fault (-1) into false.
    const auto run = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            if (probes[size_t(i)] != nullptr)
                record.flag(i) = run_guarded(probes[size_t(i)], record.scratch) == 1;
    };
    run(0, 5);
    // AVX and AVX-512 groups run only if the processor record allows them; their instructions
    // fault when the operating system has not enabled the wider registers.
    if (features.os_avx)
        run(6, 7);
    if (features.os_avx512) {
        run(8, 11);
        record.avx512_er = features.avx512_er;
        run(13, 13);
        record.avx512_pf = features.avx512_er;
        run(15, 19);
    }

    // Must follow the last probe: a later SIGILL reaching this handler would jump into a frame
    // that has already ended.
    sigaction(SIGILL, &previous, nullptr);
}

void detect_simd_support(simd_support& record)
{
    detect_simd_support(record, host_cpu_features());
}

const simd_support& host_simd_support()
{
    // The language runs this initialiser once even if several threads arrive together, so callers
    // of this function never share the jump buffer. The braces on detected also zero the scratch,
    // which detect_simd_support leaves alone.
    static const simd_support record = [] {
        simd_support detected{};
        detect_simd_support(detected);
        return detected;
    }();
    return record;
}

// MOVNTI takes its value from a register, hence the "r" constraint; the memory output tells the
// compiler that *address changes.
void stream_store_32(int32_t* address, int32_t value)
{
    __asm__ volatile("movnti %[v], %[m]" : [m] "=m"(*address) : [v] "r"(value));
}

bool use_avx2()
{
    // The switch is tested first, so while it is on this call does not trigger detection.
    return !sse2_switch.load(std::memory_order_relaxed) && host_simd_support().avx2;
}

void force_sse2(bool on)
{
    // Takes effect at the next use_avx2() call; work that has already picked its kernel carries on
    // with it.
    sse2_switch.store(on, std::memory_order_relaxed);
}

bool sse2_forced()
{
    return sse2_switch.load(std::memory_order_relaxed);
}

} // namespace ov
