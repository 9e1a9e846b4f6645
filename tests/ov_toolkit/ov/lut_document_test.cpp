/*
 * Exercises saving a float colour table to a JSON document and loading it back, using temporary
 * directories. A table travels as a "values" array of edge length cubed entries or, when its full
 * 256-edge table is present, as a "values_full" picture in base64. Loading has three outcomes
 * here: the table is filled, an ov::exception gives the reason and the table stays as it was, or
 * the call returns quietly with the table untouched. Saving reports failure by returning false and
 * must then leave an existing document whole.
 */
#include "ov/exception.h"
#include "ov/json.h"
#include "ov/lut_document.h"

#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vexora_test::read_file;
using vexora_test::write_file;

// Gives a table of 17 * 17 * 17 = 4913 entries whose numbers survive decimal text. The fractions
// have denominators of 64, 16 and 4, so six decimals write them exactly (1 / 64 = 0.015625) and
// the tests can compare floats for equality. The channels repeat after 64, 17 and 5 entries, so
// swapped channels show up.
ov::lut_float table17()
{
    ov::lut_float t;
    t.edge_length = 17;
    t.title = "Wärm";
    for (int i = 0; i < 4913; ++i)
        t.values.push_back({float(i % 64) / 64, float(i % 17) / 16, float(i % 5) / 4, 1});
    return t;
}

} // namespace

TEST(lut_document, values_document_in_member_order_reads_back_exactly)
{
    const std::string dir = vexora_test::make_temp_dir("ovlut");
    const ov::lut_float written = table17();
    {
        vexora_test::capture_stream out(std::cout);
        ASSERT_TRUE(ov::save_as_ovlut(written, QString::fromStdString(dir + "/a.json"), "Look", "Vexora", "Ann"));
        EXPECT_NE(out.text().find("save_as_ovlut"), std::string::npos);
        EXPECT_NE(out.text().find("<- 0 values\n"), std::string::npos);
        EXPECT_NE(out.text().find("<- 1 print JSON"), std::string::npos);
    }
    const std::string text = read_file(dir + "/a.json");
    const ov::json::value doc = ov::json::parse(text);
    ASSERT_EQ(doc.type(), ov::json::kind::object);
    std::vector<std::string> keys;
    // The expected list is not alphabetical, so it can match only if the parser keeps the members
    // in document order.
    for (const auto& m : doc.as_object())
        keys.push_back(m.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "uuid", "title", "program_name", "author_name", "edge_length", "values"}));
    EXPECT_EQ(doc["name"].as_string(), "Look");
    EXPECT_EQ(doc["title"].as_string(), "Wärm");
    EXPECT_EQ(doc["program_name"].as_string(), "Vexora");
    EXPECT_EQ(doc["author_name"].as_string(), "Ann");
    EXPECT_EQ(doc["edge_length"].as_int(), 17);
    const std::string uuid = doc["uuid"].as_string();
    EXPECT_EQ(uuid.size(), 38u);
    EXPECT_EQ(uuid.front(), '{');
    EXPECT_EQ(uuid.back(), '}');
    ASSERT_EQ(doc["values"].as_array().size(), 4913u);
    EXPECT_EQ(doc["values"].as_array()[1].as_array().size(), 4u);
    EXPECT_NE(text.find("0.015625"), std::string::npos) << "six decimals";

    ov::lut_float read;
    ov::load_ovlut(read, QString::fromStdString(dir + "/a.json"));
    EXPECT_EQ(read.edge_length, 17);
    EXPECT_EQ(read.title, "Wärm");
    EXPECT_EQ(read.values, written.values) << "blue, green, red, alpha stay in place";

    // A second document gets a new uuid.
    ov::save_as_ovlut(written, QString::fromStdString(dir + "/b.json"), "", "", "");
    EXPECT_NE(ov::json::parse(read_file(dir + "/b.json"))["uuid"].as_string(), uuid);
}

TEST(lut_document, reader_table_of_variations)
{
    const std::string dir = vexora_test::make_temp_dir("ovlut");
    // Integers are numbers; the title is kept when the document has none.
    write_file(dir + "/c.json", R"({"edge_length": 2, "values": [[1, 0.5, 0, 1], [0, 0, 0, 1], [1, 2, 3, 4],
        [0.25, 0, 0, 1], [0, 0, 0, 0], [1, 1, 1, 1], [-1, 0, 0, 1], [)" + std::string("3") + std::string(38, '0') +
                                     ".0, 0, 0, 1]]}");
    // The last entry starts with 3 followed by 38 zeros, or 3e38, just under the float maximum of
    // about 3.4e38, and must load as a finite number. The -1 and the 4 are accepted too, so
    // entries are not limited to the range 0 to 1.
    ov::lut_float t;
    t.title = "kept";
    ov::load_ovlut(t, QString::fromStdString(dir + "/c.json"));
    EXPECT_EQ(t.edge_length, 2);
    EXPECT_EQ(t.title, "kept");
    ASSERT_EQ(t.values.size(), 8u);
    EXPECT_EQ(t.values[0], (ov::lut_float::entry{1, 0.5f, 0, 1}));
    EXPECT_EQ(t.values[2], (ov::lut_float::entry{1, 2, 3, 4}));
    EXPECT_EQ(t.values[7], (ov::lut_float::entry{3.0e38f, 0, 0, 1}));

    // Documents that do not describe a whole LUT are refused by name and leave the table as it was.
    const std::string eight = "[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1]";
    // The string above holds seven entries, one short of the 2 * 2 * 2 = 8 that edge length 2
    // needs. A bad entry appended to it is therefore entry 7, counting from 0, and appending two
    // entries makes 9.
    struct refused_case {
        const char* what;
        std::string text;
        // The middle of the message; the catch block expects the path before it and a full stop
        // after it.
        std::string reason;
    } cases[] = {
        {"values too short", R"({"edge_length": 2, "values": [)" + eight + "]}",
         "\"values\" holds 7 entries; edge length 2 needs 8"},
        {"values too long", R"({"edge_length": 2, "values": [)" + eight + ",[0,0,0,1],[0,0,0,1]]}",
         "\"values\" holds 9 entries; edge length 2 needs 8"},
        {"values twice", R"({"edge_length": 2, "values": [)" + eight + R"(,[0,0,0,1]], "values": []})",
         "\"values\" appears more than once"},
        {"values of strings", R"({"edge_length": 2, "values": [)" + eight + R"(,["0","0","0","1"]]})",
         "entry 7 of \"values\" is not an array of four numbers"},
        {"values of null", R"({"edge_length": 2, "values": [)" + eight + ",[0,null,0,1]]}",
         "entry 7 of \"values\" is not an array of four numbers"},
        {"values of three items", R"({"edge_length": 2, "values": [[1,2,3],)" + eight + "]}",
         "entry 0 of \"values\" is not an array of four numbers"},
        {"values of five items", R"({"edge_length": 2, "values": [)" + eight + ",[1,2,3,4,5]]}",
         "entry 7 of \"values\" is not an array of four numbers"},
        // The reader takes no exponent after a number, so 1e308 is written out in digits.
        {"values beyond float range",
         R"({"edge_length": 2, "values": [)" + eight + ",[1" + std::string(308, '0') + ".0,0,0,1]]}",
         "entry 7 of \"values\" holds a number beyond float range"},
        {"values not an array", R"({"edge_length": 2, "values": 7})", "there is no \"values\" array"},
        {"no values", R"({"edge_length": 3})", "there is no \"values\" array"},
        {"huge edge length", R"({"edge_length": 2147483647, "values": []})",
         "\"edge_length\" 2147483647 is not between 2 and 256"},
        {"edge length 1", R"({"edge_length": 1, "values": [[1, 1, 1, 1]]})",
         "\"edge_length\" 1 is not between 2 and 256"},
        {"negative edge length", R"({"edge_length": -4, "values": []})",
         "\"edge_length\" -4 is not between 2 and 256"},
        {"real edge length", R"({"edge_length": 2.0, "values": [[1, 1, 1, 1]]})",
         "\"edge_length\" is missing or not an integer"},
        {"string edge length", R"({"edge_length": "2", "values": [[1, 1, 1, 1]]})",
         "\"edge_length\" is missing or not an integer"},
        {"missing edge length", R"({"values": [[1, 1, 1, 1]]})", "\"edge_length\" is missing or not an integer"},
        {"256 without a full picture", R"({"edge_length": 256, "values": [[1, 1, 1, 1]]})",
         "there is no \"values_full\" picture"},
        {"unusable picture", R"({"edge_length": 256, "values_full": "aGVsbG8="})",
         "\"values_full\" is not a 4096 x 4096 ARGB32 picture"},
    };
    // Some cases satisfy one rule to reach another: edge length 1 comes with exactly the one entry
    // it would need and is refused for its range, while edge length 256 is in range but asks for a
    // picture even though "values" is there.
    for (const auto& c : cases) {
        write_file(dir + "/c.json", c.text);
        // A filled table, fresh for each case, so that a load which changes it before refusing the
        // document is noticed.
        ov::lut_float kept = table17();
        vexora_test::capture_stream err(std::cerr);
        try {
            ov::load_ovlut(kept, QString::fromStdString(dir + "/c.json"));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ov::exception& e) {
            EXPECT_EQ(std::string(e.what()), "ERROR while loading LUT document " + dir + "/c.json: " + c.reason + ".")
                << c.what;
        }
        EXPECT_EQ(kept.edge_length, 17) << c.what;
        EXPECT_EQ(kept.title, "Wärm") << c.what;
        EXPECT_EQ(kept.values, table17().values) << c.what;
    }

    // Missing files, documents that are no object and text nested beyond the reader's bound leave the table
    // alone; unwritable paths fail.
    for (const std::string& text : {std::string("[1, 2]"), std::string(""), std::string(100000, '[')}) {
        write_file(dir + "/d.json", text);
        ov::lut_float kept = table17();
        vexora_test::capture_stream err(std::cerr);
        // Called without a try block: these texts must end in a quiet return, unlike the refusals
        // above, and a throw would fail the test.
        ov::load_ovlut(kept, QString::fromStdString(dir + "/d.json"));
        EXPECT_EQ(kept.edge_length, 17);
        EXPECT_EQ(kept.values.size(), 4913u);
    }
    // Nor is anything read that is not a regular file of bounded size (a FIFO would hold the reader for ever,
    // /dev/zero or a sparse file of 2 GiB fill the memory).
    ASSERT_EQ(mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.json").c_str()), 0);
    write_file(dir + "/huge.json", "{");
    // Grows the file to 2 * 2^30 = 2147483648 bytes without writing them; the added part reads as
    // zero bytes after the opening brace.
    ASSERT_EQ(truncate((dir + "/huge.json").c_str(), off_t(2) << 30), 0);
    for (const char* name : {"none.json", "fifo.json", "zero.json", "huge.json"}) {
        ov::lut_float kept = table17();
        ov::load_ovlut(kept, QString::fromStdString(dir + "/" + name));
        EXPECT_EQ(kept.values, table17().values) << name;
    }
    ov::lut_float kept = table17();
    EXPECT_FALSE(ov::save_as_ovlut(kept, QString::fromStdString(dir + "/no/such/dir.json"), "", "", ""));
}

// A full disk, played by a file-size limit, meeting a save over a document the user kept: false, and the kept file
// keeps every byte with nothing left beside it.
TEST(lut_document, a_failed_save_over_a_kept_document_says_so_and_leaves_it_whole)
{
    const std::string dir = vexora_test::make_temp_dir("ovlut");
    const std::string path = dir + "/kept.json";
    // 204800 bytes of one letter, so a file that was cut or overwritten would differ from it.
    const std::string kept(200 * 1024, 'k');
    write_file(path, kept);
    {
        // The limit holds for this block only. Even at the nine characters of [0,0,0,1], 4913
        // entries take 44217 bytes, well over 20000, so the new document cannot be written in
        // full.
        const vexora_test::scoped_file_size_limit full(20000);
        EXPECT_FALSE(ov::save_as_ovlut(table17(), QString::fromStdString(path), "Look", "Vexora", "Ann"));
    }
    EXPECT_TRUE(read_file(path) == kept) << "the kept document was cut";
    // The one entry is the kept document; a temporary file left by the failed save would be a
    // second.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    // Reached through a link, the document it names is replaced and the link stays.
    const std::string elsewhere = vexora_test::make_temp_dir("elsewhere") + "/look.json";
    write_file(elsewhere, "the user's look");
    // The link takes over the name kept.json, and creating a symlink fails while that name exists.
    std::filesystem::remove(path);
    std::filesystem::create_symlink(elsewhere, path);
    ASSERT_TRUE(ov::save_as_ovlut(table17(), QString::fromStdString(path), "Look", "Vexora", "Ann"));
    EXPECT_EQ(std::filesystem::read_symlink(path), elsewhere);
    ov::lut_float read;
    ov::load_ovlut(read, QString::fromStdString(elsewhere));
    EXPECT_EQ(read.values, table17().values);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    // Both folders are counted, since a leftover could lie beside the link or beside the document
    // it names.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(elsewhere).parent_path()), {}),
              1);
}

TEST(lut_document, full_256_table_travels_as_a_png_picture)
{
    const std::string dir = vexora_test::make_temp_dir("ovlut");
    ov::lut_float full;
    full.edge_length = 256;
    // One entry of "values" next to the full table: the first save must leave it out and write the
    // picture, and the second save, made after the full table is released, writes it.
    full.values.push_back({0.5f, 0.5f, 0.5f, 1});
    // 2^24 entries are 256 * 256 * 256 colours and also the 4096 * 4096 pixels of the picture.
    full.full.allocate(size_t(1) << 24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(full.full.data()) % 16, 0u);
    // Rows of one colour each keep the picture small and quick to encode.
    for (uint32_t n = 0; n < (1u << 24); ++n)
        full.full.data()[n] = 0xff000000u | (n >> 12) * 0x010203u;
    {
        vexora_test::capture_stream out(std::cout);
        ASSERT_TRUE(ov::save_as_ovlut(full, QString::fromStdString(dir + "/f.json"), "n", "p", "a"));
        EXPECT_NE(out.text().find("<- 0 values_full create PNG"), std::string::npos);
    }
    const ov::json::value doc = ov::json::parse(read_file(dir + "/f.json"));
    EXPECT_FALSE(doc.contains("values"));
    ASSERT_TRUE(doc.contains("values_full"));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(doc["values_full"].as_string().rfind("iVBORw0KGgo", 0), 0u) << "base64 of a PNG signature";

    ov::lut_float read;
    ov::load_ovlut(read, QString::fromStdString(dir + "/f.json"));
    EXPECT_EQ(read.edge_length, 256);
    ASSERT_EQ(read.full.size(), size_t(1) << 24);
    // Compares 2^24 pixels of 4 bytes, alpha included, so the picture must be lossless. Row 4095,
    // for example, holds 0xff1f2dfd: 4095 * 0x010203 is 0x101f2dfd, whose top byte vanishes in the
    // OR with alpha 0xff.
    EXPECT_EQ(std::memcmp(read.full.data(), full.full.data(), size_t(4) << 24), 0);

    // Without its full table a 256-edge table is written with "values"; reading such a document is refused,
    // since a 256-edge table travels only as the picture.
    full.full.release();
    ASSERT_TRUE(ov::save_as_ovlut(full, QString::fromStdString(dir + "/g.json"), "", "", ""));
    EXPECT_TRUE(ov::json::parse(read_file(dir + "/g.json")).contains("values"));
    ov::lut_float back;
    vexora_test::capture_stream err(std::cerr);
    EXPECT_THROW(ov::load_ovlut(back, QString::fromStdString(dir + "/g.json")), ov::exception);
    // Still the value of a fresh table, so the refused load has not set the edge length.
    EXPECT_EQ(back.edge_length, 0);
}
