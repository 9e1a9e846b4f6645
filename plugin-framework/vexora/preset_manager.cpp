/*
 * Turns a component's parameters, state bytes and sampled LUT into a JSON text, and applies such a
 * text back to a component. On writing, the name is checked, the whole text is built in memory,
 * and only then is the file replaced. On reading, the document is parsed and its plug-in name and
 * parameter count are checked before anything changes; then every parameter is reset, the blocks
 * are applied and the state bytes go in last. The folder path is shared by the whole process
 * behind a mutex, while each public call that needs the component locks its weak pointer afresh.
 */
#include "vexora/preset_manager.h"

#include "framework/component.h"
#include "framework/parameter.h"
#include "framework/utils.h"
#include "vexora/lut3d.h"
#include "vexora/lut_file_text.h"
#include "vexora/vexora.h"

#include "files/json_nesting.h"
#include "files/regular_file.h"

#include <rapidjson/document.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace ov1 {
namespace {

// One path for the process, whichever component a manager holds. An empty `folder` means it has
// not been made yet; `lock` guards both the test and the assignment.
struct folder_cache {
    std::mutex lock;
    std::string folder;
};

folder_cache& presets_folder_cache()
{
    static folder_cache cache;
    return cache;
}

// A preset name becomes part of a path: it must name a file inside the presets folder.
bool plain_file_name(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
        // test below: the two UTF-8 bytes of "é", 0xC3 0xA9, have to pass.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

// These spellings are part of the file format: apply_block_value compares them literally, so
// changing one makes the blocks of existing presets be ignored. Null marks a kind that
// append_block writes as "custom".
const char* kind_name(parameter_kind kind)
{
    switch (kind) {
    case parameter_kind::continuous:
        return "continuous";
    case parameter_kind::integral:
        return "integral";
    case parameter_kind::boolean:
        return "boolean";
    case parameter_kind::color:
        return "color";
    default:
        return nullptr;
    }
}

// "%f" of a value; JSON has no infinity or NaN, which a stored state may carry: such a value is written as null
// (the state blob that follows holds it exactly), so the file stays readable.
void append_number(std::string& text, float v)
{
    if (std::isfinite(v))
        detail::append_fixed(text, v, 6);
    else
        text += "null";
}

void append_block(std::string& text, iparameter_v1& parameter, bool last)
{
    const parameter_value record = parameter.get_value();
    text += "\t{\r\n\t\t\"param_name\":\"" + parameter.get_name() + "\",\r\n";
    text += "\t\t\"param_id\":" + std::to_string(parameter.get_id()) + ",\r\n";
    if (const char* kind = kind_name(record.kind)) {
        text += std::string("\t\t\"param_type\":\"") + kind + "\",\r\n\t\t\"param_value\":";
        switch (record.kind) {
        case parameter_kind::continuous:
            append_number(text, record.value.continuous);
            break;
        case parameter_kind::integral:
            text += std::to_string(record.value.integral);
            break;
        case parameter_kind::boolean:
            text += record.value.boolean ? "true" : "false";
            break;
        // Only color can arrive here, since kind_name has given null for anything but the four
        // kinds. Alpha comes first, so opaque red is written as 1, 1, 0, 0; apply_block_value
        // relies on the same order.
        default: {
            const color4f& c = record.value.color;
            text += '[';
            for (const float v : {c.a, c.r, c.g, c.b}) {
                // The text ends in "[" only before the first component, so this places separators
                // without a counter.
                if (text.back() != '[')
                    text += ", ";
                append_number(text, v);
            }
            text += ']';
            break;
        }
        }
        text += "\r\n";
    } else {
        text += "\t\t// NOTE: Not yet supported\r\n\t\t\"param_type\":\"custom\",\r\n\t\t\"param_value\":null\r\n";
    }
    text += last ? "\t}\r\n" : "\t},\r\n";
}

std::string preset_text(icomponent_v1& component)
{
    const version_info version = component.get_version();
    const int count = component.get_parameter_count();
    std::string text = "{\r\n\t\"plugin_name\":\"" + component.get_name() + "\",\r\n";
    text += "\t\"plugin_version\":\"" + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
            std::to_string(version.patch) + "\",\r\n";
    text += "\t\"parameter_count\":" + std::to_string(count) + ",\r\n\t\"parameters\":[\r\n";
    for (int i = 0; i < count; ++i)
        if (auto parameter = component.get_parameter(i))
            append_block(text, *parameter, i == count - 1);
    const std::vector<uint8_t> state = component.get_state();
    text += "\t],\r\n\t\"plugin_state_size\":" + std::to_string(state.size()) + ",\r\n\t\"plugin_state\":[";
    for (size_t i = 0; i < state.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(state[i]);
    }
    text += ']';
    void* exporter = nullptr;
    lut3d lut(lut_edge);
    // The LUT is optional: the pointer is cast only after the query succeeded and gave a non-null
    // one, and a failed export or a zero edge leaves both LUT members out. preset_read does not
    // look at them.
    if (component.query_interface("lut_exporter", &exporter) && exporter != nullptr &&
        static_cast<lut_exporter*>(exporter)->export_lut(&lut) && lut.edge != 0) {
        text += ",\r\n\t\"lut_edge_length\":" + std::to_string(lut.edge) + ",\r\n\t\"lut_points\":[";
        bool first = true;
        for (const color4f& e : lut.entries)
            for (const float v : {e.r, e.g, e.b}) {
                if (!first)
                    text += ',';
                first = false;
                append_number(text, v);
            }
        text += ']';
    }
    return text + "\r\n}";
}

// ---- reading ------------------------------------------------------------------------------------------------

using json = rapidjson::Value;

// Null stands for both a missing member and a parent that is not an object, so callers can pass
// any array element unchecked. The pointer refers into the document and is valid only while that
// lives unchanged.
const json* member(const json& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A text member with every byte it holds (a "\u0000" inside stays part of it).
std::optional<std::string_view> text_of(const json* v)
{
    if (v == nullptr || !v->IsString())
        return std::nullopt;
    return std::string_view(v->GetString(), v->GetStringLength());
}

// Numbers: a missing member or null reads as 0; another type, or a number the target cannot hold, is a mismatch.
std::optional<int32_t> int_of(const json* v)
{
    if (v == nullptr || v->IsNull())
        return 0;
    // True only for an integer that fits 32 signed bits: 3000000000 and 3.0 both end as a
    // mismatch.
    if (v->IsInt())
        return v->GetInt();
    return std::nullopt;
}

std::optional<uint32_t> uint_of(const json* v)
{
    if (v == nullptr || v->IsNull())
        return 0u;
    if (v->IsUint())
        return v->GetUint();
    return std::nullopt;
}

std::optional<float> float_of(const json* v)
{
    if (v == nullptr || v->IsNull())
        return 0.0f;
    if (!v->IsNumber())
        return std::nullopt;
    const double d = v->GetDouble();
    // Written as a negated range so that NaN fails too. The test must precede the cast, because
    // converting a double beyond float's range, such as 1e39, is undefined.
    if (!(d >= -FLT_MAX && d <= FLT_MAX))
        return std::nullopt;
    return static_cast<float>(d);
}

// The record for one block; unchanged (the parameter's value after the reset) when the block does not match.
void apply_block_value(parameter_value& record, std::string_view kind, const json* value)
{
    // The parameter's own kind chooses the case, and the file's kind must agree with it; the file
    // can never change a parameter's kind.
    switch (record.kind) {
    case parameter_kind::continuous:
        if (kind == "continuous")
            if (const auto v = float_of(value))
                record.value.continuous = *v;
        break;
    case parameter_kind::integral:
        if (kind == "integral")
            if (const auto v = int_of(value))
                record.value.integral = *v;
        break;
    case parameter_kind::boolean:
        // Unlike the numbers, anything but a literal true counts as false here, including a
        // missing value, null or 1.
        if (kind == "boolean")
            record.value.boolean = value != nullptr && value->IsTrue() ? 1 : 0;
        break;
    case parameter_kind::color:
        if (kind == "color" && value != nullptr && value->IsArray() && value->Size() == 4) {
            // Collected apart from the record, so a bad fourth component does not leave a colour
            // half replaced.
            float c[4];
            for (rapidjson::SizeType i = 0; i < 4; ++i) {
                const auto v = float_of(&(*value)[i]);
                if (!v)
                    return;
                c[i] = *v;
            }
            record.value.color = {c[0], c[1], c[2], c[3]};
        }
        break;
    default:
        break;
    }
}

} // namespace

preset_manager::preset_manager(std::weak_ptr<icomponent_v1> component) : component(std::move(component))
{
}

std::string preset_manager::presets_folder()
{
    folder_cache& cache = presets_folder_cache();
    // Held while the directories are made, so a second caller waits and then finds the finished
    // path.
    std::lock_guard lock(cache.lock);
    if (cache.folder.empty()) {
        // Kept only once the whole path is made: a first call without a component must not pin the bare
        // application-data folder for the rest of the process.
        const std::string base = utils().get_app_data_folder();
        const auto owner = component.lock();
        if (base.empty() || !owner)
            return {};
        const std::string& separator = utils().path_separator();
        const std::string presets = base + separator + "Plugin Presets";
        utils().create_directory(presets);
        cache.folder = presets + separator + owner->get_name();
        utils().create_directory(cache.folder);
    }
    return cache.folder;
}

void preset_manager::forget_presets_folder()
{
    folder_cache& cache = presets_folder_cache();
    std::lock_guard lock(cache.lock);
    cache.folder.clear();
}

bool preset_manager::preset_list(std::vector<std::string>& names)
{
    names.clear();
    const std::string folder = presets_folder();
    std::vector<std::string> files;
    if (folder.empty() || !utils().list_directory(folder, nullptr, &files, false))
        return false;
    for (const std::string& file : files) {
        // The first match ends the name: "look.json" and "look.json.bak" both give "look", so the
        // list can hold duplicates.
        const size_t at = file.find(".json");
        if (at != std::string::npos)
            names.push_back(file.substr(0, at));
    }
    return true;
}

uint8_t preset_manager::preset_write(const std::string& name, bool overwrite)
{
    const auto owner = component.lock();
    const std::string folder = presets_folder();
    // The listing ends a name at its first ".json": a name holding one could never be loaded back as saved.
    if (!owner || folder.empty() || !plain_file_name(name) || name.find(".json") != std::string::npos)
        return 1;
    const std::string path = folder + utils().path_separator() + name + ".json";
    // Whatever stands there (a FIFO, a link) is only looked at, never opened.
    struct stat existing;
    // lstat does not follow links, so even a link whose target is gone counts as existing and
    // gives 2.
    if (!overwrite && lstat(path.c_str(), &existing) == 0)
        return 2;
    return regular_file::replace(path, preset_text(*owner)).ok() ? 0 : 1;
}

bool preset_manager::preset_read(const std::string& path)
{
    const auto owner = component.lock();
    if (!owner)
        return false;
    // Not a regular file of bounded size (a FIFO, a device, a huge file): read as an empty, unparsable text.
    const std::string text = regular_file::read(path, largest_preset).value_or(std::string());
    rapidjson::Document document;
    // Nesting is measured before parsing, and the iterative parser does not recurse on the call
    // stack. A text that is too deep is not parsed, which leaves the document null.
    if (json_nesting::within(text, deepest_nesting))
        document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // Refused and malformed texts meet here. With no members the count reads as 0, so the call
    // returns false before any parameter is touched.
    if (document.HasParseError() || !document.IsObject())
        document.SetObject(); // every member missing

    // Only a name that is present and different refuses the file; one without a text name goes on
    // to the next checks.
    if (const auto plugin = text_of(member(document, "plugin_name")); plugin && owner->get_name() != *plugin)
        return false;
    const auto count = int_of(member(document, "parameter_count"));
    const json* blocks = member(document, "parameters");
    // The count is checked against the file's own array, not against the component: a count of 3
    // with two blocks is refused. Testing for `<= 0` first keeps a negative count from turning
    // into a huge unsigned one in the cast.
    if (!count || *count <= 0 || blocks == nullptr || !blocks->IsArray() ||
        blocks->Size() != static_cast<rapidjson::SizeType>(*count))
        return false;

    // From here on changes stay, even when the call later returns false. Parameters the file does
    // not mention keep their reset values.
    for (int i = 0; i < owner->get_parameter_count(); ++i)
        if (auto parameter = owner->get_parameter(i))
            parameter->reset();
    for (const json& block : blocks->GetArray()) {
        const auto name = text_of(member(block, "param_name"));
        const auto type = text_of(member(block, "param_type"));
        const auto id = uint_of(member(block, "param_id"));
        if (!name || !type || !id)
            continue;
        // A missing id reads as 0, so the name has to match as well. A block that finds no partner
        // is skipped and does not affect the result.
        auto parameter = owner->get_parameter_by_id(*id);
        if (!parameter || parameter->get_name() != *name)
            continue;
        // Starting from the current record keeps the kind, and gives set_value the reset value
        // back when the block does not match.
        parameter_value record = parameter->get_value();
        apply_block_value(record, *type, member(block, "param_value"));
        parameter->set_value(record, false);
    }

    const auto size = int_of(member(document, "plugin_state_size"));
    const json* bytes = member(document, "plugin_state");
    if (!size || *size <= 0 || bytes == nullptr || !bytes->IsArray() ||
        bytes->Size() != static_cast<rapidjson::SizeType>(*size))
        return false;
    std::vector<uint8_t> state;
    state.reserve(bytes->Size());
    for (const json& byte : bytes->GetArray()) {
        const auto v = int_of(&byte);
        // The cast folds both bounds into one test: -1 becomes 4294967295 and fails like 256 does.
        // A null element reads as 0. The component sees the bytes only once all have passed.
        if (!v || static_cast<uint32_t>(*v) > 255)
            return false;
        state.push_back(static_cast<uint8_t>(*v));
    }
    return owner->set_state(state, false);
}

void preset_manager::preset_delete(const std::string& name)
{
    const std::string folder = presets_folder();
    // The name check keeps the removal inside the presets folder. The result of the removal is not
    // reported, so a missing file is simply a no-op.
    if (folder.empty() || !plain_file_name(name))
        return;
    std::remove((folder + utils().path_separator() + name + ".json").c_str());
}

} // namespace ov1
