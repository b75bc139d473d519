// level_editor.h -- the level editor: a screen of the game program that shows
// a level flat with the game's tiles, paints it with the mouse, keeps its
// findings up to date and saves it.
//
// The screen's record `editor` lives while the screen runs (it is set back
// when the screen opens). The drawing and the key and pointer handling are
// in level_editor.cpp; the level and its history in level_document.h; the
// findings come from the level toolkit's check on a thread of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/level_document.h"
#include "tools/levels/level_check.h"
#include "tools/levels/level_tool.h"

// The characters of the level format in the palette's order, and each one's
// name as the palette shows it.
struct PaletteEntry {
    char ch;
    const char* name;
};
extern const std::vector<PaletteEntry> paletteEntries;
// The palette's name of a character; "unknown" for one outside the format.
std::string characterName(char ch);

// A finding of the check placed on the map (0-based cell).
struct EditorFinding {
    LevelFinding finding;
    int32_t column = 0, row = 0;
};
// The findings of a level's text with the cells they point at: line N is row
// N - 1 and column N is column N - 1 (the check counts as a text editor does).
std::vector<EditorFinding> placeFindings(const std::vector<LevelFinding>& findings);

// The file's bytes written in one step: a temporary file beside it renamed
// over it. False with the system's reason.
bool saveLevelFile(const std::string& path, const LevelDocument& document, std::string& reason);

// Whether the level has a play beside it that reaches the door.
enum class ProofState {
    Unknown,    // not yet replayed
    None,       // no play beside the level
    Proven,     // its play reaches the door
    Broken,     // a change since: the play no longer reaches the door
    Proving,    // the solver is searching
    NotFound,   // the solver found no way; the route shows the farthest point
};

// The play file of a level: "N.map" gives "N.play" beside it.
std::string playPathFor(const std::string& mapPath);

struct EditorState {
    LevelDocument document;
    std::string path;
    char brush = '#';
    int32_t zoom = 1;                 // 1, 2 or 4
    double viewColumn = 0, viewRow = 0;   // the cell at the map area's top left (fractions scroll smoothly)
    int32_t pointerColumn = -1, pointerRow = -1;   // the cell under the pointer, -1 off the map
    std::vector<EditorFinding> findings;
    uint64_t findingsRevision = UINT64_MAX;   // the document's revision the findings are of
    int32_t chosenFinding = -1;
    std::vector<BallPoint> testPath;  // the ball's way in the last test play
    ProofState proof = ProofState::Unknown;
    std::vector<BallPoint> route;     // the proof's way, or the way to the farthest point
    int64_t proveStates = 0;          // states the running search has tried
    int32_t testPlays = 0;            // test plays ended
    int32_t testPlaying = 0;          // 1 while a test play runs
    std::string note;                 // the line at the foot: what the last action did
    int32_t open = 0;                 // 1 while the screen runs
    int64_t frames = 0;
};
extern EditorState editor;

// Where the middle of a map cell, of a palette entry, or of the n-th listed
// finding is in the window, in the window's pixels: for pointer events.
void editorCellOnWindow(int32_t column, int32_t row, int32_t& x, int32_t& y);
void editorPaletteOnWindow(char ch, int32_t& x, int32_t& y);
void editorFindingOnWindow(int32_t index, int32_t& x, int32_t& y);

// The editor on the level file at `path` (a missing file is a new level of
// columns x rows, saved there by Ctrl+S), until the player leaves it.
void runLevelEditor(const std::string& path, int32_t columns = 40, int32_t rows = 20);
// The title's "Level editor": chooses a new level or one of the player's own
// and runs the editor on it.
void runLevelEditorMenu();
// The folder of the pack the editor saves new levels into: "packs/my-levels"
// in the player's data folder.
std::string ownPackFolder();
// The name the editor's own pack shows in the list of packs.
constexpr const char* ownPackName = "My levels";
// Makes the editor's own pack folder, with a name file giving ownPackName
// when it has none (one that is there is never written over). False with the
// system's reason when either cannot be made.
bool prepareOwnPack(std::string& reason);
