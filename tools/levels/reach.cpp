// reach.cpp -- the reach proof of vokri-level check --reach: a breadth-first
// exploration of every state the solver's steps reach, the cells the ball
// touches on the way, and the traps found by going backwards over the
// explored steps from the states that reach the exit door or a hit.
//
// Depends on the level start and frame update, the map, the snapshots of the
// level's changeable state, the solver's steps and state key, and the text
// places of the static checks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <deque>
#include <memory>
#include <unordered_map>

#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/pickups.h"
#include "level_reach.h"
#include "level_snapshot.h"
#include "level_solver.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bound is in processor seconds, so that a busy machine (a CI runner
// shared with other jobs) explores as far as a quiet one.
double processorSecondsSince(std::clock_t start)
{
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

constexpr std::string_view collectibleCharacters = ".m+ROYGBDPK";

// What an explored state led to.
enum : uint8_t {
    nodeTried = 1,    // all its steps were tried
    nodeDoor = 2,     // a step from it reaches the exit door
    nodeHit = 4,      // a step from it ends in a hit
    nodeGood = 8,     // the door or a hit can be reached from it
};

struct ReachNode {
    int32_t parent = -1;
    int16_t column = 0, row = 0;   // the ball's cell
    uint8_t flags = 0;
    char taken = 0;                // a letter collected by the step into this state
    int8_t action = 0;             // the step into this state: its input,
    uint8_t held = 0;              // and for how many step lengths it was held
};

struct Collectible {
    int32_t column, row;
    char symbol;
};

std::string itemName(char symbol)
{
    switch (symbol) {
        case '.': return "the dot \".\"";
        case 'm': return "the extra life \"m\"";
        case '+': return "the checkpoint \"+\"";
        case 'K': return "the key \"K\"";
        default: break;
    }
    std::string name = CHAR2NAME(std::string_view(&symbol, 1));
    for (char& ch : name) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return "the " + name + " orb \"" + symbol + "\"";
}

size_t cellIndex(int32_t column, int32_t row)
{
    return static_cast<size_t>(column - 1) * mapSize + static_cast<size_t>(row - 1);
}

std::string number(double value, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class Exploration {
public:
    Exploration(const ReachOptions& options, ReachResult& result) : options(options), result(result) {}

    void run()
    {
        const std::clock_t startClock = std::clock();
        level.attach();
        startLives = player.lives;
        touchedAny.assign(static_cast<size_t>(mapSize) * mapSize, 0);
        touchedStanding.assign(static_cast<size_t>(mapSize) * mapSize, 0);
        touch();
        nodes.push_back(nodeHere(-1, 0));
        snapshots.push_back(std::make_unique<LevelSnapshot>(level.capture(nullptr)));
        keys.push_back(keyHere(reachStateKey()));
        visited.emplace(keys.back(), 0);
        variants.emplace(withLetters(reachStateKey()), Variants{0, 1});
        lettersHere[reachStateKey()].push_back({letterSet(), 0});
        std::deque<int32_t> waiting{0};
        const size_t bytesPerState = level.snapshotBytes() + 256;
        int32_t targets[actionCount];

        while (!waiting.empty()) {
            if ((result.statesTried & 255) == 0 && processorSecondsSince(startClock) > options.seconds) {
                result.bound = "its " + number(options.seconds, "%.0f") + " s of processor time";
                break;
            }
            if (static_cast<int64_t>(nodes.size()) >= options.maxStates) {
                result.bound = "its " + std::to_string(options.maxStates) + " states";
                break;
            }
            if (waiting.size() * bytesPerState > options.memoryBytes) {
                result.bound = "the " + std::to_string(options.memoryBytes >> 20) + " MB allowed to the " +
                               std::to_string(waiting.size()) + " states waiting to be tried";
                break;
            }
            const int32_t current = waiting.front();
            waiting.pop_front();
            std::unique_ptr<LevelSnapshot> from = std::move(snapshots[static_cast<size_t>(current)]);
            int32_t targetCount = 0;
            const uint64_t currentKey = keys[static_cast<size_t>(current)];
            for (int32_t action = 0; action < actionCount; action++) {
                level.restore(*from);
                const PlayStretch stretch = actionStretch(action, options.stepFrames);
                bool hurt = false, spun = false;
                uint64_t key = currentKey, placeKey = 0;
                int32_t held = 0;
                // A step that ends under the key it started from is held on
                // (the ball moved, if less than the key tells apart), up to a
                // second, so that a slow change is not taken for standing still.
                for (; held < 60 / options.stepFrames && key == currentKey && !hurt && !spun && !exitReached; held++) {
                    int32_t frames = 0;
                    while (frames < stretch.frames) {
                        const double speedBefore = std::fabs(player.vx);
                        const int32_t rollBefore = player.roll;
                        updateLevelFrame(stretchInput(stretch, held == 0 ? frames : frames + 1));
                        frames++;
                        if (exitReached) break;
                        if (!options.spin && startsSpin(stretch, speedBefore, rollBefore)) {
                            spun = true;
                            break;
                        }
                        if (player.state < 0 || gameOver || player.lives < startLives) {
                            hurt = true;
                            break;
                        }
                        touch();
                    }
                    result.framesSimulated += frames;
                    placeKey = reachStateKey();
                    key = keyHere(placeKey);
                }
                if (spun) continue;
                ReachNode& node = nodes[static_cast<size_t>(current)];
                if (exitReached) {
                    node.flags |= nodeDoor;
                    continue;
                }
                if (hurt) {
                    node.flags |= nodeHit;
                    continue;
                }
                int32_t target;
                if (const auto known = visited.find(key); known != visited.end()) {
                    target = known->second;
                } else if (const int32_t more = moreLetters(placeKey); more >= 0) {
                    target = more;
                } else if (Variants& kept = variants.try_emplace(withLetters(placeKey),
                                                                 Variants{static_cast<int32_t>(nodes.size()), 0})
                                                .first->second;
                           kept.count < options.enemyVariants) {
                    target = static_cast<int32_t>(nodes.size());
                    if (kept.count++ == 0) lettersHere[placeKey].push_back({letterSet(), target});
                    visited.emplace(key, target);
                    nodes.push_back(nodeHere(current, from->player.collected.size()));
                    nodes.back().action = static_cast<int8_t>(action);
                    nodes.back().held = static_cast<uint8_t>(held);
                    keys.push_back(key);
                    snapshots.push_back(std::make_unique<LevelSnapshot>(level.capture(from.get())));
                    waiting.push_back(target);
                } else {
                    // As many meetings with the enemies here as are kept:
                    // this one counts as the first of them.
                    target = kept.first;
                }
                if (target != current && std::find(targets, targets + targetCount, target) == targets + targetCount) {
                    targets[targetCount++] = target;
                }
            }
            nodes[static_cast<size_t>(current)].flags |= nodeTried;
            for (int32_t i = 0; i < targetCount; i++) edges.push_back({current, targets[i]});
            result.statesTried++;
        }
        result.complete = waiting.empty();
        result.states = static_cast<int64_t>(nodes.size());
        snapshots.clear();
    }

    bool touched(const Collectible& item) const
    {
        const std::vector<uint8_t>& map = item.symbol == '+' ? touchedStanding : touchedAny;
        return map[cellIndex(item.column, item.row)] != 0;
    }

    bool doorReached() const
    {
        return std::any_of(nodes.begin(), nodes.end(), [](const ReachNode& node) { return node.flags & nodeDoor; });
    }

    // Marks every state from which the door or a hit can be reached; a state
    // not yet tried may reach them and counts as such.
    void markGood()
    {
        std::vector<int32_t> incomingStart(nodes.size() + 1, 0);
        for (const auto& [from, to] : edges) incomingStart[static_cast<size_t>(to) + 1]++;
        for (size_t i = 1; i < incomingStart.size(); i++) incomingStart[i] += incomingStart[i - 1];
        std::vector<int32_t> incoming(edges.size());
        std::vector<int32_t> fill(incomingStart.begin(), incomingStart.end() - 1);
        for (const auto& [from, to] : edges) incoming[static_cast<size_t>(fill[static_cast<size_t>(to)]++)] = from;
        edges.clear();
        edges.shrink_to_fit();

        std::vector<int32_t> pending;
        for (size_t i = 0; i < nodes.size(); i++) {
            ReachNode& node = nodes[i];
            if ((node.flags & (nodeDoor | nodeHit)) || !(node.flags & nodeTried)) {
                node.flags |= nodeGood;
                pending.push_back(static_cast<int32_t>(i));
            }
        }
        while (!pending.empty()) {
            const auto at = static_cast<size_t>(pending.back());
            pending.pop_back();
            for (int32_t i = incomingStart[at]; i < incomingStart[at + 1]; i++) {
                ReachNode& before = nodes[static_cast<size_t>(incoming[static_cast<size_t>(i)])];
                if (before.flags & nodeGood) continue;
                before.flags |= nodeGood;
                pending.push_back(incoming[static_cast<size_t>(i)]);
            }
        }
    }

    const std::vector<ReachNode>& states() const { return nodes; }

    // The play from the start to a state.
    LevelPlay playTo(int32_t node) const
    {
        std::vector<PlayStretch> steps;
        for (int32_t at = node; at > 0; at = nodes[static_cast<size_t>(at)].parent) {
            const ReachNode& step = nodes[static_cast<size_t>(at)];
            steps.push_back(actionStretch(step.action, options.stepFrames * step.held));
        }
        LevelPlay play;
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) appendStretch(play, *step);
        return play;
    }

private:
    const ReachOptions& options;
    ReachResult& result;
    LevelState level;
    int32_t startLives = 0;
    std::vector<ReachNode> nodes;
    std::vector<std::unique_ptr<LevelSnapshot>> snapshots;
    // Every state by its key (the ball's, its letters' and its near
    // enemies'); for each place and letter set of the ball its first state
    // and how many are kept; for each place the letter sets kept there.
    struct Variants {
        int32_t first;
        int32_t count;
    };
    std::unordered_map<uint64_t, int32_t> visited;
    std::unordered_map<uint64_t, Variants> variants;
    std::unordered_map<uint64_t, std::vector<std::pair<uint32_t, int32_t>>> lettersHere;
    std::vector<uint64_t> keys;   // of every state, by number
    std::vector<std::pair<int32_t, int32_t>> edges;
    std::vector<uint8_t> touchedAny, touchedStanding;

    // The letters collected as a set, one bit a letter: the order they were
    // taken in changes no block, door or way.
    static uint32_t letterSet()
    {
        uint32_t set = 0;
        for (char letter : player.collected) {
            const size_t at = colourOrbLetters.find(letter);
            set |= letter == 'K' ? 1u << colourOrbLetters.size() : at != std::string_view::npos ? 1u << at : 0;
        }
        return set;
    }
    static uint64_t withLetters(uint64_t placeKey) { return placeKey ^ ((letterSet() + 1) * 0xC2B2AE3D27D4EB4Full); }
    static uint64_t keyHere(uint64_t placeKey)
    {
        return withLetters(placeKey) ^ (reachEnemyKey() * 0x9E3779B97F4A7C15ull);
    }

    // A state kept before with the ball here, moving so, that had every
    // letter collected now and more; -1 if none. The ball with fewer letters
    // is not tried again where one with more has been: more colours made
    // solid rarely close a way, and every letter set of the level tried
    // everywhere grows past any bound.
    int32_t moreLetters(uint64_t placeKey) const
    {
        const auto seen = lettersHere.find(placeKey);
        if (seen == lettersHere.end()) return -1;
        const uint32_t now = letterSet();
        for (const auto& [set, node] : seen->second) {
            if (set != now && (set & now) == now) return node;
        }
        return -1;
    }

    // The cell the game's pickup step looks at now.
    void touch()
    {
        const size_t at = cellIndex(mapCellIndex(player.x), mapCellIndex(player.y));
        touchedAny[at] = 1;
        if (player.landPending == 0) touchedStanding[at] = 1;
    }

    ReachNode nodeHere(int32_t parent, size_t lettersBefore) const
    {
        ReachNode node;
        node.parent = parent;
        node.column = static_cast<int16_t>(mapCellIndex(player.x));
        node.row = static_cast<int16_t>(mapCellIndex(player.y));
        if (player.collected.size() > lettersBefore) node.taken = player.collected.back();
        return node;
    }
};

// The traps as findings: the cells of the trapped states in groups of
// touching cells, each reported once at the place where the ball gets in.
// `confirm` gets the state where the ball gets in and says, in words, how a
// finer search from it found no way out either; empty when it found one.
template <typename Confirm>
void reportTraps(const std::vector<ReachNode>& nodes, const LevelTextPlaces& places, const std::string& how,
                 Confirm confirm, std::vector<LevelFinding>& findings)
{
    auto trapped = [](const ReachNode& node) { return (node.flags & nodeTried) && !(node.flags & nodeGood); };
    std::unordered_map<size_t, int32_t> trapCells;   // cell -> the entry state there, or -1
    for (const ReachNode& node : nodes) {
        if (trapped(node)) trapCells.try_emplace(cellIndex(node.column, node.row), -1);
    }
    if (trapCells.empty()) return;
    for (size_t i = 0; i < nodes.size(); i++) {
        const ReachNode& node = nodes[i];
        if (!trapped(node) || (node.parent >= 0 && trapped(nodes[static_cast<size_t>(node.parent)]))) continue;
        int32_t& entry = trapCells[cellIndex(node.column, node.row)];
        if (entry < 0 || (node.taken && !nodes[static_cast<size_t>(entry)].taken)) entry = static_cast<int32_t>(i);
    }
    std::unordered_map<size_t, bool> done;
    for (const auto& [first, unused] : trapCells) {
        if (done[first]) continue;
        // One group: the trapped cells that touch, corners included.
        std::vector<size_t> group{first}, pending{first};
        done[first] = true;
        while (!pending.empty()) {
            const size_t at = pending.back();
            pending.pop_back();
            const auto column = static_cast<int32_t>(at / mapSize) + 1, row = static_cast<int32_t>(at % mapSize) + 1;
            for (int32_t dc = -1; dc <= 1; dc++) {
                for (int32_t dr = -1; dr <= 1; dr++) {
                    const size_t next = cellIndex(wrapMapIndex(column + dc), wrapMapIndex(row + dr));
                    if (!trapCells.count(next) || done[next]) continue;
                    done[next] = true;
                    group.push_back(next);
                    pending.push_back(next);
                }
            }
        }
        // Reported where the ball gets in: the first entry by line, then column.
        int32_t entry = -1;
        int32_t lowColumn = mapSize, highColumn = 1, lowRow = mapSize, highRow = 1;
        for (size_t cell : group) {
            const auto column = static_cast<int32_t>(cell / mapSize) + 1, row = static_cast<int32_t>(cell % mapSize) + 1;
            lowColumn = std::min(lowColumn, column);
            highColumn = std::max(highColumn, column);
            lowRow = std::min(lowRow, row);
            highRow = std::max(highRow, row);
            const int32_t here = trapCells[cell];
            if (here < 0) continue;
            const ReachNode& node = nodes[static_cast<size_t>(here)];
            if (entry < 0) {
                entry = here;
                continue;
            }
            const ReachNode& best = nodes[static_cast<size_t>(entry)];
            if ((node.taken && !best.taken) ||
                (!node.taken == !best.taken && (node.row < best.row || (node.row == best.row && node.column < best.column)))) {
                entry = here;
            }
        }
        if (entry < 0) entry = 0;
        const std::string confirmed = confirm(entry);
        if (confirmed.empty()) continue;
        const ReachNode& in = nodes[static_cast<size_t>(entry)];
        const TextPlace place = places.at(in.column, in.row);
        const TextPlace from = places.at(lowColumn, lowRow), to = places.at(highColumn, highRow);
        std::string text = in.taken ? "a trap: once " + itemName(in.taken) + " is taken here, the ball"
                                    : "a trap: the ball gets in here and";
        text += " can neither reach the exit door" + how +
                " nor come to a hit that puts it back on its checkpoint (the trap covers lines " +
                std::to_string(from.line) + "-" + std::to_string(to.line) + ", columns " +
                std::to_string(std::min(from.column, to.column)) + "-" +
                std::to_string(std::max(from.column, to.column)) + "; " + confirmed + ")";
        findings.push_back({true, place.line, place.column, text});
    }
}

}  // namespace

ReachResult exploreLevel(const std::string& mapPath, const std::string& text, const ReachOptions& options)
{
    const Clock::time_point start = Clock::now();
    ReachResult result;
    const LevelTextPlaces places(text);
    startLevelPlay(mapPath);

    std::vector<Collectible> items;
    const int32_t columns = std::clamp(mapWidth, 1, mapSize), rows = std::clamp(mapHeight, 1, mapSize);
    for (int32_t column = 1; column <= columns; column++) {
        for (int32_t row = 1; row <= rows; row++) {
            const TILE& cell = levelMap[column][row];
            if (cell.item && cell.symbol != 0 && collectibleCharacters.find(cell.symbol) != std::string_view::npos) {
                items.push_back({column, row, cell.symbol});
            }
        }
    }

    Exploration exploration(options, result);
    exploration.run();
    result.doorReached = exploration.doorReached();

    const std::string unproven = result.complete ? "" : " within the search's bound";
    const std::string how = options.spin ? "" : " without a spin";
    for (const Collectible& item : items) {
        if (exploration.touched(item)) continue;
        const TextPlace place = places.at(item.column, item.row);
        result.findings.push_back({false, place.line, place.column,
                                   itemName(item.symbol) + " is never reached" + how + ": no state of the ball's search" +
                                       unproven + " touches it" +
                                       (item.symbol == '+' ? " while standing" : "")});
    }
    if (!result.complete) {
        result.findings.push_back({true, 1, 1,
                                   "the reach search stopped at " + result.bound + " after " +
                                       std::to_string(result.states) +
                                       " states: what it did not reach is not proven unreachable"});
    } else if (!result.doorReached) {
        result.findings.push_back(
            {true, 1, 1, "the exit door is never reached" + how + ": no state of the ball's search gets there"});
    }
    // Without the door in a finished search every state would be a trap: the
    // error above says it once.
    if (result.doorReached || !result.complete) {
        exploration.markGood();
        // Every trap is searched again from where the ball gets in, by the
        // solver with its finer states: a way out it finds was lost only to
        // the coarse states of the exploration. (The solver spins; a trap
        // without the spin stands as found.)
        auto confirm = [&](int32_t entry) -> std::string {
            SolveOptions solve;
            solve.spin = options.spin;
            solve.maxStates = options.trapStates;
            solve.seconds = 600;
            solve.from = exploration.playTo(entry);
            const SolveResult again = solveLevel(mapPath, solve);
            if (again.found) return "";
            if (again.failure.rfind("every state", 0) == 0) return "the solver too tried every state from here";
            return "the solver found no way out from here in " + std::to_string(options.trapStates) +
                   " states either";
        };
        reportTraps(exploration.states(), places, how, confirm, result.findings);
    }
    std::stable_sort(result.findings.begin(), result.findings.end(), [](const LevelFinding& a, const LevelFinding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    result.seconds = secondsSince(start);
    return result;
}
