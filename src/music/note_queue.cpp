#include "music/note_queue.h"

// The producer writes a slot and then publishes it with a release store of its word; the
// consumer acquires that word before reading the slot, and publishes the slot's release the
// same way. Each word has one writer, so neither side ever needs a read-modify-write.
// The producer's store and the consumer's load of the producer word are sequentially
// consistent: the sound output relies on that when it stops on an empty queue while the player
// may be pushing and then testing whether the output runs.

int NoteQueue::used(std::uint32_t producedWord, std::uint32_t consumedWord) {
    const std::uint32_t distance =
        (positionOf(producedWord) + positionModulus - positionOf(consumedWord)) % positionModulus;
    return static_cast<int>(distance);
}

std::uint16_t NoteQueue::tonesBetween(std::uint32_t producedWord, std::uint32_t consumedWord) {
    return static_cast<std::uint16_t>((tonesOf(producedWord) - tonesOf(consumedWord)) & 0xFFFFu);
}

bool NoteQueue::tryPush(const NoteEntry& entry) {
    const std::uint32_t mine = produced_.load(std::memory_order_relaxed);
    const std::uint32_t theirs = consumed_.load(std::memory_order_acquire);
    if (used(mine, theirs) >= capacity) return false;
    const std::uint32_t position = positionOf(mine);
    entries_[position % capacity] = entry;
    const std::uint32_t tones = tonesOf(mine) + (entry.kind == EntryKind::Tone ? 1u : 0u);
    produced_.store(pack((position + 1) % positionModulus, tones), std::memory_order_seq_cst);
    return true;
}

std::optional<NoteQueue::Taken> NoteQueue::pop() {
    const std::uint32_t mine = consumed_.load(std::memory_order_relaxed);
    const std::uint32_t theirs = produced_.load(std::memory_order_seq_cst);
    if (used(theirs, mine) == 0) return std::nullopt;
    const std::uint32_t position = positionOf(mine);
    const Taken taken{entries_[position % capacity], tonesBetween(theirs, mine)};
    const std::uint32_t tones = tonesOf(mine) + (taken.entry.kind == EntryKind::Tone ? 1u : 0u);
    consumed_.store(pack((position + 1) % positionModulus, tones), std::memory_order_release);
    return taken;
}

std::uint16_t NoteQueue::toneCount() const {
    // Consumed first: whatever the producer adds meanwhile only makes the count newer, never
    // lets it fall below zero.
    const std::uint32_t consumedWord = consumed_.load(std::memory_order_acquire);
    const std::uint32_t producedWord = produced_.load(std::memory_order_acquire);
    return tonesBetween(producedWord, consumedWord);
}

int NoteQueue::size() const {
    const std::uint32_t consumedWord = consumed_.load(std::memory_order_acquire);
    const std::uint32_t producedWord = produced_.load(std::memory_order_acquire);
    return used(producedWord, consumedWord);
}

void NoteQueue::clear() {
    consumed_.store(produced_.load(std::memory_order_acquire), std::memory_order_release);
}
