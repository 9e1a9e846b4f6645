// The installer on a registry that names 2,000 After Effects versions, each with its plug-in folder (all the same
// one): a whole run of `effect_setup -install Vexora.aex` as a fresh process, which lists the versions, opens each
// and reads its values, then copies a small plug-in once.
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

void effect_setup_install_with_many_versions(benchmark::State& state)
{
    const int versions = int(state.range(0));
    const vexora_bench::scratch_registry_root root;
    if (root.path.empty()) {
        state.SkipWithError("no registry root");
        return;
    }
    const std::string installer = root.path + "/installer", plugins = root.path + "/plugins";
    std::filesystem::create_directories(installer);
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(EFFECT_SETUP, installer + "/effect_setup");
    std::ofstream(installer + "/Vexora.aex", std::ios::binary) << std::string(64 * 1024, 'p');
    for (int i = 0; i < versions; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "v%04d", i);
        key version;
        if (key::create(hive::local_machine, std::string("SOFTWARE\\Adobe\\After Effects\\") + name, version) !=
                status::ok ||
            !version.write_string("CommonPluginInstallPath", plugins)) {
            state.SkipWithError("the registry could not be written");
            return;
        }
    }
    for (auto _ : state)
        if (!vexora_bench::run_program({installer + "/effect_setup", "-install", "Vexora.aex"}, true)) {
            state.SkipWithError("effect_setup failed");
            break;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * versions);
}
BENCHMARK(effect_setup_install_with_many_versions)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
