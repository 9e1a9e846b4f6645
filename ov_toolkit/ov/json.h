#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov::json {

/// The kinds a value can hold; the numbers are what a value stores.
enum class kind : int { null = 0, integer = 1, real = 2, object = 3, boolean = 4, string = 5, array = 6 };

class value;
using member = std::pair<std::string, value>;
using members = std::vector<member>;
using elements = std::vector<value>;

/// A JSON value that owns its whole tree. Objects keep members in insertion order and may hold one name
/// twice. Not synchronised: one thread at a time per value.
class value {
public:
    value() noexcept;
    value(int v) noexcept;
    value(double v) noexcept;
    value(bool v) noexcept;
    value(std::string v);
    /// A literal is a string, never a boolean.
    value(const char* v);
    value(members v);
    value(elements v);

    value(const value& other);
    value(value&& other) noexcept;
    value& operator=(const value& other);
    value& operator=(value&& other) noexcept;
    ~value();

    json::kind type() const noexcept { return kind_; }

    /// Payload access. Asking for another kind than the value holds throws ov::exception.
    int& as_int();
    int as_int() const;
    double& as_real();
    double as_real() const;
    bool& as_bool();
    bool as_bool() const;
    std::string& as_string();
    const std::string& as_string() const;
    members& as_object();
    const members& as_object() const;
    elements& as_array();
    const elements& as_array() const;

    /// Appends members at the end; an existing member of the same name stays. The value must be an object.
    void add(const char* name, bool v);
    void add(const char* name, int v);
    template <typename Name, typename Value, typename... Rest>
    void add(Name&& name, Value&& v, Rest&&... rest)
    {
        append_member(std::string(std::forward<Name>(name)), value(std::forward<Value>(v)));
        if constexpr (sizeof...(rest) > 0)
            add(std::forward<Rest>(rest)...);
    }

    /// Whether an object has a member of exactly this name (bytes compared, case matters).
    bool contains(const std::string& name) const;
    /// The first member of this name. Throws ov::exception when there is none or the value is no object.
    value& operator[](const std::string& name);
    const value& operator[](const std::string& name) const;

    bool operator==(const value& other) const;
    bool operator!=(const value& other) const { return !(*this == other); }

    /// The text form; `depth` is the nesting level (0 for a document), `number_format` a printf format for
    /// a real at this level (nested reals always use "%f"). Numbers are written with '.' whatever the locale.
    std::string to_json(bool pretty, int depth, const char* number_format) const;

private:
    void append_member(std::string name, value v);
    void destroy() noexcept;
    void copy_from(const value& other);
    void move_from(value& other) noexcept;

    json::kind kind_;
    union {
        int integer_;
        double real_;
        bool boolean_;
        std::string string_;
        members object_;
        elements array_;
    };
};

/// Builds an object from (name, value) pairs in argument order.
template <typename... Args>
value make_object(Args&&... args)
{
    value object{members{}};
    if constexpr (sizeof...(args) > 0)
        object.add(std::forward<Args>(args)...);
    return object;
}

/// Member lists of equal length compared position by position (name bytes, kind, payload).
bool members_equal(const members& a, const members& b);

/// One character and the text it is written as inside a string.
struct escape_entry {
    char character;
    const char* text;
};
/// Backslash first, then apostrophe, double quote, line feed, carriage return, vertical tab, backspace, form feed.
extern const escape_entry escape_table[8];

/// The deepest nesting of arrays and objects that `parse` reads.
constexpr int max_depth = 256;

/// Reads one value from text. Never fails: malformed text gives nulls, short or empty containers; text whose
/// arrays and objects nest deeper than `max_depth` gives a null value and one line on std::cerr. The work is
/// linear in the text's length, whatever it holds.
value parse(std::string text);

// The reading steps, on text without whitespace outside quotes. Each reads at `pos` and advances it, never back.
value read_value(std::string_view text, uint64_t& pos);
value read_object(std::string_view text, uint64_t& pos, uint64_t end);
value read_object(std::string_view text, uint64_t& pos);
value read_array(std::string_view text, uint64_t& pos, uint64_t end);
value read_array(std::string_view text, uint64_t& pos);
value read_string(std::string_view text, uint64_t& pos);
value read_number(std::string_view text, uint64_t& pos);
value read_boolean(std::string_view text, uint64_t& pos);

} // namespace ov::json
