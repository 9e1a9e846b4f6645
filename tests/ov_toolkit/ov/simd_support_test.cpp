/*
 * Checks the detection that runs one probe per instruction set and turns an illegal-instruction
 * fault into a cleared flag. The expected flags come from the processor's own CPUID answers
 * combined with the register states the system saves. A gate record decides which groups of probes
 * run, and the tests vary it to open or close groups. A sentinel SIGILL handler is installed
 * around detection to show that the earlier handler is put back. Further tests swap in artificial
 * probes, flip the switch that forces SSE2, and pin the sets of two emulated processors.
 */
#include "ov/simd_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

using vexora_test::capture_stream;

namespace {

// Positions in the array cpuid() fills; index 0 holds eax.
constexpr int ebx = 1, ecx = 2, edx = 3;

bool cpuid_bit(int32_t leaf, int reg, int bit)
{
    int32_t r[4];
    ov::cpuid(r, leaf);
    return ((uint32_t(r[reg]) >> bit) & 1u) != 0;
}

// What the processor's identification says of each probed set: a probe for a set it has must succeed and one
// for a set it lacks must fault. Entries 12 and 14 are copied, not probed.
std::vector<bool> sets_reported()
{
    int32_t r[4];
    // Leaf 0 returns the highest supported basic leaf in eax. Leaf 7 is read only if it exists,
    // because some processors answer a higher leaf with unrelated data.
    ov::cpuid(r, 0);
    const bool leaf7 = r[0] >= 7;
    const auto l7 = [&](int reg, int bit) { return leaf7 && cpuid_bit(7, reg, bit); };
    // The order is that of the flag indices, 0 to 19. Entries 4 and 5 are taken as present without
    // asking the processor, and the false at 12 and 14 are placeholders that probed() makes the
    // caller skip.
    return {
        cpuid_bit(1, edx, 25), cpuid_bit(1, edx, 26), cpuid_bit(1, ecx, 0), cpuid_bit(1, ecx, 9), true, true,
        cpuid_bit(1, ecx, 28), l7(ebx, 5),
        l7(ebx, 16), l7(ebx, 30), l7(ebx, 28), l7(ebx, 17), false, l7(ebx, 21), false,
        l7(ecx, 1), l7(ebx, 31), l7(ecx, 14), l7(edx, 3), l7(edx, 2),
    };
}

// Tells whether detection runs the probe of this flag: 0 to 5 run under any gate, 6 and 7 need
// os_avx, and 8 to 19 need os_avx512, apart from 12 and 14.
bool probed(int flag, const ov::cpu_features& gate)
{
    if (flag == 12 || flag == 14)
        return false;
    return flag < 6 || (flag < 8 ? gate.os_avx : gate.os_avx512);
}

// Counts matches that do not overlap, as each search resumes behind the last match. The line must
// not be empty, or the search would stay in place forever.
int count_of(const std::string& text, const std::string& line)
{
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

void sentinel_handler(int) {}

// Saves the current SIGILL action, installs the sentinel and puts the saved action back at the
// end, so the change does not leak into later tests.
struct sigill_scope {
    struct sigaction saved {};
    sigill_scope()
    {
        struct sigaction sentinel {};
        sentinel.sa_handler = sentinel_handler;
        sigemptyset(&sentinel.sa_mask);
        sigaction(SIGILL, &sentinel, &saved);
    }
    ~sigill_scope() { sigaction(SIGILL, &saved, nullptr); }
    static bool sentinel_installed()
    {
        struct sigaction now {};
        // With a null new action, sigaction only reports the current one.
        sigaction(SIGILL, nullptr, &now);
        return now.sa_handler == sentinel_handler;
    }
};

// Runs the real probes gated by `gate` and checks every flag against the identification and the system's
// register states, one "SIGNAL 4" line per faulting probe, and the previous handler back in place.
void expect_detection(const ov::cpu_features& gate)
{
    const ov::cpu_features& host = ov::host_cpu_features();
    const std::vector<bool> reported = sets_reported();
    sigill_scope scope;
    ov::simd_support record;
    // Each flag starts out true, so a flag that detection forgets to clear is noticed.
    for (int i = 0; i < ov::simd_support::flag_count; ++i)
        record.flag(i) = true;
    std::string output;
    {
        capture_stream out(std::cout);
        ov::detect_simd_support(record, gate);
        output = out.text();
    }
    int faults = 0;
    for (int i = 0; i < ov::simd_support::flag_count; ++i) {
        if (!probed(i, gate))
            continue;
        // A set whose register state the system does not save faults even where the processor has it.
        const bool state = i < 6 || (i < 8 ? host.os_avx : host.os_avx512);
        // If the gate claims AVX-512 but the system does not save its state, the probe faults and
        // the flag must be false even where CPUID lists the set. Each such false flag adds one
        // expected fault.
        EXPECT_EQ(record.flag(i), reported[size_t(i)] && state) << "flag " << i;
        faults += record.flag(i) ? 0 : 1;
    }
    // A closed group must have been cleared without probing, entries 12 and 14 included.
    for (int i = 6; i < 20; ++i) {
        if (!(i < 8 ? gate.os_avx : gate.os_avx512)) {
            EXPECT_FALSE(record.flag(i)) << "flag " << i;
        }
    }
    EXPECT_EQ(record.avx512_er, gate.os_avx512 && gate.avx512_er);
    EXPECT_EQ(record.avx512_pf, record.avx512_er);
    EXPECT_TRUE(record.sse4_1);
    EXPECT_TRUE(record.sse4_2);
    // The two counts together show that there was one signal per missing set and that each of them
    // was signal 4, SIGILL.
    EXPECT_EQ(count_of(output, "SIGNAL "), faults) << output;
    EXPECT_EQ(count_of(output, "SIGNAL 4\n"), faults) << output;
    EXPECT_TRUE(sigill_scope::sentinel_installed());
}

TEST(simd_support, detection_on_this_processor_matches_its_identification)
{
    expect_detection(ov::host_cpu_features());
    // The process-wide record agrees with a fresh detection.
    ov::simd_support fresh;
    {
        capture_stream out(std::cout);
        ov::detect_simd_support(fresh);
    }
    const ov::simd_support& host = ov::host_simd_support();
    EXPECT_EQ(&host, &ov::host_simd_support());
    for (int i = 0; i < ov::simd_support::flag_count; ++i)
        EXPECT_EQ(host.flag(i), fresh.flag(i)) << "flag " << i;
}

TEST(simd_support, every_group_probed_recovers_from_each_fault)
{
    // Claiming every register state runs all eighteen probes here; those the processor (or its system) lacks
    // fault one after another, and detection still returns.
    ov::cpu_features gate = ov::host_cpu_features();
    gate.os_avx = true;
    gate.os_avx512 = true;
    expect_detection(gate);
}

TEST(simd_support, groups_follow_the_register_states_of_the_record)
{
    // The record made from this processor's own answers, except that the system saves no AVX state.
    const ov::cpu_register_source& real = ov::host_register_source();
    // Bit 2 of the extended control register, value 4, says that the system saves the AVX state.
    // Clearing it must close the AVX-512 group as well as the AVX one.
    const ov::cpu_register_source no_avx_state{real.cpuid, [&](int32_t index) { return real.xgetbv(index) & ~uint64_t(4); }};
    const ov::cpu_features gate(no_avx_state);
    EXPECT_FALSE(gate.os_avx);
    EXPECT_FALSE(gate.os_avx512);
    expect_detection(gate);

    ov::cpu_features avx_only = ov::host_cpu_features();
    avx_only.os_avx512 = false;
    // The avx512_er answer stays set while its group is closed, so detection must not copy it on
    // its own.
    avx_only.avx512_er = true;
    expect_detection(avx_only);
}

// Shared by the artificial probes, which receive nothing but the scratch pointer. It has to be
// cleared before each detection.
std::vector<int> calls;

template <int I>
bool recording_probe(unsigned char* scratch)
{
    calls.push_back(I);
    // Leaves a mark in the scratch memory, for example 103 at index 3, to show which buffer the
    // probe was given.
    scratch[I] = uint8_t(I + 100);
    return true;
}

bool faulting_probe(unsigned char*)
{
    // The call is noted before ud2 raises SIGILL, because detection leaves the probe at that point
    // and the return is not reached.
    calls.push_back(-1);
    __asm__ volatile("ud2");
    return true;
}

TEST(simd_support, faulting_probes_in_a_row_each_clear_only_their_own_flag)
{
    ov::simd_probe_table probes{
        faulting_probe,       faulting_probe,       faulting_probe,       recording_probe<3>,   recording_probe<4>,
        recording_probe<5>,   recording_probe<6>,   recording_probe<7>,   recording_probe<8>,   recording_probe<9>,
        recording_probe<10>,  recording_probe<11>,  recording_probe<12>,  recording_probe<13>,  recording_probe<14>,
        recording_probe<15>,  recording_probe<16>,  recording_probe<17>,  recording_probe<18>,  recording_probe<19>,
    };
    struct case_ {
        bool os_avx, os_avx512, er;
        std::vector<int> expected_calls;
    };
    const std::vector<int> base{-1, -1, -1, 3, 4, 5};
    const auto with = [&](std::vector<int> tail) {
        std::vector<int> all = base;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Probes 12 and 14 are in the table but appear in no expected list. With both groups closed,
    // just the three faulting probes and 3 to 5 run.
    const case_ cases[] = {
        {false, false, true, base},
        {true, false, true, with({6, 7})},
        {false, true, true, with({8, 9, 10, 11, 13, 15, 16, 17, 18, 19})},
        {true, true, false, with({6, 7, 8, 9, 10, 11, 13, 15, 16, 17, 18, 19})},
    };
    for (const case_& c : cases) {
        ov::cpu_features gate = ov::host_cpu_features();
        gate.os_avx = c.os_avx;
        gate.os_avx512 = c.os_avx512;
        gate.avx512_er = c.er;
        calls.clear();
        sigill_scope scope;
        ov::simd_support record;
        for (int i = 0; i < ov::simd_support::flag_count; ++i)
            record.flag(i) = true;
        std::string output;
        {
            capture_stream out(std::cout);
            ov::detect_simd_support(record, gate, probes);
            output = out.text();
        }
        EXPECT_EQ(output, "SIGNAL 4\nSIGNAL 4\nSIGNAL 4\n");
        EXPECT_EQ(calls, c.expected_calls);
        for (int i = 0; i < ov::simd_support::flag_count; ++i) {
            bool expected = i >= 3 && probed(i, gate);
            // These two flags follow the gate's avx512_er answer, and only while the AVX-512 group
            // is open.
            if (i == 12 || i == 14)
                expected = c.os_avx512 && c.er;
            EXPECT_EQ(record.flag(i), expected) << "flag " << i;
        }
        EXPECT_EQ(record.scratch[3], 103);
        EXPECT_TRUE(sigill_scope::sentinel_installed());
    }
}

TEST(simd_support, sse2_switch_decides_every_dispatch)
{
    // The switch is process-wide, so the test needs it off at the start and turns it off again at
    // the end.
    ASSERT_FALSE(ov::sse2_forced());
    EXPECT_EQ(ov::use_avx2(), ov::host_simd_support().avx2);
    ov::force_sse2(true);
    EXPECT_TRUE(ov::sse2_forced());
    EXPECT_FALSE(ov::use_avx2());
    ov::force_sse2(false);
    EXPECT_EQ(ov::use_avx2(), ov::host_simd_support().avx2);
}

TEST(simd_support, stream_store_writes_the_word)
{
    int32_t words[3] = {7, 7, 7};
    ov::stream_store_32(&words[1], -123456789);
    // The neighbouring words must keep their 7, which shows that exactly four bytes were written.
    EXPECT_EQ(words[0], 7);
    EXPECT_EQ(words[1], -123456789);
    EXPECT_EQ(words[2], 7);
}

} // namespace

namespace {

// Under processor emulation (the test runs set VEXORA_EMULATED_CPU) the record is that processor's.
TEST(simd_support, emulated_processor_has_the_expected_sets)
{
    const char* cpu = std::getenv("VEXORA_EMULATED_CPU");
    if (cpu == nullptr)
        GTEST_SKIP() << "not emulated";
    ov::simd_support record;
    std::string output;
    {
        capture_stream out(std::cout);
        ov::detect_simd_support(record);
        output = out.text();
    }
    const bool haswell = std::string(cpu) == "Haswell";
    ASSERT_TRUE(haswell || std::string(cpu) == "Westmere") << cpu;
    // Westmere has flags 0 to 5 and Haswell adds 6 and 7. No SIGNAL line may appear, so probes for
    // sets these processors lack must not have run.
    for (int i = 0; i < ov::simd_support::flag_count; ++i)
        EXPECT_EQ(record.flag(i), i < 6 || (haswell && i < 8)) << "flag " << i;
    EXPECT_EQ(output.find("SIGNAL "), std::string::npos) << output;
    EXPECT_EQ(ov::use_avx2(), haswell);
}

} // namespace
