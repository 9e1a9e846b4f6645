#include "windows/registry_store.h"

#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {

using vexora_test::read_file;
using vexora_test::write_file;
using registry_store::hive;
using registry_store::key;
using registry_store::status;
using vexora_test::scoped_env;

// Every test gets a root folder of its own, not yet made, inside a folder that holds nothing else.
class registry_store_test : public ::testing::Test {
protected:
    std::string outer = vexora_test::make_temp_dir("registry");
    std::string root = outer + "/root";
    scoped_env root_variable{"VEXORA_REGISTRY_ROOT", root};

    key created(hive tree, const std::string& path)
    {
        key k;
        EXPECT_EQ(key::create(tree, path, k), status::ok) << path;
        return k;
    }
    std::vector<std::string> subkey_names(const key& k)
    {
        std::vector<std::string> names;
        std::string name;
        for (uint32_t i = 0; k.subkey_name(i, name, 1024) == status::ok; ++i)
            names.push_back(name);
        return names;
    }
};

TEST_F(registry_store_test, keys_values_and_types_round_trip_and_match_case_insensitively)
{
    key version = created(hive::local_machine, "SOFTWARE\\Adobe\\After Effects\\23.0");
    ASSERT_TRUE(version.write_string("CommonPluginInstallPath", "/opt/host/Plug-ins/Common Files é"));
    ASSERT_TRUE(version.write_dword("Build", 4294967295u));

    key again;
    ASSERT_EQ(key::open(hive::local_machine, "software\\ADOBE\\after effects\\23.0", again), status::ok);
    EXPECT_EQ(again.folder(), version.folder());
    std::string text = "stale";
    EXPECT_EQ(again.read_string("commonplugininstallpath", text, 16383), status::ok);
    EXPECT_EQ(text, "/opt/host/Plug-ins/Common Files é");
    uint32_t number = 7;
    EXPECT_EQ(again.read_dword("BUILD", number), status::ok);
    EXPECT_EQ(number, 4294967295u);

    // Restricted reads: another type or a missing value fails and leaves nothing behind.
    EXPECT_EQ(again.read_string("Build", text, 16383), status::wrong_type);
    EXPECT_EQ(text, "");
    EXPECT_EQ(again.read_dword("CommonPluginInstallPath", number), status::wrong_type);
    EXPECT_EQ(number, 0u);
    number = 7;
    EXPECT_EQ(again.read_dword("Missing", number), status::not_found);
    EXPECT_EQ(number, 0u);

    // The hives are separate trees; a missing key is not found, not made.
    key other;
    EXPECT_EQ(key::open(hive::current_user, "SOFTWARE\\Adobe", other), status::not_found);
    EXPECT_EQ(key::open(hive::local_machine, "SOFTWARE\\Adobe\\Premiere Pro", other), status::not_found);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(version.folder()).parent_path() / "Premiere Pro"));

    // Creating an existing key under another spelling opens the stored one.
    key respelled = created(hive::local_machine, "SOFTWARE\\ADOBE");
    EXPECT_EQ(subkey_names(respelled), std::vector<std::string>{"After Effects"});
    key adobe;
    ASSERT_EQ(key::open(hive::local_machine, "Software\\Adobe", adobe), status::ok);
    EXPECT_EQ(adobe.folder(), respelled.folder());
}

TEST_F(registry_store_test, values_are_replaced_in_place_and_keep_any_text)
{
    key k = created(hive::current_user, "Software\\Orvane\\Vexora Plugin - Premiere/AE");
    const std::string awkward = "a b\tc\nd%25 e\r\n%%\x7f \xf0\x9f\x98\x80";
    ASSERT_TRUE(k.write_string("", "default value"));
    ASSERT_TRUE(k.write_string("Name With Spaces", awkward));
    ASSERT_TRUE(k.write_string("name with spaces", "replaced")); // the stored spelling stays
    ASSERT_TRUE(k.write_dword("Kind", 3));
    ASSERT_TRUE(k.write_string("KIND", awkward)); // a value may change its type
    std::string text;
    EXPECT_EQ(k.read_string("", text, 100), status::ok);
    EXPECT_EQ(text, "default value");
    EXPECT_EQ(k.read_string("Name With Spaces", text, 100), status::ok);
    EXPECT_EQ(text, "replaced");
    EXPECT_EQ(k.read_string("kind", text, 100), status::ok);
    EXPECT_EQ(text, awkward);

    const std::string all = read_file(k.folder() + "/.values");
    EXPECT_NE(all.find("Name%20With%20Spaces"), std::string::npos) << all;
    EXPECT_NE(all.find(" Kind "), std::string::npos) << all;

    // Text the store cannot hold is refused and changes nothing.
    EXPECT_FALSE(k.write_string("Kind", std::string("a\0b", 3)));
    EXPECT_FALSE(k.write_string("Kind", "\xff"));
    EXPECT_FALSE(k.write_dword(std::string("K\0", 2), 1));
    EXPECT_EQ(k.read_string("kind", text, 100), status::ok);
    EXPECT_EQ(text, awkward);

    // The "/" is part of the one name.
    key orvane;
    ASSERT_EQ(key::open(hive::current_user, "Software\\Orvane", orvane), status::ok);
    EXPECT_EQ(subkey_names(orvane), std::vector<std::string>{"Vexora Plugin - Premiere/AE"});
}

TEST_F(registry_store_test, string_sizes_and_capacities_count_as_the_registry_does)
{
    struct sized {
        std::string text;
        uint32_t bytes;
    };
    const sized table[] = {{"", 2}, {"abc", 8}, {"é€", 6}, {"\xf0\x9f\x98\x80", 6}, {std::string(8190, 'x'), 16382}};
    key k = created(hive::local_machine, "Sizes");
    for (const sized& entry : table) {
        SCOPED_TRACE(entry.bytes);
        EXPECT_EQ(registry_store::string_value_size(entry.text), entry.bytes);
        ASSERT_TRUE(k.write_string("v", entry.text));
        std::string text;
        EXPECT_EQ(k.read_string("v", text, entry.bytes), status::ok);
        EXPECT_EQ(text, entry.text);
        text = "stale";
        EXPECT_EQ(k.read_string("v", text, entry.bytes - 1), status::more_data);
        EXPECT_EQ(text, "");
    }
}

TEST_F(registry_store_test, subkeys_enumerate_in_name_order_into_the_callers_capacity)
{
    key parent = created(hive::local_machine, "P");
    for (const char* name : {"beta", "Alpha", "\xc3\xa9t\xc3\xa9", "Zeta", "gamma", "a\xf0\x9f\x98\x80"})
        created(hive::local_machine, std::string("P\\") + name);
    uint32_t count = 0;
    EXPECT_EQ(parent.subkey_count(count), status::ok);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(subkey_names(parent),
              (std::vector<std::string>{"Alpha", "a\xf0\x9f\x98\x80", "beta", "gamma", "Zeta", "\xc3\xa9t\xc3\xa9"}));

    struct probe {
        uint32_t index;
        uint32_t capacity;
        status expected;
        std::string name;
    };
    const probe table[] = {
        {0, 6, status::ok, "Alpha"},    {0, 5, status::more_data, ""}, {1, 4, status::ok, "a\xf0\x9f\x98\x80"},
        {1, 3, status::more_data, ""},  {5, 4, status::ok, "été"},     {6, 255, status::not_found, ""},
        {4000000000u, 255, status::not_found, ""},
    };
    for (const probe& p : table) {
        SCOPED_TRACE(std::to_string(p.index) + " in " + std::to_string(p.capacity));
        std::string name = "stale";
        EXPECT_EQ(parent.subkey_name(p.index, name, p.capacity), p.expected);
        EXPECT_EQ(name, p.name);
    }
}

TEST_F(registry_store_test, any_name_stays_one_key_inside_the_root)
{
    key parent = created(hive::local_machine, "T");
    const std::vector<std::string> names = {"..", ".", ".hidden", "a/b", "/", "x\x01y\n", "%2F", "100%", "a", "A b"};
    for (const std::string& name : names)
        created(hive::local_machine, "T\\" + name);
    created(hive::local_machine, "T\\..\\..\\escape");

    uint32_t count = 0;
    EXPECT_EQ(parent.subkey_count(count), status::ok);
    EXPECT_EQ(count, names.size());
    for (const std::string& name : names) {
        key k;
        ASSERT_EQ(key::open(hive::local_machine, "T\\" + name, k), status::ok) << name;
        EXPECT_EQ(std::filesystem::path(k.folder()).parent_path(), parent.folder()) << name;
        uint32_t inner = 0;
        EXPECT_EQ(k.subkey_count(inner), status::ok);
        EXPECT_EQ(inner, name == ".." ? 1u : 0u) << name;
    }
    key escape;
    ASSERT_EQ(key::open(hive::local_machine, "t\\..\\..\\ESCAPE", escape), status::ok);
    EXPECT_EQ(std::filesystem::path(escape.folder()).parent_path().parent_path().parent_path(), parent.folder());

    // Nothing was made beside the root, and every folder below it is a plain, canonically named one.
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::directory_iterator(outer))
        outside.push_back(entry.path().filename());
    EXPECT_EQ(outside, std::vector<std::string>{"root"});
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string file = entry.path().filename();
        EXPECT_TRUE(file != "." && file != ".." && file.find('\n') == std::string::npos) << entry.path();
    }

    // Empty names and empty path parts are no keys.
    key none;
    EXPECT_EQ(key::create(hive::local_machine, "T\\\\x", none), status::failed);
    EXPECT_EQ(key::create(hive::local_machine, "T\\", none), status::failed);
    EXPECT_EQ(key::open(hive::local_machine, "T\\", none), status::not_found);
    EXPECT_EQ(key::create(hive::local_machine, "T\\\xc3", none), status::failed);
}

TEST_F(registry_store_test, planted_links_and_stray_folders_are_not_keys)
{
    key parent = created(hive::local_machine, "L");
    const std::string elsewhere = vexora_test::make_temp_dir("elsewhere");
    std::filesystem::create_directory_symlink(elsewhere, parent.folder() + "/linked");
    std::filesystem::create_directory(parent.folder() + "/bad%zz");
    std::filesystem::create_directory(parent.folder() + "/.dot");
    std::filesystem::create_directory(parent.folder() + "/lower%2f");
    write_file(parent.folder() + "/plainfile", "x");
    uint32_t count = 9;
    EXPECT_EQ(parent.subkey_count(count), status::ok);
    EXPECT_EQ(count, 0u);
    key k;
    EXPECT_EQ(key::open(hive::local_machine, "L\\linked", k), status::not_found);
    // Creating it makes a key of its own beside the link, never inside the link's target.
    EXPECT_EQ(key::create(hive::local_machine, "L\\Linked", k), status::ok);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(registry_store_test, names_up_to_the_registry_limit_fit_whatever_their_bytes)
{
    key parent = created(hive::local_machine, "Long");
    std::string e_acute, E_acute;
    for (int i = 0; i < 255; ++i) {
        e_acute += "\xc3\xa9";
        E_acute += "\xc3\x89";
    }
    const std::vector<std::string> names = {std::string(255, 'v'), e_acute, std::string(254, '%'),
                                            e_acute.substr(0, 400) + "x", e_acute.substr(0, 400) + "y"};
    for (const std::string& name : names) {
        key k = created(hive::local_machine, "Long\\" + name);
        EXPECT_TRUE(k.write_dword("n", static_cast<uint32_t>(name.size())));
        EXPECT_LE(std::filesystem::path(k.folder()).filename().string().size(), 255u);
    }
    uint32_t count = 0;
    EXPECT_EQ(parent.subkey_count(count), status::ok);
    EXPECT_EQ(count, names.size());
    std::vector<std::string> listed = subkey_names(parent);
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    key k;
    ASSERT_EQ(key::open(hive::local_machine, "Long\\" + E_acute, k), status::ok);
    uint32_t n = 0;
    EXPECT_EQ(k.read_dword("n", n), status::ok);
    EXPECT_EQ(n, e_acute.size());

    EXPECT_EQ(key::create(hive::local_machine, "Long\\" + std::string(256, 'v'), k), status::failed);
    EXPECT_EQ(key::open(hive::local_machine, "Long\\" + std::string(256, 'v'), k), status::not_found);
}

TEST_F(registry_store_test, a_damaged_values_file_reads_as_a_key_without_values)
{
    const std::string header = "vexora registry values 1\n";
    const std::string damaged[] = {
        "",
        "garbage",
        header.substr(0, header.size() - 1),
        header + "sz name value",             // cut short
        header + "sz name\n",                 // a field missing
        header + "sz name value extra\n",     // one too many
        header + "blob name value\n",         // unknown type
        header + "dword name 4294967296\n",   // beyond 32 bits
        header + "dword name 012\n",          // not canonical
        header + "dword name -1\n",
        header + "sz name %ZZ\n",             // bad escape
        header + "sz name %4\n",              // escape cut short
        header + "sz name %00\n",             // a zero byte
        header + "sz name %FF\n",             // not UTF-8 once unescaped
        header + "sz name \xff\xfe\n",        // not UTF-8 as stored
        header + "sz name a\nsz NAME b\n",    // named twice
        "vexora registry values 2\nsz name a\n",
    };
    key k = created(hive::local_machine, "Damaged");
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        write_file(k.folder() + "/.values", bytes);
        vexora_test::capture_stream errors(std::cerr);
        std::string text = "stale";
        EXPECT_EQ(k.read_string("name", text, 100), status::not_found);
        EXPECT_EQ(text, "");
        EXPECT_NE(errors.text().find("is damaged"), std::string::npos);
        EXPECT_NE(errors.text().find(k.folder() + "/.values"), std::string::npos);
    }

    // A good file says nothing; writing over a damaged one leaves a good file with only the new value.
    write_file(k.folder() + "/.values", header + "sz name a%20b\ndword n 0\n");
    {
        vexora_test::capture_stream errors(std::cerr);
        std::string text;
        EXPECT_EQ(k.read_string("name", text, 100), status::ok);
        EXPECT_EQ(text, "a b");
        EXPECT_EQ(errors.text(), "");
    }
    write_file(k.folder() + "/.values", "garbage");
    {
        vexora_test::capture_stream errors(std::cerr);
        EXPECT_TRUE(k.write_dword("fresh", 1));
    }
    vexora_test::capture_stream errors(std::cerr);
    uint32_t n = 0;
    EXPECT_EQ(k.read_dword("fresh", n), status::ok);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(errors.text(), "");

    // A values file that is a link is not followed.
    const std::string target = vexora_test::make_temp_dir("target") + "/values";
    write_file(target, header + "sz name planted\n");
    std::filesystem::remove(k.folder() + "/.values");
    std::filesystem::create_symlink(target, k.folder() + "/.values");
    std::string text;
    EXPECT_EQ(k.read_string("name", text, 100), status::not_found);
}

// What stands in the place of a store file is looked at before it is read: a FIFO would hold every reader, a link
// to /dev/zero or a huge file would be read until memory runs out.
TEST_F(registry_store_test, store_files_that_are_not_small_regular_files_are_not_read)
{
    struct planted {
        const char* what;
        std::function<void(const std::string&)> plant;
        const char* reason;
    };
    const planted table[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "not a regular file"},
        {"a huge sparse file",
         [](const std::string& path) {
             write_file(path, "vexora registry values 1\n");
             std::filesystem::resize_file(path, 1ull << 30);
         },
         "larger than"},
    };
    const std::string long_name(255, 'v');
    key parent = created(hive::local_machine, "Planted");
    for (const planted& p : table) {
        SCOPED_TRACE(p.what);
        key k = created(hive::local_machine, "Planted\\Values");
        ASSERT_TRUE(k.write_string("name", "kept"));
        const std::string values = k.folder() + "/.values";
        std::filesystem::remove(values);
        p.plant(values);
        {
            vexora_test::capture_stream errors(std::cerr);
            std::string text = "stale";
            EXPECT_EQ(k.read_string("name", text, 100), status::not_found);
            EXPECT_EQ(text, "");
            EXPECT_NE(errors.text().find(values + " is damaged (" + p.reason), std::string::npos) << errors.text();
        }
        // The next write puts a values file in its place.
        {
            vexora_test::capture_stream errors(std::cerr);
            ASSERT_TRUE(k.write_dword("fresh", 1));
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(values)));
        uint32_t n = 0;
        EXPECT_EQ(k.read_dword("fresh", n), status::ok);
        EXPECT_EQ(n, 1u);

        // A key folder whose long name file is planted is no key.
        key elsewhere = created(hive::local_machine, "Elsewhere\\" + long_name);
        const std::string name_file = elsewhere.folder() + "/.name";
        std::filesystem::remove(name_file);
        p.plant(name_file);
        const std::string moved_in =
            parent.folder() + "/" + std::filesystem::path(elsewhere.folder()).filename().string();
        std::filesystem::rename(elsewhere.folder(), moved_in);
        EXPECT_EQ(subkey_names(parent), std::vector<std::string>{"Values"});
        key opened;
        EXPECT_EQ(key::open(hive::local_machine, "Planted\\" + long_name, opened), status::not_found);
        std::filesystem::remove_all(moved_in);
        std::filesystem::remove_all(k.folder());
    }
}

// Installers enumerate every version of a host and open each: a folder of subkeys is listed once for all of it, not
// once per index or per key, and a values file is parsed once a read, each name folded at most twice, not once per
// other value. The sizes at which a quadratic reader would show in time are in the store's benchmark.
TEST_F(registry_store_test, subkeys_and_values_are_read_in_one_pass_each)
{
    constexpr int subkeys = 200;
    key parent = created(hive::local_machine, "Many");
    std::vector<std::string> names;
    for (int i = 0; i < subkeys; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "v%04d", i);
        names.push_back(name);
        // Made as the store makes a key: a folder named as the key.
        std::filesystem::create_directory(parent.folder() + "/" + name);
    }
    // The store keeps a folder's listing only once the folder's last change lies clearly in the past. A key made
    // after the others changes the hive's folder last: once the hive's listing is kept, the others' will be.
    created(hive::local_machine, "Settled");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool settled = false;
    while (!settled && std::chrono::steady_clock::now() < until) {
        const uint64_t before = registry_store::work_so_far().folder_listings;
        key k;
        ASSERT_EQ(key::open(hive::local_machine, "Settled", k), status::ok);
        settled = registry_store::work_so_far().folder_listings == before;
        if (!settled)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(settled) << "the hive's listing was never kept";

    const registry_store::work_counts before = registry_store::work_so_far();
    uint32_t count = 0;
    EXPECT_EQ(parent.subkey_count(count), status::ok);
    EXPECT_EQ(count, uint32_t(subkeys));
    EXPECT_EQ(subkey_names(parent), names);
    for (const std::string& name : names) {
        key k;
        ASSERT_EQ(key::open(hive::local_machine, "MANY\\V" + name.substr(1), k), status::ok) << name;
        EXPECT_EQ(k.folder(), parent.folder() + "/" + name);
    }
    const registry_store::work_counts after = registry_store::work_so_far();
    EXPECT_EQ(after.folder_listings - before.folder_listings, 1u);
    // The listing folds each subkey's name, each open the two names of its path.
    EXPECT_LE(after.names_folded - before.names_folded, uint64_t(3 * subkeys));

    // The listing follows every change of the folder, made by the store or behind its back.
    created(hive::local_machine, "Many\\v0200");
    std::filesystem::remove(parent.folder() + "/v0000");
    std::filesystem::rename(parent.folder() + "/v0001", parent.folder() + "/w0001");
    EXPECT_EQ(parent.subkey_count(count), status::ok);
    EXPECT_EQ(count, uint32_t(subkeys));
    std::string name;
    EXPECT_EQ(parent.subkey_name(0, name, 255), status::ok);
    EXPECT_EQ(name, "v0002");
    EXPECT_EQ(parent.subkey_name(subkeys - 2, name, 255), status::ok);
    EXPECT_EQ(name, "v0200");
    EXPECT_EQ(parent.subkey_name(subkeys - 1, name, 255), status::ok);
    EXPECT_EQ(name, "w0001");
    key gone;
    EXPECT_EQ(key::open(hive::local_machine, "Many\\v0001", gone), status::not_found);

    // A values file of 300 values, each name asked for in another letter case than it is stored in.
    constexpr int values = 300;
    key k = created(hive::local_machine, "Values");
    std::string bytes = "vexora registry values 1\n";
    for (int i = 0; i < values; ++i)
        bytes += "dword Value" + std::to_string(i) + " " + std::to_string(i) + "\n";
    write_file(k.folder() + "/.values", bytes);
    const struct {
        const char* what;
        std::function<void()> call;
    } calls[] = {
        {"write the first", [&] { ASSERT_TRUE(k.write_dword("value0", 7)); }},
        {"read the last",
         [&] {
             uint32_t number = 0;
             EXPECT_EQ(k.read_dword("VALUE299", number), status::ok);
             EXPECT_EQ(number, 299u);
         }},
        {"read the first",
         [&] {
             uint32_t number = 0;
             EXPECT_EQ(k.read_dword("Value0", number), status::ok);
             EXPECT_EQ(number, 7u);
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        const registry_store::work_counts ahead = registry_store::work_so_far();
        c.call();
        const registry_store::work_counts done = registry_store::work_so_far();
        EXPECT_EQ(done.values_files_parsed - ahead.values_files_parsed, 1u);
        EXPECT_LE(done.names_folded - ahead.names_folded, uint64_t(2 * values + 2));
    }
    // The same name twice, far apart, is still found out.
    write_file(k.folder() + "/.values", bytes + "dword VALUE7 1\n");
    vexora_test::capture_stream errors(std::cerr);
    uint32_t number = 0;
    EXPECT_EQ(k.read_dword("Value299", number), status::not_found);
    EXPECT_NE(errors.text().find("line 302: value named twice"), std::string::npos) << errors.text();
}

TEST_F(registry_store_test, an_unwritable_store_fails_without_leaving_files_behind)
{
    key k = created(hive::local_machine, "W\\Inner");
    ASSERT_TRUE(k.write_dword("kept", 5));

    // The values file's place is taken by a folder: the write fails and its temporary file is gone.
    std::filesystem::rename(k.folder() + "/.values", k.folder() + "/.saved");
    std::filesystem::create_directory(k.folder() + "/.values");
    EXPECT_FALSE(k.write_dword("new", 1));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(k.folder()))
        entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".saved", ".values"}));

    // The key's folder is gone, or a file stands in its place.
    std::filesystem::remove_all(k.folder());
    EXPECT_FALSE(k.write_string("x", "y"));
    write_file(k.folder(), "not a folder");
    EXPECT_FALSE(k.write_string("x", "y"));
    uint32_t count = 0;
    EXPECT_EQ(k.subkey_count(count), status::failed);
    key inner;
    EXPECT_EQ(key::create(hive::local_machine, "W\\Inner\\Deeper", inner), status::failed);

    // A root that cannot be a folder.
    const std::string file_root = vexora_test::make_temp_dir("fileroot") + "/file";
    write_file(file_root, "x");
    for (const std::string& bad : {file_root, file_root + "/registry", std::string("/dev/null/registry")}) {
        scoped_env variable("VEXORA_REGISTRY_ROOT", bad);
        EXPECT_EQ(key::create(hive::local_machine, "A", inner), status::failed) << bad;
        EXPECT_EQ(key::open(hive::local_machine, "", inner), status::not_found) << bad;
    }
}

TEST_F(registry_store_test, the_root_follows_the_environment)
{
    struct setting {
        std::optional<std::string> root, config, home;
        std::string expected;
    };
    const setting table[] = {
        {"/r", "/c", "/h", "/r"},
        {"", "/c", "/h", "/c/Orvane/registry"},
        {std::nullopt, "/c", "/h", "/c/Orvane/registry"},
        {std::nullopt, "relative", "/h", "/h/.config/Orvane/registry"},
        {std::nullopt, std::nullopt, "/h", "/h/.config/Orvane/registry"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, "", "", ""},
    };
    for (const setting& s : table) {
        scoped_env root("VEXORA_REGISTRY_ROOT", s.root);
        scoped_env config("XDG_CONFIG_HOME", s.config);
        scoped_env home("HOME", s.home);
        EXPECT_EQ(registry_store::root_folder(), s.expected);
        if (s.expected.empty()) {
            key k;
            EXPECT_EQ(key::open(hive::current_user, "", k), status::failed);
            EXPECT_EQ(key::create(hive::current_user, "X", k), status::failed);
        }
    }
}

} // namespace
