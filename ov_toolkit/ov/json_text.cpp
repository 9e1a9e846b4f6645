#include "ov/json.h"

#include "ov/misc.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <locale.h>

namespace ov::json {

const escape_entry escape_table[8] = {
    {'\\', "\\\\"}, {'\'', "\\'"}, {'"', "\\\""}, {'\n', "\\n"},
    {'\r', "\\r"},  {'\v', "\\v"}, {'\b', "\\b"}, {'\f', "\\f"},
};

namespace {

// Numbers are written and read under "C" conventions. The switch is made for this thread only: changing the
// process-wide LC_NUMERIC would alter number formatting on every other thread while it is in effect.
class c_numeric_scope {
public:
    c_numeric_scope()
    {
        static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        previous = uselocale(c_locale);
    }
    ~c_numeric_scope() { uselocale(previous); }
    c_numeric_scope(const c_numeric_scope&) = delete;
    c_numeric_scope& operator=(const c_numeric_scope&) = delete;

private:
    locale_t previous;
};

// The containers open around the value being read, and whether the text went deeper than allowed. Reading
// recurses once per level, so the bound is what keeps hostile text from exhausting the stack.
thread_local int open_containers = 0;
thread_local bool too_deep = false;

class container_level {
public:
    container_level() { ++open_containers; }
    ~container_level() { --open_containers; }
    container_level(const container_level&) = delete;
    container_level& operator=(const container_level&) = delete;
};

const char* escape_of(char c)
{
    for (const auto& e : escape_table)
        if (e.character == c)
            return e.text;
    return nullptr;
}

void write_value(const value& v, bool pretty, int depth, const char* number_format, std::string& out);

void write_real(double d, const char* number_format, std::string& out)
{
    // inf and nan have no JSON form; null keeps the document readable by every parser.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    std::string text = ov::format(100, number_format, d);
    for (char& c : text)
        if (c == ',')
            c = '.';
    out += text;
}

void write_string(const std::string& s, std::string& out)
{
    out += '"';
    for (char c : s) {
        if (const char* e = escape_of(c))
            out += e;
        else
            out += c;
    }
    out += '"';
}

void write_value(const value& v, bool pretty, int depth, const char* number_format, std::string& out)
{
    switch (v.type()) {
    case kind::null: out += "null"; break;
    case kind::boolean: out += v.as_bool() ? "true" : "false"; break;
    case kind::integer: out += std::to_string(v.as_int()); break;
    case kind::real: write_real(v.as_real(), number_format, out); break;
    case kind::string: write_string(v.as_string(), out); break;
    case kind::array: {
        out += '[';
        bool first = true;
        for (const auto& e : v.as_array()) {
            if (!first)
                out += pretty ? ", " : ",";
            first = false;
            write_value(e, pretty, depth, "%f", out);
        }
        out += ']';
        break;
    }
    case kind::object: {
        const std::string indent(static_cast<size_t>(4 * std::max(depth, 0)), ' ');
        const auto& ms = v.as_object();
        if (pretty) {
            if (depth > 0)
                out += '\n';
            out += indent;
            out += "{\n";
            for (size_t i = 0; i < ms.size(); ++i) {
                out += indent;
                out += "    \"";
                out += ms[i].first;
                out += "\": ";
                write_value(ms[i].second, true, depth + 1, "%f", out);
                if (i + 1 < ms.size())
                    out += ',';
                out += '\n';
            }
            out += indent;
            out += '}';
        } else {
            out += '{';
            for (size_t i = 0; i < ms.size(); ++i) {
                if (i > 0)
                    out += ',';
                out += '"';
                out += ms[i].first;
                out += "\":";
                write_value(ms[i].second, false, depth + 1, "%f", out);
            }
            out += indent;
            out += '}';
        }
        break;
    }
    }
}

// Deletes blanks, line feeds, carriage returns and tabs that stand outside quotes (double or apostrophe).
// A backslash protects the character after it in every state. One pass gives what four passes would.
void remove_whitespace(std::string& text)
{
    char quote = 0;
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            text[out++] = c;
            if (i + 1 < text.size())
                text[out++] = text[++i];
            continue;
        }
        if (quote == 0) {
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
                continue;
            if (c == '"' || c == '\'')
                quote = c;
        } else if (c == quote) {
            quote = 0;
        }
        text[out++] = c;
    }
    text.resize(out);
}

char at(std::string_view text, uint64_t pos)
{
    return pos < text.size() ? text[pos] : '\0';
}

// The first double quote from `from` on that no backslash escapes; npos when there is none.
uint64_t closing_quote(std::string_view text, uint64_t from)
{
    for (uint64_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

// The bracket that closes the container opened at `pos`, or the text's length. Brackets inside strings
// do not count, so a name such as "a]b" cannot end its container early.
uint64_t container_end(std::string_view text, uint64_t pos, char open, char close)
{
    int level = 0;
    for (uint64_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const uint64_t q = closing_quote(text, i + 1);
            if (q == std::string_view::npos)
                return text.size();
            i = q;
        } else if (c == open) {
            ++level;
        } else if (c == close) {
            if (level == 0)
                return i;
            --level;
        }
    }
    return text.size();
}

// Where reading goes on after a container whose end was found at `end`. A child can be found to end later than
// its parent (the two searches may take a quote for an opening and a closing one): going back to the parent's end
// would have every enclosing level read the same text again, which grows exponentially with the nesting. Never
// going back, every value takes at least one character, and a character is passed by the end searches of at most
// the max_depth containers open around it: the work stays linear in the text.
uint64_t past(uint64_t end, uint64_t pos)
{
    return std::max(end + 1, pos);
}

bool is_trim(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

} // namespace

std::string value::to_json(bool pretty, int depth, const char* number_format) const
{
    c_numeric_scope numeric;
    std::string out;
    write_value(*this, pretty, depth, number_format, out);
    return out;
}

value parse(std::string text)
{
    c_numeric_scope numeric;
    remove_whitespace(text);
    uint64_t pos = 0;
    open_containers = 0;
    too_deep = false;
    value result = read_value(text, pos);
    if (too_deep) {
        std::cerr << "JSON text nested deeper than " << max_depth << " levels: not read." << std::endl;
        return value();
    }
    return result;
}

value read_value(std::string_view text, uint64_t& pos)
{
    std::string snippet;
    if (text.empty())
        snippet.assign(1, '\0');
    else if (pos + 1 >= text.size())
        snippet.assign(1, text.back());
    else
        snippet.assign(text.substr(pos, 5));
    while (!snippet.empty() && is_trim(snippet.front()))
        snippet.erase(0, 1);
    while (!snippet.empty() && is_trim(snippet.back()))
        snippet.pop_back();

    if (snippet.empty()) {
        pos += 4;
        return value();
    }
    const char first = snippet.front();
    if ((first == '{' || first == '[') && open_containers >= max_depth) {
        // Nothing more is read: every enclosing level finds the text used up and returns at once.
        too_deep = true;
        pos = text.size();
        return value();
    }
    if (first == '{') {
        const container_level level;
        const uint64_t end = container_end(text, pos, '{', '}');
        pos += 1;
        return read_object(text, pos, end);
    }
    if (first == '[') {
        const container_level level;
        const uint64_t end = container_end(text, pos, '[', ']');
        return read_array(text, pos, end);
    }
    if (first == '"')
        return read_string(text, pos);
    if (first == '-' || (first >= '0' && first <= '9'))
        return read_number(text, pos);
    if (snippet.size() > 3 && (snippet.starts_with("true") || snippet.starts_with("false")))
        return read_boolean(text, pos);
    pos += 4;
    return value();
}

value read_number(std::string_view text, uint64_t& pos)
{
    const uint64_t start = pos;
    bool has_point = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '.')
            has_point = true;
        else if (!(c == '+' || c == '-' || (c >= '0' && c <= '9')))
            break;
        ++pos;
    }
    // strtod may read past the run into an exponent; give it exactly that much, NUL-terminated.
    uint64_t stop = pos;
    if (has_point && (at(text, stop) == 'e' || at(text, stop) == 'E')) {
        ++stop;
        if (at(text, stop) == '+' || at(text, stop) == '-')
            ++stop;
        while (at(text, stop) >= '0' && at(text, stop) <= '9')
            ++stop;
    }
    const std::string number(text.substr(start, stop - start));
    if (has_point)
        return value(std::strtod(number.c_str(), nullptr));
    // Out-of-range integers are clamped rather than left to atoi's undefined behaviour.
    long long n = std::strtoll(number.c_str(), nullptr, 10);
    if (n > INT32_MAX)
        n = INT32_MAX;
    if (n < INT32_MIN)
        n = INT32_MIN;
    return value(static_cast<int>(n));
}

value read_boolean(std::string_view text, uint64_t& pos)
{
    if (text.substr(std::min<uint64_t>(pos, text.size()), 4) == "true") {
        pos += 4;
        return value(true);
    }
    pos += 5;
    return value(false);
}

value read_string(std::string_view text, uint64_t& pos)
{
    uint64_t close = closing_quote(text, pos + 1);
    // An unterminated string takes the rest of the text; reading goes on after its end.
    const uint64_t content_end = close == std::string_view::npos ? text.size() : close;
    const uint64_t begin = std::min<uint64_t>(pos + 1, text.size());
    std::string s;
    s.reserve(content_end > begin ? content_end - begin : 0);
    for (uint64_t i = begin; i < content_end; ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < content_end) {
            const char next = text[i + 1];
            char decoded = 0;
            for (const auto& e : escape_table)
                if (e.text[1] == next)
                    decoded = e.character;
            if (decoded != 0) {
                s += decoded;
            } else {
                s += c;
                s += next;
            }
            ++i;
        } else {
            s += c;
        }
    }
    pos = close == std::string_view::npos ? std::max<uint64_t>(text.size(), pos + 1) : close + 1;
    return value(std::move(s));
}

value read_array(std::string_view text, uint64_t& pos, uint64_t end)
{
    value result{elements{}};
    auto& list = result.as_array();
    uint64_t b = pos;
    while (b + 1 < end) {
        pos = b + 1;
        list.push_back(read_value(text, pos));
        b = pos;
    }
    pos = past(end, pos);
    return result;
}

value read_array(std::string_view text, uint64_t& pos)
{
    return read_array(text, pos, text.empty() ? 0 : text.size() - 1);
}

value read_object(std::string_view text, uint64_t& pos, uint64_t end)
{
    value result{members{}};
    auto& list = result.as_object();
    if (end == 0 && !text.empty())
        end = text.size() - 1;
    if (at(text, pos) != '{' && at(text, end) != '}') {
        pos = past(end, pos);
        return result;
    }
    uint64_t i = pos + 1;
    for (;;) {
        if (i >= end)
            break;
        if (at(text, i) == '"')
            ++i;
        else if (i > 0 && at(text, i - 1) != '"')
            break;
        if (i >= text.size())
            break;
        const uint64_t close = closing_quote(text, i);
        if (close == std::string_view::npos)
            break;
        std::string name(text.substr(i, close - i));
        if (at(text, close + 1) != ':')
            break;
        pos = close + 2;
        value v = read_value(text, pos);
        list.emplace_back(std::move(name), std::move(v));
        i = pos + 1;
    }
    pos = past(end, pos);
    return result;
}

value read_object(std::string_view text, uint64_t& pos)
{
    return read_object(text, pos, text.empty() ? 0 : text.size() - 1);
}

} // namespace ov::json
