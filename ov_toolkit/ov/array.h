#pragma once

#include <cstring>
#include <utility>

namespace ov {

/// A run of T handed over between functions: a view into someone else's memory, or an owning copy that is
/// freed with the array. Moves only.
template <typename T>
class array {
public:
    array() = default;
    /// A view of `size` elements at `data`; the caller keeps them alive.
    array(T* data, int size) : data_(data), size_(size) {}
    /// An owning copy of `size` elements.
    static array copy_of(const T* data, int size)
    {
        array a(new T[size > 0 ? size : 1], size);
        a.owning_ = true;
        if (size > 0)
            std::memcpy(a.data_, data, sizeof(T) * size);
        return a;
    }
    array(array&& other) noexcept { swap(other); }
    array& operator=(array&& other) noexcept
    {
        array(std::move(other)).swap(*this);
        return *this;
    }
    array(const array&) = delete;
    array& operator=(const array&) = delete;
    ~array()
    {
        if (owning_)
            delete[] data_;
    }

    T* data() const { return data_; }
    int size() const { return size_; }
    bool owning() const { return owning_; }

private:
    void swap(array& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(owning_, other.owning_);
    }

    T* data_ = nullptr;
    int size_ = 0;
    bool owning_ = false;
};

} // namespace ov
