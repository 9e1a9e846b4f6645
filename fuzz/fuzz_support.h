#pragma once

// What the harnesses share: the input as a file, for readers that only take a file name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

/// A folder of this process below $TMPDIR (or /tmp), made on first use; run.sh gives each harness its own
/// TMPDIR and removes it afterwards.
inline const std::string& scratch_folder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vexora_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return folder;
}

/// Replaces the file `path` by the input; aborts when it cannot be written, as a harness cannot go on.
inline void write_file(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}

/// The input written to `name` in the scratch folder; its path.
inline std::string input_file(const uint8_t* data, size_t size, const char* name)
{
    const std::string path = scratch_folder() + "/" + name;
    write_file(path, data, size);
    return path;
}

} // namespace fuzz
