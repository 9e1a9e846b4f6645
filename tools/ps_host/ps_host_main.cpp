// ps_host: runs a filter module through the simulated host from the command line.
//   ps_host about MODULE                 shows the module's About box
//   ps_host run MODULE [--16] [--alpha] [--selection 8|16] [--dialog]
//       runs the filter on a 64 × 48 RGB document (8- or 16-bit), with or without transparency, selection and
//       the editor dialog, plays back what Finish recorded, unloads and reloads the module and runs again from
//       the saved state; prints each step and exits 0 when every run succeeded, the playback and the reloaded
//       run gave the same pixels and every acquire, handle and descriptor was given back.
#include "simulated_host.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: ps_host about MODULE\n"
                 "       ps_host run MODULE [--16] [--alpha] [--selection 8|16] [--dialog]\n";
    return 2;
}

ps_host::document test_document(int depth, bool alpha, int selection)
{
    ps_host::document d(64, 48, depth, alpha, selection);
    const uint32_t top = depth == 8 ? 255 : 32768;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            d.channels[0].set(x, y, top * uint32_t(x) / 63);
            d.channels[1].set(x, y, top * uint32_t(y) / 47);
            d.channels[2].set(x, y, top * uint32_t(x + y) / 110);
            if (alpha)
                d.channels[3].set(x, y, top * uint32_t(y % 4) / 3);
            if (d.selection)
                d.selection->set(x, y, x < 32 ? top : 0);
        }
    return d;
}

bool balanced(const ps_host::simulated_host& host)
{
    bool ok = host.suites_held() == 0 && host.descriptors_alive() == 0;
    for (const std::string& v : host.violations()) {
        std::cout << "violation: " << v << "\n";
        ok = false;
    }
    return ok;
}

int run(const std::string& module, int depth, bool alpha, int selection, bool dialog)
{
    ps_host::simulated_host host(module);
    if (!host.load()) {
        std::cout << "load: " << host.error << "\n";
        return 1;
    }
    std::cout << "loaded, entry " << host.pipl().entry_point << ", saved state under " << host.pipl().unique_id
              << "\n";
    const ps_host::document before = test_document(depth, alpha, selection);
    host.doc = before;
    // A look the scripting descriptor plays: more contrast.
    ps_host::descriptor look;
    look.number(four_cc("0VNH"), 40.0);
    int16_t e = host.play(look);
    std::cout << "played a look: " << e << "\n";
    const ps_host::document played = *host.doc;
    host.doc = before;
    host.set_scripting(std::nullopt);
    e = host.run(dialog);
    std::cout << "run" << (dialog ? " with the dialog" : "") << ": " << e << "\n";
    bool ok = e == 0 && *host.doc == played && host.recorded.has_value();
    if (ok) {
        host.doc = before;
        e = host.play(*host.recorded);
        std::cout << "played back what Finish recorded: " << e << "\n";
        ok = e == 0 && *host.doc == played;
    }
    ok = balanced(host) && ok;
    std::cout << "unload: " << (host.unload() ? "gone" : "still loaded") << "\n";
    if (!host.load()) {
        std::cout << "reload: " << host.error << "\n";
        return 1;
    }
    host.doc = before;
    host.set_scripting(std::nullopt);
    e = host.run(false);
    std::cout << "run from the saved state: " << e << "\n";
    ok = ok && e == 0 && *host.doc == played && balanced(host);
    std::cout << (ok ? "ok" : "FAILED") << "\n";
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1], module = argv[2];
    if (command == "about") {
        ps_host::simulated_host host(module);
        if (!host.load()) {
            std::cout << "load: " << host.error << "\n";
            return 1;
        }
        return host.about() == 0 ? 0 : 1;
    }
    if (command != "run")
        return usage();
    int depth = 8, selection = 0;
    bool alpha = false, dialog = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--16") == 0)
            depth = 16;
        else if (std::strcmp(argv[i], "--alpha") == 0)
            alpha = true;
        else if (std::strcmp(argv[i], "--dialog") == 0)
            dialog = true;
        else if (std::strcmp(argv[i], "--selection") == 0 && i + 1 < argc)
            selection = std::atoi(argv[++i]);
        else
            return usage();
    }
    return run(module, depth, alpha, selection, dialog);
}
