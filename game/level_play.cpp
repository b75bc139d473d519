// level_play.cpp -- reading, writing and starting recorded plays.
//
// Depends on the level start (prepareLevel), the game random source, the
// particle table and the atomic file writer.
#include "game/level_play.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/file_utils.h"
#include "engine/core/random.h"
#include "engine/graphics/particles.h"
#include "engine/platform/system.h"
#include "game/game_state.h"
#include "game/messages.h"

namespace {

// A play file is small text: even a play of maxPlayFrames in stretches of a
// frame would not be read whole, so anything larger is refused unread.
constexpr uint64_t maxPlayFileBytes = 64 << 20;

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The blank-separated fields of a line.
std::vector<std::string_view> splitFields(std::string_view line)
{
    // The fields are views into the caller's text, so they are good only while that text lives. "
    // 3  -1 " gives "3" and "-1".
    std::vector<std::string_view> fields;
    size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && isBlank(line[p])) p++;
        const size_t start = p;
        while (p < line.size() && !isBlank(line[p])) p++;
        // Blanks at the end of the line leave p equal to start, and no empty field may come of
        // that: parseLevelPlay reads fields[0][0].
        if (p > start) fields.push_back(line.substr(start, p - start));
    }
    return fields;
}

// The number must use up the whole field, so "0.5x" fails, and so does "+1", as from_chars takes
// no plus sign. "nan" and "inf" do parse and are turned away by the checks on the value.
bool readAxis(std::string_view field, float& value)
{
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && std::isfinite(value) && value >= -1 &&
           value <= 1;
}

// Without a precision, to_chars writes the fewest digits that read back as exactly the same float,
// so a written play gives readAxis the very stick positions it was made from.
std::string shortestNumber(float value)
{
    if (value == 0) return "0";   // also for -0
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

// "maps/12.map" gives 12. A name that is not plain digits followed by ".map", or whose number is
// zero, counts as level 1.
int32_t levelNumberOf(const std::string& mapPath)
{
    const size_t slash = mapPath.find_last_of('/');
    const std::string name = mapPath.substr(slash == std::string::npos ? 0 : slash + 1);
    // The length of the name without its last four characters. Limiting it to nine digits keeps
    // the number at 999999999 or less, which fits int32_t.
    const size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
    if (name.size() < 5 || name.compare(dot, 4, ".map") != 0 || dot > 9) return 1;
    int32_t number = 0;
    for (size_t i = 0; i < dot; i++) {
        if (name[i] < '0' || name[i] > '9') return 1;
        number = number * 10 + (name[i] - '0');
    }
    return number > 0 ? number : 1;
}

int64_t playFrameCount(const LevelPlay& play)
{
    int64_t frames = 0;
    for (const PlayStretch& stretch : play.stretches) frames += stretch.frames;
    return frames;
}

// A stretch with jump set gives button 1 on its first frame and 2 on the rest: three frames make
// 1, 2, 2. A held stretch gives 2 throughout, otherwise 0. If both flags are set, jump wins.
LevelInput stretchInput(const PlayStretch& stretch, int32_t frame)
{
    LevelInput input;
    input.axisX = stretch.axisX;
    input.axisY = stretch.axisY;
    input.jumpButton = stretch.jump ? (frame == 0 ? 1 : 2) : (stretch.held ? 2 : 0);
    return input;
}

std::vector<LevelInput> playFrames(const LevelPlay& play)
{
    std::vector<LevelInput> frames;
    frames.reserve(static_cast<size_t>(playFrameCount(play)));
    for (const PlayStretch& stretch : play.stretches) {
        for (int32_t i = 0; i < stretch.frames; i++) frames.push_back(stretchInput(stretch, i));
    }
    return frames;
}

// Merges only where stretchInput would give the same frames either way. A stretch with jump set
// always stands alone at its start, since merging would turn its first frame's 1 into a 2 or a 0.
void appendStretch(LevelPlay& play, const PlayStretch& stretch)
{
    if (stretch.frames <= 0) return;
    if (!play.stretches.empty() && !stretch.jump) {
        PlayStretch& last = play.stretches.back();
        // Held frames may follow a jump as well as a held stretch, because both end on button 2: a
        // jump of 1 frame plus 4 held frames becomes a jump of 5, still 1, 2, 2, 2, 2.
        const bool buttonGoesOn = stretch.held ? (last.jump || last.held) : (!last.jump && !last.held);
        // The sum is taken in 64 bits so that it cannot overflow before the comparison. Past the
        // limit a new stretch begins, as parseLevelPlay refuses longer ones.
        if (last.axisX == stretch.axisX && last.axisY == stretch.axisY && buttonGoesOn &&
            int64_t(last.frames) + stretch.frames <= maxStretchFrames) {
            last.frames += stretch.frames;
            return;
        }
    }
    play.stretches.push_back(stretch);
}

// On failure, play keeps the notes and stretches read before the bad line, so callers must go by
// the result. A text without any stretches is accepted.
bool parseLevelPlay(const std::string& text, LevelPlay& play, std::string& error)
{
    play = LevelPlay{};
    if (text.find('\0') != std::string::npos) {
        error = "not a text file (it holds a zero byte)";
        return false;
    }
    int64_t frames = 0;
    bool inHeader = true;
    size_t p = 0;
    for (int64_t lineNumber = 1; p < text.size(); lineNumber++) {
        size_t end = text.find('\n', p);
        // A last line without a line break ends at the end of the text; p then lands one past it,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + p, end - p);
        p = end + 1;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };

        const std::vector<std::string_view> fields = splitFields(line);
        if (fields.empty()) {
            // Blank lines ahead of the first note leave the header open; the first one after a
            // note closes it. Later # lines are skipped as plain comments.
            inHeader = inHeader && play.notes.empty();
            continue;
        }
        if (fields[0][0] == '#') {
            if (inHeader) {
                std::string_view note = line.substr(line.find('#') + 1);
                // Only one space goes, the one formatLevelPlay puts in, so a note's own
                // indentation survives being written and read again.
                if (!note.empty() && note[0] == ' ') note.remove_prefix(1);
                play.notes.emplace_back(note);
            }
            continue;
        }
        inHeader = false;
        if (fields.size() != 4) {
            return fail("expected \"frames axisX axisY jump\", found " + std::to_string(fields.size()) + " field" +
                        (fields.size() == 1 ? "" : "s"));
        }
        int64_t count = 0;
        const auto [countEnd, countError] =
            std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), count);
        if (countError != std::errc() || countEnd != fields[0].data() + fields[0].size() || count < 1 ||
            count > maxStretchFrames) {
            return fail("the frame count \"" + std::string(fields[0]) + "\" is not a whole number from 1 to " +
                        std::to_string(maxStretchFrames));
        }
        PlayStretch stretch;
        stretch.frames = static_cast<int32_t>(count);
        if (!readAxis(fields[1], stretch.axisX)) {
            return fail("the stick's x \"" + std::string(fields[1]) + "\" is not a number from -1 to 1");
        }
        if (!readAxis(fields[2], stretch.axisY)) {
            return fail("the stick's y \"" + std::string(fields[2]) + "\" is not a number from -1 to 1");
        }
        if (fields[3] != "-" && fields[3] != "j" && fields[3] != "h") {
            return fail("the jump button \"" + std::string(fields[3]) + "\" is none of \"-\", \"j\" and \"h\"");
        }
        stretch.jump = fields[3] == "j";
        stretch.held = fields[3] == "h";
        frames += count;
        // The total already includes this stretch, so a play of exactly maxPlayFrames passes.
        if (frames > maxPlayFrames) return fail("the play is longer than " + std::to_string(maxPlayFrames) + " frames");
        play.stretches.push_back(stretch);
    }
    return true;
}

bool readLevelPlay(const std::string& path, LevelPlay& play, std::string& error)
{
    play = LevelPlay{};
    // NOTE: through the plain-file opener: a pipe of that name would wait
    // for a writer forever, and a device such as /dev/zero never ends.
    std::string text;
    if (!platformReadWholeFile(path, maxPlayFileBytes, text)) {
        if (errno == EFBIG) {
            struct stat status {};
            // The size is looked up only for the message and shows as 0 if the lookup fails.
            const long long size = stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
            error = "too large for a play (" + std::to_string(size) + " bytes)";
        } else {
            error = fileErrorText(errno);
        }
        return false;
    }
    return parseLevelPlay(text, play, error);
}

std::string formatLevelPlay(const LevelPlay& play)
{
    std::string text;
    // An empty note becomes a bare "#", not an empty line, which would close the header when read
    // back.
    for (const std::string& note : play.notes) text += note.empty() ? "#\n" : "# " + note + "\n";
    for (const PlayStretch& stretch : play.stretches) {
        text += std::to_string(stretch.frames) + " " + shortestNumber(stretch.axisX) + " " +
                shortestNumber(stretch.axisY) + (stretch.jump ? " j\n" : (stretch.held ? " h\n" : " -\n"));
    }
    return text;
}

bool writeLevelPlay(const std::string& path, const LevelPlay& play, std::string& error)
{
    if (writeFileAtomically(path, formatLevelPlay(play))) return true;
    error = fileErrorText(errno);
    return false;
}

void resetForPlay(const RunStart& start)
{
    // Seeded before prepareLevel runs, so that random numbers drawn while the level starts are the
    // same for every run of a play.
    seedGameRandom(playSeed);
    const int64_t bestScore = player.bestScore;
    // This also clears startX and startY, which LOADMAP would otherwise keep from the previous
    // level when a file has no "x". Only the best score is carried across.
    player = PLAYER{};
    player.lives = start.lives;
    player.score = start.score;
    player.nextLifeAt = start.lifeSteps;
    player.bestScore = bestScore;
    for (ENEMY& enemy : enemies) enemy = ENEMY{};
    messageBox = MESSAGEBOX{};
    ZENT_CLEARPARTICLES();
}

void startLevelPlay(const std::string& mapPath, const RunStart& start)
{
    resetForPlay(start);
    // Cheats are switched off before the level is prepared, so that settings left from earlier do
    // not change how the play runs.
    cheatDebug = 0;
    cheatLevelSelect = 0;
    cheatLives = 0;
    cheatStep = 0;
    currentLevel = levelNumberOf(mapPath);
    prepareLevel(mapPath);
}
