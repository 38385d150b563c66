#include "music/music_player.h"

#include <array>
#include <string>
#include <utility>

#include "numeric/error_stop.h"
#include "numeric/file_causes.h"

namespace {

// The frequencies of the top octave, in Hz; lower octaves are these halved with rounding.
constexpr std::array<std::uint16_t, 12> topOctave = {4186, 4435, 4699, 4978, 5274, 5588,
                                                     5920, 6272, 6645, 7040, 7459, 7902};
constexpr int topOctaveNumber = 6;
constexpr int semitonesPerOctave = 12;
// N1 is octave 0's C, N84 the top octave's B.
constexpr std::uint32_t highestNumberedNote = 84;
// Semitones of the note letters A to G, counted from C.
constexpr std::array<int, 7> letterSemitones = {9, 11, 0, 2, 4, 5, 7};
// A whole note at tempo T lasts 96000 div (4 T) units of 2/3 tick.
constexpr std::uint32_t unitsPerWholeNoteAtTempoOne = 96000;
constexpr int maximumDigits = 5;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::uint16_t pitchOf(int semitone, int octave) {
    const std::uint32_t top = topOctave[static_cast<std::size_t>(semitone)];
    const int shift = topOctaveNumber - octave;
    if (shift == 0) return static_cast<std::uint16_t>(top);
    // Adding the last bit shifted out rounds to nearest, halves upwards.
    const std::uint32_t roundingBit = (top >> (shift - 1)) & 1u;
    return static_cast<std::uint16_t>((top >> shift) + roundingBit);
}

std::uint32_t unitsOfLength(std::uint32_t tempo, std::uint32_t length) {
    return unitsPerWholeNoteAtTempoOne / (tempo * length);
}

std::uint16_t ticksOfUnits(std::uint32_t units) {
    const std::uint32_t ticks = units + units / 2;
    return static_cast<std::uint16_t>(ticks > 0xFFFFu ? 0xFFFFu : ticks);
}

bool isArgument(char c) { return isDigit(c) || c == '.' || c == '#' || c == '+' || c == '-'; }

// The command that starts at `start`: its letter (two for M), and its argument.
std::string_view commandAt(std::string_view music, std::size_t start) {
    std::size_t end = start + 1;
    if (upper(music[start]) == 'M' && end < music.size()) ++end;
    while (end < music.size() && isArgument(music[end])) ++end;
    return music.substr(start, end - start);
}

// What the player takes in place of a command it refused.
std::string changeFor(std::string_view command) {
    const char letter = upper(command[0]);
    switch (letter) {
        case 'M': return "write MB, to play in the background";
        case 'T': return "give T a tempo from 32 to 255";
        case 'O': return formatted("give O an octave from 0 to %d", topOctaveNumber);
        case 'L': return "give L a length from 1 to 64";
        case 'N':
            return formatted("give N a note from 1 to %u, or 0 for a rest", unsigned{highestNumberedNote});
        default: break;
    }
    if (letter < 'A' || letter > 'G') return "use the commands MB, T, O, L, <, >, A to G and N only";
    const bool sharp = command.size() > 1 && (command[1] == '#' || command[1] == '+');
    const bool flat = command.size() > 1 && command[1] == '-';
    if ((sharp && (letter == 'B' || letter == 'E')) || (flat && (letter == 'C' || letter == 'F')))
        return formatted("there is no %c %s; write the note beside it", letter, sharp ? "sharp" : "flat");
    return "give the note a length from 1 to 64";
}

// The refused command by its place in the string, and what the player takes instead.
[[gnu::noinline]] StopCause refusalCause(std::string_view music, std::size_t start) {
    const std::string_view command = commandAt(music, start);
    return {"",
            formatted("stops at \"%.*s\" (character %zu)", static_cast<int>(command.size()), command.data(),
                      start + 1),
            changeFor(command)};
}

}  // namespace

// Reads a music string from left to right: command letters in upper case, and numbers.
class MusicPlayer::StringReader {
public:
    explicit StringReader(std::string_view text) : text_(text) {}

    void skipBlanks() {
        while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
    }
    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : upper(text_[position_]); }
    char next() { return atEnd() ? '\0' : upper(text_[position_++]); }
    bool nextIs(char c) {
        if (atEnd() || peek() != c) return false;
        ++position_;
        return true;
    }
    bool atNumber() const { return isDigit(peek()); }
    // Where the command being played starts, for the cause of its refusal.
    void markCommand() { command_ = position_; }
    // The error stop with the refused command, by its place, and what the player takes instead.
    [[noreturn]] void refuse(std::source_location where = std::source_location::current()) const;

    // A run of at most five digits within [low, high]; refused when missing or out of range.
    std::uint32_t number(std::uint32_t low, std::uint32_t high) {
        if (!atNumber()) refuse();
        std::uint32_t value = 0;
        int digits = 0;
        while (atNumber()) {
            if (++digits > maximumDigits) refuse();
            value = value * 10 + static_cast<std::uint32_t>(next() - '0');
        }
        if (value < low || value > high) refuse();
        return value;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t command_ = 0;
};

void MusicPlayer::StringReader::refuse(std::source_location where) const {
    stopWithError(errors::illegalFunctionCall, refusalCause(text_, command_), where);
}

MusicPlayer::MusicPlayer(SoundOutput& output, std::function<void()> waitForProgress)
    : output_(output), waitForProgress_(std::move(waitForProgress)) {}

void MusicPlayer::play(std::string_view music) {
    StringReader reader(music);
    bool queuedTone = false;
    for (reader.skipBlanks(); !reader.atEnd(); reader.skipBlanks()) {
        reader.markCommand();
        if (playCommand(reader)) queuedTone = true;
    }
    if (queuedTone) output_.start();
    if (!state_.background) waitUntilDrained();
}

bool MusicPlayer::playCommand(StringReader& reader) {
    const char command = reader.next();
    switch (command) {
        case 'M': setMode(reader); return false;
        case 'T': state_.tempo = static_cast<std::uint8_t>(reader.number(32, 255)); return false;
        case 'O': state_.octave = static_cast<std::uint8_t>(reader.number(0, 6)); return false;
        case 'L': state_.defaultLength = static_cast<std::uint8_t>(reader.number(1, 64)); return false;
        case '<':
            if (state_.octave > 0) --state_.octave;
            return false;
        case '>':
            if (state_.octave < topOctaveNumber) ++state_.octave;
            return false;
        case 'N': playNumberedNote(reader); return true;
        default: break;
    }
    if (command < 'A' || command > 'G') reader.refuse();
    playLetterNote(reader, command);
    return true;
}

// Background and foreground are the modes the tune needs; the articulations are not provided
// and are refused rather than ignored.
void MusicPlayer::setMode(StringReader& reader) {
    if (reader.nextIs('B')) {
        state_.background = true;
    } else if (reader.nextIs('F')) {
        state_.background = false;
    } else {
        reader.refuse();
    }
}

void MusicPlayer::playLetterNote(StringReader& reader, char letter) {
    int semitone = letterSemitones[static_cast<std::size_t>(letter - 'A')];
    if (reader.nextIs('#') || reader.nextIs('+')) {
        ++semitone;
    } else if (reader.nextIs('-')) {
        --semitone;
    }
    // Sharps and flats stay within the octave: B sharp, C flat, E sharp and F flat do not exist.
    if (semitone < 0 || semitone >= semitonesPerOctave) reader.refuse();
    if (letter == 'E' && semitone == 5) reader.refuse();
    if (letter == 'F' && semitone == 4) reader.refuse();

    const std::uint32_t length = reader.atNumber() ? reader.number(1, 64) : state_.defaultLength;
    std::uint32_t units = unitsOfLength(state_.tempo, length);
    for (std::uint32_t addition = units; reader.nextIs('.');) {
        addition /= 2;
        units += addition;
    }
    queueNote(pitchOf(semitone, state_.octave), units);
}

void MusicPlayer::playNumberedNote(StringReader& reader) {
    const std::uint32_t note = reader.number(0, highestNumberedNote);
    const std::uint32_t units = unitsOfLength(state_.tempo, state_.defaultLength);
    if (note == 0) {
        queueRest(units);
        return;
    }
    const int semitone = static_cast<int>((note - 1) % semitonesPerOctave);
    const int octave = static_cast<int>((note - 1) / semitonesPerOctave);
    queueNote(pitchOf(semitone, octave), units);
}

// Normal articulation: the tone holds 7/8 of the length, a silent gap the rest.
void MusicPlayer::queueNote(std::uint16_t frequency, std::uint32_t units) {
    std::uint32_t toneUnits = 7 * units / 8;
    if (toneUnits == 0) toneUnits = 1;
    const std::uint32_t gapUnits = units / 8;
    queue(NoteEntry{EntryKind::Tone, ticksOfUnits(toneUnits), frequency});
    if (gapUnits > 0) queue(NoteEntry{EntryKind::Gap, ticksOfUnits(gapUnits), 0});
}

void MusicPlayer::queueRest(std::uint32_t units) {
    queue(NoteEntry{EntryKind::Tone, ticksOfUnits(units), 0});
}

// A full queue is no failure: the output is started and the player sleeps until it has taken
// an entry out, then places the same entry again.
void MusicPlayer::queue(const NoteEntry& entry) {
    while (!output_.queue().tryPush(entry)) {
        output_.start();
        waitForProgress_();
    }
}

void MusicPlayer::waitUntilDrained() {
    while (output_.queue().size() > 0 && output_.running()) waitForProgress_();
}
