#include "ov/exr_header_guard.h"
#include "ov/image_freeimage.h"

#include "ov_toolkit/ov/refused_picture_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace vexora_test;

namespace {

// A 4 × 3 float RGB picture as FreeImage's EXR writer stores it.
QByteArray written_exr()
{
    ov::freeimage_init();
    FIBITMAP* picture = FreeImage_AllocateT(FIT_RGBF, 4, 3);
    FIMEMORY* memory = FreeImage_OpenMemory();
    EXPECT_TRUE(FreeImage_SaveToMemory(FIF_EXR, picture, memory, EXR_NONE));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(picture);
    return bytes;
}

// The magic, the version with `flags`, then each header's attributes (name, type, value) and its empty name;
// a multi-part list ends with one more empty header.
QByteArray exr_headers(uint32_t flags, const std::vector<std::vector<std::pair<std::string, std::string>>>& headers)
{
    QByteArray b("\x76\x2F\x31\x01", 4);
    const uint32_t version = 2 | flags;
    b.append(reinterpret_cast<const char*>(&version), 4);
    for (const auto& header : headers) {
        for (const auto& [name, value] : header) {
            b.append(name.c_str(), int(name.size()) + 1);
            b.append("string", 7);
            const int32_t length = int32_t(value.size());
            b.append(reinterpret_cast<const char*>(&length), 4);
            b.append(value.data(), int(value.size()));
        }
        b.append('\0');
    }
    if (flags & 0x1000)
        b.append('\0');
    return b;
}

// A single-part header of attributes (name, type, value) as they are written.
QByteArray exr_header(const std::vector<std::tuple<std::string, std::string, std::string>>& attributes)
{
    QByteArray b("\x76\x2F\x31\x01\x02\0\0\0", 8);
    for (const auto& [name, type, value] : attributes) {
        b.append(name.c_str(), int(name.size()) + 1);
        b.append(type.c_str(), int(type.size()) + 1);
        const int32_t length = int32_t(value.size());
        b.append(reinterpret_cast<const char*>(&length), 4);
        b.append(value.data(), int(value.size()));
    }
    b.append('\0');
    return b;
}

// The values as little-endian 32-bit words.
std::string words(std::initializer_list<int32_t> values)
{
    std::string bytes;
    for (const int32_t v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

// One channel list entry: the name, then its pixel type (float), linear flag, reserved bytes and sampling.
std::string channel(const std::string& name)
{
    return name + '\0' + words({2}) + std::string(4, '\0') + words({1, 1});
}

// Where the header of `bytes` (a single-part file) ends: one past its empty name.
int header_end(const QByteArray& bytes)
{
    int at = 8;
    while (bytes[at] != '\0') {
        at = bytes.indexOf('\0', at) + 1;
        at = bytes.indexOf('\0', at) + 1;
        int32_t length = 0;
        std::memcpy(&length, bytes.constData() + at, 4);
        at += 4 + length;
    }
    return at + 1;
}

} // namespace

// Every cut inside the header is refused and every cut after it passes, whatever the pixels behind.
TEST(exr_header_guard, a_header_is_taken_only_when_it_ends_inside_the_bytes)
{
    const QByteArray file = written_exr();
    const int end = header_end(file);
    ASSERT_GT(end, 100) << "FreeImage writes the usual attributes";
    ASSERT_LT(end, file.size());
    for (int cut = 0; cut <= file.size(); ++cut)
        EXPECT_EQ(ov::exr_headers_within(file.left(cut)), cut >= end) << cut;
}

TEST(exr_header_guard, sizes_and_part_lists_are_bounded)
{
    const std::vector<std::pair<std::string, std::string>> one = {{"owner", "Orvane"}, {"comments", ""}};
    QByteArray negative = exr_headers(0, {one});
    negative[8 + 6 + 7 + 3] = char(0xFF); // the first length's top byte: below zero
    QByteArray beyond = exr_headers(0, {one});
    beyond[8 + 6 + 7 + 1] = 1; // the first length grows by 256
    const struct {
        const char* what;
        QByteArray bytes;
        bool taken;
    } rows[] = {
        {"single part", exr_headers(0, {one}), true},
        {"no attributes", exr_headers(0, {{}}), true},
        {"a length below zero", negative, false},
        {"a value past the end", beyond, false},
        {"two parts", exr_headers(0x1000, {one, one}), true},
        {"two parts without the ending empty header", exr_headers(0x1000, {one, one}).chopped(1), false},
        {"another magic", QByteArray("\x76\x2F\x31\x02\x02\0\0\0\0", 9), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ov::exr_headers_within(r.bytes), r.taken) << r.what;
}

// OpenEXR reads most values at lengths of their own, and a channel list up to its empty name: a value of another
// length than the one it reads would make it read the attributes behind at other places than they were written.
TEST(exr_header_guard, values_are_taken_only_at_the_lengths_openexr_reads)
{
    const std::string rgb = channel("B") + channel("G") + channel("R") + '\0';
    const struct {
        const char* what;
        const char* type;
        std::string value;
        bool taken;
    } rows[] = {
        {"a channel list", "chlist", rgb, true},
        {"an empty channel list", "chlist", std::string(1, '\0'), true},
        {"a channel list with a byte behind its end", "chlist", rgb + '\0', false},
        {"a channel list without its empty name", "chlist", rgb.substr(0, rgb.size() - 1), false},
        {"a channel list ending inside an entry", "chlist", channel("B").substr(0, 10), false},
        {"a channel name without its end", "chlist", "B", false},
        {"a compression", "compression", std::string(1, '\3'), true},
        {"a compression of two bytes", "compression", std::string(2, '\3'), false},
        {"a data window", "box2i", words({0, 0, 3, 2}), true},
        {"a data window of three numbers", "box2i", words({0, 0, 3}), false},
        {"a float of eight bytes", "float", words({0, 0}), false},
        {"a tile description", "tiledesc", words({32, 32}) + '\0', true},
        {"a 2 x 1 preview", "preview", words({2, 1}) + std::string(8, '\x7F'), true},
        {"a 2 x 1 preview without its last pixel", "preview", words({2, 1}) + std::string(4, '\x7F'), false},
        {"a preview too large for its length", "preview", words({65536, 65536}), false},
        {"two strings", "stringvector", words({2}) + "ab" + words({0}), true},
        {"a string longer than the list", "stringvector", words({3}) + "ab", false},
        {"a string of a negative length", "stringvector", words({-1}), false},
        {"two floats", "floatvector", words({0, 0}), true},
        {"a float and a half", "floatvector", words({0}) + "ab", false},
        {"a string", "string", "Orvane", true},
        {"a type OpenEXR does not know", "orvaneLook", std::string(7, '\xFF'), true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ov::exr_headers_within(exr_header({{"value", r.type, r.value}})), r.taken) << r.what;
}

// FreeImage's reader would read a header that runs past the data for ever; the load refuses it at once.
TEST(exr_header_guard, a_picture_whose_header_runs_past_its_end_is_not_loaded)
{
    QByteArray file = written_exr();
    ov::image_freeimage whole;
    whole.loadFromData(file, {});
    EXPECT_TRUE(whole.is_valid());

    file.truncate(header_end(file) - 20);
    expect_refused_from_memory_and_file(file, "cut.exr", "EXR");
}

// A channel list shorter than its stated length leads OpenEXR on through the attributes behind it at other places
// than they were written; a length it meets there made it allocate and copy up to 2 GiB. Such a picture is
// refused before FreeImage reads it.
TEST(exr_header_guard, a_header_openexr_would_read_elsewhere_is_not_loaded)
{
    QByteArray file = written_exr();
    ASSERT_TRUE(file.mid(8).startsWith(QByteArray("channels\0chlist\0", 16)));
    file[8 + 16] = char(file[8 + 16] - 2);
    EXPECT_FALSE(ov::exr_headers_within(file));
    expect_refused_from_memory_and_file(file, "short_channels.exr", "EXR");
}

// A whole header with nothing behind it: OpenEXR reads its offsets past the end of the data, where it meets zeros
// and not what the buffer held before.
TEST(exr_header_guard, offsets_read_past_the_end_meet_zeros)
{
    QByteArray file = written_exr();
    file.truncate(header_end(file));
    ASSERT_TRUE(ov::exr_headers_within(file));
    const std::string path = make_temp_dir() + "/header_only.exr";
    write_file(path, file.toStdString());
    for (const bool from_file : {false, true}) {
        ov::image_freeimage image;
        if (from_file)
            image.load(QString::fromStdString(path), {});
        else
            image.loadFromData(file, {});
        EXPECT_EQ(image.bitmap, nullptr) << from_file;
    }
}

TEST(exr_header_guard, reads_past_the_end_give_zeros)
{
    const QByteArray bytes("abcdef");
    ov::zero_tail_stream stream{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    FreeImageIO io = ov::zero_tail_io();
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(io.read_proc(buffer, 2, 2, &stream), 2u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(io.read_proc(buffer, 4, 1, &stream), 0u) << "only two bytes were left: no whole item";
    EXPECT_EQ(std::string(buffer, 4), std::string("ef\0\0", 4));
    EXPECT_EQ(io.tell_proc(&stream), 6);
    EXPECT_EQ(io.read_proc(buffer, 1, 8, &stream), 0u);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
    EXPECT_EQ(io.seek_proc(&stream, -3, SEEK_END), 0);
    EXPECT_EQ(io.read_proc(buffer, 1, 1, &stream), 1u);
    EXPECT_EQ(buffer[0], 'd');
    EXPECT_NE(io.seek_proc(&stream, -5, SEEK_CUR), 0) << "before the start";
}
