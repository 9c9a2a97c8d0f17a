// A value that one writer at a time changes rarely and any thread reads often, without a lock:
// a sequence counter, odd while a write is under way, tells a reader that its copy may be torn,
// and the reader takes it again. The words are atomics, so a reader that overlaps a write is
// no data race, only a retry. Writers must be serialised by the caller (a mutex of its own).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform {

template <class T>
class SeqLocked {
    static_assert(std::is_trivially_copyable_v<T>, "copied word by word");
    static constexpr size_t kWords = (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);

  public:
    explicit SeqLocked(const T& value = T{}) { store(value); }

    // A consistent copy. `between` runs inside the read section, so what it reads (the host's
    // clock, say) belongs to the same moment as the copy: no write came in between.
    template <class Between>
    T load(Between between) const {
        for (;;) {
            const uint32_t before = seq_.load(std::memory_order_acquire);
            if (before & 1u) continue;  // a write is under way
            between();
            uint64_t words[kWords];
            for (size_t i = 0; i < kWords; ++i)
                words[i] = words_[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seq_.load(std::memory_order_relaxed) == before) {
                T value;
                std::memcpy(&value, words, sizeof value);
                return value;
            }
        }
    }
    T load() const {
        return load([] {});
    }

    void store(const T& value) {
        update([&value](const T&) { return value; });
    }

    // Replaces the value with make(old value), computed inside the write section: what `make`
    // reads (the host's clock) comes after every reader that got the old value had read it.
    template <class Make>
    void update(Make make) {
        const uint32_t seq = seq_.load(std::memory_order_relaxed);
        seq_.store(seq + 1, std::memory_order_relaxed);
        // A full fence, not only a release one: `make` may read the host's clock, and a read
        // that the processor let pass the store above (x86 lets a later load overtake an
        // earlier store) could be older than a reader's clock read that still saw the old
        // sequence value; machine time would then run backwards across the update.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        T old;
        uint64_t words[kWords] = {};
        for (size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_relaxed);
        std::memcpy(&old, words, sizeof old);
        const T value = make(old);
        std::memcpy(words, &value, sizeof value);
        for (size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_relaxed);
        seq_.store(seq + 2, std::memory_order_release);
    }

  private:
    std::atomic<uint32_t> seq_{0};
    std::atomic<uint64_t> words_[kWords];  // zero from the start (C++20 atomics)
};

}  // namespace platform
