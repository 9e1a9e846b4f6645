// ae_host: runs an effect module through the simulated host from the command line (the usage text below says how).
//   about   prints the module's about text.
//   run     global set-up, parameters, an instance, frames rendered with the look (the built-in one animates the
//           contrast), flatten, the project saved, set-down, unload, reload, the instance restored from the
//           project, the same frames again; prints each step and exits 0 when the frames came back bit for bit and
//           every acquire, lock and new was undone.
//   dialog  global set-up, parameters, an instance, the frame rendered, then the options button (DO_DIALOG): the
//           editor opens on the display and shows the frame; once the user closes it the frame is rendered with
//           what the editor left (and written when asked); exits 0 when the dialog asked for a new render and
//           everything was undone.
#include "simulated_host.h"

#include "picture_file.h"
#include "plugin_preset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int exit_failed = 1, exit_usage = 2, exit_wrong_kind = 3;

int usage()
{
    std::cerr << "usage: ae_host about MODULE\n"
                 "       ae_host run MODULE [--premiere | --other-host] [--threads N] [--project FILE]\n"
                 "                   [--image FILE] [--preset FILE.json] [--output FILE]\n"
                 "       ae_host dialog MODULE [--premiere | --other-host] [--threads N]\n"
                 "                   [--image FILE] [--preset FILE.json] [--output FILE]\n"
                 "MODULE is an effect module (Vexora.aex).\n"
                 "  --premiere          play Premiere Pro (else After Effects); --other-host: a host of neither kind\n"
                 "  --threads N         render each frame on N threads (1 when not given)\n"
                 "  --project FILE      save the project to FILE and load it back from there (else it stays in\n"
                 "                      memory)\n"
                 "  --image FILE        the frame: a PNG, TIFF or JPEG picture of 8 or 16 bits per channel (else a\n"
                 "                      built-in 64 x 48 gradient, at 8 and at 16 bits)\n"
                 "  --preset FILE.json  a preset saved in the plug-in's editor, to render with (else the built-in\n"
                 "                      look)\n"
                 "  --output FILE       write the frame as last rendered: .png, .tif or .jpg, at the frame's depth\n"
                 "Exit codes: 0 done, 1 failed, 2 usage, 3 not an effect module.\n";
    return exit_usage;
}

struct options {
    uint32_t appl_id = PF_APPL_ID_AFTER_EFFECTS;
    int threads = 1;
    std::optional<std::string> project, image, preset, output;
};

/// What a run renders: the frames entering the effect and the looks set before each render.
struct job {
    std::vector<ae_host::frame> inputs;
    bool alpha = true; ///< whether the picture had transparency (the output keeps it only then)
    std::shared_ptr<const host_files::plugin_preset> preset;
    std::vector<std::function<void(ae_host::instance&)>> looks;
};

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

ae_host::frame frame_of(const host_files::picture& p)
{
    const bool deep = p.depth == 16;
    ae_host::frame f(p.width, p.height, deep);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint16_t a = p.alpha ? p.at(x, y, 3) : uint16_t(deep ? 65535 : 255);
            if (deep)
                f.at16(x, y) = {host_files::to_host16(a), host_files::to_host16(p.at(x, y, 0)),
                                host_files::to_host16(p.at(x, y, 1)), host_files::to_host16(p.at(x, y, 2))};
            else
                f.at8(x, y) = {uint8_t(a), uint8_t(p.at(x, y, 0)), uint8_t(p.at(x, y, 1)), uint8_t(p.at(x, y, 2))};
        }
    return f;
}

host_files::picture picture_of(ae_host::frame& f, bool alpha)
{
    host_files::picture p;
    p.width = f.layer.width;
    p.height = f.layer.height;
    p.depth = f.deep() ? 16 : 8;
    p.alpha = alpha;
    p.samples.resize(size_t(p.width) * size_t(p.height) * size_t(p.channels()));
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint16_t argb[4];
            if (f.deep()) {
                const PF_Pixel16& c = f.at16(x, y);
                argb[0] = host_files::from_host16(c.alpha), argb[1] = host_files::from_host16(c.red);
                argb[2] = host_files::from_host16(c.green), argb[3] = host_files::from_host16(c.blue);
            } else {
                const PF_Pixel8& c = f.at8(x, y);
                argb[0] = c.alpha, argb[1] = c.red, argb[2] = c.green, argb[3] = c.blue;
            }
            for (int ch = 0; ch < 3; ++ch)
                p.at(x, y, ch) = argb[ch + 1];
            if (alpha)
                p.at(x, y, 3) = argb[0];
        }
    return p;
}

// The preset's values in the host's parameters, held as the host holds them: a popup as its choice counted from
// 1, a colour as 8 bits per channel. False when a value does not fit the parameter of its name, or when the preset
// names none of the module's parameters.
bool apply_preset(ae_host::instance& target, const host_files::plugin_preset& preset, std::string& error)
{
    int applied = 0;
    for (const host_files::preset_value& v : preset.values) {
        const int index = target.index_of(v.name);
        if (index < 0)
            continue;
        PF_ParamDef& d = target.params[size_t(index)];
        bool fits = false;
        switch (d.param_type) {
        case PF_Param_FLOAT_SLIDER:
            fits = v.kind == 0 && std::isfinite(v.continuous);
            if (fits)
                d.u.float_slider.value =
                    std::clamp(v.continuous, d.u.float_slider.valid_min, d.u.float_slider.valid_max);
            break;
        case PF_Param_SLIDER:
            fits = v.kind == 1;
            if (fits)
                d.u.slider.value = std::clamp(v.integral, d.u.slider.valid_min, d.u.slider.valid_max);
            break;
        case PF_Param_POPUP: {
            const int64_t choice = int64_t(v.integral) - v.minimum + 1;
            fits = v.kind == 1 && choice >= 1 && choice <= d.u.popup.choice_count;
            if (fits)
                d.u.popup.value = int32_t(choice);
            break;
        }
        case PF_Param_CHECKBOX:
            fits = v.kind == 2;
            if (fits)
                d.u.checkbox.value = v.boolean ? 1 : 0;
            break;
        case PF_Param_COLOR: {
            fits = v.kind == 3 && std::all_of(v.color.begin(), v.color.end(), [](float c) { return std::isfinite(c); });
            const auto byte = [](float c) { return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
            if (fits)
                d.u.color.value = {byte(v.color[0]), byte(v.color[1]), byte(v.color[2]), byte(v.color[3])};
            break;
        }
        default:
            break;
        }
        if (!fits) {
            error = "the preset's value of \"" + v.name + "\" does not fit the module's parameter of that name";
            return false;
        }
        ++applied;
    }
    if (applied == 0) {
        error = "the preset sets none of the module's parameters";
        return false;
    }
    return true;
}

// The frames and looks the options ask for; false (with the reason printed) when a file cannot be taken.
bool make_job(const options& o, job& made)
{
    if (o.image) {
        host_files::picture p;
        std::string error;
        if (!host_files::read_picture(*o.image, p, error)) {
            std::cout << "image: " << error << "\n";
            return false;
        }
        made.inputs.push_back(frame_of(p));
        made.alpha = p.alpha;
    } else {
        made.inputs = {test_frame(false), test_frame(true)};
    }
    if (o.preset) {
        auto preset = std::make_shared<host_files::plugin_preset>();
        std::string error;
        if (!host_files::read_plugin_preset(*o.preset, *preset, error)) {
            std::cout << "preset: " << error << "\n";
            return false;
        }
        made.preset = preset;
        made.looks = {[preset](ae_host::instance& target) {
            std::string ignored; // preset_fits told it before the first render
            apply_preset(target, *preset, ignored);
        }};
    } else {
        // The contrast animates between two times.
        for (const double contrast : {0.0, 40.0})
            made.looks.push_back([contrast](ae_host::instance& target) {
                target.param("Global Contrast").u.float_slider.value = contrast;
            });
    }
    return true;
}

// Whether the job's preset, if any, fits the instance's parameters; says why not.
bool preset_fits(const job& work, ae_host::instance& target)
{
    std::string error;
    if (work.preset && !apply_preset(target, *work.preset, error)) {
        std::cout << "preset: " << error << "\n";
        return false;
    }
    return true;
}

bool render_frames(ae_host::simulated_host& host, ae_host::instance& target, const job& work,
                   std::vector<ae_host::frame>& out)
{
    out.clear();
    for (const ae_host::frame& input : work.inputs)
        for (const auto& look : work.looks) {
            look(target);
            ae_host::frame in = input;
            ae_host::frame output(input.layer.width, input.layer.height, input.deep());
            if (const PF_Err e = host.render(target, in, output)) {
                std::cout << "render: error " << e << "\n";
                return false;
            }
            out.push_back(output);
        }
    return true;
}

bool write_output(const options& o, ae_host::frame& rendered, bool alpha)
{
    if (!o.output)
        return true;
    std::string error;
    if (!host_files::write_picture(*o.output, picture_of(rendered, alpha), error)) {
        std::cout << "output: " << error << "\n";
        return false;
    }
    std::cout << "wrote " << *o.output << "\n";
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

// The module loaded; the exit code when it could not be.
std::optional<int> load(ae_host::simulated_host& host)
{
    if (host.load())
        return std::nullopt;
    std::cout << "load: " << host.error << "\n";
    return host.wrong_kind ? exit_wrong_kind : exit_failed;
}

int run(const std::string& module, const options& o)
{
    job work;
    if (!make_job(o, work))
        return exit_failed;
    std::vector<ae_host::frame> first, second;
    std::vector<std::vector<uint8_t>> blocks;
    {
        ae_host::simulated_host host(module, o.appl_id);
        host.threads = o.threads;
        if (const auto failed = load(host))
            return *failed;
        std::cout << "loaded " << host.pipl().name << " (entry " << host.pipl().entry_point << ")\n";
        std::cout << "global setup: " << host.global_setup() << "\n";
        std::cout << "params setup: " << host.params_setup() << ", " << host.definitions.size()
                  << " definitions\n";
        PF_Err e = 0;
        auto target = host.new_instance(&e);
        std::cout << "sequence setup: " << e << "\n";
        if (e != 0 || !preset_fits(work, *target) || !render_frames(host, *target, work, first))
            return exit_failed;
        std::cout << "rendered " << first.size() << " frames\n";
        if (!write_output(o, first.back(), work.alpha))
            return exit_failed;
        std::cout << "flatten: " << host.send(PF_Cmd_SEQUENCE_FLATTEN, target.get()) << "\n";
        blocks = {host.block_of(target->sequence_data)};
        if (o.project) {
            std::string error;
            if (!ae_host::simulated_host::save_project(*o.project, blocks, &error)) {
                std::cout << "project: cannot write " << *o.project << ": " << error << "\n";
                return exit_failed;
            }
        }
        std::cout << "sequence setdown: " << host.send(PF_Cmd_SEQUENCE_SETDOWN, target.get()) << "\n";
        std::cout << "global setdown: " << host.global_setdown() << "\n";
        if (!balanced(host))
            return exit_failed;
        std::cout << "unloaded: " << (host.unload() ? "yes" : "no") << "\n";
    }
    ae_host::simulated_host host(module, o.appl_id);
    host.threads = o.threads;
    if (const auto failed = load(host))
        return *failed;
    if (o.project) {
        std::string error;
        if (!ae_host::simulated_host::load_project(*o.project, blocks, &error) || blocks.size() != 1) {
            std::cout << "project: cannot read " << *o.project << ": " << error << "\n";
            return exit_failed;
        }
    }
    host.global_setup();
    host.params_setup();
    PF_Err e = 0;
    auto target = host.new_instance(&e, &blocks[0]);
    std::cout << "reloaded, sequence resetup: " << e << "\n";
    if (e != 0 || !render_frames(host, *target, work, second))
        return exit_failed;
    const bool same = first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin());
    std::cout << "same frames after reload: " << (same ? "yes" : "no") << "\n";
    host.send(PF_Cmd_SEQUENCE_SETDOWN, target.get());
    host.global_setdown();
    return same && balanced(host) ? 0 : exit_failed;
}

int dialog(const std::string& module, const options& o)
{
    job work;
    if (!make_job(o, work))
        return exit_failed;
    ae_host::simulated_host host(module, o.appl_id);
    if (const auto failed = load(host))
        return *failed;
    host.global_setup();
    host.params_setup();
    PF_Err e = 0;
    auto target = host.new_instance(&e);
    if (e != 0 || !preset_fits(work, *target))
        return exit_failed;
    // The frame the dialog previews: the picture, else the gradient at 16 bits.
    ae_host::frame input = work.inputs.back();
    host.upstream = input;
    // The host has shown the frame before the user asks for the options: the instance's values (the preset's, or
    // the defaults) reach the effect.
    if (work.preset)
        work.looks.back()(*target);
    ae_host::frame output(input.layer.width, input.layer.height, input.deep());
    if ((e = host.render(*target, input, output)) != 0) {
        std::cout << "render: error " << e << "\n";
        return exit_failed;
    }
    std::cout << "dialog" << std::endl;
    PF_OutData out{};
    e = host.send(PF_Cmd_DO_DIALOG, target.get(), nullptr, nullptr, &out);
    const bool rerender = (out.out_flags & PF_OutFlag_FORCE_RERENDER) != 0;
    std::cout << "dialog closed: " << e << (rerender ? ", render again" : "") << std::endl;
    bool ok = e == 0 && rerender;
    if (ok && o.output) {
        // What the dialog left in the parameters, rendered as the host does after it.
        const PF_Err rendered = host.render(*target, input, output);
        ok = rendered == 0 && write_output(o, output, work.alpha);
    }
    host.send(PF_Cmd_SEQUENCE_SETDOWN, target.get());
    host.global_setdown();
    return ok && balanced(host) ? 0 : exit_failed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1], module = argv[2];
    options o;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--premiere") {
            o.appl_id = PF_APPL_ID_PREMIERE;
        } else if (a == "--other-host") {
            o.appl_id = four_cc("Othr");
        } else if (a == "--threads" && has_value) {
            o.threads = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--project" && has_value) {
            o.project = argv[++i];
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
    if (command == "about") {
        if (o.image || o.preset || o.output || o.project)
            return usage();
        ae_host::simulated_host host(module, o.appl_id);
        if (const auto failed = load(host))
            return *failed;
        host.global_setup();
        PF_OutData out{};
        const PF_Err e = host.send(PF_Cmd_ABOUT, nullptr, nullptr, nullptr, &out);
        std::cout << out.return_msg << "\n";
        host.global_setdown();
        return e == 0 && balanced(host) ? 0 : exit_failed;
    }
    if (command == "run")
        return run(module, o);
    if (command == "dialog" && !o.project)
        return dialog(module, o);
    return usage();
}
