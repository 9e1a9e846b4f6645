/*
 * Reads the processor's CPUID flags and the register state enabled by the system, keeps them as
 * booleans and prints them as a report. Detection reads registers through a cpu_register_source, a
 * pair of function pointers, so the same logic runs on the host or on supplied values. In detect,
 * the highest supported leaf is read before feature bits are stored, and xgetbv is asked only once
 * CPUID has shown that it may be. A processor flag says nothing about the system, so the summary
 * combines the two. Further helpers turn SIMD values into text.
 */
#include "ov/cpu_features.h"

#include <cpuid.h>

#include <cstring>
#include <iostream>

namespace ov {

namespace {

// The index must lie in 0..31; the unsigned shift keeps bit 31 from being treated as a sign.
bool bit(int32_t value, int index)
{
    return ((static_cast<uint32_t>(value) >> index) & 1u) != 0;
}

// Positions in the four-element register arrays; cpuid fills them in this order and any other
// register source has to as well.
constexpr int32_t eax = 0, ebx = 1, ecx = 2, edx = 3;

// The fixed order of the report; labels are left-aligned in a 12-character field.
void print_flag(std::ostream& out, const char* label, bool value)
{
    out << "    ";
    const size_t length = std::strlen(label);
    out << label;
    // "AVX" gets nine spaces; a label of 12 characters or more would get none and push its "=" to
    // the right.
    for (size_t i = length; i < 12; ++i)
        out << ' ';
    out << "= " << (value ? "Yes" : "No") << std::endl;
}

// Writes the hex bytes in memory order but the decimals as 32-bit numbers, so on little-endian x86
// the two differ: a lane holding 1 appears as 0x01000000 and as 1. Bytes must be a multiple of 4.
template <size_t Bytes>
std::string simd_text(const void* value)
{
    unsigned char bytes[Bytes];
    std::memcpy(bytes, value, Bytes);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t group = 0; group < Bytes / 4; ++group) {
        text += group == 0 ? "0x" : ",0x";
        for (size_t i = 0; i < 4; ++i) {
            const unsigned char b = bytes[group * 4 + i];
            text += digits[b >> 4];
            text += digits[b & 15];
        }
    }
    text += ' ';
    for (size_t lane = 0; lane < Bytes / 4; ++lane) {
        uint32_t number;
        std::memcpy(&number, bytes + lane * 4, 4);
        if (lane != 0)
            text += ',';
        text += std::to_string(number);
    }
    return text;
}

} // namespace

void cpuid(int32_t registers[4], int32_t leaf)
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // The subleaf is fixed at 0. Leaf 7 depends on it, and plain CPUID would leave whatever ECX
    // happened to hold.
    __cpuid_count(static_cast<unsigned int>(leaf), 0, a, b, c, d);
    registers[eax] = static_cast<int32_t>(a);
    registers[ebx] = static_cast<int32_t>(b);
    registers[ecx] = static_cast<int32_t>(c);
    registers[edx] = static_cast<int32_t>(d);
}

uint64_t xgetbv(int32_t index)
{
    uint32_t low = 0, high = 0;
    // Spelled as an instruction rather than the intrinsic, which would need the xsave target for this unit.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(index));
    // The instruction returns the 64-bit value in two halves, EDX holding the upper one.
    return (static_cast<uint64_t>(high) << 32) | low;
}

const cpu_register_source& host_register_source()
{
    // Made on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const cpu_register_source source{&ov::cpuid, &ov::xgetbv};
    return source;
}

// A constant answer, given without asking the processor or the register source.
bool detect_os_x64()
{
    return true;
}

bool detect_os_avx(const cpu_register_source& source)
{
    // Mask 6 covers the SSE and AVX state bits of XCR0, and both must be on: 7 & 6 is 6 and
    // passes, while 3 & 6 is 2 and fails.
    int32_t r[4];
    source.cpuid(r, 1);
    const bool osxsave = bit(r[ecx], 27);
    const bool avx = bit(r[ecx], 28);
    // xgetbv faults when the system has not set OSXSAVE, so it is only asked after both bits were seen.
    return osxsave && avx && (source.xgetbv(0) & 6) == 6;
}

bool detect_os_avx()
{
    return detect_os_avx(host_register_source());
}

bool detect_os_avx512(const cpu_register_source& source)
{
    // 0xE6 adds the three AVX-512 state bits to the 6 above, so 0xE7 passes and 7 does not. The
    // AVX test must stay on the left, as it guards xgetbv. The processor's own AVX-512 flags are
    // not looked at.
    return detect_os_avx(source) && (source.xgetbv(0) & 0xE6) == 0xE6;
}

bool detect_os_avx512()
{
    return detect_os_avx512(host_register_source());
}

std::string cpu_vendor_string(const cpu_register_source& source)
{
    int32_t r[4];
    source.cpuid(r, 0);
    char text[12];
    // The vendor text is spread over EBX, EDX and ECX in that order, not in register order. It has
    // no terminating zero, hence the explicit length of 12 below.
    std::memcpy(text, &r[ebx], 4);
    std::memcpy(text + 4, &r[edx], 4);
    std::memcpy(text + 8, &r[ecx], 4);
    return std::string(text, 12);
}

std::string cpu_vendor_string()
{
    return cpu_vendor_string(host_register_source());
}

cpu_features::cpu_features()
{
    detect_host();
}

cpu_features::cpu_features(const cpu_register_source& source)
{
    detect(source);
}

void cpu_features::detect_host()
{
    detect(host_register_source());
}

void cpu_features::detect(const cpu_register_source& source)
{
    os_64bit = detect_os_x64();
    os_avx = detect_os_avx(source);
    // Reuses os_avx instead of calling detect_os_avx512, which would repeat the leaf 1 query; the
    // short circuit still keeps xgetbv from running without system support.
    os_avx512 = os_avx && (source.xgetbv(0) & 0xE6) == 0xE6;

    const std::string vendor = cpu_vendor_string(source);
    if (vendor == "GenuineIntel")
        vendor_intel = true;
    else if (vendor == "AuthenticAMD")
        vendor_amd = true;

    int32_t r[4];
    source.cpuid(r, 0);
    // The highest basic leaf. Some processors answer a leaf beyond it with another leaf's data, so
    // each block below is guarded by this limit or the extended one.
    const int32_t n = r[eax];
    source.cpuid(r, static_cast<int32_t>(0x80000000u));
    // Kept unsigned, as extended leaf numbers have the top bit set and would be negative as
    // int32_t.
    const uint32_t n_ext = static_cast<uint32_t>(r[eax]);

    if (n >= 1) {
        source.cpuid(r, 1);
        mmx = bit(r[edx], 23);
        sse = bit(r[edx], 25);
        sse2 = bit(r[edx], 26);
        sse3 = bit(r[ecx], 0);
        ssse3 = bit(r[ecx], 9);
        fma3 = bit(r[ecx], 12);
        sse4_1 = bit(r[ecx], 19);
        sse4_2 = bit(r[ecx], 20);
        aes = bit(r[ecx], 25);
        avx = bit(r[ecx], 28);
        rdrand = bit(r[ecx], 30);
    }
    // With a highest leaf of, say, 6, this block is skipped and its flags keep the values they
    // had.
    if (n >= 7) {
        source.cpuid(r, 7);
        bmi1 = bit(r[ebx], 3);
        avx2 = bit(r[ebx], 5);
        bmi2 = bit(r[ebx], 8);
        mpx = bit(r[ebx], 14);
        avx512_f = bit(r[ebx], 16);
        avx512_dq = bit(r[ebx], 17);
        adx = bit(r[ebx], 19);
        avx512_ifma = bit(r[ebx], 21);
        avx512_pf = bit(r[ebx], 26);
        avx512_er = bit(r[ebx], 27);
        avx512_cd = bit(r[ebx], 28);
        sha = bit(r[ebx], 29);
        avx512_bw = bit(r[ebx], 30);
        avx512_vl = bit(r[ebx], 31);
        prefetchwt1 = bit(r[ecx], 0);
        avx512_vbmi = bit(r[ecx], 1);
    }
    // Greater than 0x80000000 means that at least leaf 0x80000001, read here, exists.
    if (n_ext > 0x80000000u) {
        source.cpuid(r, static_cast<int32_t>(0x80000001u));
        x64 = bit(r[edx], 29);
        abm = bit(r[ecx], 5);
        sse4a = bit(r[ecx], 6);
        xop = bit(r[ecx], 11);
        fma4 = bit(r[ecx], 16);
    }
}

void cpu_features::print() const
{
    std::ostream& out = std::cout;
    out << "CPU Vendor:" << std::endl;
    print_flag(out, "AMD", vendor_amd);
    print_flag(out, "Intel", vendor_intel);

    out << std::endl << "OS Features:" << std::endl;
    print_flag(out, "64-bit", os_64bit);
    print_flag(out, "OS AVX", os_avx);
    print_flag(out, "OS AVX512", os_avx512);

    out << std::endl << "Hardware Features:" << std::endl;
    print_flag(out, "MMX", mmx);
    print_flag(out, "x64", x64);
    print_flag(out, "ABM", abm);
    print_flag(out, "RDRAND", rdrand);
    print_flag(out, "BMI1", bmi1);
    print_flag(out, "BMI2", bmi2);
    print_flag(out, "ADX", adx);
    print_flag(out, "MPX", mpx);
    print_flag(out, "PREFETCHWT1", prefetchwt1);

    out << std::endl << "SIMD: 128-bit" << std::endl;
    print_flag(out, "SSE", sse);
    print_flag(out, "SSE2", sse2);
    print_flag(out, "SSE3", sse3);
    print_flag(out, "SSSE3", ssse3);
    print_flag(out, "SSE4a", sse4a);
    print_flag(out, "SSE4.1", sse4_1);
    print_flag(out, "SSE4.2", sse4_2);
    print_flag(out, "AES-NI", aes);
    print_flag(out, "SHA", sha);

    out << std::endl << "SIMD: 256-bit" << std::endl;
    print_flag(out, "AVX", avx);
    print_flag(out, "XOP", xop);
    print_flag(out, "FMA3", fma3);
    print_flag(out, "FMA4", fma4);
    print_flag(out, "AVX2", avx2);

    out << std::endl << "SIMD: 512-bit" << std::endl;
    print_flag(out, "AVX512-F", avx512_f);
    print_flag(out, "AVX512-CD", avx512_cd);
    print_flag(out, "AVX512-PF", avx512_pf);
    print_flag(out, "AVX512-ER", avx512_er);
    print_flag(out, "AVX512-VL", avx512_vl);
    print_flag(out, "AVX512-BW", avx512_bw);
    print_flag(out, "AVX512-DQ", avx512_dq);
    print_flag(out, "AVX512-IFMA", avx512_ifma);
    print_flag(out, "AVX512-VBMI", avx512_vbmi);

    out << std::endl << "Summary:" << std::endl;
    // Each answer needs the processor flag and the system flag; for AVX512 the foundation flag
    // alone stands for the processor, so subsets such as BW must be checked separately.
    out << "    Safe to use AVX:     " << (avx && os_avx ? "Yes" : "No") << std::endl;
    out << "    Safe to use AVX512:  " << (avx512_f && os_avx512 ? "Yes" : "No") << std::endl;
    out << std::endl;
}

void cpu_features::print_host()
{
    host_cpu_features().print();
}

const cpu_features& host_cpu_features()
{
    // Detection runs once, on the first call, and later callers share the result; C++ makes this
    // initialisation thread-safe.
    static const cpu_features features;
    return features;
}

// Lanes 1, 2, 3, 4 give "0x01000000,0x02000000,0x03000000,0x04000000 1,2,3,4", lowest lane first.
std::string to_string_128(const __m128i& value)
{
    return simd_text<16>(&value);
}

std::string to_string_256(const __m256i& value)
{
    return simd_text<32>(&value);
}

// The text ends in a space, so several labelled values can be joined on one line. The label must
// not be null.
std::string to_string_128(const char* label, const __m128i& value)
{
    return std::string(label) + ": " + to_string_128(value) + " ";
}

std::string to_string_256(const char* label, const __m256i& value)
{
    return std::string(label) + ": " + to_string_256(value) + " ";
}

void print_128(const __m128i& value)
{
    std::cout << to_string_128(value) << std::endl;
}

void print_256(const __m256i& value)
{
    std::cout << to_string_256(value) << std::endl;
}

} // namespace ov
