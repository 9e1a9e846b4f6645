#include "ov/json.h"
#include "ov/lut_document.h"

#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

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
    const std::string text = read_text(dir + "/a.json");
    const ov::json::value doc = ov::json::parse(text);
    ASSERT_EQ(doc.type(), ov::json::kind::object);
    std::vector<std::string> keys;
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
    EXPECT_NE(ov::json::parse(read_text(dir + "/b.json"))["uuid"].as_string(), uuid);
}

TEST(lut_document, reader_table_of_variations)
{
    const std::string dir = vexora_test::make_temp_dir("ovlut");
    struct reader_case {
        const char* what;
        std::string text;
        int edge;
        std::vector<ov::lut_float::entry> values;
    } cases[] = {
        {"integers are numbers; 3 and 5 items are skipped; other items are 0",
         R"({"edge_length": 2, "values": [[1, 0.5, 0, 1], [1, 2, 3], [1, 2, 3, 4, 5], [0.25, "x", null, 1.0], 7]})", 2,
         {{1, 0.5f, 0, 1}, {0.25f, 0, 0, 1}}},
        {"real edge length", R"({"edge_length": 2.0, "values": [[1, 1, 1, 1]]})", 0, {}},
        {"string edge length", R"({"edge_length": "2", "values": [[1, 1, 1, 1]]})", 0, {}},
        {"missing edge length", R"({"values": [[1, 1, 1, 1]]})", 0, {}},
        {"256 without a full picture falls back to edge 2", R"({"edge_length": 256, "values": [[1, 1, 1, 1]]})", 2, {}},
        {"unusable picture", R"({"edge_length": 256, "values_full": "aGVsbG8="})", 2, {}},
    };
    for (const auto& c : cases) {
        write_text(dir + "/c.json", c.text);
        ov::lut_float t;
        t.title = "kept";
        ov::load_ovlut(t, QString::fromStdString(dir + "/c.json"));
        EXPECT_EQ(t.edge_length, c.edge) << c.what;
        EXPECT_EQ(t.values, c.values) << c.what;
        EXPECT_EQ(t.title, "kept") << c.what;
    }

    // Missing files and documents that are no object leave the table alone; unwritable paths fail.
    for (const std::string& text : {std::string("[1, 2]"), std::string("")}) {
        write_text(dir + "/d.json", text);
        ov::lut_float t = table17();
        ov::load_ovlut(t, QString::fromStdString(dir + "/d.json"));
        EXPECT_EQ(t.edge_length, 17);
        EXPECT_EQ(t.values.size(), 4913u);
    }
    ov::lut_float t = table17();
    ov::load_ovlut(t, QString::fromStdString(dir + "/none.json"));
    EXPECT_EQ(t.values.size(), 4913u);
    EXPECT_FALSE(ov::save_as_ovlut(t, QString::fromStdString(dir + "/no/such/dir.json"), "", "", ""));
}

TEST(lut_document, full_256_table_travels_as_a_png_picture)
{
    const std::string dir = vexora_test::make_temp_dir("ovlut");
    ov::lut_float full;
    full.edge_length = 256;
    full.values.push_back({0.5f, 0.5f, 0.5f, 1});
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
    const ov::json::value doc = ov::json::parse(read_text(dir + "/f.json"));
    EXPECT_FALSE(doc.contains("values"));
    ASSERT_TRUE(doc.contains("values_full"));
    EXPECT_EQ(doc["values_full"].as_string().rfind("iVBORw0KGgo", 0), 0u) << "base64 of a PNG signature";

    ov::lut_float read;
    ov::load_ovlut(read, QString::fromStdString(dir + "/f.json"));
    EXPECT_EQ(read.edge_length, 256);
    ASSERT_EQ(read.full.size(), size_t(1) << 24);
    EXPECT_EQ(std::memcmp(read.full.data(), full.full.data(), size_t(4) << 24), 0);

    // Without its full table a 256-edge table is written with "values" and reads back as edge 2.
    full.full.release();
    ASSERT_TRUE(ov::save_as_ovlut(full, QString::fromStdString(dir + "/g.json"), "", "", ""));
    EXPECT_TRUE(ov::json::parse(read_text(dir + "/g.json")).contains("values"));
    ov::lut_float back;
    ov::load_ovlut(back, QString::fromStdString(dir + "/g.json"));
    EXPECT_EQ(back.edge_length, 2);
    EXPECT_TRUE(back.values.empty());
}
