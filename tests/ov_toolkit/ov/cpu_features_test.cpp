/*
 * Checks processor detection with a made-up CPU whose register answers are fully controlled, then
 * compares the real host with an independent reading and with the Linux kernel. Each fake hands
 * out a pair of callables for cpuid and xgetbv, from which the feature object fills its flags. One
 * table links leaf, register and bit to a flag; it drives the single-bit checks, names the flags
 * that are set and serves the host comparison. The rest pins the printed report and the text form
 * of SIMD values.
 */
#include "ov/cpu_features.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cpuid.h>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using vexora_test::capture_stream;

namespace {

// Indices into the four-word answer, in the order in which cpuid results are stored here.
constexpr int eax = 0, ebx = 1, ecx = 2, edx = 3;
// Both bits belong to register ecx of leaf 1. The first says that the system has enabled xgetbv,
// the second that the hardware has AVX.
constexpr uint32_t osxsave_bit = 1u << 27, avx_bit = 1u << 28;

// Register answers of a made-up processor. A leaf it does not list answers with every bit set, so a leaf read
// without the maximum-leaf check shows up as flags that should not be there.
struct fake_cpu {
    std::map<uint32_t, std::array<int32_t, 4>> leaves;
    uint64_t xcr0 = 0;
    // Lets a test prove whether xgetbv was run at all, which the flags alone would not show.
    int xgetbv_calls = 0;

    // Lists leaves 0 to max_leaf and the extended ones up to max_extended, with all feature bits
    // clear. The vendor text must hold at least twelve characters.
    fake_cpu(const char* vendor, int32_t max_leaf, uint32_t max_extended)
    {
        std::array<int32_t, 4> zero{};
        auto& l0 = leaves[0] = zero;
        l0[eax] = max_leaf;
        // The vendor text is spread over ebx, edx and ecx in that order, so "GenuineIntel" is
        // stored as "Genu", "ineI" and "ntel".
        std::memcpy(&l0[ebx], vendor, 4);
        std::memcpy(&l0[edx], vendor + 4, 4);
        std::memcpy(&l0[ecx], vendor + 8, 4);
        for (int32_t leaf = 1; leaf <= max_leaf; ++leaf)
            leaves[static_cast<uint32_t>(leaf)] = zero;
        leaves[0x80000000u] = zero;
        leaves[0x80000000u][eax] = static_cast<int32_t>(max_extended);
        // With max_extended 0x80000001 this adds one leaf; with 0x80000000 or 0 it adds none.
        for (uint32_t leaf = 0x80000001u; leaf <= max_extended && max_extended > 0x80000000u; ++leaf)
            leaves[leaf] = zero;
    }

    // Bits accumulate over several calls. A leaf that is not listed makes at() throw, so a test
    // cannot set a bit that the fake would never report as its own.
    void set(uint32_t leaf, int reg, int bit) { leaves.at(leaf)[reg] |= static_cast<int32_t>(1u << bit); }

    // The callables hold a pointer to this object, so the fake must stay alive for as long as the
    // source is used. Later changes to its leaves or xcr0 are seen by a source handed out earlier.
    ov::cpu_register_source source()
    {
        return {[this](int32_t r[4], int32_t leaf) {
                    const auto it = leaves.find(static_cast<uint32_t>(leaf));
                    // The answer −1 has all 32 bits set, which is how an unlisted leaf gives
                    // itself away.
                    for (int i = 0; i < 4; ++i)
                        r[i] = it == leaves.end() ? -1 : it->second[i];
                },
                [this](int32_t index) {
                    EXPECT_EQ(index, 0);
                    // The real instruction faults when the system has not set OSXSAVE.
                    int32_t r[4];
                    // Asks the fake's own leaf 1, so the check follows whatever bits the test has
                    // set.
                    source().cpuid(r, 1);
                    EXPECT_NE(static_cast<uint32_t>(r[ecx]) & osxsave_bit, 0u) << "xgetbv without OSXSAVE";
                    ++xgetbv_calls;
                    return xcr0;
                }};
    }
};

using flag = bool ov::cpu_features::*;

// Ties one register bit to the member it must switch on. The pointer to member lets a loop read
// the flag from different feature objects, and the name is what failures print.
struct hardware_bit {
    uint32_t leaf;
    int reg;
    int bit;
    flag member;
    const char* name;
};

// Covers leaf 1, leaf 7 and the first extended leaf. A new hardware flag needs a row here, or none
// of the table-driven checks will see it.
const hardware_bit hardware_bits[] = {
    {1, edx, 23, &ov::cpu_features::mmx, "mmx"},
    {1, edx, 25, &ov::cpu_features::sse, "sse"},
    {1, edx, 26, &ov::cpu_features::sse2, "sse2"},
    {1, ecx, 0, &ov::cpu_features::sse3, "sse3"},
    {1, ecx, 9, &ov::cpu_features::ssse3, "ssse3"},
    {1, ecx, 12, &ov::cpu_features::fma3, "fma3"},
    {1, ecx, 19, &ov::cpu_features::sse4_1, "sse4_1"},
    {1, ecx, 20, &ov::cpu_features::sse4_2, "sse4_2"},
    {1, ecx, 25, &ov::cpu_features::aes, "aes"},
    {1, ecx, 28, &ov::cpu_features::avx, "avx"},
    {1, ecx, 30, &ov::cpu_features::rdrand, "rdrand"},
    {7, ebx, 3, &ov::cpu_features::bmi1, "bmi1"},
    {7, ebx, 5, &ov::cpu_features::avx2, "avx2"},
    {7, ebx, 8, &ov::cpu_features::bmi2, "bmi2"},
    {7, ebx, 14, &ov::cpu_features::mpx, "mpx"},
    {7, ebx, 16, &ov::cpu_features::avx512_f, "avx512_f"},
    {7, ebx, 17, &ov::cpu_features::avx512_dq, "avx512_dq"},
    {7, ebx, 19, &ov::cpu_features::adx, "adx"},
    {7, ebx, 21, &ov::cpu_features::avx512_ifma, "avx512_ifma"},
    {7, ebx, 26, &ov::cpu_features::avx512_pf, "avx512_pf"},
    {7, ebx, 27, &ov::cpu_features::avx512_er, "avx512_er"},
    {7, ebx, 28, &ov::cpu_features::avx512_cd, "avx512_cd"},
    {7, ebx, 29, &ov::cpu_features::sha, "sha"},
    {7, ebx, 30, &ov::cpu_features::avx512_bw, "avx512_bw"},
    {7, ebx, 31, &ov::cpu_features::avx512_vl, "avx512_vl"},
    {7, ecx, 0, &ov::cpu_features::prefetchwt1, "prefetchwt1"},
    {7, ecx, 1, &ov::cpu_features::avx512_vbmi, "avx512_vbmi"},
    {0x80000001u, edx, 29, &ov::cpu_features::x64, "x64"},
    {0x80000001u, ecx, 5, &ov::cpu_features::abm, "abm"},
    {0x80000001u, ecx, 6, &ov::cpu_features::sse4a, "sse4a"},
    {0x80000001u, ecx, 11, &ov::cpu_features::xop, "xop"},
    {0x80000001u, ecx, 16, &ov::cpu_features::fma4, "fma4"},
};

// Collects hardware flags only; vendor and operating system flags are not in the table and need
// checks of their own.
std::set<std::string> flags_set(const ov::cpu_features& f)
{
    std::set<std::string> names;
    for (const auto& b : hardware_bits)
        if (f.*b.member)
            names.insert(b.name);
    return names;
}

} // namespace

TEST(cpu_features, each_register_bit_sets_its_one_flag)
{
    for (const auto& b : hardware_bits) {
        // These maximums make the fake list all the leaves that the table uses.
        fake_cpu cpu("GenuineIntel", 7, 0x80000001u);
        cpu.set(b.leaf, b.reg, b.bit);
        const ov::cpu_features f(cpu.source());
        // Comparing whole sets catches both a flag that stays off and a neighbour that is switched
        // on by mistake.
        EXPECT_EQ(flags_set(f), std::set<std::string>{b.name}) << b.name;
        // Holds for the AVX row too: the table has no OSXSAVE bit, so system support must stay off
        // even where the hardware bit is set.
        EXPECT_FALSE(f.os_avx) << b.name;
    }
    // Every bit at once sets every hardware flag.
    fake_cpu all("GenuineIntel", 7, 0x80000001u);
    for (const auto& b : hardware_bits)
        all.set(b.leaf, b.reg, b.bit);
    // The set drops duplicates, so the sizes match only if the names in the table are distinct.
    EXPECT_EQ(flags_set(ov::cpu_features(all.source())).size(), std::size(hardware_bits));
}

TEST(cpu_features, vendor_text_picks_at_most_one_vendor)
{
    struct row {
        const char* vendor;
        bool intel, amd;
    } rows[] = {{"GenuineIntel", true, false}, {"AuthenticAMD", false, true}, {"CentaurHauls", false, false}};
    for (const auto& r : rows) {
        // The maximum is leaf 1, so leaf 7 answers with all bits set; reading it would add flags
        // to the exact set expected below.
        fake_cpu cpu(r.vendor, 1, 0x80000001u);
        cpu.set(1, edx, 26);
        cpu.set(0x80000001u, edx, 29);
        const ov::cpu_features f(cpu.source());
        EXPECT_EQ(ov::cpu_vendor_string(cpu.source()), r.vendor);
        EXPECT_EQ(f.vendor_intel, r.intel) << r.vendor;
        EXPECT_EQ(f.vendor_amd, r.amd) << r.vendor;
        // The other flags are filled whoever made the processor.
        EXPECT_EQ(flags_set(f), (std::set<std::string>{"sse2", "x64"})) << r.vendor;
        EXPECT_TRUE(f.os_64bit);
    }
}

// AVX needs bits 1 and 2 of XCR0, the SSE and AVX states, and AVX-512 needs bits 5 to 7 on top. So
// 0x07 passes for AVX alone, 0xE7 passes for both, and 0x67 lacks bit 7.
TEST(cpu_features, operating_system_support_from_xcr0)
{
    struct row {
        uint32_t leaf1_ecx;
        uint64_t xcr0;
        bool os_avx, os_avx512;
        bool asks_xgetbv;
    } rows[] = {
        {avx_bit, 0xE7, false, false, false},           // no OSXSAVE: xgetbv would fault, so it is never run
        {osxsave_bit, 0xE7, false, false, false},       // states enabled but no AVX hardware
        {osxsave_bit | avx_bit, 0x03, false, false, true},
        {osxsave_bit | avx_bit, 0xE3, false, false, true}, // AVX-512 bits without the AVX state count for nothing
        {osxsave_bit | avx_bit, 0x07, true, false, true},
        {osxsave_bit | avx_bit, 0x67, true, false, true},  // zmm16-31 state missing
        {osxsave_bit | avx_bit, 0xE7, true, true, true},
        {osxsave_bit | avx_bit, 0x2FF, true, true, true},
    };
    for (const auto& r : rows) {
        fake_cpu cpu("AuthenticAMD", 7, 0x80000000u);
        // Writes the whole register at once, so just the bits under test are set.
        cpu.leaves[1][ecx] = static_cast<int32_t>(r.leaf1_ecx);
        cpu.xcr0 = r.xcr0;
        const ov::cpu_features f(cpu.source());
        const std::string where = std::to_string(r.leaf1_ecx) + "/" + std::to_string(r.xcr0);
        EXPECT_EQ(f.os_avx, r.os_avx) << where;
        // Leaf 7 is all zero in this fake, so the flag describes the system's support alone and
        // does not depend on AVX-512 hardware.
        EXPECT_EQ(f.os_avx512, r.os_avx512) << where;
        // Has to come before the two direct calls below, which can run xgetbv on the same fake and
        // raise the counter.
        EXPECT_EQ(cpu.xgetbv_calls > 0, r.asks_xgetbv) << where;
        // The free functions must reach the same verdict as the flags stored in the object.
        EXPECT_EQ(ov::detect_os_avx(cpu.source()), r.os_avx) << where;
        EXPECT_EQ(ov::detect_os_avx512(cpu.source()), r.os_avx512) << where;
    }
}

TEST(cpu_features, leaves_beyond_the_reported_maximum_are_not_read)
{
    // Unlisted leaves answer with all bits set: a missing check would turn on every flag of those leaves.
    const ov::cpu_features six(fake_cpu("GenuineIntel", 6, 0x80000001u).source());
    EXPECT_TRUE(flags_set(six).empty());

    fake_cpu no_extended("GenuineIntel", 7, 0x80000000u);
    no_extended.leaves.erase(0x80000001u);
    // The maximum of 0x80000000 says that there are no extended feature leaves, so x64, ABM and
    // the others there must stay off.
    EXPECT_TRUE(flags_set(ov::cpu_features(no_extended.source())).empty());

    // The temporary fake is gone after this statement, so the lines below may look only at flags
    // that the constructor has already filled. With a maximum of 0 even leaf 1 is out of bounds,
    // yet the vendor is known because leaf 0 supplies it.
    const ov::cpu_features bare(fake_cpu("GenuineIntel", 0, 0).source());
    EXPECT_TRUE(flags_set(bare).empty());
    EXPECT_TRUE(bare.vendor_intel);
}

TEST(cpu_features, report_text)
{
    // SSE hardware and AVX hardware whose state the system does not save.
    fake_cpu cpu("GenuineIntel", 7, 0x80000001u);
    // Picks a mix that leaves both answers in most sections of the report, so swapped lines would
    // show. Bit 27 of ecx is OSXSAVE: it has no line of its own but allows XCR0 to be read.
    for (auto [leaf, reg, bit] : {std::tuple{1u, edx, 23}, {1u, edx, 25}, {1u, edx, 26}, {1u, ecx, 0},
                                  {1u, ecx, 19}, {1u, ecx, 27}, {1u, ecx, 28}, {7u, ebx, 5}, {7u, ebx, 14},
                                  {7u, ebx, 28}, {0x80000001u, edx, 29}, {0x80000001u, ecx, 6}})
        cpu.set(leaf, reg, bit);
    // Only the x87 and SSE states are enabled. The report must therefore list AVX as present in
    // hardware and still deny it under the system features and in the summary.
    cpu.xcr0 = 0x3;
    const ov::cpu_features f(cpu.source());
    // The capture has to exist before print runs, since the report goes straight to std::cout.
    capture_stream out(std::cout);
    f.print();
    EXPECT_EQ(out.text(),
              "CPU Vendor:\n"
              "    AMD         = No\n"
              "    Intel       = Yes\n"
              "\n"
              "OS Features:\n"
              "    64-bit      = Yes\n"
              "    OS AVX      = No\n"
              "    OS AVX512   = No\n"
              "\n"
              "Hardware Features:\n"
              "    MMX         = Yes\n"
              "    x64         = Yes\n"
              "    ABM         = No\n"
              "    RDRAND      = No\n"
              "    BMI1        = No\n"
              "    BMI2        = No\n"
              "    ADX         = No\n"
              "    MPX         = Yes\n"
              "    PREFETCHWT1 = No\n"
              "\n"
              "SIMD: 128-bit\n"
              "    SSE         = Yes\n"
              "    SSE2        = Yes\n"
              "    SSE3        = Yes\n"
              "    SSSE3       = No\n"
              "    SSE4a       = Yes\n"
              "    SSE4.1      = Yes\n"
              "    SSE4.2      = No\n"
              "    AES-NI      = No\n"
              "    SHA         = No\n"
              "\n"
              "SIMD: 256-bit\n"
              "    AVX         = Yes\n"
              "    XOP         = No\n"
              "    FMA3        = No\n"
              "    FMA4        = No\n"
              "    AVX2        = Yes\n"
              "\n"
              "SIMD: 512-bit\n"
              "    AVX512-F    = No\n"
              "    AVX512-CD   = Yes\n"
              "    AVX512-PF   = No\n"
              "    AVX512-ER   = No\n"
              "    AVX512-VL   = No\n"
              "    AVX512-BW   = No\n"
              "    AVX512-DQ   = No\n"
              "    AVX512-IFMA = No\n"
              "    AVX512-VBMI = No\n"
              "\n"
              "Summary:\n"
              "    Safe to use AVX:     No\n"
              "    Safe to use AVX512:  No\n"
              "\n");
}

// An instruction set counts as usable when the hardware has it and the system saves its registers.
// The second row lacks the AVX-512 state and the third lacks the hardware bit, and both must say
// No while AVX stays Yes.
TEST(cpu_features, summary_needs_both_hardware_and_system)
{
    struct row {
        bool avx512_f;
        uint64_t xcr0;
        const char* summary;
    } rows[] = {
        {true, 0xE7, "    Safe to use AVX:     Yes\n    Safe to use AVX512:  Yes\n"},
        {true, 0x07, "    Safe to use AVX:     Yes\n    Safe to use AVX512:  No\n"},
        {false, 0xE7, "    Safe to use AVX:     Yes\n    Safe to use AVX512:  No\n"},
    };
    for (const auto& r : rows) {
        fake_cpu cpu("AuthenticAMD", 7, 0x80000001u);
        // OSXSAVE and AVX are both set in each row, so the outcome depends only on XCR0 and the
        // AVX-512 bit.
        cpu.leaves[1][ecx] = static_cast<int32_t>(osxsave_bit | avx_bit);
        if (r.avx512_f)
            cpu.set(7, ebx, 16);
        cpu.xcr0 = r.xcr0;
        capture_stream out(std::cout);
        ov::cpu_features(cpu.source()).print();
        // Only the end of the report is compared; the full text is pinned in the test above.
        EXPECT_TRUE(out.text().ends_with(std::string("Summary:\n") + r.summary + "\n")) << out.text();
    }
}

// The hexadecimal part shows the bytes in memory order, the decimal part the value of each 32-bit
// lane. On little-endian x86 the value 1 therefore reads 0x01000000, and 0xA1B2C3D4 reads
// 0xD4C3B2A1.
TEST(cpu_features, simd_value_text)
{
    const uint32_t four[4] = {1, 2, 3, 4};
    __m128i v128;
    std::memcpy(&v128, four, sizeof four);
    EXPECT_EQ(ov::to_string_128(v128), "0x01000000,0x02000000,0x03000000,0x04000000 1,2,3,4");
    // The form with a name puts "v: " in front and a space at the end, so several values can
    // follow one another on a line.
    EXPECT_EQ(ov::to_string_128("v", v128), "v: 0x01000000,0x02000000,0x03000000,0x04000000 1,2,3,4 ");

    // The values above 0x7FFFFFFF check that lanes print as unsigned: 4294967295 and not −1.
    const uint32_t eight[8] = {0, 0xFFFFFFFFu, 0xA1B2C3D4u, 255, 256, 65536, 7, 0x80000000u};
    __m256i v256;
    std::memcpy(&v256, eight, sizeof eight);
    const std::string text256 = "0x00000000,0xFFFFFFFF,0xD4C3B2A1,0xFF000000,0x00010000,0x00000100,0x07000000,"
                                "0x00000080 0,4294967295,2712847316,255,256,65536,7,2147483648";
    EXPECT_EQ(ov::to_string_256(v256), text256);
    EXPECT_EQ(ov::to_string_256("wide", v256), "wide: " + text256 + " ");

    capture_stream out(std::cout);
    ov::print_128(v128);
    ov::print_256(v256);
    // Printing adds a line break to the plain form, without a name or a trailing space.
    EXPECT_EQ(out.text(), "0x01000000,0x02000000,0x03000000,0x04000000 1,2,3,4\n" + text256 + "\n");
}

// The kernel's own reading of the same processor.
TEST(cpu_features, host_agrees_with_the_kernel)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    ASSERT_TRUE(cpuinfo) << "no /proc/cpuinfo";
    std::string line, vendor;
    std::set<std::string> kernel;
    // Stops as soon as both a vendor and flags are known; the entries of further processors are
    // not needed.
    while (std::getline(cpuinfo, line) && (vendor.empty() || kernel.empty())) {
        const auto colon = line.find(':');
        // Blank lines separate the processors in this file and have no colon.
        if (colon == std::string::npos)
            continue;
        // The key is padded with tabs before the colon, so it is cut at the first space or tab.
        const std::string key = line.substr(0, line.find_first_of(" \t"));
        std::istringstream value(line.substr(colon + 1));
        if (key == "vendor_id")
            value >> vendor;
        else if (key == "flags")
            for (std::string word; value >> word;)
                kernel.insert(word);
    }
    ASSERT_FALSE(kernel.empty());

    const ov::cpu_features& host = ov::host_cpu_features();
    // The host is examined once and the same object is handed out again, so callers may keep the
    // reference.
    EXPECT_EQ(&host, &ov::host_cpu_features());
    EXPECT_EQ(ov::cpu_vendor_string(), vendor);
    EXPECT_EQ(host.vendor_intel, vendor == "GenuineIntel");
    EXPECT_EQ(host.vendor_amd, vendor == "AuthenticAMD");
    EXPECT_TRUE(host.os_64bit);
    EXPECT_TRUE(host.sse2);
    EXPECT_EQ(host.os_avx, ov::detect_os_avx());
    EXPECT_EQ(host.os_avx512, ov::detect_os_avx512());
    // The processor's own answer, read through the compiler's cpuid and not through our code, must match
    // bit for bit. The kernel's flag list may leave out what it does not use or trust (a virtual machine's
    // kernel can omit ABM and SSE4a the processor reports), so it counts one way only: a flag the kernel
    // lists must be detected. The AVX families also need the system's support in both readings.
    // (MPX and PREFETCHWT1 have no flag of their own in current kernels.)
    auto cpuid_bit = [](uint32_t leaf, int reg, int bit) {
        unsigned r[4] = {0, 0, 0, 0};
        // Passing 0 or 0x80000000 yields the highest leaf of that range. A leaf beyond it counts
        // as not having the bit, the same rule that our detection has to follow.
        if (static_cast<uint32_t>(__get_cpuid_max(leaf & 0x80000000u, nullptr)) < leaf)
            return false;
        // Sub-leaf 0 is requested explicitly, because the answer of leaf 7 depends on ecx at the
        // call.
        __cpuid_count(leaf, 0, r[0], r[1], r[2], r[3]);
        return (r[reg] >> bit & 1u) != 0;
    };
    for (const auto& b : hardware_bits)
        EXPECT_EQ(host.*b.member, cpuid_bit(b.leaf, b.reg, b.bit)) << b.name;

    // Says which system support a row needs before the kernel's entry is compared.
    enum needs { none, os_avx, os_avx512 };
    const struct {
        flag member;
        // The kernel's spelling can differ from ours: "pni" is SSE3, "lm" is 64-bit mode and
        // "sha_ni" is SHA.
        const char* kernel_name;
        needs support;
    } rows[] = {
        {&ov::cpu_features::mmx, "mmx", none},          {&ov::cpu_features::sse, "sse", none},
        {&ov::cpu_features::sse2, "sse2", none},        {&ov::cpu_features::sse3, "pni", none},
        {&ov::cpu_features::ssse3, "ssse3", none},      {&ov::cpu_features::sse4_1, "sse4_1", none},
        {&ov::cpu_features::sse4_2, "sse4_2", none},    {&ov::cpu_features::aes, "aes", none},
        {&ov::cpu_features::rdrand, "rdrand", none},    {&ov::cpu_features::bmi1, "bmi1", none},
        {&ov::cpu_features::bmi2, "bmi2", none},        {&ov::cpu_features::adx, "adx", none},
        {&ov::cpu_features::sha, "sha_ni", none},       {&ov::cpu_features::x64, "lm", none},
        {&ov::cpu_features::abm, "abm", none},          {&ov::cpu_features::sse4a, "sse4a", none},
        {&ov::cpu_features::avx, "avx", os_avx},        {&ov::cpu_features::fma3, "fma", os_avx},
        {&ov::cpu_features::avx2, "avx2", os_avx},      {&ov::cpu_features::xop, "xop", os_avx},
        {&ov::cpu_features::fma4, "fma4", os_avx},      {&ov::cpu_features::avx512_f, "avx512f", os_avx512},
        {&ov::cpu_features::avx512_dq, "avx512dq", os_avx512},
        {&ov::cpu_features::avx512_ifma, "avx512ifma", os_avx512},
        {&ov::cpu_features::avx512_pf, "avx512pf", os_avx512},
        {&ov::cpu_features::avx512_er, "avx512er", os_avx512},
        {&ov::cpu_features::avx512_cd, "avx512cd", os_avx512},
        {&ov::cpu_features::avx512_bw, "avx512bw", os_avx512},
        {&ov::cpu_features::avx512_vl, "avx512vl", os_avx512},
        {&ov::cpu_features::avx512_vbmi, "avx512vbmi", os_avx512},
    };
    for (const auto& r : rows) {
        // Where the system does not support the wider registers, the rows that depend on them are
        // passed over.
        if ((r.support == os_avx && !host.os_avx) || (r.support == os_avx512 && !host.os_avx512))
            continue;
        // A flag that the kernel does not list proves nothing, so there is no check for the
        // opposite case.
        if (kernel.count(r.kernel_name) == 1) {
            EXPECT_TRUE(host.*r.member) << r.kernel_name << " is listed by the kernel";
        }
    }

    capture_stream out(std::cout);
    ov::cpu_features::print_host();
    EXPECT_TRUE(out.text().starts_with("CPU Vendor:\n")) << out.text();
    // The host's report cannot be pinned as text because processors differ, so one line is
    // compared with the flag it prints.
    EXPECT_NE(out.text().find(host.sse2 ? "    SSE2        = Yes\n" : "    SSE2        = No\n"), std::string::npos);
}
