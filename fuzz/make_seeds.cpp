// Writes the fuzzers' seed corpora, one folder per harness below the folder given, with the program's and the
// plug-ins' own writers, so every seed is a file they really make; the camera RAW files of a folder (those of the
// RAW loader's tests) become the RAW harness's seeds. usage: make_fuzz_seeds FOLDER RAW_FOLDER
#include "pipl.h"
#include "preset_document.h"

#include "framework/host.h"
#include "vexora/preset_manager.h"
#include "vexora/vexora.h"
#include "windows/registry_store.h"

#include "fpng/fpng.h"
#include "ov/image_freeimage.h"
#include "ov/lut3d.h"
#include "ov/lut_document.h"
#include "ov/packet.h"

#include <FreeImage.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder that receives the corpora. main sets it before the first call of seed, which builds
// each path below it.
fs::path out;

// The whole file, byte for byte: binary mode keeps line ends and zero bytes as they are. A file
// that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the harness's folder on demand, so a new harness needs no entry elsewhere. A second seed
// of the same harness and name replaces the first.
void seed(const std::string& harness, const std::string& name, const std::string& bytes)
{
    fs::create_directories(out / harness);
    std::ofstream(out / harness / name, std::ios::binary) << bytes;
}

// Each document and preset is seeded twice, once for its own reader and once for the JSON reader,
// as both formats are JSON text. The files go through `scratch` because the writers take only a
// file name.
void json_and_document_seeds(const fs::path& scratch)
{
    for (int edge : {2, 3}) {
        ov::lut_float table;
        table.edge_length = edge;
        table.values.resize(size_t(edge) * edge * edge);
        // The first component runs along the first axis: 0, 1 for edge 2 and 0, 0.5, 1 for edge 3.
        // An edge of 1 would divide by zero here. The constant -0.25 puts a negative number into
        // the document.
        for (size_t i = 0; i < table.values.size(); ++i)
            table.values[i] = {float(i % edge) / float(edge - 1), 0.5f, -0.25f, 1};
        const fs::path file = scratch / "seed.ovlut";
        if (!ov::save_as_ovlut(table, QString::fromStdString(file), "seed", "Vexora", "fuzz"))
            std::abort();
        const std::string text = read_file(file);
        seed("lut_document", "edge" + std::to_string(edge) + ".ovlut", text);
        seed("json", "edge" + std::to_string(edge) + ".ovlut", text);
    }

    look_settings settings;
    settings.chroma = 250;
    settings.luminance = -1200;
    settings.contrast_x8 = true;
    preset_point point;
    point.source_r = 40000;
    point.target_g = 65535;
    point.falloff = 3;
    point.auto_radius = true;
    // The second point is default-constructed, so the preset holds one edited point and one with
    // nothing but defaults.
    const std::string preset = preset_text(preset_document(settings, {point, preset_point{}}));
    seed("preset_document", "two_points.vxpr", preset);
    seed("json", "two_points.vxpr", preset);
    // The raw string keeps its backslashes, so the file holds the JSON escapes themselves for the
    // reader to decode, beside numbers, literals, null and an empty object.
    seed("json", "scalars.json", R"({"a":[1,-2.5e3,true,false,null,"t\"\\\n\u00e9"],"b":{}})");

    ov::lut3d lattice;
    lattice.set_identity();
    const fs::path file = scratch / "seed.3dl";
    if (!lattice.write_3dl(QString::fromStdString(file), "Vexora", "fuzz", "seed"))
        std::abort();
    seed("lut_3dl", "identity.3dl", read_file(file));
    seed("lut_3dl", "small.3dl", "0 512 1023\n0 0 0\n0 0 1023\n0 1023 0\n0 1023 1023\n1023 0 0\n1023 0 1023\n"
                                 "1023 1023 0\n1023 1023 1023\n");
}

void packet_seeds()
{
    // Every list has its own length, and several values need their full width: -70000 does not fit
    // 16 bits and 1 << 40 does not fit 32. The string list starts with an empty string.
    ov::packet packet;
    packet.int8_values = {-1, 2};
    packet.uint8_values = {255};
    packet.int16_values = {-300, 300, 7};
    packet.uint16_values = {65535};
    packet.int32_values = {-70000};
    packet.uint32_values = {1, 2, 3, 4};
    packet.int64_values = {-1};
    packet.uint64_values = {1ull << 40};
    packet.float_values = {0.5f, -1e30f};
    packet.double_values = {3.25};
    packet.string_values = {"", "cone", "Vexora"};
    // The same packet in both layouts of to_bytes, the two the packet harness writes back and
    // compares.
    seed("packet", "blocks.bin", packet.to_bytes(false));
    seed("packet", "elements.bin", packet.to_bytes(true));
}

void plugin_seeds(const fs::path& scratch)
{
    // Both variables must be set before the component, the preset manager and the registry key are
    // used, so that what these store below them lands in `scratch`, which main removes at the end.
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("VEXORA_REGISTRY_ROOT", (scratch / "registry").c_str(), 1);
    std::shared_ptr<ov1::icomponent_v1> component(create_ccomponent());
    component->attach_host(std::make_shared<ov1::chost_v1>(component));
    for (const auto& [name, value] : {std::pair{"Radius 4", 0.3f}, {"Global Contrast", -0.4f}})
        if (auto p = component->get_parameter_by_name(name)) {
            // The record is read, changed in one field and written back, which keeps its other
            // fields. A name the component does not know is skipped.
            parameter_value record = p->get_value();
            record.value.continuous = value;
            p->set_value(record, false);
        }
    // Taken after the parameters are set, so the state carries the two changed values.
    const std::vector<uint8_t> state = component->get_state();
    seed("component_state", "look.bin", std::string(state.begin(), state.end()));

    ov1::preset_manager presets(component);
    // preset_write answers 0 for success, and the name given becomes the file name read back
    // below.
    if (presets.preset_write("seed", true) != 0)
        std::abort();
    const std::string preset = read_file(presets.presets_folder() + "/seed.json");
    seed("plugin_preset", "look.json", preset);
    seed("json", "plugin_preset.json", preset);

    // The conditions run from left to right: the values are written only once `create` has filled
    // the key, and the first failure ends the run. "Name" ends in a two-byte UTF-8 character, so
    // the values file is not plain ASCII.
    registry_store::key key;
    if (registry_store::key::create(registry_store::hive::current_user, "Software\\Orvane\\Vexora", key) !=
            registry_store::status::ok ||
        !key.write_string("Path", "/opt/vexora") || !key.write_dword("Version", 204) ||
        !key.write_string("Name", "Zandrel \xc3\xa9"))
        std::abort();
    seed("registry_values", "three.values", read_file(key.folder() + "/.values"));

    seed("pipl", "effect.pipl", std::string(PiPL.begin(), PiPL.end()));
}

void reply_seeds()
{
    // The replies end in the marker the harness searches for, {ready7}; another number there would
    // leave the marker search without a match. "a=b" puts a second equals sign into a value, and
    // the other reply has "\r\n" line ends.
    seed("exiftool_reply", "tags.txt", "-Make=Orvane\n-Model=Cone 1\n-Orientation=Rotate 90 CW\n-Comment=a=b\n"
                                       "{ready7}\n");
    seed("exiftool_reply", "crlf.txt", "-ExifIByteOrder=Little-endian\r\n-ColorSpace=sRGB\r\n{ready7}\r\n");
}

// A small picture with a gradient and a transparent corner.
std::vector<uint8_t> gradient(int w, int h, int channels)
{
    // Rows are packed without padding. For 9 by 5 pixels the colours stay at or below 8 * 16 + 4 *
    // 2 = 136, so no byte wraps. Pixel x = 2, y = 1 becomes 32, 33, 34 and, with four channels,
    // alpha 0, as 2 + 1 is below 4.
    std::vector<uint8_t> pixels(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[(size_t(y) * w + x) * channels + c] = uint8_t(c == 3 ? (x + y < 4 ? 0 : 255) : x * 16 + y * c);
    return pixels;
}

void picture_seeds()
{
    // Three channels give rgb.png and four give rgba.png, so both pixel layouts are covered.
    for (int channels : {3, 4}) {
        std::vector<uint8_t> png;
        if (!fpng::fpng_encode_image_to_memory(gradient(9, 5, channels).data(), 9, 5, channels, png))
            std::abort();
        seed("png_memory", "rgb" + std::string(channels == 4 ? "a" : "") + ".png", std::string(png.begin(), png.end()));
    }

    // Every format FreeImage writes, at the first depth it takes of 24-bit, 8-bit palette and float RGB; the
    // writers' complaints about the depths they refuse are expected.
    ov::freeimage_init();
    FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char*) {});
    // JPEG 2000 and JPEG XR want a few blocks.
    FIBITMAP* picture = FreeImage_Allocate(32, 20, 24);
    for (unsigned y = 0; y < 20; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            // The first two products stay within a byte (at most 248 and 228). x * y reaches 589
            // and wraps at 256, which gives the picture some sharp edges.
            RGBQUAD colour{BYTE(x * 8), BYTE(y * 12), BYTE(x * y), 0};
            FreeImage_SetPixelColor(picture, x, y, &colour);
        }
    // Both conversions return new bitmaps and leave `picture` as it is, so all three are unloaded
    // at the end.
    FIBITMAP* palette = FreeImage_ConvertTo8Bits(picture);
    FIBITMAP* real = FreeImage_ConvertToRGBF(picture);
    for (int f = 0; f < FreeImage_GetFIFCount(); ++f) {
        const auto format = FREE_IMAGE_FORMAT(f);
        // Debian's JPEG XR encoder copies between overlapping buffers, which the sanitizer stops at.
        if (!FreeImage_FIFSupportsWriting(format) || format == FIF_JXR)
            continue;
        // The first depth the writer accepts is the only one seeded for the format. A format that
        // refuses all three gets no seed.
        for (FIBITMAP* candidate : {picture, palette, real}) {
            FIMEMORY* memory = FreeImage_OpenMemory();
            if (FreeImage_SaveToMemory(format, candidate, memory, 0)) {
                BYTE* bytes = nullptr;
                DWORD size = 0;
                // `bytes` points into the memory stream, so it is copied into the seed's string
                // before the stream is closed.
                FreeImage_AcquireMemory(memory, &bytes, &size);
                seed("picture_memory", std::string("seed.") + FreeImage_GetFormatFromFIF(format),
                     std::string(reinterpret_cast<const char*>(bytes), size));
                FreeImage_CloseMemory(memory);
                break;
            }
            FreeImage_CloseMemory(memory);
        }
    }
    FreeImage_Unload(real);
    FreeImage_Unload(palette);
    FreeImage_Unload(picture);
}

// Each camera file behind every value of the harness's flag byte: 0 loads as the program does, 1 the preview,
// 2 8-bit half size, 3 unprocessed.
void raw_seeds(const fs::path& folder)
{
    // Only names ending in lower-case ".dng" are taken; other entries of the folder are passed
    // over.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".dng")
            continue;
        const std::string bytes = read_file(entry.path());
        // `flag + bytes` puts one byte in front of the file, the byte the harness reduces modulo
        // 4. A file a.dng gives a_0.bin to a_3.bin.
        for (char flag = 0; flag < 4; ++flag)
            seed("raw_stream", entry.path().stem().string() + "_" + std::to_string(int(flag)) + ".bin", flag + bytes);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_fuzz_seeds FOLDER RAW_FOLDER\n";
        return 2;
    }
    // Must come before any seed is written. The scratch folder lies below it, so creating that one
    // creates both.
    out = argv[1];
    const fs::path scratch = out / ".scratch";
    fs::create_directories(scratch);
    json_and_document_seeds(scratch);
    packet_seeds();
    plugin_seeds(scratch);
    reply_seeds();
    picture_seeds();
    raw_seeds(argv[2]);
    fs::remove_all(scratch);
    return 0;
}
