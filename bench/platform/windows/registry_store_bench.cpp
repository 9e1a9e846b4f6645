// The registry store at the sizes where a reader that lists a folder once per index or key, or compares each value
// with every other, would show in time: 2,000 subkeys enumerated with every one opened, and one value read from
// values files of 1,000 to 13,000 values (about 20 to 280 KB). `listings` is the folder listings one pass took,
// from the store's own counts; the tests check the same counts at small sizes.
#include "bench_support.h"

#include "windows/registry_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using registry_store::hive;
using registry_store::key;
using registry_store::status;

// The store keeps a listing once its folder's last change lies clearly in the past, as a host's registry does;
// until then every call lists again. Lets `calls` run until it lists nothing, for at most five seconds.
bool wait_until_listings_are_kept(const std::function<void()>& calls)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        const uint64_t before = registry_store::work_so_far().folder_listings;
        calls();
        if (registry_store::work_so_far().folder_listings == before)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void registry_enumerate_and_open_every_subkey(benchmark::State& state)
{
    const int subkeys = int(state.range(0));
    const vexora_bench::scratch_registry_root root;
    const std::string path = "SOFTWARE\\Adobe\\After Effects";
    key parent;
    if (root.path.empty() || key::create(hive::local_machine, path, parent) != status::ok) {
        state.SkipWithError("no registry root");
        return;
    }
    for (int i = 0; i < subkeys; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "v%04d", i);
        std::filesystem::create_directory(parent.folder() + "/" + name);
    }
    // What an installer does: count, name every index, open every version by its path.
    const auto pass = [&] {
        uint32_t count = 0;
        parent.subkey_count(count);
        std::string name;
        for (uint32_t i = 0; i < count && parent.subkey_name(i, name, 256) == status::ok; ++i) {
            key version;
            if (key::open(hive::local_machine, path + "\\" + name, version) != status::ok)
                return false;
        }
        return int(count) == subkeys;
    };
    if (!pass()) {
        state.SkipWithError("a subkey was not found");
        return;
    }
    wait_until_listings_are_kept([&] { pass(); });
    const uint64_t before = registry_store::work_so_far().folder_listings;
    for (auto _ : state)
        benchmark::DoNotOptimize(pass());
    state.counters["listings"] = double(registry_store::work_so_far().folder_listings - before) /
                                 double(std::max<int64_t>(1, state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * subkeys);
}
BENCHMARK(registry_enumerate_and_open_every_subkey)->Arg(2000)->Unit(benchmark::kMillisecond);

void registry_read_from_a_large_values_file(benchmark::State& state)
{
    const int values = int(state.range(0));
    const vexora_bench::scratch_registry_root root;
    key k;
    if (root.path.empty() || key::create(hive::local_machine, "Values", k) != status::ok) {
        state.SkipWithError("no registry root");
        return;
    }
    std::string bytes = "vexora registry values 1\n";
    for (int i = 0; i < values; ++i)
        bytes += "dword Value" + std::to_string(i) + " " + std::to_string(i) + "\n";
    std::ofstream(k.folder() + "/.values", std::ios::binary) << bytes;
    // The last value, asked for in another letter case than it is stored in.
    const std::string last = "VALUE" + std::to_string(values - 1);
    for (auto _ : state) {
        uint32_t number = 0;
        if (k.read_dword(last, number) != status::ok || number != uint32_t(values - 1)) {
            state.SkipWithError("the last value did not read");
            break;
        }
    }
    state.counters["file_kb"] = double(bytes.size()) / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(registry_read_from_a_large_values_file)->Arg(1000)->Arg(5000)->Arg(13000)->Unit(benchmark::kMicrosecond);

} // namespace
