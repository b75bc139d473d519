// level_run.cpp -- recording a level's run and reading and writing its header.
//
// Depends on the play reader, the plain-file reader, the log, the engine's
// difficulty and the helps.
#include "game/level_run.h"

#include <charconv>
#include <cstdio>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/platform/system.h"
#include "game/assist.h"
#include "game/front_end.h"

// Carries a run between three forms: live input, a LevelPlay and its header notes. When recording,
// runHeaderNow snapshots the current settings, begin stores that header and empties the play, add
// appends one step at a time, and play joins the stretches with the notes from runHeaderNotes.
// When replaying, readRunHeader turns the notes back into a RunHeader and startRunPlay starts the
// level from it. The writer and the reader spell out the same keys separately, so a changed line
// must change in both, and runFormatVersion tells the layouts apart.
RunRecorder levelRun;

namespace {

constexpr uint64_t maxLevelFileBytes = 4 << 20;
// Indexed by the difficulty number; both the writer and the reader rely on this order.
const char* const difficultyWords[] = {"easy", "normal", "hard", "ultimate"};

bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f'; }

std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && isSpace(line[p])) p++;
        const size_t start = p;
        while (p < line.size() && !isSpace(line[p])) p++;
        // Trailing blanks end the loop with p equal to start, so no empty word is added and a
        // blank line gives an empty list.
        if (p > start) words.push_back(line.substr(start, p - start));
    }
    return words;
}

// The line after its first `count` words and the blanks after them.
std::string restAfterWords(const std::string& line, size_t count)
{
    // Works on the raw line rather than on split words, so blanks inside the rest survive: six
    // words skipped from "best time 674 score 210 date 2026-12-16 16:20" leave "2026-12-16 16:20".
    size_t p = 0;
    for (size_t i = 0; i < count; i++) {
        while (p < line.size() && isSpace(line[p])) p++;
        while (p < line.size() && !isSpace(line[p])) p++;
    }
    while (p < line.size() && isSpace(line[p])) p++;
    return line.substr(p);
}

template <typename Number>
bool readNumber(const std::string& word, Number& value, int base = 10)
{
    // The whole word must be a number in range: "12x" stops at the x and fails, though value
    // already holds 12 by then. from_chars also takes no leading blank, "+" or "0x".
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return error == std::errc() && end == word.data() + word.size();
}

bool readSwitch(const std::string& word, int32_t& value)
{
    if (word != "on" && word != "off") return false;
    value = word == "on" ? 1 : 0;
    return true;
}

const char* onOffWord(int32_t value) { return value != 0 ? "on" : "off"; }

// "key value key value ..." after the line's first word, each key in its
// place; false when a key is missing or out of place.
bool pairsInOrder(const std::vector<std::string>& words, const std::vector<std::string>& keys)
{
    // The exact count lets callers index the values without checking: three keys need seven words,
    // with keys at 1, 3 and 5 and values at 2, 4 and 6.
    if (words.size() != 1 + 2 * keys.size()) return false;
    for (size_t i = 0; i < keys.size(); i++) {
        if (words[1 + 2 * i] != keys[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> runHeaderNotes(const RunHeader& header)
{
    char checksum[24];
    // Padded to 16 digits because readRunHeader refuses a checksum word of any other length.
    std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(header.levelChecksum));
    // A number outside the table is written as normal, which keeps the index below in bounds.
    const int32_t difficulty = header.difficulty >= 0 && header.difficulty <= 3 ? header.difficulty : 1;
    std::vector<std::string> notes = {
        "vokri run " + std::to_string(runFormatVersion),
        "level " + std::to_string(header.level) + " checksum " + checksum,
        "version " + (header.version.empty() ? std::string("unknown") : header.version),
        std::string("difficulty ") + difficultyWords[difficulty],
        "assist gamespeed " + std::to_string(header.gameSpeed) + " invulnerability " +
            onOffWord(header.invulnerable) + " unlimitedlives " + onOffWord(header.unlimitedLives),
        "start lives " + std::to_string(header.start.lives) + " score " + std::to_string(header.start.score) +
            " lifesteps " + std::to_string(header.start.lifeSteps),
    };
    // The reader refuses a time below 1, so a run without one must leave the line out.
    if (header.time > 0) {
        notes.push_back("best time " + std::to_string(header.time) + " score " + std::to_string(header.score) +
                        " date " + (header.date.empty() ? std::string("unknown") : header.date));
    }
    return notes;
}

// The header is reset first, so None leaves the defaults, while Bad leaves whatever was read
// before the failure. After the first note the lines may come in any order, and a repeated line
// overwrites the earlier one.
RunHeaderRead readRunHeader(const std::vector<std::string>& notes, RunHeader& header, std::string& error)
{
    header = RunHeader{};
    if (notes.empty()) return RunHeaderRead::None;
    const std::vector<std::string> first = wordsOf(notes[0]);
    if (first.size() != 3 || first[0] != "vokri" || first[1] != "run") return RunHeaderRead::None;
    int32_t version = 0;
    if (!readNumber(first[2], version)) {
        error = "the run header's version \"" + first[2] + "\" is not a number";
        return RunHeaderRead::Bad;
    }
    if (version != runFormatVersion) {
        error = "a run of header version " + first[2] + "; this game reads version " +
                std::to_string(runFormatVersion);
        return RunHeaderRead::Bad;
    }
    // Only these three lines are required; without the version, difficulty or best line the
    // defaults stand.
    bool level = false, assistLine = false, start = false;
    for (size_t i = 1; i < notes.size(); i++) {
        const std::vector<std::string> words = wordsOf(notes[i]);
        if (words.empty()) continue;
        auto bad = [&](const std::string& what) {
            error = "the run header's line \"" + notes[i] + "\": " + what;
            return RunHeaderRead::Bad;
        };
        const std::string& key = words[0];
        if (key == "level") {
            // The word count is tested first, since the later tests index up to words[3].
            if (words.size() != 4 || words[2] != "checksum" || !readNumber(words[1], header.level) ||
                header.level < 1 || words[3].size() != 16 || !readNumber(words[3], header.levelChecksum, 16)) {
                return bad("expected \"level N checksum HEX16\"");
            }
            level = true;
        } else if (key == "version") {
            header.version = restAfterWords(notes[i], 1);
        } else if (key == "difficulty") {
            int32_t found = -1;
            // The size test sits in the loop condition, so a line with a missing or extra word
            // leaves found at -1 and is refused.
            for (int32_t d = 0; d < 4 && words.size() == 2; d++) {
                if (words[1] == difficultyWords[d]) found = d;
            }
            if (found < 0) return bad("expected easy, normal, hard or ultimate");
            header.difficulty = found;
        } else if (key == "assist") {
            if (!pairsInOrder(words, {"gamespeed", "invulnerability", "unlimitedlives"}) ||
                !readNumber(words[2], header.gameSpeed) || header.gameSpeed < slowestGameSpeed ||
                header.gameSpeed > fullGameSpeed || !readSwitch(words[4], header.invulnerable) ||
                !readSwitch(words[6], header.unlimitedLives)) {
                return bad("expected \"assist gamespeed 50..100 invulnerability on|off unlimitedlives on|off\"");
            }
            assistLine = true;
        } else if (key == "start") {
            if (!pairsInOrder(words, {"lives", "score", "lifesteps"}) || !readNumber(words[2], header.start.lives) ||
                header.start.lives < 0 || !readNumber(words[4], header.start.score) ||
                !readNumber(words[6], header.start.lifeSteps)) {
                return bad("expected \"start lives N score N lifesteps N\"");
            }
            start = true;
        } else if (key == "best") {
            // A minimum instead of an exact count, because the date may be empty or contain
            // blanks.
            if (words.size() < 6 || words[1] != "time" || words[3] != "score" || words[5] != "date" ||
                !readNumber(words[2], header.time) || header.time < 1 || header.time > maxPlayFrames ||
                !readNumber(words[4], header.score)) {
                return bad("expected \"best time FRAMES score N date DATE\"");
            }
            header.date = restAfterWords(notes[i], 6);
        }
    }
    if (!level) error = "the run header has no \"level\" line";
    else if (!assistLine) error = "the run header has no \"assist\" line";
    else if (!start) error = "the run header has no \"start\" line";
    else return RunHeaderRead::Read;
    return RunHeaderRead::Bad;
}

uint64_t textChecksum(const std::string& text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char ch : text) {
        // char may be signed: without the cast a byte such as 0xE9 would sign-extend and flip the
        // upper 56 bits of the hash too.
        hash ^= static_cast<uint8_t>(ch);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

bool levelFileChecksum(const std::string& path, uint64_t& checksum)
{
    std::string text;
    if (!platformReadWholeFile(path, maxLevelFileBytes, text)) return false;
    checksum = textChecksum(text);
    return true;
}

RunHeader runHeaderNow(int32_t level, const std::string& mapPath, const RunStart& start)
{
    RunHeader header;
    header.level = level;
    // If the map cannot be read, the checksum keeps its default of 0.
    levelFileChecksum(mapPath, header.levelChecksum);
    header.version = titleVersion();
    header.difficulty = gameLevel;
    header.gameSpeed = assist.gameSpeed;
    header.invulnerable = assist.invulnerable;
    header.unlimitedLives = assist.unlimitedLives;
    header.start = start;
    return header;
}

PlayStretch stretchOfInput(const LevelInput& input)
{
    PlayStretch stretch;
    // One frame each; appendStretch merges equal neighbours, so a long hold stays a single
    // stretch.
    stretch.frames = 1;
    stretch.axisX = input.axisX;
    stretch.axisY = input.axisY;
    // NOTE: the rules tell a press (1) from a button held on (any other
    // value but 0: 2, or 3 when one is held and another pressed).
    stretch.jump = input.jumpButton == 1;
    stretch.held = input.jumpButton != 0 && input.jumpButton != 1;
    return stretch;
}

void RunRecorder::begin(const RunHeader& header)
{
    header_ = header;
    play_ = LevelPlay{};
    frames_ = 0;
    active_ = true;
    stopped_ = false;
}

void RunRecorder::add(const LevelInput& input)
{
    if (!active_ || stopped_) return;
    // Tested before adding, so exactly 216000 frames are accepted and the next call stops the
    // recording.
    if (frames_ >= recordingFrameLimit) {
        stopped_ = true;
        // Drops the stretches but not the header or frame count; active() stays true, so stopped()
        // is what tells this run from a usable one.
        play_ = LevelPlay{};
        logLine("Records : the run of level " + std::to_string(header_.level) + " has passed an hour (" +
                std::to_string(recordingFrameLimit) + " frames); its recording stops and it cannot be kept");
        return;
    }
    appendStretch(play_, stretchOfInput(input));
    frames_++;
}

LevelPlay RunRecorder::play() const
{
    // Notes go on a copy, so recording can continue after the call.
    LevelPlay play = play_;
    play.notes = runHeaderNotes(header_);
    return play;
}

void startRunPlay(const std::string& mapPath, const RunHeader& header)
{
    // Both helps are set before the start, so they are already in force while the level is
    // prepared. The header's difficulty, game speed and checksum are neither applied nor compared
    // here.
    assist.invulnerable = header.invulnerable;
    assist.unlimitedLives = header.unlimitedLives;
    startLevelPlay(mapPath, header.start);
}
