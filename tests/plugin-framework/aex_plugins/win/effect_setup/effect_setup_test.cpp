// The installer, run as a program: a copy of it sits in a folder of each test with the plug-in beside it, and the
// registry fixture is written under the test's own registry root.
#include "windows/registry_store.h"

#include "support/test_environment.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vexora_test::read_file;
using vexora_test::write_file;
namespace fs = std::filesystem;
using registry_store::hive;
using registry_store::key;
using registry_store::status;
using vexora_test::scoped_env;

// Expected at the start of standard output even when the command line is refused, since it is
// printed before the arguments are judged.
const std::string banner = "Orvane AEX Plugin Installer/Uninstaller\n";
const std::string plugin = "Vexora.aex";

// Reads through a descriptor rather than a path, so it shows the file that was opened even after
// its name was given to another file or removed. The rewind makes the result independent of where
// earlier reads stopped.
std::string read_fd(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    lseek(fd, 0, SEEK_SET);
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    return bytes;
}

// Everything below a folder, by relative path: kind and contents (a link's target, a file's size and hash).
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder);
        // Links are tested first because is_directory follows them: a link to a folder would
        // otherwise be recorded as a plain folder and a changed target would go unnoticed. The
        // iterator itself does not descend through links.
        if (entry.is_symlink()) {
            entries[relative] = "link " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[relative] = "folder";
        } else {
            const std::string bytes = read_file(entry.path());
            entries[relative] = "file " + std::to_string(bytes.size()) + " " +
                                std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return entries;
}

// Sorted because directory iteration has no fixed order. Dot files are included, so a temporary
// file left beside a plug-in makes a comparison with the expected names fail.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Tells an untouched file from a rewritten or replaced one: a replacement made while the old file
// exists has another inode, and a write in place moves the modification time even if the size
// stays.
struct identity {
    ino_t inode;
    off_t size;
    timespec modified;
};

// Uses lstat, so a link is described itself and not what it points to. If the path is missing the
// test is marked failed but goes on with a zeroed result.
identity identity_of(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_size, info.st_mtim};
}

// Compared field by field, so a failure shows which property changed; the nanoseconds matter
// because a test can rewrite a file within the same second.
void expect_same_identity(const identity& a, const identity& b)
{
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.modified.tv_sec, b.modified.tv_sec);
    EXPECT_EQ(a.modified.tv_nsec, b.modified.tv_nsec);
}

// Standard output and standard error are kept apart because the tests expect the report on one and
// command line errors on the other.
struct run_result {
    int code;
    std::string out;
    std::string err;
};

// Gives each test a private folder holding the registry root, a copy of the installer and a
// generated plug-in. A test registers versions with add_version, starts the program with run and
// compares the text after shown has replaced the folder's path.
class effect_setup_test : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and the registry
    // root, installer and source paths below are built from it.
    std::string dir = vexora_test::make_temp_dir("effect_setup");
    // Set for the whole life of the fixture, so keys written by the test and those read by the
    // installer come from the same root.
    scoped_env root_variable{"VEXORA_REGISTRY_ROOT", dir + "/registry"};
    std::string installer = dir + "/installer";
    std::string source = installer + "/" + plugin;
    // Over a megabyte, so the copy takes more than one read.
    std::string plugin_bytes = make_plugin_bytes(1536 * 1024 + 17);

    void SetUp() override
    {
        fs::create_directories(installer);
        // The installer takes the plug-in from the folder it sits in, so the program is copied
        // here instead of being run from the build tree, and tests can swap the file beside it
        // freely.
        fs::copy_file(EFFECT_SETUP, installer + "/effect_setup");
        write_file(source, plugin_bytes);
    }

    // The same bytes on each run, from a linear congruential generator that relies on unsigned
    // wrap-around: the first state is 3554416254, which gives the byte 211. The fixture's size
    // ends in an odd 17 bytes, so a copy also has to get a short last block right.
    static std::string make_plugin_bytes(size_t size)
    {
        std::string bytes(size, '\0');
        uint32_t state = 12345;
        for (char& byte : bytes) {
            state = state * 1103515245u + 12345u;
            // The top eight bits are taken because the lowest byte of such a generator repeats
            // every 256 steps, and a block copied to the wrong place could then still compare
            // equal.
            byte = static_cast<char>(state >> 24);
        }
        return bytes;
    }

    // Creating the key alone is enough for the installer to list the version; without a
    // CommonPluginInstallPath string it just adds no location.
    key version_key(const std::string& host, const std::string& version)
    {
        key k;
        EXPECT_EQ(key::create(hive::local_machine, "SOFTWARE\\Adobe\\" + host + "\\" + version, k), status::ok);
        return k;
    }

    // A version whose plug-in folder is `path`; the folder itself is made by the caller where the test needs it.
    void add_version(const std::string& host, const std::string& version, const std::string& path)
    {
        // The path is stored as given, which lets tests register missing folders, plain files and
        // paths with a trailing slash.
        EXPECT_TRUE(version_key(host, version).write_string("CommonPluginInstallPath", path));
    }

    // A folder below the test's folder, made, and named by its full path.
    std::string folder(const std::string& relative)
    {
        fs::create_directories(dir + "/" + relative);
        return dir + "/" + relative;
    }

    // Starts the fixture's copy by its full path and waits for it, so files can be inspected as
    // soon as this returns.
    run_result run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {installer + "/effect_setup"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        run_result result;
        result.code = vexora_test::run_program(argv, &result.out, {}, &result.err);
        return result;
    }

    // The output with the test's folder written as "<T>".
    std::string shown(std::string text)
    {
        // Searches from the start after each replacement and ends because "<T>" does not contain
        // the folder's path.
        for (size_t at; (at = text.find(dir)) != std::string::npos;)
            text.replace(at, dir.size(), "<T>");
        return text;
    }

    struct planted_folders {
        std::string outside, linked, held;
    };

    // After Effects 1 names a folder where a link to a file outside stands in place of the plug-in, version 2 one
    // holding the build a host has loaded.
    planted_folders plant()
    {
        // The folders are made first, since the link, the old build and the registry entries below
        // all refer to them.
        planted_folders planted{folder("outside"), folder("plugins/linked"), folder("plugins/held")};
        write_file(planted.outside + "/victim", "not ours");
        fs::create_symlink(planted.outside + "/victim", planted.linked + "/" + plugin);
        write_file(planted.held + "/" + plugin, "the build a host has loaded");
        add_version("After Effects", "1", planted.linked);
        add_version("After Effects", "2", planted.held);
        return planted;
    }

    // cmp exits with 0 only when both files are byte for byte equal. It compares with the source
    // as it is now and follows links, so tests that care whether the entry is a link check that
    // separately.
    void expect_copy(const std::string& location)
    {
        EXPECT_EQ(vexora_test::run_program({"cmp", source, location + "/" + plugin}), 0) << location;
    }
};

// Refused calls must leave the whole test folder, registry included, as it was. The snapshot is
// taken after all fixtures are in place and compared once after every refused call has run.
TEST_F(effect_setup_test, command_line_errors_stop_before_anything_is_touched)
{
    const std::string plugins = folder("plugins/common");
    add_version("After Effects", "23.0", plugins);
    write_file(plugins + "/" + plugin, "old");
    // The files planted here are what refused names would reach from the plug-in folder: "../x"
    // leads to plugins/x, and "a/b" to the file in the subfolder.
    write_file(dir + "/plugins/x", "beside the folder");
    write_file(folder("plugins/common/a") + "/b", "below the folder");
    write_file(plugins + "/a\nb", "with a line feed");
    // A link planted in the plug-in folder that a name with a separator would reach through, and a host holding
    // the installed build open.
    write_file(folder("outside") + "/victim", "not ours");
    fs::create_directory_symlink(dir + "/outside", plugins + "/up");
    // Held open across all the calls: the snapshot covers what stands under the name, this
    // descriptor the file that was there first.
    const int reader = open((plugins + "/" + plugin).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const auto before = snapshot(dir);

    struct bad_call {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::string none = "You did not specify a plugin to work with.\n";
    const std::string second = "You can only specify one plugin at a time. You already specified Vexora.aex\n";
    // Arguments are judged from left to right and the first fault is the one reported: "-bogus"
    // wins when it comes before the second name and is never reached when it comes after. An empty
    // argument does not count as a plug-in, yet after a name it is refused as a second one.
    // Switches are case-sensitive and need exactly one dash.
    const bad_call table[] = {
        {{}, none},
        {{"-install"}, none},
        {{"-uninstall", ""}, none},
        {{"--install", plugin}, "Unknown argument \"--install\"\n"},
        {{"-uninstall", plugin, "-Install"}, "Unknown argument \"-Install\"\n"},
        {{"-", plugin}, "Unknown argument \"-\"\n"},
        {{"-uninstall", plugin, "x"}, second},
        {{plugin, "", "-bogus"}, second},
        {{"x", "-bogus", plugin}, "Unknown argument \"-bogus\"\n"},
    };
    for (const bad_call& call : table) {
        SCOPED_TRACE(::testing::PrintToString(call.arguments));
        const run_result result = run(call.arguments);
        EXPECT_EQ(result.code, 1);
        // Standard output ends after the banner: no mode line and no detected versions, so the run
        // stopped before looking at the hosts.
        EXPECT_EQ(result.out, banner);
        EXPECT_EQ(result.err, call.error);
    }

    // A name is used inside every plug-in folder, so only a bare file name is taken.
    // Without the rule, installing "up/victim" would copy this over the file beyond the link.
    write_file(folder("installer/up") + "/victim", "would replace the victim");
    // The first six names hold a separator or are the folder entries "." and "..". The last four
    // hold control characters: a line feed, an escape, a delete, and U+0085 as its two UTF-8
    // bytes.
    for (const std::string name :
         {"../x", "/etc/x", "a/b", "up/victim", ".", "..", "a\nb", "\x1b[2Jx", "x\x7f", "x\xc2\x85"}) {
        // Both modes are tried because removal joins the name to each folder just as a copy does.
        for (const char* mode : {"-install", "-uninstall"}) {
            SCOPED_TRACE(::testing::PrintToString(name) + " " + mode);
            const run_result result = run({mode, name});
            EXPECT_EQ(result.code, 1);
            EXPECT_EQ(result.out, banner);
            EXPECT_EQ(result.err, "Invalid plugin file name \"" + name + "\"\n");
        }
    }
    // This folder was made after the snapshot, so it has to go before the comparison or the two
    // would differ.
    fs::remove_all(installer + "/up");
    EXPECT_EQ(snapshot(dir), before);
    EXPECT_EQ(read_fd(reader), "old");
    close(reader);
}

TEST_F(effect_setup_test, copies_once_into_each_folder_the_hosts_name_then_removes_it)
{
    const std::string common = folder("plugins/common");
    const std::string current = folder("plugins/current");
    const std::string ends_in_a = folder("plugins/pa");
    // With "pa" this pins the order of locations to byte values: a capital B (0x42) sorts before a
    // small a (0x61), so pB comes first.
    const std::string ends_in_b = folder("plugins/pB");
    const std::string not_a_version = folder("plugins/cv");
    // This exact spelling is left out of the versions, so its folder must stay empty. The
    // lower-case "currentversion" further down is an ordinary version and does get a copy, which
    // shows that the comparison heeds case.
    add_version("After Effects", "CurrentVersion", not_a_version);
    add_version("After Effects", "22.0", common);
    // The trailing slash is dropped before locations are compared, so the three versions naming
    // this folder yield one location and one copy.
    add_version("After Effects", "23.0", common + "/");
    add_version("After Effects", "24.0 (beta build)", common);
    // A version without the value, and below it one whose value is a number: both are listed,
    // neither gives a location.
    version_key("After Effects", "9.0");
    EXPECT_TRUE(version_key("After Effects", "10.0").write_dword("CommonPluginInstallPath", 1));
    add_version("Premiere Pro", "1.0", ends_in_a);
    add_version("Premiere Pro", "2.0", ends_in_b);
    add_version("Premiere Pro", "currentversion", current);

    // Versions are sorted as text and not as numbers, which is why "10.0" comes first and "9.0"
    // last.
    const std::string detected = "Detected After Effects Versions: "
                                 "[\"10.0\", \"22.0\", \"23.0\", \"24.0 (beta build)\", \"9.0\"]\n"
                                 "Detected Premiere Pro Versions: [\"1.0\", \"2.0\", \"currentversion\"]\n"
                                 "Detected Plugin Locations: {\"<T>/plugins/common\", \"<T>/plugins/current\", "
                                 "\"<T>/plugins/pB\", \"<T>/plugins/pa\"}\n";
    const char* const order[] = {"common", "current", "pB", "pa"};

    // With both switches present the last one decides, so this run installs; the call with the
    // reverse order further down removes.
    run_result result = run({"-uninstall", plugin, "-install"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, "");
    std::string expected = banner + "Starting in Installer mode\n" + detected;
    for (const char* name : order)
        expected += "Installing Vexora.aex to <T>/plugins/" + std::string(name) + " success\n";
    EXPECT_EQ(shown(result.out), expected);
    for (const std::string& location : {common, current, ends_in_a, ends_in_b}) {
        expect_copy(location);
        // The plug-in must be the only entry, so a temporary file left by the copy would fail
        // here.
        EXPECT_EQ(names_in(location), std::vector<std::string>{plugin}) << location;
    }
    EXPECT_TRUE(fs::is_empty(not_a_version));

    // Again, over the copies: each is replaced.
    write_file(source, "a newer build");
    // Given no switch, the installer installs.
    result = run({plugin});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(shown(result.out), expected);
    EXPECT_EQ(read_file(ends_in_b + "/" + plugin), "a newer build");

    result = run({"-install", "-uninstall", plugin});
    EXPECT_EQ(result.code, 0);
    expected = banner + "Starting in Uninstaller mode\n" + detected;
    for (const char* name : order)
        expected += "Uninstalling Vexora.aex from <T>/plugins/" + std::string(name) + " success\n";
    EXPECT_EQ(shown(result.out), expected);
    for (const std::string& location : {common, current, ends_in_a, ends_in_b})
        EXPECT_TRUE(fs::is_empty(location)) << location;

    // Nothing left to remove: the system's "not found" for each, and still a run that ends with 0.
    result = run({"-uninstall", plugin});
    EXPECT_EQ(result.code, 0);
    expected = banner + "Starting in Uninstaller mode\n" + detected;
    for (const char* name : order)
        expected += "Uninstalling Vexora.aex from <T>/plugins/" + std::string(name) +
                    " failed (2): No such file or directory\n";
    EXPECT_EQ(shown(result.out), expected);
}

TEST_F(effect_setup_test, without_locations_nothing_is_touched)
{
    // The snapshot covers the registry root as well, so looking up hosts that are not registered
    // must not create their keys.
    const auto before = snapshot(dir);
    const run_result result = run({plugin});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, banner + "Starting in Installer mode\n"
                                   "Detected After Effects Versions: []\n"
                                   "Detected Premiere Pro Versions: []\n"
                                   "Detected Plugin Locations: {}\n");
    EXPECT_EQ(snapshot(dir), before);
}

TEST_F(effect_setup_test, a_copy_replaces_the_entry_and_never_writes_through_it)
{
    const planted_folders planted = plant();
    const std::string &linked = planted.linked, &held = planted.held, &outside = planted.outside;
    // Taken before the run, so that a write through the link shows up even if the same text were
    // written back.
    const identity victim = identity_of(outside + "/victim");
    const identity old_copy = identity_of(held + "/" + plugin);

    // Has to be opened before the run. Besides giving access to the old contents, it keeps the old
    // inode in use while the copy is made, so the new file cannot be given the same number and the
    // later inode comparison is reliable.
    const int reader = open((held + "/" + plugin).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // A mode that a newly created file would not get by default, so the check on permissions can
    // only pass if they were taken from the source.
    ASSERT_EQ(chmod(source.c_str(), 0754), 0);
    const identity source_identity = identity_of(source);

    const run_result result = run({plugin});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(shown(result.out), banner + "Starting in Installer mode\n"
                                          "Detected After Effects Versions: [\"1\", \"2\"]\n"
                                          "Detected Premiere Pro Versions: []\n"
                                          "Detected Plugin Locations: {\"<T>/plugins/held\", \"<T>/plugins/linked\"}\n"
                                          "Installing Vexora.aex to <T>/plugins/held success\n"
                                          "Installing Vexora.aex to <T>/plugins/linked success\n");

    // The link was replaced by the copy; the file it pointed to is as it was.
    EXPECT_FALSE(fs::is_symlink(linked + "/" + plugin));
    expect_copy(linked);
    EXPECT_EQ(read_file(outside + "/victim"), "not ours");
    expect_same_identity(identity_of(outside + "/victim"), victim);

    // A reader of the old build still reads it whole; the new one is a file of its own.
    EXPECT_EQ(read_fd(reader), "the build a host has loaded");
    close(reader);
    expect_copy(held);
    EXPECT_NE(identity_of(held + "/" + plugin).inode, old_copy.inode);

    // A copy as a copied file is: the source's permissions and modification time, no temporary file beside it.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old value is put back at once.
    umask(mask);
    for (const std::string& location : {linked, held}) {
        struct stat info {};
        ASSERT_EQ(stat((location + "/" + plugin).c_str(), &info), 0);
        // The copy's mode is the source's less the umask: with a mask of 022, 0754 stays 0754, and
        // with 077 it becomes 0700.
        EXPECT_EQ(info.st_mode & 07777, 0754 & ~mask);
        EXPECT_EQ(info.st_mtim.tv_sec, source_identity.modified.tv_sec);
        EXPECT_EQ(info.st_mtim.tv_nsec, source_identity.modified.tv_nsec);
        EXPECT_EQ(names_in(location), std::vector<std::string>{plugin});
    }
}

// Three of the four locations fail, each in its own way: the folder is missing, a file stands in
// its place, or a folder already bears the plug-in's name. The good one sorts between them, so its
// copy shows that the run continues after a failure.
TEST_F(effect_setup_test, failed_copies_are_reported_leave_nothing_behind_and_the_run_goes_on)
{
    const std::string in_place_of_folder = dir + "/plugins/file";
    const std::string folder_at_target = folder("plugins/folder at target");
    const std::string good = folder("plugins/good");
    fs::create_directories(folder_at_target + "/" + plugin);
    write_file(in_place_of_folder, "a file");
    add_version("After Effects", "1", dir + "/plugins/missing");
    add_version("After Effects", "2", in_place_of_folder);
    add_version("Premiere Pro", "1", folder_at_target);
    add_version("Premiere Pro", "2", good);

    const run_result result = run({plugin});
    // Failed copies do not change the exit code; they are told only by their lines in the output.
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(shown(result.out),
              banner + "Starting in Installer mode\n"
                       "Detected After Effects Versions: [\"1\", \"2\"]\n"
                       "Detected Premiere Pro Versions: [\"1\", \"2\"]\n"
                       "Detected Plugin Locations: {\"<T>/plugins/file\", \"<T>/plugins/folder at target\", "
                       "\"<T>/plugins/good\", \"<T>/plugins/missing\"}\n"
                       "Installing Vexora.aex to <T>/plugins/file failed (20): Not a directory\n"
                       "Installing Vexora.aex to <T>/plugins/folder at target failed (21): Is a directory\n"
                       "Installing Vexora.aex to <T>/plugins/good success\n"
                       "Installing Vexora.aex to <T>/plugins/missing failed (2): No such file or directory\n");
    expect_copy(good);
    // The folder under the plug-in's name is still the only entry and still empty: nothing was
    // copied into it and no temporary file was left beside it.
    EXPECT_EQ(names_in(folder_at_target), std::vector<std::string>{plugin});
    EXPECT_TRUE(fs::is_empty(folder_at_target + "/" + plugin));
    EXPECT_EQ(read_file(in_place_of_folder), "a file");
    // A missing plug-in folder is reported, not created.
    EXPECT_FALSE(fs::exists(dir + "/plugins/missing"));
}

TEST_F(effect_setup_test, only_a_regular_file_is_copied_from_the_installers_folder)
{
    const std::string plugins = folder("plugins/common");
    add_version("After Effects", "1", plugins);
    // Lies beside the plug-in because the last case links to it by a relative name, which is
    // resolved from the folder holding the link.
    write_file(installer + "/real.aex", "reached through a link");
    struct source_case {
        std::string kind;
        std::string outcome;
    };
    // A failed copy says which file it could not read.
    const std::string missed = "\nCould not read the plug-in file <T>/installer/Vexora.aex";
    // The successful case must stay last: the failing ones expect an empty plug-in folder, and
    // nothing clears it between rounds. The fifo has no writer, so an installer that opened it in
    // the usual blocking way would hang instead of reporting error 22.
    const source_case table[] = {
        {"missing", " failed (2): No such file or directory" + missed},
        {"dangling link", " failed (2): No such file or directory" + missed},
        {"folder", " failed (21): Is a directory" + missed},
        {"fifo", " failed (22): Invalid argument" + missed},
        {"link to a file", " success"},
    };
    for (const source_case& entry : table) {
        SCOPED_TRACE(entry.kind);
        // Clears what the previous round, or SetUp, left under the name. A link is removed itself,
        // so its target stays.
        fs::remove_all(source);
        if (entry.kind == "dangling link")
            fs::create_symlink(installer + "/gone", source);
        else if (entry.kind == "folder")
            fs::create_directory(source);
        else if (entry.kind == "fifo")
            ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
        else if (entry.kind == "link to a file")
            fs::create_symlink("real.aex", source);

        const run_result result = run({plugin});
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(shown(result.out), banner + "Starting in Installer mode\n"
                                              "Detected After Effects Versions: [\"1\"]\n"
                                              "Detected Premiere Pro Versions: []\n"
                                              "Detected Plugin Locations: {\"<T>/plugins/common\"}\n"
                                              "Installing Vexora.aex to <T>/plugins/common" +
                                              entry.outcome + "\n");
        if (entry.outcome == " success") {
            // The source link is followed: what arrives is a file with the target's contents, not
            // another link.
            EXPECT_FALSE(fs::is_symlink(plugins + "/" + plugin));
            EXPECT_EQ(read_file(plugins + "/" + plugin), "reached through a link");
        } else {
            EXPECT_TRUE(fs::is_empty(plugins));
        }
    }
}

// Removal acts on the directory entry: a link goes while its target stays, a file that is held
// open loses only its name, and a folder under the plug-in's name is refused with its contents
// kept.
TEST_F(effect_setup_test, removal_takes_the_entry_itself)
{
    const planted_folders planted = plant();
    const std::string &linked = planted.linked, &held = planted.held, &outside = planted.outside;
    const identity victim = identity_of(outside + "/victim");
    const std::string folder_at_target = folder("plugins/folder at target");
    // The file inside would be lost if removal were recursive.
    write_file(folder("plugins/folder at target/" + plugin) + "/inside", "kept");
    write_file(dir + "/plugins/file", "a file");
    add_version("Premiere Pro", "1", folder_at_target);
    add_version("Premiere Pro", "2", dir + "/plugins/file");

    // An unlinked file lives on until its last descriptor is closed, so the old build can still be
    // read after the run, as long as that happens before the close.
    const int reader = open((held + "/" + plugin).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const run_result result = run({"-uninstall", plugin});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(shown(result.out),
              banner + "Starting in Uninstaller mode\n"
                       "Detected After Effects Versions: [\"1\", \"2\"]\n"
                       "Detected Premiere Pro Versions: [\"1\", \"2\"]\n"
                       "Detected Plugin Locations: {\"<T>/plugins/file\", \"<T>/plugins/folder at target\", "
                       "\"<T>/plugins/held\", \"<T>/plugins/linked\"}\n"
                       "Uninstalling Vexora.aex from <T>/plugins/file failed (20): Not a directory\n"
                       "Uninstalling Vexora.aex from <T>/plugins/folder at target failed (21): Is a directory\n"
                       "Uninstalling Vexora.aex from <T>/plugins/held success\n"
                       "Uninstalling Vexora.aex from <T>/plugins/linked success\n");
    EXPECT_TRUE(fs::is_empty(linked));
    EXPECT_EQ(read_file(outside + "/victim"), "not ours");
    expect_same_identity(identity_of(outside + "/victim"), victim);
    EXPECT_TRUE(fs::is_empty(held));
    EXPECT_EQ(read_fd(reader), "the build a host has loaded");
    close(reader);
    EXPECT_EQ(read_file(folder_at_target + "/" + plugin + "/inside"), "kept");
    EXPECT_EQ(read_file(dir + "/plugins/file"), "a file");
}

// Runs in uninstall mode because that prints a line for each location without needing a plug-in
// there. The leading letters of the version names fix their order in the list, so each odd entry
// can be matched to its outcome.
TEST_F(effect_setup_test, odd_registry_entries_give_no_location)
{
    const std::string ok = folder("plugins/ok");
    const std::string within_name_capacity = folder("plugins/long name");
    add_version("After Effects", "a ok", ok);
    EXPECT_TRUE(version_key("After Effects", "b dword").write_dword("CommonPluginInstallPath", 7));
    EXPECT_TRUE(version_key("After Effects", "c no value").write_string("OtherValue", ok + "/other"));
    // The value buffer holds 16,383 bytes of UTF-16: 8,190 units and the terminating zero fit, 8,191 do not.
    const std::string fits = "/" + [] {
        std::string text;
        for (int i = 0; i < 8189; ++i)
            text += "\xc3\xa9";
        return text;
    }();
    // The slash and 8,189 two-byte letters make 8,190 UTF-16 units, which take 16,382 bytes with
    // the terminating zero and so fit.
    add_version("After Effects", "d longest value", fits);
    // The slash and 8,190 letters are 8,191 units, or 16,384 bytes with the zero: one byte more
    // than the buffer, so the version is listed without a location.
    add_version("After Effects", "e value too long", "/" + std::string(8190, 'a'));
    // Written straight into the store's file, because the key's own methods would not leave a line
    // with a name but no value. version_key comes first, as it makes the folder the file goes
    // into.
    write_file(version_key("After Effects", "f damaged").folder() + "/.values",
               "vexora registry values 1\nsz CommonPluginInstallPath\n");
    // The byte 0xff never occurs in valid UTF-8, so this file too is treated as damaged and gives
    // no location.
    write_file(version_key("After Effects", "g not UTF-8").folder() + "/.values",
               "vexora registry values 1\nsz CommonPluginInstallPath /plugins/\xff\n");
    // The name buffer holds 255 units with the terminating zero.
    const std::string longest_name = "h" + std::string(253, 'h');
    // 254 letters and the terminating zero fill the 255 units exactly, so this version is listed
    // and its folder counts.
    add_version("After Effects", longest_name, within_name_capacity);
    // One letter more needs 256 units; this version is missing from the expected list altogether,
    // and its path from the locations.
    add_version("After Effects", "i" + std::string(254, 'i'), ok + "/too long a name");

    const run_result result = run({"-uninstall", plugin});
    EXPECT_EQ(result.code, 0);
    // The long path comes last because its second byte, 0xc3, sorts above any ASCII letter. It is
    // accepted as a location and fails only when used, with error 36, since a single path
    // component may not be that long.
    EXPECT_EQ(shown(result.out),
              banner + "Starting in Uninstaller mode\n"
                       "Detected After Effects Versions: [\"a ok\", \"b dword\", \"c no value\", "
                       "\"d longest value\", \"e value too long\", \"f damaged\", \"g not UTF-8\", \"" +
                  longest_name +
                  "\"]\n"
                  "Detected Premiere Pro Versions: []\n"
                  "Detected Plugin Locations: {\"<T>/plugins/long name\", \"<T>/plugins/ok\", \"" +
                  fits +
                  "\"}\n"
                  "Uninstalling Vexora.aex from <T>/plugins/long name failed (2): No such file or directory\n"
                  "Uninstalling Vexora.aex from <T>/plugins/ok failed (2): No such file or directory\n"
                  "Uninstalling Vexora.aex from " +
                  fits + " failed (36): File name too long\n");
    // The store names each damaged values file it skipped.
    EXPECT_NE(result.err.find("f damaged/.values is damaged"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("g not UTF-8/.values is damaged"), std::string::npos) << result.err;
}

TEST_F(effect_setup_test, any_bare_file_name_is_taken_as_it_is)
{
    const std::string plugins = folder("plugins/common");
    add_version("After Effects", "1", plugins);
    // Names close to the refused ones: "..aex" merely begins with two dots, and the accented
    // letters are bytes above 0x7f but not control characters. The last has 255 bytes, the usual
    // limit for a file name on Linux, so a temporary name formed by adding to it could not be
    // created.
    const std::vector<std::string> names = {"..aex", "Vexora 2.aex", "\xc3\xa9t\xc3\xa9.aex", std::string(255, 'n')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        write_file(installer + "/" + name, "plug-in " + name);
        const run_result result = run({name});
        EXPECT_EQ(result.code, 0);
        EXPECT_NE(result.out.find("Installing " + name + " to " + plugins + " success\n"), std::string::npos)
            << result.out;
        EXPECT_EQ(read_file(plugins + "/" + name), "plug-in " + name);
    }
}

// Store files planted in place of values or name files, and many versions: the installer reads past them and
// finishes. Thousands of versions are the installer's benchmark.
TEST_F(effect_setup_test, planted_store_files_and_many_versions_do_not_hold_the_run)
{
    const std::string plugins = folder("plugins/common");
    // Also creates the After Effects key, which the open below depends on.
    add_version("After Effects", "v0050", plugins);
    key versions;
    ASSERT_EQ(key::open(hive::local_machine, "SOFTWARE\\Adobe\\After Effects", versions), status::ok);
    std::string listed;
    for (int i = 0; i < 50; ++i) {
        char name[16];
        // Padding with zeros makes text order equal to number order, so the list built here
        // matches the sorted output, and v0050 follows v0049.
        std::snprintf(name, sizeof name, "v%04d", i);
        // Made as bare folders in the store, with no values file and not through the key
        // functions; each still counts as a version.
        fs::create_directory(versions.folder() + "/" + name);
        listed += "\"" + std::string(name) + "\", ";
    }
    const std::string fifo_values = version_key("Premiere Pro", "fifo").folder() + "/.values";
    // Opening a fifo for reading normally waits for a writer, and none ever comes, so the run
    // would hang if the store did not check the file's type.
    ASSERT_EQ(mkfifo(fifo_values.c_str(), 0600), 0);
    // Reading this link's target to its end would never finish.
    fs::create_symlink("/dev/zero", version_key("Premiere Pro", "zero").folder() + "/.values");
    const std::string long_name(210, 'x');
    const std::string fifo_name = version_key("Premiere Pro", long_name).folder() + "/.name";
    // mkfifo fails on a path that exists, so an existing name file has to be removed first.
    fs::remove(fifo_name);
    ASSERT_EQ(mkfifo(fifo_name.c_str(), 0600), 0);

    const run_result result = run({plugin});
    EXPECT_EQ(result.code, 0);
    // Versions with unusable values are still listed, but the one whose name file is a fifo is
    // left out.
    EXPECT_EQ(shown(result.out), banner + "Starting in Installer mode\n"
                                          "Detected After Effects Versions: [" + listed + "\"v0050\"]\n"
                                          "Detected Premiere Pro Versions: [\"fifo\", \"zero\"]\n"
                                          "Detected Plugin Locations: {\"<T>/plugins/common\"}\n"
                                          "Installing Vexora.aex to <T>/plugins/common success\n");
    EXPECT_NE(result.err.find("fifo/.values is damaged (not a regular file)"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("zero/.values is damaged (not a regular file)"), std::string::npos) << result.err;
    expect_copy(plugins);
}

// The installer as built: beside the effect module, so that installing it from the build tree finds the file.
TEST_F(effect_setup_test, the_built_installer_installs_the_module_built_beside_it)
{
    // Asserted before anything is run, because the installer looks for the plug-in in its own
    // folder.
    ASSERT_EQ(fs::path(EFFECT_SETUP).parent_path(), fs::path(VEXORA_AEX_MODULE).parent_path());
    ASSERT_EQ(fs::path(VEXORA_AEX_MODULE).filename(), plugin);
    const std::string plugins = folder("plugins/common");
    add_version("After Effects", "24.0", plugins);
    run_result result;
    // Does not use run, which would start the fixture's copy with generated bytes beside it. For
    // the same reason the result is compared with the built module and not through expect_copy.
    result.code = vexora_test::run_program({EFFECT_SETUP, "-install", plugin}, &result.out, {}, &result.err);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Installing Vexora.aex to " + plugins + " success\n"), std::string::npos) << result.out;
    EXPECT_EQ(vexora_test::run_program({"cmp", VEXORA_AEX_MODULE, plugins + "/" + plugin}), 0);
}

} // namespace
