#include "ov/exr_header_guard.h"
#include "ov/image_freeimage.h"

#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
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

// FreeImage's reader would read a header that runs past the data for ever; the load refuses it at once.
TEST(exr_header_guard, a_picture_whose_header_runs_past_its_end_is_not_loaded)
{
    QByteArray file = written_exr();
    ov::image_freeimage whole;
    whole.loadFromData(file, {});
    EXPECT_TRUE(whole.is_valid());

    file.truncate(header_end(file) - 20);
    const std::string path = make_temp_dir() + "/cut.exr";
    write_file(path, file.toStdString());
    for (const bool from_file : {false, true}) {
        ov::image_freeimage cut(2, 2);
        capture_stream err(std::cerr);
        if (from_file)
            cut.load(QString::fromStdString(path), {});
        else
            cut.loadFromData(file, {});
        EXPECT_EQ(cut.bitmap, nullptr) << from_file;
        EXPECT_EQ(err.text(), "Can't load " + (from_file ? path : std::string("Image")) +
                                  ". FreeImage cannot decode this EXR file.\n");
    }
}

// A channel list shorter than its stated length passes the header check, yet leads OpenEXR on through the
// attributes behind it and past the end of the data, where only zeros end its header.
TEST(exr_header_guard, a_header_read_past_the_end_meets_zeros)
{
    QByteArray file = written_exr();
    ASSERT_TRUE(file.mid(8).startsWith(QByteArray("channels\0chlist\0", 16)));
    file[8 + 16] = char(file[8 + 16] - 2);
    file.truncate(header_end(file));
    ASSERT_TRUE(ov::exr_headers_within(file));
    const std::string path = make_temp_dir() + "/short_channels.exr";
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
