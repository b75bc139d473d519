// level_editor.cpp -- the level editor's screen: the flat map, the palette,
// the findings panel, the pointer and keys, saving and leaving.
//
// Depends on the engine's frame sync, drawing (boxes, quads of the tile
// sheet, text), the window's keys and pointer, menus and text entry; on the
// level map's character table; on the level toolkit's check, run on a thread
// of its own (level_check_worker.h) so that a large level's check never holds
// up a frame.
#include "editor/level_editor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "editor/level_check_worker.h"
#include "editor/level_packs.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/log.h"
#include "engine/core/player_files.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/quads.h"
#include "engine/graphics/text.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "engine/screens/text_entry.h"
#include "game/game_state.h"
#include "game/level_loop.h"
#include "game/level_map.h"
#include "game/level_play.h"
#include "game/media.h"
#include "game/screen_text.h"
#include "tools/levels/level_solver.h"

EditorState editor;

const std::vector<PaletteEntry> paletteEntries = {
    {' ', "air"},          {'#', "block"},        {'%', "deep block"},      {'H', "brick wall"},
    {'\'', "back wall"},   {'=', "ladder"},       {'x', "start"},           {'k', "exit door"},
    {'K', "key"},          {'.', "dot"},          {'m', "extra life"},      {'+', "checkpoint"},
    {'R', "red orb"},      {'O', "orange orb"},   {'Y', "yellow orb"},      {'G', "green orb"},
    {'B', "blue orb"},     {'D', "dark blue orb"}, {'P', "purple orb"},     {'r', "red ghost block"},
    {'o', "orange ghost block"}, {'y', "yellow ghost block"}, {'g', "green ghost block"},
    {'b', "blue ghost block"},   {'d', "dark blue ghost block"}, {'p', "purple ghost block"},
    {'M', "spikes up"},    {'W', "spikes down"},  {'3', "spikes left"},     {'E', "spikes right"},
    {'*', "spike ball"},   {'e', "walker"},       {'s', "bouncer up and down"}, {'S', "bouncer left and right"},
    {'~', "meant opening"},
};

std::string characterName(char ch)
{
    for (const PaletteEntry& entry : paletteEntries) {
        if (entry.ch == ch) return entry.name;
    }
    return "unknown";
}

namespace {

// Whether a character is one of the palette's, for drawing a cell: a table
// rather than a search by name, as every cell on the map asks it each frame.
bool inPalette(char ch)
{
    static const std::vector<bool> known = [] {
        std::vector<bool> table(256, false);
        for (const PaletteEntry& entry : paletteEntries) table[static_cast<uint8_t>(entry.ch)] = true;
        return table;
    }();
    return known[static_cast<uint8_t>(ch)];
}

}  // namespace

std::vector<EditorFinding> placeFindings(const std::vector<LevelFinding>& findings)
{
    std::vector<EditorFinding> placed;
    placed.reserve(findings.size());
    for (const LevelFinding& finding : findings) {
        placed.push_back({finding, std::max(0, finding.column - 1), std::max(0, finding.line - 1)});
    }
    return placed;
}

std::string playPathFor(const std::string& mapPath)
{
    const size_t slash = mapPath.find_last_of('/');
    const size_t dot = mapPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? mapPath.substr(0, dot) : mapPath) + ".play";
}

bool saveLevelFile(const std::string& path, const LevelDocument& document, std::string& reason)
{
    if (writeFileAtomically(path, document.text())) return true;
    reason = fileErrorText(errno);
    return false;
}

namespace {

// Scan codes of the keys the editor reads.
constexpr int32_t keyEscape = 1, keyOne = 2, keyTwo = 3, keyFour = 5, keyT = 20, keyY = 21, keyP = 25;
constexpr int32_t keyControl = 29, keyS = 31, keyLeftShift = 42, keyZ = 44, keyRightShift = 54;
constexpr int32_t keyUp = 72, keyLeft = 75, keyRight = 77, keyDown = 80, keyPageUp = 73, keyPageDown = 81;

constexpr int32_t buttonLeft = 1, buttonRight = 2, buttonMiddle = 4;

constexpr float textScale = 0.35f;
constexpr float lineHeight = 7;
constexpr float topBar = 10;        // the line of the file name and the pointer's cell
constexpr float sidePanel = 56;     // the palette at the right
constexpr float footPanel = 36;     // the findings and the note at the foot
constexpr float paletteCell = 12;
constexpr int32_t paletteColumns = 4;

// Tile sheet frames the flat map draws for what the character table leaves
// undrawn: as the level toolkit's picture draws them.
constexpr int32_t frameBall = 25;
constexpr int32_t frameWalker = 39;
constexpr int32_t frameExitDoor = 43;
constexpr int32_t frameSpikeBall = 45;

TILE cells[256];

// A level's text in a scratch file of its own for the level code that reads
// files; removed with the record.
class ScratchLevel {
public:
    explicit ScratchLevel(const std::string& text)
    {
        const char* folder = getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/vokri-edit-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        const int fd = mkstemp(name.data());
        if (fd < 0) return;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        file = name.data();
        if (done != text.size()) {
            unlink(file.c_str());
            file.clear();
        }
    }
    ~ScratchLevel()
    {
        if (!file.empty()) unlink(file.c_str());
    }
    ScratchLevel(const ScratchLevel&) = delete;
    ScratchLevel& operator=(const ScratchLevel&) = delete;
    const std::string& path() const { return file; }

private:
    std::string file;
};

// The work on the game's level state (the map, the ball, the enemies):
// replaying the level's play against its text and searching for a play. It
// runs on a thread of its own, one job at a time; the test play, which uses
// the same state on the screen's thread, waits until it is idle.
class LevelWorker {
public:
    struct Answer {
        uint64_t revision = 0;
        bool proving = false;
        ProofState proof = ProofState::Unknown;
        std::vector<BallPoint> route;
        std::string note;
    };

    LevelWorker() : thread([this] { run(); }) {}
    ~LevelWorker()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        cancel = true;
        wake.notify_all();
        thread.join();
    }

    // The play beside the level replayed on this text.
    void verify(uint64_t revision, std::string text, std::string playPath)
    {
        submit({revision, false, std::move(text), std::move(playPath)});
    }
    // A play searched for on this text, written to playPath when found.
    void prove(uint64_t revision, std::string text, std::string playPath)
    {
        cancel = false;
        progress = 0;
        submit({revision, true, std::move(text), std::move(playPath)});
    }
    void stop() { cancel = true; }

    bool take(Answer& answer)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!ready) return false;
        ready = false;
        answer = std::move(done);
        return true;
    }
    bool idle()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return !pending && !working;
    }
    bool proving()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return (pending && job.prove) || (working && workingProve);
    }
    int64_t statesTried() const { return progress.load(); }

private:
    struct Job {
        uint64_t revision = 0;
        bool prove = false;
        std::string text, playPath;
    };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false, pending = false, working = false, workingProve = false, ready = false;
    Job job;
    Answer done;
    std::atomic<bool> cancel{false};
    std::atomic<int64_t> progress{0};
    std::thread thread;

    void submit(Job next)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A search asked for is not dropped for a later replay.
            if (pending && job.prove && !next.prove) return;
            job = std::move(next);
            pending = true;
        }
        wake.notify_all();
    }

    void run()
    {
        quietThread = true;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || pending; });
            if (stopping) return;
            Job current = std::move(job);
            pending = false;
            working = true;
            workingProve = current.prove;
            lock.unlock();
            Answer answer = current.prove ? search(current) : replay(current);
            answer.revision = current.revision;
            answer.proving = current.prove;
            lock.lock();
            working = false;
            done = std::move(answer);
            ready = true;
        }
    }

    static Answer replay(const Job& current)
    {
        Answer answer;
        LevelPlay play;
        std::string error;
        if (!ZENT_FILEEXIST(current.playPath) || !readLevelPlay(current.playPath, play, error)) {
            answer.proof = ProofState::None;
            return answer;
        }
        ScratchLevel scratch(current.text);
        if (scratch.path().empty()) return answer;
        const ReplayResult result = replayPlay(scratch.path(), play, &answer.route);
        answer.proof = result.doorReached ? ProofState::Proven : ProofState::Broken;
        if (!result.doorReached) answer.note = "The level's play no longer reaches the door: " + describeReplay(result);
        return answer;
    }

    Answer search(const Job& current)
    {
        Answer answer;
        ScratchLevel scratch(current.text);
        if (scratch.path().empty()) {
            answer.proof = ProofState::NotFound;
            answer.note = "Could not prove the level: no scratch file";
            return answer;
        }
        SolveOptions options;
        options.cancel = &cancel;
        options.progress = &progress;
        // NOTE: the editor's search keeps to a quarter of the toolkit's memory
        // bound: the game and its window run beside it.
        options.memoryBytes = size_t(768) << 20;
        const SolveResult result = solveLevel(scratch.path(), options);
        if (result.found) {
            std::string error;
            replayPlay(scratch.path(), result.play, &answer.route);
            if (!writeLevelPlay(current.playPath, result.play, error)) {
                answer.proof = ProofState::NotFound;
                answer.note = "Found a way but could not save the play: " + error;
                return answer;
            }
            answer.proof = ProofState::Proven;
            answer.note = "Proven: the play is saved as " + current.playPath + " (" + playTime(result.replay.frames) + ")";
            return answer;
        }
        answer.proof = ProofState::NotFound;
        if (!result.farthestPlay.stretches.empty()) replayPlay(scratch.path(), result.farthestPlay, &answer.route);
        answer.note = "No way found: " + result.failure;
        return answer;
    }
};

// The screen's layout in the engine's units (origin at the centre, y down).
struct Layout {
    float left, top, right, bottom;   // the whole screen
    float mapLeft, mapTop, mapRight, mapBottom;
    float paletteLeft, paletteTop;
    float footTop;
};

Layout layout()
{
    Layout l{};
    l.right = static_cast<float>(engine.virtualWidth) / 2;
    l.bottom = static_cast<float>(engine.virtualHeight) / 2;
    l.left = -l.right;
    l.top = -l.bottom;
    l.mapLeft = l.left;
    l.mapTop = l.top + topBar;
    l.mapRight = l.right - sidePanel;
    l.mapBottom = l.bottom - footPanel;
    l.paletteLeft = l.mapRight + (sidePanel - paletteColumns * paletteCell) / 2;
    l.paletteTop = l.mapTop + 2;
    l.footTop = l.mapBottom;
    return l;
}

float cellPixels() { return 4.0f * static_cast<float>(editor.zoom); }

// Findings of an earlier revision than the document's are shown in this
// colour until the check of the current one ends.
constexpr uint32_t staleColour = 0xFF808080u;
bool findingsCurrent() { return editor.findingsRevision == editor.document.revision(); }

void box(float x1, float y1, float x2, float y2, uint32_t colour)
{
    const int32_t r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF, a = colour >> 24 & 0xFF;
    ZENT_BOX(x1, y1, x2, y2, a == 255 ? 0 : 1, r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a);
}

void frame(float x1, float y1, float x2, float y2, uint32_t colour)
{
    const float t = 0.5f;
    box(x1, y1, x2, y1 + t, colour);
    box(x1, y2 - t, x2, y2, colour);
    box(x1, y1, x1 + t, y2, colour);
    box(x2 - t, y1, x2, y2, colour);
}

void print(float x, float y, const std::string& text, uint32_t colour = 0xFFFFFFFFu)
{
    ZENT_PRINT(x, y, 0, text, textScale, textScale, 0, 1, colour, -1, 0, 0);
}

void tileQuad(float x, float y, float size, int32_t frameNumber, uint32_t colour)
{
    if (frameNumber < 0 || tilesTexture == 0) return;
    ZENT_QUAD(x, y, x + size, y + size, 0, tilesTexture, frameNumber, 0, 0, 1, 1, 0, 0, 1, 0, colour);
}

// One cell's picture, as the toolkit's flat picture draws it.
void drawCharacter(char ch, float x, float y, float size)
{
    const TILE& tile = cells[static_cast<uint8_t>(ch)];
    switch (ch) {
        case 'x': tileQuad(x, y, size, frameBall, 0xFFFFFFFFu); return;
        case 'k': tileQuad(x, y, size, frameExitDoor, 0xFFFFFFFFu); return;
        case 'e': tileQuad(x, y, size, frameWalker, 0xFFFFFFFFu); return;
        case 's':
        case 'S': tileQuad(x, y, size, frameSpikeBall, 0xFFFFFFFFu); return;
        case '~': box(x + size * 0.25f, y + size * 0.45f, x + size * 0.75f, y + size * 0.55f, 0x8060A0FFu); return;
        case ' ': return;
        default: break;
    }
    if (!inPalette(ch)) {
        box(x, y, x + size, y + size, 0xA0FF00FFu);
        return;
    }
    if (tile.texture == 0) return;
    if (tile.faceBack >= 0) tileQuad(x, y, size, tile.faceBack, 0xFFFFFFFFu);
    if (tile.faceFront >= 0) {
        tileQuad(x, y, size, tile.faceFront, tile.color);
    } else if (tile.itemFrame >= 0) {
        tileQuad(x, y, size, tile.itemFrame, tile.color);
    } else if (tile.spriteFrame >= 0) {
        tileQuad(x, y, size, tile.spriteFrame, tile.color);
    }
}

// Where a cell's top left corner is drawn.
float cellX(const Layout& l, double column) { return l.mapLeft + static_cast<float>((column - editor.viewColumn) * cellPixels()); }
float cellY(const Layout& l, double row) { return l.mapTop + static_cast<float>((row - editor.viewRow) * cellPixels()); }

void clampView()
{
    const Layout l = layout();
    const double shownColumns = (l.mapRight - l.mapLeft) / cellPixels();
    const double shownRows = (l.mapBottom - l.mapTop) / cellPixels();
    editor.viewColumn = std::clamp(editor.viewColumn, -shownColumns / 2, editor.document.columns() - shownColumns / 2);
    editor.viewRow = std::clamp(editor.viewRow, -shownRows / 2, editor.document.rows() - shownRows / 2);
}

// Puts a cell in the middle of the map area.
void centreOn(int32_t column, int32_t row)
{
    const Layout l = layout();
    editor.viewColumn = column + 0.5 - (l.mapRight - l.mapLeft) / cellPixels() / 2;
    editor.viewRow = row + 0.5 - (l.mapBottom - l.mapTop) / cellPixels() / 2;
    clampView();
}

void setZoom(int32_t zoom)
{
    const Layout l = layout();
    // The cell in the middle of the map area stays there.
    const double middleColumn = editor.viewColumn + (l.mapRight - l.mapLeft) / cellPixels() / 2;
    const double middleRow = editor.viewRow + (l.mapBottom - l.mapTop) / cellPixels() / 2;
    editor.zoom = zoom;
    editor.viewColumn = middleColumn - (l.mapRight - l.mapLeft) / cellPixels() / 2;
    editor.viewRow = middleRow - (l.mapBottom - l.mapTop) / cellPixels() / 2;
    clampView();
}

// A way of the ball over the map: the ball's middle, 15 units above its
// foot, joined frame to frame (not across the wrapped world), and a dot at its end.
void drawWay(const Layout& l, const std::vector<BallPoint>& way, uint32_t colour, uint32_t endColour)
{
    if (way.empty()) return;
    auto x = [&](double worldX) { return cellX(l, worldX / cellSize - 1); };
    auto y = [&](double worldY) { return cellY(l, (worldY - 15) / cellSize - 0.5); };
    for (size_t i = 1; i < way.size(); i++) {
        const BallPoint& a = way[i - 1];
        const BallPoint& b = way[i];
        if (std::fabs(a.x - b.x) > 64 || std::fabs(a.y - b.y) > 64) continue;
        ZENT_LINE(x(a.x), y(a.y), 0, x(b.x), y(b.y), 0, 1, colour);
    }
    const float r = std::max(1.0f, cellPixels() / 3);
    box(x(way.back().x) - r, y(way.back().y) - r, x(way.back().x) + r, y(way.back().y) + r, endColour);
}

void drawMap(const Layout& l, bool dragging, int32_t fromColumn, int32_t fromRow, bool rectangle)
{
    const float size = cellPixels();
    const int32_t firstColumn = std::max(0, static_cast<int32_t>(std::floor(editor.viewColumn)));
    const int32_t firstRow = std::max(0, static_cast<int32_t>(std::floor(editor.viewRow)));
    const int32_t lastColumn = std::min(editor.document.columns() - 1,
                                        static_cast<int32_t>(editor.viewColumn + (l.mapRight - l.mapLeft) / size));
    const int32_t lastRow = std::min(editor.document.rows() - 1,
                                     static_cast<int32_t>(editor.viewRow + (l.mapBottom - l.mapTop) / size));
    // The level's box, so that air inside it stands apart from outside, and
    // the outside around it. NOTE: each pixel of the map area is filled once:
    // on the software renderer a second full box under the level costs as
    // much as a layer of cells.
    const float levelLeft = std::clamp(cellX(l, 0), l.mapLeft, l.mapRight);
    const float levelTop = std::clamp(cellY(l, 0), l.mapTop, l.mapBottom);
    const float levelRight = std::clamp(cellX(l, editor.document.columns()), levelLeft, l.mapRight);
    const float levelBottom = std::clamp(cellY(l, editor.document.rows()), levelTop, l.mapBottom);
    const uint32_t outside = 0xFF0A0A14u;
    if (levelTop > l.mapTop) box(l.mapLeft, l.mapTop, l.mapRight, levelTop, outside);
    if (levelBottom < l.mapBottom) box(l.mapLeft, levelBottom, l.mapRight, l.mapBottom, outside);
    if (levelLeft > l.mapLeft) box(l.mapLeft, levelTop, levelLeft, levelBottom, outside);
    if (levelRight < l.mapRight) box(levelRight, levelTop, l.mapRight, levelBottom, outside);
    if (levelRight > levelLeft && levelBottom > levelTop) box(levelLeft, levelTop, levelRight, levelBottom, 0xFF16162Au);
    for (int32_t row = firstRow; row <= lastRow; row++) {
        const std::string& line = editor.document.row(row);
        const int32_t end = std::min(lastColumn, static_cast<int32_t>(line.size()) - 1);
        for (int32_t column = firstColumn; column <= end; column++) {
            const char ch = line[static_cast<size_t>(column)];
            if (ch != ' ') drawCharacter(ch, cellX(l, column), cellY(l, row), size);
        }
    }
    drawWay(l, editor.route, 0xE0FFD020u, editor.proof == ProofState::Proven ? 0xFFFFD020u : 0xFFFF3030u);
    drawWay(l, editor.testPath, 0xE000E0FFu, 0xFF00E0FFu);
    // The findings' cells; those of an earlier revision, while its check
    // runs, in grey: they may no longer be true.
    const bool current = findingsCurrent();
    for (size_t i = 0; i < editor.findings.size(); i++) {
        const EditorFinding& f = editor.findings[i];
        const uint32_t colour = static_cast<int32_t>(i) == editor.chosenFinding ? 0xFFFFFFFFu
                                : !current                                  ? staleColour
                                : f.finding.error                           ? 0xFFFF3030u
                                                                            : 0xFFFFC020u;
        const float x = cellX(l, f.column), y = cellY(l, f.row);
        if (x + size < l.mapLeft || y + size < l.mapTop || x > l.mapRight || y > l.mapBottom) continue;
        frame(x - 1, y - 1, x + size + 1, y + size + 1, colour);
    }
    // The stroke being dragged, and the cell under the pointer.
    if (dragging) {
        const float x1 = cellX(l, std::min(fromColumn, editor.pointerColumn));
        const float y1 = cellY(l, std::min(fromRow, editor.pointerRow));
        const float x2 = cellX(l, std::max(fromColumn, editor.pointerColumn) + 1);
        const float y2 = cellY(l, std::max(fromRow, editor.pointerRow) + 1);
        if (rectangle) frame(x1, y1, x2, y2, 0xFF60FF60u);
        else {
            const float cx1 = cellX(l, fromColumn + 0.5), cy1 = cellY(l, fromRow + 0.5);
            const float cx2 = cellX(l, editor.pointerColumn + 0.5), cy2 = cellY(l, editor.pointerRow + 0.5);
            ZENT_LINE(cx1, cy1, 0, cx2, cy2, 0, 1, 0xFF60FF60u);
        }
    }
    if (editor.pointerColumn >= 0) {
        const float x = cellX(l, editor.pointerColumn), y = cellY(l, editor.pointerRow);
        frame(x, y, x + size, y + size, 0xC0FFFFFFu);
    }
}

void drawPanels(const Layout& l)
{
    // The top line: the file, whether it changed, the zoom, the pointer's cell.
    box(l.left, l.top, l.right, l.mapTop, 0xFF202030u);
    std::string title = editor.path.substr(editor.path.find_last_of('/') + 1);
    if (editor.document.modified()) title += " *";
    title += "  " + std::to_string(editor.document.columns()) + "x" + std::to_string(editor.document.rows()) + "  " +
             std::to_string(editor.zoom) + "x";
    if (editor.pointerColumn >= 0) {
        const char ch = editor.document.at(editor.pointerColumn, editor.pointerRow);
        title += "  " + std::to_string(editor.pointerColumn + 1) + "," + std::to_string(editor.pointerRow + 1) + " " +
                 characterName(ch);
    }
    print(l.left + 2, l.top + 2, title);
    std::string proof;
    uint32_t proofColour = 0xFFFFFFFFu;
    switch (editor.proof) {
        case ProofState::Unknown: break;
        case ProofState::None: proof = "unproven"; proofColour = 0xFFA0A0A0u; break;
        case ProofState::Proven: proof = "proven"; proofColour = 0xFF60FF60u; break;
        case ProofState::Broken: proof = "proof broken"; proofColour = 0xFFFF6060u; break;
        case ProofState::NotFound: proof = "no way found"; proofColour = 0xFFFF6060u; break;
        case ProofState::Proving: proof = "proving " + std::to_string(editor.proveStates); proofColour = 0xFFFFFF60u; break;
    }
    const float proofLeft = l.right - 2 - static_cast<float>(proof.size()) * 9 * textScale;
    print(proofLeft, l.top + 2, proof, proofColour);
    if (!findingsCurrent() && !editor.findings.empty()) {
        const std::string checking = "checking";
        print(proofLeft - static_cast<float>(checking.size() + 1) * 9 * textScale, l.top + 2, checking, staleColour);
    }

    // The palette.
    box(l.mapRight, l.mapTop, l.right, l.footTop, 0xFF202030u);
    for (size_t i = 0; i < paletteEntries.size(); i++) {
        const float x = l.paletteLeft + static_cast<float>(i % paletteColumns) * paletteCell;
        const float y = l.paletteTop + static_cast<float>(i / paletteColumns) * paletteCell;
        box(x + 1, y + 1, x + paletteCell - 1, y + paletteCell - 1, 0xFF0A0A14u);
        drawCharacter(paletteEntries[i].ch, x + 2, y + 2, paletteCell - 4);
        if (paletteEntries[i].ch == editor.brush) frame(x, y, x + paletteCell, y + paletteCell, 0xFFFFFF40u);
    }
    const float nameTop =
        l.paletteTop + static_cast<float>((paletteEntries.size() + paletteColumns - 1) / paletteColumns) * paletteCell + 2;
    std::string name = characterName(editor.brush);
    // The name on two lines at most, broken at a blank.
    const size_t fits = static_cast<size_t>(sidePanel / (9 * textScale)) - 1;
    std::string second;
    if (name.size() > fits) {
        size_t cut = name.rfind(' ', fits);
        if (cut == std::string::npos) cut = fits;
        second = name.substr(cut + 1);
        name.resize(cut);
    }
    print(l.mapRight + 3, nameTop, name, 0xFFFFFF40u);
    if (!second.empty()) print(l.mapRight + 3, nameTop + lineHeight, second, 0xFFFFFF40u);

    // The findings and the note.
    box(l.left, l.footTop, l.right, l.bottom, 0xFF181822u);
    const int32_t shown = static_cast<int32_t>((footPanel - lineHeight - 2) / lineHeight);
    const int32_t count = static_cast<int32_t>(editor.findings.size());
    const int32_t first = std::clamp(editor.chosenFinding - shown + 1, 0, std::max(0, count - shown));
    const size_t fits2 = static_cast<size_t>((l.right - l.left - 4) / (9 * textScale));
    const bool current = findingsCurrent();
    if (count == 0) print(l.left + 2, l.footTop + 2, current ? "No findings." : "Checking...", 0xFF80FF80u);
    for (int32_t i = first; i < std::min(count, first + shown); i++) {
        const EditorFinding& f = editor.findings[static_cast<size_t>(i)];
        std::string line = std::to_string(f.finding.line) + ":" + std::to_string(f.finding.column) + ": " +
                           (f.finding.error ? "error: " : "warning: ") + f.finding.text;
        if (line.size() > fits2) line = line.substr(0, fits2 - 3) + "...";
        const uint32_t colour = i == editor.chosenFinding ? 0xFFFFFFFFu
                                : !current                ? staleColour
                                : f.finding.error         ? 0xFFFF6060u
                                                          : 0xFFFFC040u;
        print(l.left + 2, l.footTop + 2 + static_cast<float>(i - first) * lineHeight, line, colour);
    }
    print(l.left + 2, l.bottom - lineHeight, editor.note.substr(0, fits2), 0xFFA0C0FFu);
}

// The cell of the map under a point of the screen; false off the level.
bool cellAt(const Layout& l, float x, float y, int32_t& column, int32_t& row)
{
    if (x < l.mapLeft || x >= l.mapRight || y < l.mapTop || y >= l.mapBottom) return false;
    column = static_cast<int32_t>(std::floor(editor.viewColumn + (x - l.mapLeft) / cellPixels()));
    row = static_cast<int32_t>(std::floor(editor.viewRow + (y - l.mapTop) / cellPixels()));
    return column >= 0 && row >= 0 && column < editor.document.columns() && row < editor.document.rows();
}

// The palette entry under a point; -1 for none.
int32_t paletteAt(const Layout& l, float x, float y)
{
    if (x < l.paletteLeft || y < l.paletteTop) return -1;
    const int32_t column = static_cast<int32_t>((x - l.paletteLeft) / paletteCell);
    const int32_t row = static_cast<int32_t>((y - l.paletteTop) / paletteCell);
    if (column >= paletteColumns) return -1;
    const int32_t index = row * paletteColumns + column;
    return index < static_cast<int32_t>(paletteEntries.size()) ? index : -1;
}

// The finding listed under a point; -1 for none.
int32_t findingAt(const Layout& l, float x, float y)
{
    if (x < l.left || x >= l.right || y < l.footTop + 2) return -1;
    const int32_t shown = static_cast<int32_t>((footPanel - lineHeight - 2) / lineHeight);
    const int32_t count = static_cast<int32_t>(editor.findings.size());
    const int32_t first = std::clamp(editor.chosenFinding - shown + 1, 0, std::max(0, count - shown));
    const int32_t line = static_cast<int32_t>((y - l.footTop - 2) / lineHeight);
    if (line >= shown) return -1;
    return first + line < count ? first + line : -1;
}

void chooseFinding(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(editor.findings.size())) return;
    editor.chosenFinding = index;
    const EditorFinding& f = editor.findings[static_cast<size_t>(index)];
    centreOn(f.column, f.row);
}

// The pointer in the engine's units.
void pointer(float& x, float& y, int32_t& buttons)
{
    int32_t px = 0, py = 0;
    windowPointer(px, py, buttons);
    const double scaleX = engine.scaleX != 0 ? engine.scaleX : 1.0;
    const double scaleY = engine.scaleY != 0 ? engine.scaleY : 1.0;
    x = static_cast<float>((px - engine.screenWidth / 2.0) / scaleX);
    y = static_cast<float>((py - engine.screenHeight / 2.0) / scaleY);
}

bool closeAsked = false;
void askToClose() { closeAsked = true; }

bool save()
{
    std::string reason;
    if (!saveLevelFile(editor.path, editor.document, reason)) {
        editor.note = "Could not save the level: " + reason;
        return false;
    }
    editor.document.markSaved();
    editor.note = "Saved " + editor.path;
    return true;
}

// Whether the player may leave: with unsaved changes the player chooses to
// save first, to leave them, or to stay.
bool mayLeave()
{
    if (!editor.document.modified()) return true;
    const int32_t choice = ZENT_MENU(0, 0, "The level has unsaved changes", "Save and leave,Leave without saving,Stay", 0);
    if (choice == 1) return save();
    return choice == 2;
}

// Plays the level in the game's own view from its start, or from the cell
// under the pointer, until Escape, the door or the end of the ball's lives;
// the ball's way is kept for the map.
void testPlay(bool fromPointer)
{
    ScratchLevel scratch(editor.document.text());
    if (scratch.path().empty()) {
        editor.note = "Could not start the test play: no scratch file";
        return;
    }
    const int32_t column = editor.pointerColumn, row = editor.pointerRow;
    prepareLevel(scratch.path());
    if (fromPointer && column >= 0) {
        // As the loader places a start: the cell's middle, dropped to the ground.
        player.startX = (column + 1) * cellSize;
        player.startY = GETGROUND(player.startX, (row + 1) * cellSize + 16);
        player.x = player.startX;
        player.y = player.groundY = player.startY;
        player.camX = player.camTargetX = player.x;
        player.camY = player.camTargetY = player.camGroundY = player.y - 180;
    }
    editor.testPath.clear();
    editor.testPath.push_back({player.x, player.y});
    windowShowPointer(false);
    editor.testPlaying = 1;
    int32_t after = -1;   // frames shown after the door or the last life
    bool escapeUp = false;
    for (;;) {
        const LevelInput input = readLevelInput();
        // NOTE: the Escape that may still be held from the editor does not end the play.
        if (!windowKeyHeld(keyEscape)) escapeUp = true;
        if (escapeUp && windowKeyHeld(keyEscape)) break;
        if (after < 0) {
            updateLevelFrame(input);
            editor.testPath.push_back({player.x, player.y});
            if (exitReached || gameOver) after = 0;
        } else if (++after > 60) {
            break;
        }
        ZENT_SYNC(0);
        editor.frames++;
        drawLevelFrame();
    }
    windowShowPointer(true);
    editor.testPlaying = 0;
    editor.testPlays++;
    editor.note = exitReached ? "Test play: door reached at " + playTime(levelFrames)
                  : gameOver  ? "Test play: game over"
                              : "Test play ended";
}

struct Keys {
    uint8_t now[128] = {}, before[128] = {};
    bool pressed(int32_t code) const { return now[code] && !before[code]; }
    bool held(int32_t code) const { return now[code] != 0; }
};

void onWindow(float x, float y, int32_t& wx, int32_t& wy)
{
    const double scaleX = engine.scaleX != 0 ? engine.scaleX : 1.0;
    const double scaleY = engine.scaleY != 0 ? engine.scaleY : 1.0;
    wx = static_cast<int32_t>(std::lround(x * scaleX + engine.screenWidth / 2.0));
    wy = static_cast<int32_t>(std::lround(y * scaleY + engine.screenHeight / 2.0));
}

}  // namespace

void editorCellOnWindow(int32_t column, int32_t row, int32_t& x, int32_t& y)
{
    const Layout l = layout();
    onWindow(cellX(l, column + 0.5), cellY(l, row + 0.5), x, y);
}

void editorPaletteOnWindow(char ch, int32_t& x, int32_t& y)
{
    const Layout l = layout();
    size_t i = 0;
    while (i + 1 < paletteEntries.size() && paletteEntries[i].ch != ch) i++;
    onWindow(l.paletteLeft + (static_cast<float>(i % paletteColumns) + 0.5f) * paletteCell,
             l.paletteTop + (static_cast<float>(i / paletteColumns) + 0.5f) * paletteCell, x, y);
}

void editorFindingOnWindow(int32_t index, int32_t& x, int32_t& y)
{
    const Layout l = layout();
    const int32_t shown = static_cast<int32_t>((footPanel - lineHeight - 2) / lineHeight);
    const int32_t count = static_cast<int32_t>(editor.findings.size());
    const int32_t first = std::clamp(editor.chosenFinding - shown + 1, 0, std::max(0, count - shown));
    onWindow(l.left + 40, l.footTop + 2 + (static_cast<float>(index - first) + 0.5f) * lineHeight, x, y);
}

void runLevelEditor(const std::string& path, int32_t columns, int32_t rows)
{
    editor = EditorState{};
    editor.path = path;
    // NOTE: the first note tells a newcomer the keys that are not on the
    // screen; the whole path is in the note of each save.
    const std::string fileName = path.substr(path.find_last_of('/') + 1);
    const char* const keysHint = ": Ctrl+S saves, T plays it, P proves it, Escape leaves";
    std::string text, error;
    if (readLevelText(path, text, error)) {
        editor.document = LevelDocument::fromText(text);
        editor.note = "Opened " + fileName + keysHint;
    } else if (std::error_code failed; ZENT_FILEEXIST(path) &&
               (std::filesystem::file_size(path, failed) != 0 || failed)) {
        // NOTE: a file that is there but cannot be read as a level is not
        // opened: saving a new level over it would lose what it holds.
        ZENT_MENU(0, 0, "Could not open " + fileName + ": " + error, "Back", 0);
        return;
    } else {
        editor.document = ZENT_FILEEXIST(path) ? LevelDocument() : LevelDocument::blank(columns, rows);
        editor.note = "New level " + fileName + keysHint;
        // A new level counts as changed until it is saved.
        editor.document.markModified();
    }
    characterCells(cells);
    editor.open = 1;
    centreOn(0, 0);
    editor.viewColumn = -1;
    editor.viewRow = -1;
    clampView();

    LevelCheckWorker checker;
    LevelWorker worker;
    uint64_t verified = UINT64_MAX;   // the revision the play was last replayed on
    int64_t stillSince = 0;           // the frame of the last change
    uint64_t seenRevision = editor.document.revision();
    uint64_t submitted = UINT64_MAX;
    Keys keys;
    // NOTE: a key pressed before the editor opened (the menu's Enter, an
    // Escape) is taken in here, so that it does not act in the editor.
    windowProcessEvents();
    windowKeyStates(keys.now);
    std::copy(std::begin(keys.now), std::end(keys.now), std::begin(keys.before));
    int32_t lastButtons = 0;
    bool painting = false, lineStroke = false, rectangleStroke = false, scrolling = false, scrolled = false;
    int32_t strokeColumn = 0, strokeRow = 0, lastColumn = -1, lastRow = -1;
    char strokeCharacter = ' ';
    int32_t strokeButton = buttonLeft;
    float grabX = 0, grabY = 0;
    double grabColumn = 0, grabRow = 0;
    closeAsked = false;
    void (*const closeHandler)() = windowCloseHandler();
    windowSetCloseHandler(askToClose);
    windowShowPointer(true);

    for (;;) {
        ZENT_SYNC(0);
        editor.frames++;
        std::copy(std::begin(keys.now), std::end(keys.now), std::begin(keys.before));
        windowKeyStates(keys.now);
        const Layout l = layout();

        // The findings: the newest text goes to the check; its answer comes back.
        // NOTE: while a check slower than a frame runs, or one is still
        // running, the steps of a stroke wait for the stroke to end: each
        // would be out of date before its check ended, and the checks would
        // take the processor the frames need.
        const bool holdCheck = painting && (checker.busy() || checker.slowerThanFrame());
        if (submitted != editor.document.revision() && !holdCheck) {
            submitted = editor.document.revision();
            checker.submit(submitted, editor.document.text());
        }
        uint64_t checkedRevision = 0;
        std::vector<LevelFinding> found;
        if (checker.take(checkedRevision, found)) {
            editor.findings = placeFindings(found);
            editor.findingsRevision = checkedRevision;
            if (editor.chosenFinding >= static_cast<int32_t>(editor.findings.size())) editor.chosenFinding = -1;
        }

        // The proof: the play beside the level replayed once the level has
        // been still for a moment, and the search's answer.
        if (seenRevision != editor.document.revision()) {
            seenRevision = editor.document.revision();
            stillSince = editor.frames;
        }
        LevelWorker::Answer answer;
        if (worker.take(answer)) {
            if (answer.proving || answer.revision == editor.document.revision()) {
                editor.proof = answer.proof;
                editor.route = std::move(answer.route);
                if (!answer.note.empty()) editor.note = answer.note;
            }
            verified = answer.revision;
        }
        if (worker.proving()) {
            editor.proof = ProofState::Proving;
            editor.proveStates = worker.statesTried();
        } else if (verified != editor.document.revision() && editor.frames - stillSince > 20 && worker.idle()) {
            verified = editor.document.revision();
            worker.verify(verified, editor.document.text(), playPathFor(editor.path));
        }

        float px = 0, py = 0;
        int32_t buttons = 0;
        pointer(px, py, buttons);
        const int32_t pressedButtons = buttons & ~lastButtons;
        const bool control = keys.held(keyControl);
        const bool shift = keys.held(keyLeftShift) || keys.held(keyRightShift);
        int32_t column = -1, row = -1;
        const bool onMap = cellAt(l, px, py, column, row);
        editor.pointerColumn = onMap ? column : -1;
        editor.pointerRow = onMap ? row : -1;

        // Keys.
        if (closeAsked) {
            // The window layer takes the handler away as it calls it.
            closeAsked = false;
            windowSetCloseHandler(askToClose);
            if (mayLeave()) break;
        }
        if (keys.pressed(keyEscape)) {
            if (mayLeave()) break;
        }
        if (control && keys.pressed(keyZ)) editor.note = editor.document.undo() ? "Undone" : "Nothing to undo";
        if (control && keys.pressed(keyY)) editor.note = editor.document.redo() ? "Redone" : "Nothing to redo";
        if (control && keys.pressed(keyS)) save();
        struct SideKey {
            int32_t key;
            LevelSide side;
            const char* name;
        };
        for (const SideKey& s : {SideKey{keyUp, LevelSide::Top, "top"}, SideKey{keyDown, LevelSide::Bottom, "bottom"},
                                 SideKey{keyLeft, LevelSide::Left, "left"}, SideKey{keyRight, LevelSide::Right, "right"}}) {
            if (!control || !keys.pressed(s.key)) continue;
            const bool vertical = s.side == LevelSide::Top || s.side == LevelSide::Bottom;
            const std::string what = vertical ? "row" : "column";
            if (shift) {
                editor.note = editor.document.shrink(s.side) ? "Removed a " + what + " at the " + s.name
                                                             : "The level cannot be smaller";
            } else {
                editor.note = editor.document.grow(s.side) ? "Added a " + what + " at the " + s.name
                                                           : "The level cannot be larger";
            }
            clampView();
        }
        if (!control) {
            const double step = 8.0 / cellPixels();   // eight units a frame
            if (keys.held(keyLeft)) editor.viewColumn -= step;
            if (keys.held(keyRight)) editor.viewColumn += step;
            if (keys.held(keyUp)) editor.viewRow -= step;
            if (keys.held(keyDown)) editor.viewRow += step;
            if (keys.pressed(keyPageUp)) editor.viewRow -= (l.mapBottom - l.mapTop) / cellPixels();
            if (keys.pressed(keyPageDown)) editor.viewRow += (l.mapBottom - l.mapTop) / cellPixels();
            clampView();
            if (keys.pressed(keyOne)) setZoom(1);
            if (keys.pressed(keyTwo)) setZoom(2);
            if (keys.pressed(keyFour)) setZoom(4);
        }
        if (keys.pressed(keyP) && !control) {
            if (worker.proving()) {
                worker.stop();
                editor.note = "Proof cancelled";
            } else {
                worker.prove(editor.document.revision(), editor.document.text(), playPathFor(editor.path));
                editor.proof = ProofState::Proving;
                editor.proveStates = 0;
                editor.note = "Proving: the solver searches in the background (P cancels)";
            }
        }
        if (keys.pressed(keyT) && !control && !painting) {
            if (!worker.idle()) {
                editor.note = worker.proving() ? "The solver is searching: P cancels it, then T plays"
                                               : "One moment: the level's play is being checked";
            } else {
                testPlay(shift);
                windowKeyStates(keys.now);
                lastButtons = 0;
                continue;
            }
        }

        // The pointer: a press on the palette takes its character, on the
        // findings goes to one, on the map begins a stroke.
        if (pressedButtons != 0 && !painting && !scrolling) {
            if (const int32_t entry = paletteAt(l, px, py); entry >= 0 && (pressedButtons & buttonLeft)) {
                editor.brush = paletteEntries[static_cast<size_t>(entry)].ch;
                editor.note = "Painting with " + characterName(editor.brush);
            } else if (const int32_t finding = findingAt(l, px, py); finding >= 0 && (pressedButtons & buttonLeft)) {
                chooseFinding(finding);
            } else if (pressedButtons & buttonMiddle) {
                scrolling = true;
                scrolled = false;
                grabX = px;
                grabY = py;
                grabColumn = editor.viewColumn;
                grabRow = editor.viewRow;
            } else if (onMap && (pressedButtons & (buttonLeft | buttonRight))) {
                painting = true;
                strokeButton = (pressedButtons & buttonLeft) ? buttonLeft : buttonRight;
                strokeCharacter = strokeButton == buttonLeft ? editor.brush : ' ';
                lineStroke = shift;
                rectangleStroke = control && !shift;
                strokeColumn = lastColumn = column;
                strokeRow = lastRow = row;
                editor.document.beginStroke();
                if (!lineStroke && !rectangleStroke) editor.document.paint(column, row, strokeCharacter);
            }
        }
        if (scrolling) {
            if (std::fabs(px - grabX) + std::fabs(py - grabY) > 2) scrolled = true;
            if (scrolled) {
                editor.viewColumn = grabColumn - (px - grabX) / cellPixels();
                editor.viewRow = grabRow - (py - grabY) / cellPixels();
                clampView();
            }
            if (!(buttons & buttonMiddle)) {
                scrolling = false;
                // A middle click that did not drag picks the cell's character.
                if (!scrolled && onMap) {
                    editor.brush = editor.document.at(column, row);
                    editor.note = "Painting with " + characterName(editor.brush);
                }
            }
        }
        if (painting) {
            const int32_t toColumn = std::clamp(
                static_cast<int32_t>(std::floor(editor.viewColumn + (px - l.mapLeft) / cellPixels())), 0,
                editor.document.columns() - 1);
            const int32_t toRow = std::clamp(
                static_cast<int32_t>(std::floor(editor.viewRow + (py - l.mapTop) / cellPixels())), 0,
                editor.document.rows() - 1);
            if (!lineStroke && !rectangleStroke && (toColumn != lastColumn || toRow != lastRow)) {
                editor.document.paintLine(lastColumn, lastRow, toColumn, toRow, strokeCharacter);
            }
            lastColumn = toColumn;
            lastRow = toRow;
            editor.pointerColumn = toColumn;
            editor.pointerRow = toRow;
            if (!(buttons & strokeButton)) {
                if (lineStroke) editor.document.paintLine(strokeColumn, strokeRow, toColumn, toRow, strokeCharacter);
                if (rectangleStroke) {
                    editor.document.paintRectangle(strokeColumn, strokeRow, toColumn, toRow, strokeCharacter);
                }
                editor.document.endStroke();
                painting = false;
            }
        }
        lastButtons = buttons;

        drawMap(l, painting && (lineStroke || rectangleStroke), strokeColumn, strokeRow, rectangleStroke);
        drawPanels(l);
    }

    windowShowPointer(false);
    windowSetCloseHandler(closeHandler);
    editor.open = 0;
}

std::string ownPackFolder() { return packsFolder() + "/my-levels"; }

bool prepareOwnPack(std::string& reason)
{
    const std::string folder = ownPackFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        reason = error.message();
        return false;
    }
    // NOTE: a name file the player wrote, or anything else standing at its
    // name, is theirs: only a missing one is written.
    const std::string nameFile = folder + "/" + packInfoFile;
    struct stat info {};
    if (lstat(nameFile.c_str(), &info) == 0) return true;
    if (writeFileAtomically(nameFile, std::string("name=") + ownPackName + "\n")) return true;
    reason = fileErrorText(errno);
    return false;
}

void runLevelEditorMenu()
{
    const std::string folder = ownPackFolder();
    std::vector<std::string> levels;
    while (ZENT_FILEEXIST(folder + "/" + std::to_string(levels.size() + 1) + ".map")) {
        levels.push_back(folder + "/" + std::to_string(levels.size() + 1) + ".map");
    }
    // The menu: a new level, then the player's own levels (the newest few).
    std::string items = "New level";
    const size_t shown = std::min<size_t>(levels.size(), 6);
    for (size_t i = levels.size() - shown; i < levels.size(); i++) items += ",Level " + std::to_string(i + 1);
    items += ",Back";
    const int32_t choice = ZENT_MENU(0, 0, "LEVEL EDITOR", items, 0);
    if (choice < 1 || choice == static_cast<int32_t>(shown) + 2) return;
    if (choice >= 2) {
        runLevelEditor(levels[levels.size() - shown + static_cast<size_t>(choice - 2)]);
        return;
    }
    // The pickers stand alone on the screen: the menu they were chosen from
    // is gone, not left faded behind them.
    blackScreen();
    const int32_t columns = ZENT_NUMBERMENU(0, 0, "WIDTH IN CELLS", 8, maxDocumentSide - 1, 40);
    if (columns < 8) return;
    blackScreen();
    const int32_t rows = ZENT_NUMBERMENU(0, 0, "HEIGHT IN CELLS", 6, maxDocumentSide - 1, 20);
    if (rows < 6) return;
    // A folder or name file that cannot be made still leaves the editor
    // usable: its save then says why it fails.
    std::string reason;
    if (!prepareOwnPack(reason)) logLine("Editor : the pack " + ownPackFolder() + " could not be made: " + reason);
    runLevelEditor(folder + "/" + std::to_string(levels.size() + 1) + ".map", columns, rows);
}
