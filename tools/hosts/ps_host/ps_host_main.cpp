// ps_host: runs a filter module through the simulated host from the command line (the usage text below says how).
//   about  shows the module's About box.
//   run    plays the look on the document (the built-in one: more contrast; or a preset's), runs the filter on it
//          again from the saved state (with the editor dialog when asked: it opens on the display, shows the
//          document and the run goes on once the user closes it), plays back what Finish recorded, unloads and
//          reloads the module and runs again from the saved state; prints each step and exits 0 when every run
//          succeeded, the reloaded run gave the same pixels, and every acquire, handle and descriptor was given
//          back.
#include "simulated_host.h"

#include "picture_file.h"
#include "plugin_preset.h"

#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr int exit_failed = 1, exit_usage = 2, exit_wrong_kind = 3;

int usage()
{
    std::cerr << "usage: ps_host about MODULE\n"
                 "       ps_host run MODULE [--16] [--alpha] [--selection 8|16] [--dialog]\n"
                 "                   [--image FILE] [--preset FILE.json] [--output FILE]\n"
                 "MODULE is a filter module (Vexora.8bf).\n"
                 "  --16, --alpha       the built-in 64 x 48 document at 16 bits, with transparency\n"
                 "  --selection 8|16    a selection of 8 or 16 bits over the document's left half\n"
                 "  --dialog            open the plug-in's editor on the display; the run goes on when it is closed\n"
                 "  --image FILE        the document: a PNG, TIFF or JPEG picture of 8 or 16 bits per channel, with\n"
                 "                      transparency when it has it (in place of --16 and --alpha)\n"
                 "  --preset FILE.json  a preset saved in the plug-in's editor, to run with (else the built-in look)\n"
                 "  --output FILE       write the document as the run left it: .png, .tif or .jpg, at its depth\n"
                 "Exit codes: 0 done, 1 failed, 2 usage, 3 not a filter module.\n";
    return exit_usage;
}

struct options {
    int depth = 8, selection = 0;
    bool alpha = false, dialog = false;
    std::optional<std::string> image, preset, output;
};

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
        }
    return d;
}

ps_host::document document_of(const host_files::picture& p, int selection)
{
    ps_host::document d(p.width, p.height, p.depth, p.alpha, selection);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < p.channels(); ++c)
                d.channels[size_t(c)].set(x, y, p.depth == 16 ? host_files::to_host16(p.at(x, y, c)) : p.at(x, y, c));
    return d;
}

host_files::picture picture_of(const ps_host::document& d)
{
    host_files::picture p;
    p.width = d.bounds.right - d.bounds.left;
    p.height = d.bounds.bottom - d.bounds.top;
    p.depth = d.depth;
    p.alpha = d.channels.size() == 4;
    p.samples.resize(size_t(p.width) * size_t(p.height) * size_t(p.channels()));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < p.channels(); ++c) {
                const uint32_t v = d.channels[size_t(c)].get(x, y);
                p.at(x, y, c) = d.depth == 16 ? host_files::from_host16(v) : uint16_t(v);
            }
    return p;
}

// The selection covers the document's left half.
void select_left_half(ps_host::document& d)
{
    if (!d.selection)
        return;
    const uint32_t full = d.selection->depth == 8 ? 255 : 32768;
    for (int y = 0; y < d.selection->height; ++y)
        for (int x = 0; x < d.selection->width; ++x)
            d.selection->set(x, y, x < d.selection->width / 2 ? full : 0);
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

// The module loaded; the exit code when it could not be.
std::optional<int> load(ps_host::simulated_host& host)
{
    if (host.load())
        return std::nullopt;
    std::cout << "load: " << host.error << "\n";
    return host.wrong_kind ? exit_wrong_kind : exit_failed;
}

// The filter keeps its whole state in the host's descriptor registry, under its unique id as the data item
// 'psc1', and restores it at the next Start: a preset's state put there is what that Start runs with.
void register_state(ps_host::simulated_host& host, const std::vector<uint8_t>& state)
{
    ps_host::item data;
    data.key = four_cc("psc1");
    data.type = four_cc("tdta");
    data.data = state;
    ps_host::descriptor saved;
    saved.items.push_back(data);
    host.registry[host.pipl().unique_id] = saved;
}

// The document the options ask for; none (the reason printed) when the picture cannot be taken.
std::optional<ps_host::document> make_document(const options& o)
{
    std::optional<ps_host::document> d;
    if (o.image) {
        host_files::picture p;
        std::string error;
        if (!host_files::read_picture(*o.image, p, error)) {
            std::cout << "image: " << error << "\n";
            return std::nullopt;
        }
        d = document_of(p, o.selection);
    } else {
        d = test_document(o.depth, o.alpha, o.selection);
    }
    select_left_half(*d);
    return d;
}

int run(const std::string& module, const options& o)
{
    const std::optional<ps_host::document> made = make_document(o);
    if (!made)
        return exit_failed;
    const ps_host::document& before = *made;
    host_files::plugin_preset preset;
    if (o.preset) {
        std::string error;
        if (!host_files::read_plugin_preset(*o.preset, preset, error)) {
            std::cout << "preset: " << error << "\n";
            return exit_failed;
        }
    }

    ps_host::simulated_host host(module);
    if (const auto failed = load(host))
        return *failed;
    std::cout << "loaded, entry " << host.pipl().entry_point << ", saved state under " << host.pipl().unique_id
              << "\n";
    host.doc = before;
    int16_t e = 0;
    if (o.preset) {
        register_state(host, preset.state);
        e = host.play(ps_host::descriptor{});
        std::cout << "played the preset: " << e << "\n";
    } else {
        // A look the scripting descriptor plays: more contrast.
        ps_host::descriptor look;
        look.number(four_cc("0VNH"), 40.0);
        e = host.play(look);
        std::cout << "played a look: " << e << "\n";
    }
    const ps_host::document played = *host.doc;
    host.doc = before;
    host.set_scripting(std::nullopt);
    // A run from the menu shows the dialog; one from an action need not.
    host.play_info = o.dialog ? int16_t(plugInDialogDisplay) : int16_t(plugInDialogDontDisplay);
    e = host.run(o.dialog);
    host.play_info = plugInDialogDontDisplay;
    std::cout << "run" << (o.dialog ? " with the dialog" : "") << ": " << e << "\n";
    const ps_host::document result = *host.doc;
    // In the dialog the user may change the look.
    bool ok = e == 0 && host.recorded.has_value() && (o.dialog || result == played);
    if (ok && o.output) {
        std::string error;
        if (host_files::write_picture(*o.output, picture_of(result), error)) {
            std::cout << "wrote " << *o.output << "\n";
        } else {
            std::cout << "output: " << error << "\n";
            ok = false;
        }
    }
    if (ok) {
        host.doc = before;
        e = host.play(*host.recorded);
        const bool same = *host.doc == result;
        std::cout << "played back what Finish recorded: " << e << ", the same pixels: " << (same ? "yes" : "no")
                  << "\n";
        // Actions keep colours at 8 bits: only the built-in look, which sets no colour, must come back bit for bit;
        // a look of the user's own may come back a step off.
        ok = e == 0 && (same || o.dialog || o.preset);
    }
    ok = balanced(host) && ok;
    std::cout << "unload: " << (host.unload() ? "gone" : "still loaded") << "\n";
    if (!host.load()) {
        std::cout << "reload: " << host.error << "\n";
        return exit_failed;
    }
    host.doc = before;
    host.set_scripting(std::nullopt);
    e = host.run(false);
    std::cout << "run from the saved state: " << e << "\n";
    ok = ok && e == 0 && *host.doc == result && balanced(host);
    std::cout << (ok ? "ok" : "FAILED") << "\n";
    return ok ? 0 : exit_failed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1], module = argv[2];
    if (command == "about") {
        if (argc != 3)
            return usage();
        ps_host::simulated_host host(module);
        if (const auto failed = load(host))
            return *failed;
        const int16_t e = host.about();
        if (e != 0)
            std::cout << "about: " << e << "\n";
        return e == 0 && balanced(host) ? 0 : exit_failed;
    }
    if (command != "run")
        return usage();
    options o;
    bool built_in_kind = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--16") {
            o.depth = 16;
            built_in_kind = true;
        } else if (a == "--alpha") {
            o.alpha = true;
            built_in_kind = true;
        } else if (a == "--dialog") {
            o.dialog = true;
        } else if (a == "--selection" && has_value) {
            const std::string depth = argv[++i];
            if (depth != "8" && depth != "16")
                return usage();
            o.selection = std::stoi(depth);
        } else if (a == "--image" && has_value) {
            o.image = argv[++i];
        } else if (a == "--preset" && has_value) {
            o.preset = argv[++i];
        } else if (a == "--output" && has_value) {
            o.output = argv[++i];
        } else {
            return usage();
        }
    }
    // A picture brings its own depth and transparency.
    if (o.image && built_in_kind)
        return usage();
    return run(module, o);
}
