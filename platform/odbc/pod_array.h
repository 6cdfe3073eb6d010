#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace tavelon::odbc {

// A growing array of plain values kept with realloc. A large array grows by remapping its
// pages instead of copying them into fresh ones, so a result set of many megabytes touches each
// page once: on a virtual machine a first touch costs more than the copy itself.
template <typename T>
class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    PodArray(const PodArray& other) { append(other.data_, other.size_); }
    PodArray(PodArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr))
        , size_(std::exchange(other.size_, 0))
        , capacity_(std::exchange(other.capacity_, 0)) {}
    PodArray& operator=(PodArray other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~PodArray() { std::free(data_); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    const T* data() const { return data_; }
    T* data() { return data_; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& operator[](std::size_t i) { return data_[i]; }
    T& back() { return data_[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == capacity_)
            reallocate(grown(size_ + 1));
        data_[size_++] = value;
    }
    void append(const T* values, std::size_t count) {
        if (count == 0)
            return;
        if (size_ + count > capacity_)
            reallocate(grown(size_ + count));
        std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    // The values put before position at, the later ones moved up.
    void insert(std::size_t at, const T* values, std::size_t count) {
        if (count == 0)
            return;
        if (size_ + count > capacity_)
            reallocate(grown(size_ + count));
        std::memmove(data_ + at + count, data_ + at, (size_ - at) * sizeof(T));
        std::memcpy(data_ + at, values, count * sizeof(T));
        size_ += count;
    }
    // The values from position at on, count of them, removed; the later ones moved down.
    void erase(std::size_t at, std::size_t count) {
        // An empty array has no storage to move within.
        if (count == 0)
            return;
        std::memmove(data_ + at, data_ + at + count, (size_ - at - count) * sizeof(T));
        size_ -= count;
    }
    void shrinkToFit() {
        if (size_ < capacity_)
            reallocate(size_);
    }

private:
    std::size_t grown(std::size_t needed) const {
        const std::size_t doubled = capacity_ * 2;
        const std::size_t least = 4096 / sizeof(T) + 1;
        return std::max({needed, doubled, least});
    }
    void reallocate(std::size_t capacity) {
        if (capacity == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return;
        }
        void* moved = std::realloc(data_, capacity * sizeof(T));
        if (!moved)
            throw std::bad_alloc();
        data_ = static_cast<T*>(moved);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace tavelon::odbc
