/*
 * Stores a JSON value as a tag, kind_, and a union in which the tag names the one live member.
 * Construction, assignment and destruction go through copy_from, move_from and destroy, which
 * switch on the tag; the first two expect a value without a live string or vector, so assignment
 * calls destroy before refilling. Payload access checks the tag first and throws on a mismatch.
 * Objects are plain vectors of pairs, so lookup is a linear scan and nesting is handled by
 * recursion through the children.
 */
#include "ov/json.h"

#include "ov/exception.h"

#include <new>

namespace ov::json {

namespace {

// The message carries the enumerator numbers: as_string() on an integer reports kind 1 accessed as
// kind 5.
[[noreturn]] void wrong_kind(kind have, kind want)
{
    throw ov::exception("json: value of kind " + std::to_string(static_cast<int>(have)) + " accessed as kind " +
                        std::to_string(static_cast<int>(want)));
}

} // namespace

value::value() noexcept : kind_(kind::null), integer_(0) {}
value::value(int v) noexcept : kind_(kind::integer), integer_(v) {}
value::value(double v) noexcept : kind_(kind::real), real_(v) {}
value::value(bool v) noexcept : kind_(kind::boolean), boolean_(v) {}
value::value(std::string v) : kind_(kind::string), string_(std::move(v)) {}
// Without this overload a literal would pick the bool constructor, since pointer to bool is a
// built-in conversion and beats the one to std::string. `v` must not be null.
value::value(const char* v) : kind_(kind::string), string_(v) {}
value::value(members v) : kind_(kind::object), object_(std::move(v)) {}
value::value(elements v) : kind_(kind::array), array_(std::move(v)) {}

// Starts as null so that copy_from finds no payload to overwrite.
value::value(const value& other) : kind_(kind::null), integer_(0)
{
    copy_from(other);
}

value::value(value&& other) noexcept : kind_(kind::null), integer_(0)
{
    move_from(other);
}

// `other` may be a descendant of this value: doc = doc["a"] copies the member before destroy()
// frees the tree holding it.
value& value::operator=(const value& other)
{
    if (this != &other) {
        value copy(other); // a failed copy leaves this value unchanged
        destroy();
        move_from(copy);
    }
    return *this;
}

value& value::operator=(value&& other) noexcept
{
    if (this != &other) {
        // `other` may live inside this value (doc = std::move(doc["member"])): take it over before the
        // old payload is freed.
        value taken(std::move(other));
        destroy();
        move_from(taken);
    }
    return *this;
}

value::~value()
{
    destroy();
}

// The union never destroys its members itself, so the live one is ended by hand; the vectors in
// turn destroy their children. Resetting to null keeps a second call, such as the destructor's,
// from freeing the payload again.
void value::destroy() noexcept
{
    switch (kind_) {
    case kind::string: string_.~basic_string(); break;
    case kind::object: object_.~vector(); break;
    case kind::array: array_.~vector(); break;
    default: break;
    }
    kind_ = kind::null;
    integer_ = 0;
}

// Placement new is needed because no string or vector exists in the union yet; assigning to one
// would use an unconstructed object.
void value::copy_from(const value& other)
{
    switch (other.kind_) {
    case kind::null: integer_ = 0; break;
    case kind::integer: integer_ = other.integer_; break;
    case kind::real: real_ = other.real_; break;
    case kind::boolean: boolean_ = other.boolean_; break;
    case kind::string: new (&string_) std::string(other.string_); break;
    case kind::object: new (&object_) members(other.object_); break;
    case kind::array: new (&array_) elements(other.array_); break;
    }
    // Set last: if an allocation above throws, the tag still says null and nothing unbuilt gets
    // destroyed.
    kind_ = other.kind_;
}

// The source keeps its kind: a moved-from string, object or array is empty, a number keeps its value.
void value::move_from(value& other) noexcept
{
    switch (other.kind_) {
    case kind::null: integer_ = 0; break;
    case kind::integer: integer_ = other.integer_; break;
    case kind::real: real_ = other.real_; break;
    case kind::boolean: boolean_ = other.boolean_; break;
    case kind::string:
        new (&string_) std::string(std::move(other.string_));
        // The standard leaves a moved-from string valid but unspecified; clearing makes it
        // reliably empty.
        other.string_.clear();
        break;
    case kind::object:
        new (&object_) members(std::move(other.object_));
        other.object_.clear();
        break;
    case kind::array:
        new (&array_) elements(std::move(other.array_));
        other.array_.clear();
        break;
    }
    kind_ = other.kind_;
}

// Kinds are never converted: value(1) throws from as_real(), and parsed "1" is an integer while
// "1.0" is a real.
int& value::as_int()
{
    if (kind_ != kind::integer)
        wrong_kind(kind_, kind::integer);
    return integer_;
}
// The cast is harmless because the non-const overload only checks and returns; the other const
// accessors rely on the same.
int value::as_int() const { return const_cast<value*>(this)->as_int(); }

double& value::as_real()
{
    if (kind_ != kind::real)
        wrong_kind(kind_, kind::real);
    return real_;
}
double value::as_real() const { return const_cast<value*>(this)->as_real(); }

bool& value::as_bool()
{
    if (kind_ != kind::boolean)
        wrong_kind(kind_, kind::boolean);
    return boolean_;
}
bool value::as_bool() const { return const_cast<value*>(this)->as_bool(); }

std::string& value::as_string()
{
    if (kind_ != kind::string)
        wrong_kind(kind_, kind::string);
    return string_;
}
const std::string& value::as_string() const { return const_cast<value*>(this)->as_string(); }

members& value::as_object()
{
    if (kind_ != kind::object)
        wrong_kind(kind_, kind::object);
    return object_;
}
const members& value::as_object() const { return const_cast<value*>(this)->as_object(); }

elements& value::as_array()
{
    if (kind_ != kind::array)
        wrong_kind(kind_, kind::array);
    return array_;
}
const elements& value::as_array() const { return const_cast<value*>(this)->as_array(); }

// A null value is not turned into an object; as_object() throws. Growing the vector invalidates
// references obtained earlier from operator[].
void value::append_member(std::string name, value v)
{
    as_object().emplace_back(std::move(name), std::move(v));
}

void value::add(const char* name, bool v)
{
    append_member(name, value(v));
}

void value::add(const char* name, int v)
{
    append_member(name, value(v));
}

// Unlike operator[], answers false for a value that is no object instead of throwing.
bool value::contains(const std::string& name) const
{
    if (kind_ != kind::object)
        return false;
    for (const auto& m : object_)
        if (m.first == name)
            return true;
    return false;
}

// Never inserts a missing name, unlike std::map. After adding "a" as 1 and again as 2, ["a"]
// yields the 1.
value& value::operator[](const std::string& name)
{
    for (auto& m : as_object())
        if (m.first == name)
            return m.second;
    throw ov::exception("json: no member named \"" + name + "\"");
}

const value& value::operator[](const std::string& name) const
{
    return (*const_cast<value*>(this))[name];
}

// Kinds must match first, so integer 1 differs from real 1.0. Reals compare exactly, and a NaN is
// unequal even to itself.
bool value::operator==(const value& other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case kind::null: return true;
    case kind::integer: return integer_ == other.integer_;
    case kind::real: return real_ == other.real_;
    case kind::boolean: return boolean_ == other.boolean_;
    case kind::string: return string_ == other.string_;
    case kind::object: return members_equal(object_, other.object_);
    case kind::array:
        if (array_.size() != other.array_.size())
            return false;
        for (size_t i = 0; i < array_.size(); ++i)
            if (!(array_[i] == other.array_[i]))
                return false;
        return true;
    }
    return false;
}

// Order counts: {"a":1,"b":2} and {"b":2,"a":1} are unequal.
bool members_equal(const members& a, const members& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first)
            return false;
        if (!(a[i].second == b[i].second))
            return false;
    }
    return true;
}

} // namespace ov::json
