// ae_host: runs an effect module through the simulated host from the command line.
//   ae_host about MODULE              prints the module's about text
//   ae_host run MODULE [--premiere | --other-host] [--threads N] [--project FILE]
//       global set-up, parameters, an instance, 8- and 16-bit frames with animated values, flatten, the project
//       saved, set-down, unload, reload, the instance restored from the project, the same frames again; prints
//       each step and exits 0 when the frames came back bit for bit and every acquire, lock and new was undone.
//   ae_host dialog MODULE [--premiere]
//       global set-up, parameters, an instance on a 64 × 48 16-bit frame, then the options button (DO_DIALOG):
//       the editor opens on the display and the command returns when the user closes it; prints each step and
//       exits 0 when the dialog asked for a new render and everything was undone.
#include "simulated_host.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: ae_host about MODULE\n"
                 "       ae_host run MODULE [--premiere | --other-host] [--threads N] [--project FILE]\n"
                 "       ae_host dialog MODULE [--premiere]\n";
    return 2;
}

ae_host::frame test_frame(bool deep)
{
    ae_host::frame f(64, 48, deep);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (deep)
                f.at16(x, y) = {32768, uint16_t(x * 520), uint16_t(y * 697), uint16_t((x + y) * 294)};
            else
                f.at8(x, y) = {255, uint8_t(x * 4), uint8_t(y * 5), uint8_t((x + y) * 2)};
        }
    return f;
}

// The frames of one instance at two times: the contrast animates between them.
bool render_frames(ae_host::simulated_host& host, ae_host::instance& target, std::vector<ae_host::frame>& out)
{
    out.clear();
    for (const bool deep : {false, true})
        for (const double contrast : {0.0, 40.0}) {
            target.param("Global Contrast").u.float_slider.value = contrast;
            ae_host::frame input = test_frame(deep);
            ae_host::frame output(64, 48, deep);
            if (const PF_Err e = host.render(target, input, output)) {
                std::cout << "render: error " << e << "\n";
                return false;
            }
            out.push_back(output);
        }
    return true;
}

bool balanced(const ae_host::simulated_host& host)
{
    bool ok = host.suites_held() == 0 && host.handles_locked() == 0 && host.streams_alive() == 0;
    for (const std::string& v : host.violations()) {
        std::cout << "violation: " << v << "\n";
        ok = false;
    }
    return ok;
}

int run(const std::string& module, uint32_t appl_id, int threads, const std::string& project)
{
    std::vector<ae_host::frame> first, second;
    {
        ae_host::simulated_host host(module, appl_id);
        host.threads = threads;
        if (!host.load()) {
            std::cout << "load: " << host.error << "\n";
            return 1;
        }
        std::cout << "loaded " << host.pipl().name << " (entry " << host.pipl().entry_point << ")\n";
        std::cout << "global setup: " << host.global_setup() << "\n";
        std::cout << "params setup: " << host.params_setup() << ", " << host.definitions.size()
                  << " definitions\n";
        PF_Err e = 0;
        auto target = host.new_instance(&e);
        std::cout << "sequence setup: " << e << "\n";
        if (e != 0 || !render_frames(host, *target, first))
            return 1;
        std::cout << "rendered " << first.size() << " frames\n";
        std::cout << "flatten: " << host.send(PF_Cmd_SEQUENCE_FLATTEN, target.get()) << "\n";
        const std::vector<uint8_t> block = host.block_of(target->sequence_data);
        if (!ae_host::simulated_host::save_project(project, {block})) {
            std::cout << "project: cannot write " << project << "\n";
            return 1;
        }
        std::cout << "sequence setdown: " << host.send(PF_Cmd_SEQUENCE_SETDOWN, target.get()) << "\n";
        std::cout << "global setdown: " << host.global_setdown() << "\n";
        if (!balanced(host))
            return 1;
        std::cout << "unloaded: " << (host.unload() ? "yes" : "no") << "\n";
    }
    ae_host::simulated_host host(module, appl_id);
    host.threads = threads;
    std::vector<std::vector<uint8_t>> blocks;
    if (!host.load() || !ae_host::simulated_host::load_project(project, blocks) || blocks.size() != 1)
        return 1;
    host.global_setup();
    host.params_setup();
    PF_Err e = 0;
    auto target = host.new_instance(&e, &blocks[0]);
    std::cout << "reloaded, sequence resetup: " << e << "\n";
    if (e != 0 || !render_frames(host, *target, second))
        return 1;
    const bool same = first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin());
    std::cout << "same frames after reload: " << (same ? "yes" : "no") << "\n";
    host.send(PF_Cmd_SEQUENCE_SETDOWN, target.get());
    host.global_setdown();
    return same && balanced(host) ? 0 : 1;
}

int dialog(const std::string& module, uint32_t appl_id)
{
    ae_host::simulated_host host(module, appl_id);
    if (!host.load()) {
        std::cout << "load: " << host.error << "\n";
        return 1;
    }
    host.global_setup();
    host.params_setup();
    PF_Err e = 0;
    auto target = host.new_instance(&e);
    if (e != 0)
        return 1;
    host.upstream = test_frame(true);
    std::cout << "dialog" << std::endl;
    PF_OutData out{};
    e = host.send(PF_Cmd_DO_DIALOG, target.get(), nullptr, nullptr, &out);
    const bool rerender = (out.out_flags & PF_OutFlag_FORCE_RERENDER) != 0;
    std::cout << "dialog closed: " << e << (rerender ? ", render again" : "") << std::endl;
    host.send(PF_Cmd_SEQUENCE_SETDOWN, target.get());
    host.global_setdown();
    return e == 0 && rerender && balanced(host) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1], module = argv[2];
    uint32_t appl_id = PF_APPL_ID_AFTER_EFFECTS;
    int threads = 1;
    std::string project = "ae_host_project.bin";
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--premiere")
            appl_id = PF_APPL_ID_PREMIERE;
        else if (a == "--other-host")
            appl_id = four_cc("Othr");
        else if (a == "--threads" && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (a == "--project" && i + 1 < argc)
            project = argv[++i];
        else
            return usage();
    }
    if (command == "about") {
        ae_host::simulated_host host(module, appl_id);
        if (!host.load()) {
            std::cerr << host.error << "\n";
            return 1;
        }
        host.global_setup();
        PF_OutData out{};
        const PF_Err e = host.send(PF_Cmd_ABOUT, nullptr, nullptr, nullptr, &out);
        std::cout << out.return_msg << "\n";
        host.global_setdown();
        return e == 0 && balanced(host) ? 0 : 1;
    }
    if (command == "run")
        return run(module, appl_id, threads, project);
    if (command == "dialog")
        return dialog(module, appl_id);
    return usage();
}
