#pragma once
// The background queue of notes: a fixed ring shared by the program thread (producer) and the
// sound output (consumer). An entry and the tone count change together, in one atomic store.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

enum class EntryKind : std::uint8_t { Tone = 0, Gap = 1 };

struct NoteEntry {
    EntryKind kind = EntryKind::Tone;
    std::uint16_t ticks = 0;
    std::uint16_t frequency = 0;  // 0: a rest (silent); always 0 for a gap
    friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

class NoteQueue {
public:
    static constexpr int capacity = 38;  // a 192-byte ring of 5-byte entries, accepting at <= 187 used

    // Producer side. False when the queue is full.
    bool tryPush(const NoteEntry& entry);
    // Consumer side: the next entry and the tone count just before it was taken out.
    struct Taken {
        NoteEntry entry;
        std::uint16_t toneCountBefore;
    };
    std::optional<Taken> pop();

    std::uint16_t toneCount() const;
    int size() const;
    bool full() const { return size() >= capacity; }
    // Only while the consumer is stopped.
    void clear();

private:
    // Each side owns one word: its ring position in the low half, its running total of tone
    // entries (modulo 2^16) in the high half. Positions count modulo twice the capacity, so
    // that a full ring (positions 38 apart) and an empty one (equal positions) differ.
    static constexpr std::uint32_t positionModulus = 2 * capacity;
    static std::uint32_t positionOf(std::uint32_t word) { return word & 0xFFFFu; }
    static std::uint32_t tonesOf(std::uint32_t word) { return word >> 16; }
    static std::uint32_t pack(std::uint32_t position, std::uint32_t tones) {
        return ((tones & 0xFFFFu) << 16) | position;
    }
    static int used(std::uint32_t producedWord, std::uint32_t consumedWord);
    static std::uint16_t tonesBetween(std::uint32_t producedWord, std::uint32_t consumedWord);

    std::array<NoteEntry, capacity> entries_{};
    alignas(64) std::atomic<std::uint32_t> produced_{0};
    alignas(64) std::atomic<std::uint32_t> consumed_{0};
};
