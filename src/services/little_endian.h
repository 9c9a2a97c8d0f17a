// A number kept as its little-endian bytes, with no alignment of its own: the fields of a
// record whose layout is a file format sit at odd offsets, where a plain uint16_t could not be
// referred to safely. It reads and assigns like the number.
#pragma once

#include <cstddef>
#include <cstdint>

template <typename T>
class LittleEndian {
  public:
    LittleEndian() = default;
    constexpr LittleEndian(T value) { store(value); }  // NOLINT: reads like the number
    LittleEndian& operator=(T value) {
        store(value);
        return *this;
    }
    constexpr operator T() const {  // NOLINT: reads like the number
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T(bytes_[i]) << (8 * i));
        return value;
    }

  private:
    constexpr void store(T value) {
        for (size_t i = 0; i < sizeof(T); ++i) bytes_[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    uint8_t bytes_[sizeof(T)];
};

using le16 = LittleEndian<uint16_t>;
using le32 = LittleEndian<uint32_t>;

static_assert(sizeof(le16) == 2 && alignof(le16) == 1);
static_assert(sizeof(le32) == 4 && alignof(le32) == 1);
