// solve.cpp -- vokri-level solve: a best-first search over the game's level
// frame update for a play that reaches the exit door, then the play made
// shorter, replayed from a fresh start and written.
//
// Depends on the level start and frame update, the map, the snapshots of the
// level's changeable state and the play writer.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <queue>
#include <sstream>
#include <unordered_set>

#include "engine/core/numbers.h"
#include "game/game_state.h"
#include "game/level_map.h"
#include "game/pickups.h"
#include "level_snapshot.h"
#include "level_solver.h"
#include "level_steps.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool holds(const std::string& text, char letter) { return text.find(letter) != std::string::npos; }

int32_t lettersCollected(const PLAYER& ball) { return static_cast<int32_t>(ball.collected.size()); }

// Cells to go from every cell of the map to the nearest thing the ball
// needs next, over cells that are not solid: a step sideways or down costs
// 1, a step up 3 (a jump) or 1 on a ladder. The world wraps: a ball that
// falls out of the map's last row falls through the empty rows below it and
// comes back in at the top of the same column, and the first and the last
// of the 1000 columns are neighbours.
class GoalDistances {
public:
    static constexpr int32_t unreachable = INT32_MAX / 2;
    // How the shortest way to a goal leaves the map, if it does.
    enum : uint8_t { throughBottom = 1, throughSide = 2 };

    void build(const PLAYER& ball)
    {
        columns = std::clamp(mapWidth, 1, mapSize);
        rows = std::clamp(mapHeight, 1, mapSize);
        const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
        distance.assign(cells, unreachable);
        wraps.assign(cells, 0);
        goalCount = 0;
        const bool keyTaken = holds(ball.collected, 'K');
        using Entry = std::pair<int32_t, int32_t>;   // distance, cell
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> pending;
        for (int32_t column = 1; column <= columns; column++) {
            for (int32_t row = 1; row <= rows; row++) {
                const TILE& cell = levelMap[column][row];
                bool goal;
                if (keyTaken) {
                    goal = cell.symbol == 'k';
                } else {
                    goal = cell.item && (cell.symbol == 'K' || (colourOrbLetters.find(cell.symbol) !=
                                                                    std::string_view::npos &&
                                                                !holds(ball.collected, cell.symbol)));
                }
                if (!goal) continue;
                distance[index(column, row)] = 0;
                pending.push({0, static_cast<int32_t>(index(column, row))});
                goalCount++;
            }
        }
        // The fall from below the last row round to the first: the empty rows of the world.
        const int32_t fallRound = mapSize - rows + 1;
        while (!pending.empty()) {
            const auto [d, at] = pending.top();
            pending.pop();
            if (distance[static_cast<size_t>(at)] != d) continue;
            const int32_t column = at / rows + 1, row = at % rows + 1;
            const uint8_t wrapsHere = wraps[static_cast<size_t>(at)];
            // The cell the ball comes from, and what the move into this cell costs it.
            auto relax = [&](int32_t fromColumn, int32_t fromRow, int32_t cost, uint8_t edge) {
                if (fromColumn < 1 || fromColumn > columns || fromRow < 1 || fromRow > rows) return;
                if (levelMap[fromColumn][fromRow].solid) return;
                const size_t from = index(fromColumn, fromRow);
                if (distance[from] <= d + cost) return;
                distance[from] = d + cost;
                wraps[from] = static_cast<uint8_t>(wrapsHere | edge);
                pending.push({d + cost, static_cast<int32_t>(from)});
            };
            const bool ladder = levelMap[column][row].ladder != 0;
            const bool round = columns == mapSize;
            relax(column == 1 && round ? columns : column - 1, row, 1, column == 1 ? throughSide : 0);
            relax(column == columns && round ? 1 : column + 1, row, 1, column == columns ? throughSide : 0);
            if (row > 1) {
                relax(column, row - 1, 1, 0);   // falling from above
            } else {
                relax(column, rows, fallRound, throughBottom);
            }
            relax(column, row + 1, ladder || levelMap[column][row + 1 <= rows ? row + 1 : row].ladder ? 1 : 3, 0);
        }
    }

    int32_t at(double x, double y) const
    {
        const int32_t column = mapCellIndex(x), row = mapCellIndex(y);
        if (column > columns) return unreachable;
        // Below the map the ball falls on round to its first row.
        if (row > rows) return std::min(unreachable, distance[index(column, 1)] + mapSize - row + 1);
        return distance[index(column, row)];
    }
    // Whether the shortest way from (x, y) leaves the map (throughBottom, throughSide).
    uint8_t wrapsAt(double x, double y) const
    {
        const int32_t column = mapCellIndex(x), row = mapCellIndex(y);
        if (column > columns) return 0;
        if (row > rows) return static_cast<uint8_t>(wraps[index(column, 1)] | throughBottom);
        return wraps[index(column, row)];
    }
    int32_t goals() const { return goalCount; }

private:
    int32_t columns = 1, rows = 1, goalCount = 0;
    std::vector<int32_t> distance;
    std::vector<uint8_t> wraps;

    size_t index(int32_t column, int32_t row) const
    {
        return static_cast<size_t>(column - 1) * static_cast<size_t>(rows) + static_cast<size_t>(row - 1);
    }
};

struct SearchNode {
    int32_t parent = -1;
    int8_t action = 0;
    int16_t frames = 0;
    int32_t depth = 0;
};

struct OpenEntry {
    double priority;
    int32_t node;
    bool operator>(const OpenEntry& other) const
    {
        return priority != other.priority ? priority > other.priority : node > other.node;
    }
};

// The best state the search reached, for the report when it fails.
struct Farthest {
    int32_t letters = -1;
    int32_t distance = GoalDistances::unreachable;
    int32_t column = 0, row = 0;
    std::string collected;
    int32_t node = 0;
    uint8_t wraps = 0;   // how the shortest way from there leaves the map
};

class Search {
public:
    Search(const SolveOptions& options, SolveResult& result) : options(options), result(result) {}

    // From the state loaded now; true when a way to the door was found, its
    // steps in `steps`.
    bool run(std::vector<PlayStretch>& steps)
    {
        const Clock::time_point start = Clock::now();
        state.attach();
        startLives = player.lives;
        nodes.push_back({});
        snapshots.push_back(std::make_unique<LevelSnapshot>(state.capture(nullptr)));
        root = *snapshots[0];
        visited.insert(stateKey());
        open.push({priority(0), 0});
        liveSnapshots = 1;
        const size_t bytesPerState = state.snapshotBytes() + 256;

        while (!open.empty()) {
            if ((result.statesExplored & 255) == 0 && secondsSince(start) > options.seconds) {
                result.failure = "time out after " + seconds(options.seconds) + " s";
                return false;
            }
            if ((result.statesExplored & 255) == 0 && options.progress) *options.progress = result.statesExplored;
            if (options.cancel && options.cancel->load()) {
                result.failure = "cancelled";
                return false;
            }
            if (options.maxStates > 0 && result.statesExplored >= options.maxStates) {
                result.failure = "stopped after the " + std::to_string(options.maxStates) + " states allowed";
                return false;
            }
            if (liveSnapshots * bytesPerState > options.memoryBytes) {
                result.failure = "the " + std::to_string(liveSnapshots) + " states waiting to be tried filled the " +
                                 std::to_string(options.memoryBytes >> 20) + " MB allowed";
                return false;
            }
            const int32_t current = open.top().node;
            open.pop();
            result.statesExplored++;
            std::unique_ptr<LevelSnapshot> from = std::move(snapshots[static_cast<size_t>(current)]);
            liveSnapshots--;
            for (int32_t action = 0; action < actionCount; action++) {
                state.restore(*from);
                const PlayStretch stretch = actionStretch(action, options.stepFrames);
                int32_t frames = 0;
                bool hurt = false;
                for (; frames < stretch.frames; frames++) {
                    const double speedBefore = std::fabs(player.vx);
                    const int32_t rollBefore = player.roll;
                    updateLevelFrame(stretchInput(stretch, frames));
                    if (exitReached) break;
                    if (player.state < 0 || gameOver || player.lives < startLives ||
                        (!options.spin && startsSpin(stretch, speedBefore, rollBefore))) {
                        hurt = true;
                        break;
                    }
                }
                result.framesSimulated += std::min(frames + 1, stretch.frames);
                if (exitReached) {
                    steps = stepsTo(current);
                    steps.push_back(actionStretch(action, frames + 1));
                    return true;
                }
                if (hurt || !visited.insert(stateKey()).second) continue;
                const int32_t node = static_cast<int32_t>(nodes.size());
                nodes.push_back({current, static_cast<int8_t>(action), static_cast<int16_t>(stretch.frames),
                                 nodes[static_cast<size_t>(current)].depth + 1});
                snapshots.push_back(std::make_unique<LevelSnapshot>(state.capture(from.get())));
                liveSnapshots++;
                result.statesKept++;
                open.push({priority(node), node});
            }
        }
        result.failure = "every state the ball can reach without being hit was tried (" +
                         std::to_string(result.statesKept + 1) + " states)";
        return false;
    }

    const LevelSnapshot& start() const { return root; }
    LevelState& level() { return state; }
    const Farthest& farthest() const { return best; }
    std::vector<PlayStretch> stepsToFarthest() const { return stepsTo(best.node); }

    static std::string seconds(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", value);
        return text;
    }

private:
    const SolveOptions& options;
    SolveResult& result;
    LevelState state;
    LevelSnapshot root;
    int32_t startLives = 0;
    std::vector<SearchNode> nodes;
    std::vector<std::unique_ptr<LevelSnapshot>> snapshots;
    size_t liveSnapshots = 0;
    std::unordered_set<uint64_t> visited;
    std::priority_queue<OpenEntry, std::vector<OpenEntry>, std::greater<OpenEntry>> open;
    std::map<std::string, GoalDistances> distances;   // by the letters collected
    Farthest best;

    // The priority of the state loaded now (lower is tried first).
    double priority(int32_t node)
    {
        auto [entry, added] = distances.try_emplace(player.collected);
        if (added) entry->second.build(player);
        const GoalDistances& goals = entry->second;
        const int32_t distance = goals.goals() > 0 ? goals.at(player.x, player.y) : 0;
        const int32_t letters = lettersCollected(player);
        if (letters > best.letters || (letters == best.letters && distance < best.distance)) {
            best = {letters, distance, ballColumn(player.x), ballRow(player.y), player.collected, node,
                    goals.goals() > 0 ? goals.wrapsAt(player.x, player.y) : uint8_t(0)};
        }
        const double depth = nodes[static_cast<size_t>(node)].depth;
        return -1e9 * letters + depth + 2.0 * std::min(distance, 1000000);
    }

    std::vector<PlayStretch> stepsTo(int32_t node) const
    {
        std::vector<PlayStretch> steps;
        for (int32_t at = node; at > 0; at = nodes[static_cast<size_t>(at)].parent) {
            steps.push_back(actionStretch(nodes[static_cast<size_t>(at)].action, nodes[static_cast<size_t>(at)].frames));
        }
        std::reverse(steps.begin(), steps.end());
        return steps;
    }
};

// Runs steps from the search's starting state; the frame of the door, or -1.
int64_t tryFromStart(LevelState& level, const LevelSnapshot& start, const std::vector<PlayStretch>& steps)
{
    level.restore(start);
    for (const PlayStretch& stretch : steps) {
        for (int32_t i = 0; i < stretch.frames; i++) {
            updateLevelFrame(stretchInput(stretch, i));
            if (exitReached) return levelFrames;
            if (gameOver) return -1;
        }
    }
    return -1;
}

// Makes the steps shorter while they still reach the door: whole stretches
// left out, then stretches cut short, each change kept only when a run from
// the start still reaches the door.
void shorten(LevelState& level, const LevelSnapshot& start, std::vector<PlayStretch>& steps, double seconds)
{
    const Clock::time_point began = Clock::now();
    auto stillReaches = [&](const std::vector<PlayStretch>& candidate) {
        return tryFromStart(level, start, candidate) >= 0;
    };
    for (size_t i = steps.size(); i-- > 0 && secondsSince(began) < seconds;) {
        std::vector<PlayStretch> candidate = steps;
        candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(i));
        if (stillReaches(candidate)) steps = std::move(candidate);
    }
    // A stick pushed sideways and up or down reads more simply as sideways
    // alone, where the play allows it.
    for (size_t i = 0; i < steps.size() && secondsSince(began) < seconds; i++) {
        if (steps[i].axisX == 0 || steps[i].axisY == 0) continue;
        std::vector<PlayStretch> candidate = steps;
        candidate[i].axisY = 0;
        if (stillReaches(candidate)) steps = std::move(candidate);
    }
    for (size_t i = 0; i < steps.size() && secondsSince(began) < seconds; i++) {
        for (int32_t cut = steps[i].frames / 2; cut >= 1 && steps[i].frames > 1; cut /= 2) {
            std::vector<PlayStretch> candidate = steps;
            candidate[i].frames -= std::min(cut, candidate[i].frames - 1);
            if (stillReaches(candidate)) steps = std::move(candidate);
        }
    }
}

LevelPlay joinedPlay(const LevelPlay& from, const std::vector<PlayStretch>& steps)
{
    LevelPlay play;
    play.stretches = from.stretches;
    for (const PlayStretch& stretch : steps) appendStretch(play, stretch);
    return play;
}

}  // namespace

SolveResult solveLevel(const std::string& mapPath, const SolveOptions& options)
{
    const Clock::time_point start = Clock::now();
    SolveResult result;
    startLevelPlay(mapPath);
    for (const PlayStretch& stretch : options.from.stretches) {
        for (int32_t i = 0; i < stretch.frames && !exitReached && !gameOver; i++) {
            updateLevelFrame(stretchInput(stretch, i));
        }
    }
    if (gameOver) {
        result.failure = "the play to start from ends in a game over at frame " + std::to_string(levelFrames);
        return result;
    }
    std::vector<PlayStretch> steps;
    if (!exitReached) {
        // Without a door, or a key when none is taken yet, no search can succeed.
        bool door = false, key = holds(player.collected, 'K');
        for (int32_t column = 1; column <= std::clamp(mapWidth, 1, mapSize); column++) {
            for (int32_t row = 1; row <= std::clamp(mapHeight, 1, mapSize); row++) {
                door = door || levelMap[column][row].symbol == 'k';
                key = key || (levelMap[column][row].symbol == 'K' && levelMap[column][row].item);
            }
        }
        if (!door || !key) {
            result.failure = !door ? "the level has no exit door \"k\"" : "the level has no key \"K\" to take";
            result.seconds = secondsSince(start);
            return result;
        }
        Search search(options, result);
        const bool found = search.run(steps);
        result.searchSeconds = secondsSince(start);
        if (!found) {
            const Farthest& best = search.farthest();
            std::ostringstream why;
            why << result.failure << "; " << result.statesExplored << " states explored, " << result.framesSimulated
                << " frames simulated; the farthest state: letters collected "
                << (best.collected.empty() ? "none" : best.collected) << ", ball at column " << best.column << " row "
                << best.row;
            if (best.distance < GoalDistances::unreachable) {
                why << ", " << best.distance << " cells from "
                    << (holds(best.collected, 'K') ? "the exit door" : "the nearest orb or key");
                if (best.wraps != 0) {
                    why << "; the way there leaves the map through its "
                        << (best.wraps & GoalDistances::throughBottom
                                ? (best.wraps & GoalDistances::throughSide ? "bottom and side edges" : "bottom edge")
                                : "side edge")
                        << " and comes back in where the world wraps";
                }
            } else {
                why << ", with no free way to " << (holds(best.collected, 'K') ? "an exit door" : "an orb or the key");
            }
            result.failure = why.str();
            result.farthestPlay = joinedPlay(options.from, search.stepsToFarthest());
            result.seconds = secondsSince(start);
            return result;
        }
        int64_t frames = 0;
        for (const PlayStretch& stretch : steps) frames += stretch.frames;
        result.framesBeforeShortening = playFrameCount(options.from) + frames;
        shorten(search.level(), search.start(), steps, std::max(2.0, options.seconds / 10));
        // A shorter start reaches the door sooner: the frames after it go.
        int64_t keep = tryFromStart(search.level(), search.start(), steps) - search.start().levelFrames;
        for (size_t i = 0; i < steps.size(); i++) {
            if (keep <= 0) {
                steps.resize(i);
                break;
            }
            steps[i].frames = static_cast<int32_t>(std::min<int64_t>(steps[i].frames, keep));
            keep -= steps[i].frames;
        }
    }
    // The proof: the whole play from a fresh start of the level.
    result.play = joinedPlay(options.from, steps);
    result.replay = replayPlay(mapPath, result.play);
    if (!result.replay.doorReached) {
        result.failure = "the play found does not reach the door when replayed from the start (" +
                         describeReplay(result.replay) + ")";
    }
    result.found = result.replay.doorReached;
    if (result.framesBeforeShortening == 0) result.framesBeforeShortening = result.replay.frames;
    result.seconds = secondsSince(start);
    return result;
}

namespace {

// The longest search time asked for that is kept (eleven and a half days).
constexpr double maxSolveSeconds = 1e6;

}  // namespace

int runSolve(const ToolArguments& arguments, std::ostream& out, std::ostream& err)
{
    const char* const usage = "usage: vokri-level solve FILE [-o PLAY] [--seconds N] [--from PLAY]\n";
    std::string mapPath, outputPath, fromPath;
    SolveOptions options;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if ((argument == "-o" || argument == "--output") && hasValue) {
            outputPath = arguments[++i];
        } else if (argument == "--from" && hasValue) {
            fromPath = arguments[++i];
        } else if (argument == "--seconds" && hasValue) {
            const std::string& value = arguments[++i];
            char* end = nullptr;
            options.seconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != 0 || !(options.seconds > 0)) {
                err << "vokri-level solve: --seconds needs a number of seconds above 0, not \"" << value << "\"\n";
                return exitUsage;
            }
            // Any longer search is as good as unbounded; the clock's sums
            // stay exact up to here.
            options.seconds = std::min(options.seconds, maxSolveSeconds);
        } else if (argument.empty() || argument[0] == '-' || !mapPath.empty()) {
            err << usage;
            return exitUsage;
        } else {
            mapPath = argument;
        }
    }
    if (mapPath.empty()) {
        err << usage;
        return exitUsage;
    }
    if (!levelReadableForTool(mapPath, err)) return exitUsage;
    std::string error;
    if (!fromPath.empty() && !readPlayForTool(fromPath, options.from, err)) return exitUsage;

    const SolveResult result = solveLevel(mapPath, options);
    // Without -o the play itself goes to standard output and the report to
    // standard error.
    std::ostream& report = outputPath.empty() ? err : out;
    if (!result.found) {
        report << mapPath << ": no play found: " << result.failure << " (" << Search::seconds(result.seconds)
               << " s)\n";
        // The way to the farthest state, for a search that goes on from it
        // with --from, or for a look at it with picture or watch.
        if (!outputPath.empty() && !result.farthestPlay.stretches.empty()) {
            LevelPlay farthest = result.farthestPlay;
            farthest.notes = {"Level " + mapPath + " played to the farthest state vokri-level solve reached."};
            const std::string path = outputPath + ".farthest";
            if (writeLevelPlay(path, farthest, error)) {
                report << "  the play to the farthest state (" << playFrameCount(farthest) << " frames) is in "
                       << path << "\n";
            } else {
                err << path << ": cannot write the play: " << error << "\n";
            }
        }
        return exitFailure;
    }
    LevelPlay play = result.play;
    play.notes = {"Level " + mapPath + " played from its start to its exit door, found by vokri-level solve" +
                      (fromPath.empty() ? "" : " from the end of " + fromPath) + ".",
                  "One line per stretch of frames: frames, stick x, stick y, jump button (- up, j pressed then "
                  "held)."};
    if (!outputPath.empty()) {
        if (!writeLevelPlay(outputPath, play, error)) {
            err << outputPath << ": cannot write the play: " << error << "\n";
            return exitUsage;
        }
    } else {
        out << formatLevelPlay(play);
    }
    const double simulatedPerSecond = result.searchSeconds > 0 ? result.framesSimulated / result.searchSeconds : 0;
    report << mapPath << ": solved: " << describeReplay(result.replay) << "\n"
           << "  play: " << result.play.stretches.size() << " stretches, " << playFrameCount(result.play)
           << " frames (" << result.framesBeforeShortening << " before shortening)"
           << (outputPath.empty() ? "" : ", written to " + outputPath) << "\n"
           << "  search: " << result.statesExplored << " states explored, " << result.statesKept << " kept, "
           << result.framesSimulated << " frames simulated (" << roundToInt64(simulatedPerSecond)
           << " a second), " << Search::seconds(result.searchSeconds) << " s; " << Search::seconds(result.seconds)
           << " s in all\n";
    return exitSuccess;
}
