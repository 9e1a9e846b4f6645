#include "ov/image_freeimage.h"
#include "ov/radiance_header_guard.h"

#include "ov_toolkit/ov/refused_picture_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

using namespace vexora_test;

namespace {

// A one-pixel Radiance picture whose header carries `comment` (a "# " line), as FreeImage reads them.
QByteArray radiance_picture(const std::string& comment)
{
    QByteArray bytes("#?RADIANCE\n");
    if (!comment.empty())
        bytes += QByteArray::fromStdString("# " + comment + "\n");
    bytes += "FORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n";
    bytes += QByteArray("\x80\x40\x20\x81", 4);
    return bytes;
}

TEST(radiance_header_guard, header_lines_longer_than_the_reader_takes_are_refused)
{
    const std::string longest(ov::radiance_longest_header_line - 2, 'c');
    const struct {
        const char* what;
        QByteArray head;
        bool taken;
    } rows[] = {
        {"a plain header", radiance_picture(""), true},
        {"the longest comment", radiance_picture(longest), true},
        {"a comment one longer", radiance_picture(longest + "c"), false},
        {"the comment that overran the reader's copy", radiance_picture(std::string(253, 'c')), false},
        {"a long size line", QByteArray("#?RADIANCE\n\n-Y 1 +X ") + QByteArray(300, '1') + "\n", false},
        {"a header cut before its empty line", QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n"), false},
        {"a size line cut off", QByteArray("#?RADIANCE\n\n-Y 1"), true},
        {"nothing", QByteArray(), false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ov::radiance_header_lines_fit(r.head), r.taken) << r.what;
}

// The reader's copy would overrun and the C library end the whole program; the load refuses the file instead,
// from a file and from memory alike, and still takes a picture whose header is in bounds.
TEST(radiance_header_guard, a_picture_with_a_header_line_the_reader_cannot_take_is_not_loaded)
{
    ov::image_freeimage plain;
    plain.loadFromData(radiance_picture("made by a test"), {});
    EXPECT_TRUE(plain.is_valid());

    expect_refused_from_memory_and_file(radiance_picture(std::string(253, 'c')), "long_comment.hdr", "HDR");
}

} // namespace
