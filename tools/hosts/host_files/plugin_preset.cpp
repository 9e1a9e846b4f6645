/*
 * Reads a plug-in preset from JSON and turns its binary state into named parameter values. The
 * text is bounded in size and nesting before it is parsed; `state_of` then rebuilds the state
 * bytes from a JSON array, and their header and entry count are checked before any entry is
 * decoded. Names come from the separate "parameters" blocks and are joined to the entries by id.
 * `out` is assigned only once the checks have passed.
 */
#include "plugin_preset.h"

#include "files/json_nesting.h"
#include "files/regular_file.h"
#include "vexora/preset_manager.h"

#include <rapidjson/document.h>

#include <cstring>
#include <map>
#include <optional>

namespace host_files {
namespace {

using json = rapidjson::Value;

// Four characters without a terminating zero, so it has to be compared by length and not as a
// string.
constexpr char state_magic[4] = {'s', '1', 'v', 'c'};
// The header is the magic plus a 32-bit count; an entry is a 44-byte record followed by a 4-byte
// id.
constexpr size_t state_header = 8, state_entry = 48;
// Offsets in an entry: the record (kind, value, default, minimum, maximum), then the parameter's id.
constexpr size_t at_kind = 0, at_value = 4, at_minimum = 36, at_id = 44;

// Gives null for a missing member or a non-object, so lookups on malformed JSON need no prior
// checks.
const json* member(const json& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Copies instead of casting the pointer, since the byte buffer promises no alignment for T. It
// does not check bounds: the caller must know that `at + sizeof(T)` lies within `bytes`.
template <typename T>
T read_at(const std::vector<uint8_t>& bytes, size_t at)
{
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

std::optional<std::vector<uint8_t>> state_of(const json& document)
{
    const json* size = member(document, "plugin_state_size");
    const json* bytes = member(document, "plugin_state");
    // The declared size must equal the array's length, which exposes a truncated or padded state;
    // zero is refused too.
    if (size == nullptr || !size->IsUint() || size->GetUint() == 0 || bytes == nullptr || !bytes->IsArray() ||
        bytes->Size() != size->GetUint())
        return std::nullopt;
    std::vector<uint8_t> state;
    state.reserve(bytes->Size());
    for (const json& byte : bytes->GetArray()) {
        // Negative numbers and fractions fail IsUint, so each element is a whole byte value before
        // the cast.
        if (!byte.IsUint() || byte.GetUint() > 255)
            return std::nullopt;
        state.push_back(uint8_t(byte.GetUint()));
    }
    return state;
}

} // namespace

bool read_plugin_preset(const std::string& path, plugin_preset& out, std::string& error)
{
    regular_file::status status;
    const std::optional<std::string> text = regular_file::read(path, ov1::preset_manager::largest_preset, &status);
    if (!text) {
        error = path + ": " + status.message();
        return false;
    }
    rapidjson::Document document;
    // Depth is measured on the raw text first, and the iterative parser keeps its own stack
    // instead of recursing, so deep nesting cannot exhaust the call stack.
    const bool shallow = json_nesting::within(*text, ov1::preset_manager::deepest_nesting);
    if (shallow)
        document.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (!shallow || document.HasParseError() || !document.IsObject()) {
        error = path + ": not a plug-in preset (no JSON object)";
        return false;
    }
    // A state of 104 bytes has room for (104 - 8) / 48 = 2 entries, so a count of 3 is refused
    // below. Bytes left over after the counted entries are accepted.
    const std::optional<std::vector<uint8_t>> state = state_of(document);
    // The count is bounded by the bytes really there before anything is read by it.
    if (!state || state->size() < state_header || std::memcmp(state->data(), state_magic, 4) != 0 ||
        read_at<int32_t>(*state, 4) < 0 ||
        uint64_t(read_at<int32_t>(*state, 4)) > (state->size() - state_header) / state_entry) {
        error = path + ": not a plug-in preset (no whole \"plugin_state\")";
        return false;
    }

    // Blocks without a usable name and id are skipped, and the first name wins when an id repeats.
    // With no blocks at all the preset still loads, with its `values` empty.
    std::map<uint32_t, std::string> names;
    if (const json* blocks = member(document, "parameters"); blocks != nullptr && blocks->IsArray())
        for (const json& block : blocks->GetArray()) {
            const json* name = member(block, "param_name");
            const json* id = member(block, "param_id");
            if (name != nullptr && name->IsString() && id != nullptr && id->IsUint())
                names.emplace(id->GetUint(), std::string(name->GetString(), name->GetStringLength()));
        }

    out = plugin_preset{};
    out.state = *state;
    const size_t count = size_t(read_at<int32_t>(out.state, 4));
    for (size_t i = 0; i < count; ++i) {
        // Entry 1 starts at 8 + 48 = 56, with its id at 56 + 44 = 100.
        const size_t entry = state_header + i * state_entry;
        const auto named = names.find(read_at<uint32_t>(out.state, entry + at_id));
        if (named == names.end())
            continue;
        preset_value v;
        v.name = named->second;
        v.kind = read_at<int32_t>(out.state, entry + at_kind);
        // The same bytes are read under each type without looking at `kind`; a user of the value
        // must pick the field that `kind` names. The colour covers bytes 4 to 19 of the entry.
        v.continuous = read_at<float>(out.state, entry + at_value);
        v.integral = read_at<int32_t>(out.state, entry + at_value);
        v.boolean = out.state[entry + at_value] != 0;
        for (size_t c = 0; c < 4; ++c)
            v.color[c] = read_at<float>(out.state, entry + at_value + 4 * c);
        v.minimum = read_at<int32_t>(out.state, entry + at_minimum);
        out.values.push_back(std::move(v));
    }
    return true;
}

} // namespace host_files
