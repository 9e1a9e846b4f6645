/*
 * Checks where presets are kept and how they move from one settings value, lut_cone_presets, to
 * one .vxpr file each. A store works on the legacy value until prepare() has moved its presets,
 * and after that on files; store, read, exists, remove and names follow whichever mode is active.
 * Tests of the file mode therefore call prepare() first, and tests of the legacy mode and of the
 * migration fill the store before calling it. The rest covers hostile names, unreadable files and
 * interrupted writes, where old data must survive.
 */
#include "preset_store.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using vexora_test::read_file;
using vexora_test::write_file;

// A preset document as the window builds one: the settings object, then one point.
ov::json::value document(int chroma)
{
    using ov::json::make_object;
    // Only slider_chroma depends on the argument, so the number passed in works as a label:
    // comparing with document(2) tells which preset a name ended up holding.
    return ov::json::value(ov::json::elements{
        make_object("slider_chroma", chroma, "slider_luminance", -12500, "slider_contrast", 0,
                    "slider_chroma_multiplier", true, "slider_contrast_multiplier", false,
                    "slider_luminance_multiplier", false, "boost_skintones_amount", 0, "protect_skintones_amount", 100,
                    "skintone_hue_amount", -3),
        make_object("color_original_r", 65535, "color_original_g", 0, "color_original_b", 1, "color_modified_r", 2,
                    "color_modified_g", 3, "color_modified_b", 4, "falloff", 2, "radius", 21845, "disabled", false,
                    "auto_radius", true, "show_influence", false, "selected", true)});
}

// The exact text of document(5). A change to either has to be made in the other as well.
const std::string golden = "[{\n"
                           "    \"slider_chroma\": 5,\n"
                           "    \"slider_luminance\": -12500,\n"
                           "    \"slider_contrast\": 0,\n"
                           "    \"slider_chroma_multiplier\": true,\n"
                           "    \"slider_contrast_multiplier\": false,\n"
                           "    \"slider_luminance_multiplier\": false,\n"
                           "    \"boost_skintones_amount\": 0,\n"
                           "    \"protect_skintones_amount\": 100,\n"
                           "    \"skintone_hue_amount\": -3\n"
                           "}, {\n"
                           "    \"color_original_r\": 65535,\n"
                           "    \"color_original_g\": 0,\n"
                           "    \"color_original_b\": 1,\n"
                           "    \"color_modified_r\": 2,\n"
                           "    \"color_modified_g\": 3,\n"
                           "    \"color_modified_b\": 4,\n"
                           "    \"falloff\": 2,\n"
                           "    \"radius\": 21845,\n"
                           "    \"disabled\": false,\n"
                           "    \"auto_radius\": true,\n"
                           "    \"show_influence\": false,\n"
                           "    \"selected\": true\n"
                           "}]";

// Gives each test its own temporary directory, settings file and store. Members are initialised in
// the order they are declared, and the store takes settings and folder, so it has to stay last.
// The folder is not created here, which lets tests check whether the store makes it. Its path has
// a blank and a missing parent directory.
class preset_store_test : public ::testing::Test {
protected:
    QString dir = QString::fromStdString(vexora_test::make_temp_dir("presets"));
    QSettings settings{dir + "/settings.ini", QSettings::IniFormat};
    QString folder = dir + "/app data/presets";
    preset_store store{settings, folder};

    // Lists hidden and system entries as well, so a temporary file left behind by a write would
    // show up.
    QStringList files() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
};

} // namespace

TEST_F(preset_store_test, first_start_makes_the_folder_and_uses_files)
{
    // With no legacy value there is nothing to move: the total is 0, which counts as success, and
    // the store switches to files at once.
    const preset_store::migration done = store.prepare();
    EXPECT_FALSE(done.failed());
    EXPECT_EQ(done.total, 0);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(store.uses_files());
    EXPECT_FALSE(settings.contains("lut_cone_presets"));
    EXPECT_TRUE(store.names().isEmpty());
}

TEST_F(preset_store_test, files_hold_the_pinned_text_and_read_back)
{
    store.prepare();
    ASSERT_TRUE(store.store("look", document(5)));
    EXPECT_EQ(read_file(folder + "/look.vxpr"), golden);
    std::string parsed;
    // jq parses the file independently of the program's own reader and prints one result per line.
    EXPECT_EQ(vexora_test::run_program({"jq", "-c", ".[0].slider_chroma, .[1].selected", (folder + "/look.vxpr").toStdString()},
                                       &parsed),
              0);
    EXPECT_EQ(parsed, "5\ntrue\n");
    EXPECT_TRUE(store.exists("look"));
    EXPECT_EQ(store.read("look"), document(5));

    // Replacing leaves one file and no temporary beside it.
    ASSERT_TRUE(store.store("look", document(7)));
    EXPECT_EQ(store.read("look"), document(7));
    EXPECT_EQ(files(), QStringList{"look.vxpr"});

    EXPECT_TRUE(store.remove("look"));
    EXPECT_FALSE(store.exists("look"));
    // Reading a missing preset gives a null value, and removing it a second time returns false.
    EXPECT_TRUE(store.read("look").type() == ov::json::kind::null);
    EXPECT_FALSE(store.remove("look"));
}

TEST_F(preset_store_test, every_operation_stays_inside_the_folder)
{
    store.prepare();
    // This is where "../x" would lead if the slash were kept. The last check shows that neither
    // storing nor removing touched it.
    write_file(dir + "/app data/x.vxpr", "[1]");
    // "a/b" maps to this same file, so the loop overwrites document(1) with document(2), and
    // removing "a/b" later removes "ab" too.
    ASSERT_TRUE(store.store("ab", document(1)));
    struct name_case {
        QString typed;
        QString file;
    } cases[] = {{"a/b", "ab.vxpr"}, {"../x", "..x.vxpr"}, {"<>:|?*", ".vxpr"}, {"..\\..\\x", "....x.vxpr"}};
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(store.store(c.typed, document(2)));
        EXPECT_TRUE(QFile::exists(folder + "/" + c.file));
        EXPECT_TRUE(store.exists(c.typed));
        EXPECT_EQ(store.read(c.typed), document(2));
    }
    // The list shows each file once, the one made of removed characters as an empty entry, hidden or not.
    EXPECT_EQ(store.names(), (QStringList{"....x", "..x", "", "ab"}));
    for (const name_case& c : cases)
        store.remove(c.typed);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(read_file(dir + "/app data/x.vxpr"), "[1]");
}

TEST_F(preset_store_test, list_is_in_case_sensitive_order_and_any_suffix_case_finds_its_file)
{
    store.prepare();
    // Only the last suffix is cut off, so "a.b.vxpr" is listed as "a.b". "vxpr" has no dot and is
    // not a preset. Capitals sort before small letters, hence A, C, X, a.b, b.
    for (const char* name : {"b.vxpr", "C.vxpr", "a.b.vxpr", "X.VXPR", "A.Vxpr", "notes.txt", "vxpr"})
        write_file(folder + "/" + name, "[]");
    // A directory with the right suffix is neither listed nor reported as existing.
    QDir(folder).mkdir("folder.vxpr");
    EXPECT_EQ(store.names(), (QStringList{"A", "C", "X", "a.b", "b"}));
    // Names are given without a suffix, so the store has to find "X.VXPR" itself and cannot just
    // append ".vxpr".
    EXPECT_TRUE(store.exists("X"));
    EXPECT_TRUE(store.read("A").type() == ov::json::kind::array);
    EXPECT_FALSE(store.exists("folder"));
    EXPECT_TRUE(store.remove("X"));
    EXPECT_FALSE(QFile::exists(folder + "/X.VXPR"));
}

TEST_F(preset_store_test, damaged_or_hostile_files_read_as_no_document)
{
    store.prepare();
    write_file(folder + "/text.vxpr", "not json at all");
    // Brackets nested 100000 deep could exhaust the stack of a parser that recurses without a
    // limit.
    write_file(folder + "/deep.vxpr", std::string(100000, '[') + std::string(100000, ']'));
    write_file(folder + "/object.vxpr", "{\"slider_chroma\": 1}");
    vexora_test::capture_stream err(std::cerr);
    // "object" is valid JSON, so the check only demands that no result is an array, the one form a
    // preset can have.
    for (const char* name : {"text", "deep", "object"})
        EXPECT_NE(store.read(name).type(), ov::json::kind::array) << name;
    EXPECT_NE(err.text().find("256"), std::string::npos) << err.text();
}

TEST_F(preset_store_test, a_file_that_cannot_be_written_is_reported)
{
    store.prepare();
    // A directory already holds the target name, so no file can take its place.
    QDir(folder).mkdir("taken.vxpr");
    EXPECT_FALSE(store.store("taken", document(1)));
    QDir(dir).rmdir("app data/presets/taken.vxpr");
    QDir(folder).removeRecursively();
    // With a plain file where the folder should be, no path below it can be created, and the store
    // has to return false.
    write_file(folder, "a file where the folder was");
    EXPECT_FALSE(store.store("look", document(1)));
}

TEST_F(preset_store_test, legacy_store_keeps_names_whole_and_refuses_those_that_would_not_read_back)
{
    // prepare() has not run, so everything in this test goes to the settings value.
    ASSERT_FALSE(store.uses_files());
    ASSERT_TRUE(store.store("a/b", document(1)));
    ASSERT_TRUE(store.store("twice", document(2)));
    ASSERT_TRUE(store.store("c", document(3)));
    // The legacy store appends without replacing: "twice" is listed twice, and read returns the
    // first one, document(2). remove further down takes both away.
    ASSERT_TRUE(store.store("twice", document(4)));
    EXPECT_EQ(store.names(), (QStringList{"a/b", "twice", "c", "twice"}));
    EXPECT_TRUE(store.exists("a/b"));
    EXPECT_FALSE(store.exists("ab"));
    EXPECT_EQ(store.read("twice"), document(2));

    const QString before = settings.value("lut_cone_presets").toString();
    for (const char* refused : {"say \"hi\"", "trailing\\"})
        EXPECT_FALSE(store.store(refused, document(5))) << refused;
    // A refused name must leave the stored text as it was, so that the presets already in it still
    // read back.
    EXPECT_EQ(settings.value("lut_cone_presets").toString(), before);

    EXPECT_TRUE(store.remove("twice"));
    EXPECT_EQ(store.names(), (QStringList{"a/b", "c"}));
    EXPECT_FALSE(QDir(folder).exists()) << "the legacy store touches no file";
}

TEST_F(preset_store_test, migration_retries_until_every_preset_is_written)
{
    for (int i : {1, 2, 3})
        ASSERT_TRUE(store.store(QString("p%1").arg(i), document(i)));
    // A directory named like the file for p2 makes just that one write fail.
    QDir().mkpath(folder + "/p2.vxpr");

    preset_store::migration done = store.prepare();
    EXPECT_EQ(done.total, 3);
    EXPECT_EQ(done.written, 2);
    EXPECT_TRUE(done.failed());
    // One failure keeps the whole store on the legacy value. The two files already written are not
    // used yet, and all three presets stay available.
    EXPECT_FALSE(store.uses_files());
    EXPECT_EQ(store.names(), (QStringList{"p1", "p2", "p3"}));

    QDir(folder).rmdir("p2.vxpr");
    // The second run writes all three again. p1 and p3 replace their files from the first run and
    // are not numbered as "p1 (2)", so a retry makes no duplicates.
    done = store.prepare();
    EXPECT_EQ(done.written, 3);
    EXPECT_FALSE(done.failed());
    EXPECT_TRUE(store.uses_files());
    EXPECT_FALSE(settings.contains("lut_cone_presets"));
    EXPECT_EQ(store.names(), (QStringList{"p1", "p2", "p3"}));
    EXPECT_EQ(store.read("p2"), document(2));
}

TEST_F(preset_store_test, migration_keeps_a_legacy_text_that_does_not_read_back_whole)
{
    // What an earlier version wrote for a name with a double quote: the reader stops there.
    const std::string broken = "{\"good\": " + document(1).to_json(true, 1, "%f") + ", \"bad\"name\": [], \"late\": []}";
    // The reader gets "good" but not "late", so deleting this text after the move would lose data.
    settings.setValue("lut_cone_presets", QString::fromStdString(broken));
    const preset_store::migration done = store.prepare();
    EXPECT_FALSE(done.failed());
    // The store goes over to files although the old value stays, so the presence of that value
    // does not tell which mode is active.
    EXPECT_TRUE(store.uses_files());
    EXPECT_EQ(settings.value("lut_cone_presets").toString().toStdString(), broken);

    // A whole text, and no text at all, are removed.
    for (const char* text : std::initializer_list<const char*>{"{}", nullptr}) {
        // Each pass starts from empty settings, which also drops the broken text from above. The
        // null pointer stands for a value that was never set.
        settings.clear();
        if (text)
            settings.setValue("lut_cone_presets", text);
        store.prepare();
        EXPECT_TRUE(store.uses_files());
        EXPECT_FALSE(settings.contains("lut_cone_presets"));
    }
}

// Files named like presets that are no regular files of a sensible size are not read: reading would hang (a FIFO)
// or fill the memory (/dev/zero, a sparse file of 4 GiB). Each reads as no document, at once.
TEST_F(preset_store_test, what_is_not_a_small_regular_file_reads_as_no_document)
{
    store.prepare();
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
    ASSERT_EQ(mkfifo((folder + "/fifo.vxpr").toLocal8Bit().constData(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", (folder + "/zero.vxpr").toStdString());
    write_file(folder + "/huge.vxpr", "[");
    // The suffix on 4ull matters: 4 << 30 does not fit in a 32-bit int. The file grows without its
    // blocks being written, so the test needs little disk space.
    std::filesystem::resize_file((folder + "/huge.vxpr").toStdString(), 4ull << 30);
    write_file(folder + "/good.vxpr", golden);
    for (const char* name : {"fifo", "zero", "huge"})
        EXPECT_EQ(store.read(name).type(), ov::json::kind::null) << name;
    EXPECT_EQ(store.read("good"), document(5));
}

// A full disk, played by a file-size limit: the preset that was there stays whole, nothing is left beside it, and
// the store says it did not store. A link standing where the file goes is replaced, its target left alone.
TEST_F(preset_store_test, a_preset_is_replaced_whole_or_not_at_all)
{
    store.prepare();
    ov::json::value large = document(1);
    // 400 more points make 402 elements. The size check below confirms that the text is far above
    // the 8 KiB limit, so the write fails partway and not at the start.
    for (int i = 0; i < 400; ++i)
        large.as_array().push_back(document(i).as_array()[1]);
    ASSERT_TRUE(store.store("look", large));
    const std::string before = read_file(folder + "/look.vxpr");
    ASSERT_GT(before.size(), 100000u);

    ov::json::value changed = large;
    changed.as_array().push_back(document(7).as_array()[1]);
    {
        // The limit ends with this block, before the later checks store again.
        const vexora_test::scoped_file_size_limit full(8 * 1024);
        EXPECT_FALSE(store.store("look", changed));
    }
    EXPECT_EQ(read_file(folder + "/look.vxpr"), before);
    EXPECT_EQ(store.read("look"), large);
    EXPECT_EQ(files(), QStringList{"look.vxpr"});

    const QString elsewhere = dir + "/kept.vxpr";
    write_file(elsewhere, "someone else's");
    std::filesystem::create_symlink(elsewhere.toStdString(), (folder + "/linked.vxpr").toStdString());
    ASSERT_TRUE(store.store("linked", document(2)));
    // Writing through the link would have changed the file outside the folder; here the link
    // itself becomes a regular file.
    EXPECT_FALSE(QFileInfo(folder + "/linked.vxpr").isSymLink());
    EXPECT_EQ(store.read("linked"), document(2));
    EXPECT_EQ(read_file(elsewhere), "someone else's");
}

// Legacy names whose files would be the same, once the eight characters are gone or because the name is held
// twice, each get a file. A name that is a file name already keeps it and its own look, whatever comes before it in
// the legacy order; only names that had to change are numbered, past every name another preset keeps.
TEST_F(preset_store_test, migration_keeps_safe_names_and_numbers_only_changed_ones)
{
    struct row {
        std::vector<const char*> legacy;                // the names in legacy order; preset i holds document(i)
        std::vector<std::pair<const char*, int>> files; // every preset file after the move, with its document
    };
    // Take "x<", "x", "x (2)": the last two are valid file names and keep them. "x<" shortens to
    // "x", which is taken, as is "x (2)", so it becomes "x (3)". For a repeated name the first
    // holder keeps it and the next is numbered. "<>" and "?" both shorten to nothing and give ""
    // and " (2)".
    const row table[] = {
        {{"a/b", "ab"}, {{"ab", 1}, {"ab (2)", 0}}},
        {{"ab", "a/b"}, {{"ab", 0}, {"ab (2)", 1}}},
        {{"x", "x<", "x>"}, {{"x", 0}, {"x (2)", 1}, {"x (3)", 2}}},
        {{"x<", "x>", "x"}, {{"x", 2}, {"x (2)", 0}, {"x (3)", 1}}},
        {{"x<"}, {{"x", 0}}},
        {{"x<", "x", "x (2)"}, {{"x", 1}, {"x (2)", 2}, {"x (3)", 0}}},
        {{"twice", "twice"}, {{"twice", 0}, {"twice (2)", 1}}},
        {{"<>", "?"}, {{"", 0}, {" (2)", 1}}},
        {{"a/b", "ab", "x<", "x>", "x", "twice", "twice", "ab (2)"},
         {{"ab", 1}, {"ab (2)", 7}, {"ab (3)", 0}, {"x", 4}, {"x (2)", 2}, {"x (3)", 3}, {"twice", 5},
          {"twice (2)", 6}}},
    };
    int case_number = 0;
    for (const row& r : table) {
        // Each row gets its own settings file and folder, so names taken in one case cannot affect
        // the numbering in the next.
        const QString place = dir + QString("/case %1").arg(++case_number);
        SCOPED_TRACE(case_number);
        QSettings case_settings(place + "/settings.ini", QSettings::IniFormat);
        preset_store case_store(case_settings, place + "/presets");
        for (int i = 0; i < int(r.legacy.size()); ++i)
            ASSERT_TRUE(case_store.store(r.legacy[size_t(i)], document(i)));
        const preset_store::migration done = case_store.prepare();
        EXPECT_EQ(done.total, int(r.legacy.size()));
        EXPECT_FALSE(done.failed());
        EXPECT_TRUE(case_store.uses_files());
        EXPECT_FALSE(case_settings.contains("lut_cone_presets"));

        QStringList expected_files;
        for (const auto& [name, chroma] : r.files) {
            const ov::json::value stored = case_store.read(name);
            EXPECT_EQ(stored, document(chroma)) << name << " holds " << stored.to_json(false, 0, "%f");
            expected_files << QString(name) + ".vxpr";
        }
        // The rows are not all in file name order, so the list is sorted before it is compared
        // with the sorted directory listing. Hidden files are included because the empty name
        // gives ".vxpr". An extra file fails the comparison too.
        expected_files.sort();
        EXPECT_EQ(QDir(place + "/presets").entryList(QDir::Files | QDir::Hidden, QDir::Name), expected_files);
    }
}

// A preset the reader would refuse (larger than it reads) is written but does not count as moved: the legacy value
// stays, and the program goes on with it.
TEST_F(preset_store_test, migration_counts_only_presets_that_read_back)
{
    ASSERT_TRUE(store.store("small", document(1)));
    ov::json::value oversized = document(2);
    // The string alone has max_file_bytes characters, so with its quotes and the rest of the
    // document the file must exceed the limit.
    oversized.as_array().push_back(ov::json::value(std::string(preset_store::max_file_bytes, 'x')));
    ASSERT_TRUE(store.store("oversized", oversized));
    const preset_store::migration done = store.prepare();
    EXPECT_EQ(done.total, 2);
    EXPECT_EQ(done.written, 1);
    // "small" did read back, yet one preset that does not is enough to keep the legacy value in
    // use, and "oversized" can still be read from there.
    EXPECT_FALSE(store.uses_files());
    EXPECT_EQ(store.names(), (QStringList{"small", "oversized"}));
    EXPECT_EQ(store.read("oversized"), oversized);
}
