#pragma once
// The player for strings of the music command language, queueing into the NoteQueue.

#include <cstdint>
#include <functional>
#include <string_view>

#include "music/sound_output.h"

struct MusicState {
    bool background = false;
    std::uint8_t tempo = 120;
    std::uint8_t octave = 4;
    std::uint8_t defaultLength = 4;
};

class MusicPlayer {
public:
    // waitForProgress sleeps until the output may have taken an entry out of a full queue.
    MusicPlayer(SoundOutput& output, std::function<void()> waitForProgress);

    void play(std::string_view music);  // "Illegal function call" on any refused command
    const MusicState& state() const { return state_; }

private:
    class StringReader;

    // One command; true when it queued a tone entry (a note or a rest).
    bool playCommand(StringReader& reader);
    void setMode(StringReader& reader);
    void playLetterNote(StringReader& reader, char letter);
    void playNumberedNote(StringReader& reader);
    void queueNote(std::uint16_t frequency, std::uint32_t units);
    void queueRest(std::uint32_t units);
    void queue(const NoteEntry& entry);
    void waitUntilDrained();

    SoundOutput& output_;
    std::function<void()> waitForProgress_;
    MusicState state_;
};
