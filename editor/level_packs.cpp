// level_packs.cpp -- the custom level packs and their screen.
#include "editor/level_packs.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "editor/level_editor.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/player_files.h"
#include "engine/graphics/camera.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "game/assist.h"
#include "game/front_end.h"
#include "game/level_play.h"
#include "game/level_run.h"
#include "game/level_set.h"
#include "game/save_file.h"
#include "game/screen_text.h"
#include "tools/levels/level_check.h"
#include "tools/levels/level_tool.h"

namespace {

// The widest line the menus show whole.
constexpr size_t maxMenuLine = 34;

// A text broken at blanks into lines of the menus' width.
std::string wrapped(const std::string& text)
{
    std::string out, line;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find(' ', from);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > maxMenuLine) {
            out += (out.empty() ? "" : "\r\n") + line;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word.substr(0, maxMenuLine);
    }
    if (!line.empty()) out += (out.empty() ? "" : "\r\n") + line;
    return out;
}

// A level's answers as last found, by its path without ".map": kept while
// the game runs, so that a list shown again replays only what changed.
enum class Proof { Unknown, None, Reached };
struct CheckedLevel {
    uint64_t checksum = 0;   // of the map's bytes and of its play
    std::string error;       // the first error of the check; empty none
    Proof proof = Proof::Unknown;
};
std::mutex checkedMutex;
std::map<std::string, CheckedLevel> checkedLevels;

std::string levelPath(const LevelPack& pack, int32_t level, const char* ending)
{
    return pack.folder + "/" + std::to_string(level) + ending;
}

// Checks the level at base + ".map" and, when `replay`, replays base +
// ".play" on it. False when cancelled on the way.
bool checkLevel(const std::string& base, bool replay, CheckedLevel& out, const std::atomic<bool>* cancel)
{
    out = CheckedLevel{};
    std::string mapText, why;
    if (!readLevelText(base + ".map", mapText, why)) {
        out.error = "cannot read the level: " + why;
        out.proof = Proof::None;
        return true;
    }
    LevelPlay play;
    const bool hasPlay = ZENT_FILEEXIST(base + ".play") && readLevelPlay(base + ".play", play, why);
    // NOTE: the play counts as it reads back, so that a file written again
    // with the same moves keeps its answer.
    out.checksum = textChecksum(mapText + '\0' + (hasPlay ? formatLevelPlay(play) : std::string("no play")));
    {
        std::lock_guard<std::mutex> lock(checkedMutex);
        const auto found = checkedLevels.find(base);
        if (found != checkedLevels.end() && found->second.checksum == out.checksum &&
            (found->second.proof != Proof::Unknown || !replay)) {
            out = found->second;
            return true;
        }
    }
    for (const LevelFinding& finding : checkLevelText(mapText)) {
        if (!finding.error) continue;
        out.error = finding.text;
        break;
    }
    if (!hasPlay) {
        out.proof = Proof::None;
    } else if (replay && out.error.empty()) {
        // NOTE: a play may turn on helps of its own (a run's header); the
        // player's own are put back after it.
        const ASSISTOPTIONS own = assist;
        const bool reached = replayPlay(base + ".map", play, nullptr, cancel).doorReached;
        assist = own;
        if (cancel && cancel->load()) return false;
        out.proof = reached ? Proof::Reached : Proof::None;
        // The map written again while it was replayed: its answer is not kept.
        std::string now;
        if (!readLevelText(base + ".map", now, why) || now != mapText) {
            out.proof = Proof::None;
            return true;
        }
    }
    std::lock_guard<std::mutex> lock(checkedMutex);
    checkedLevels[base] = out;
    return true;
}

}  // namespace

std::string packsFolder() { return playerFilePath("packs", PlayerFolder::data); }

std::vector<LevelPack> readPacks(const std::string& folder)
{
    std::vector<LevelPack> packs;
    std::error_code error;
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.is_directory(ignored)) folders.push_back(entry.path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : folders) {
        LevelPack pack;
        pack.folder = folder + "/" + name;
        pack.name = name;
        std::string text, why;
        if (ZENT_FILEEXIST(pack.folder + "/" + packInfoFile) && readLevelText(pack.folder + "/" + packInfoFile, text, why)) {
            std::vector<std::string> problems;
            const PackInfo info = parsePackInfo(text, problems);
            if (!info.name.empty()) pack.name = info.name;
            pack.author = info.author;
        }
        while (pack.levels < 9999 && ZENT_FILEEXIST(levelPath(pack, pack.levels + 1, ".map"))) pack.levels++;
        packs.push_back(pack);
    }
    return packs;
}

bool checkPack(LevelPack& pack, const std::atomic<bool>* cancel)
{
    pack.checked = false;
    pack.failingLevel = 0;
    pack.firstError.clear();
    bool proven = pack.levels > 0;
    for (int32_t level = 1; level <= pack.levels; level++) {
        CheckedLevel checked;
        if (!checkLevel(levelPath(pack, level, ""), proven && pack.failingLevel == 0, checked, cancel)) return false;
        if (pack.failingLevel == 0 && !checked.error.empty()) {
            pack.failingLevel = level;
            pack.firstError = checked.error;
        }
        proven = proven && checked.proof == Proof::Reached;
    }
    pack.proven = proven && pack.failingLevel == 0;
    pack.checked = true;
    return true;
}

std::vector<LevelPack> listPacks(const std::string& folder)
{
    std::vector<LevelPack> packs = readPacks(folder);
    for (LevelPack& pack : packs) checkPack(pack);
    return packs;
}

std::string packMenuLine(const LevelPack& pack)
{
    std::string line = pack.name;
    if (!pack.author.empty()) line += " by " + pack.author;
    if (pack.levels == 0) return line + ": no levels";
    line += ": " + std::to_string(pack.levels) + (pack.levels == 1 ? " level" : " levels");
    if (!pack.checked) return line + ", checking...";
    if (pack.failingLevel != 0) return line + ", level " + std::to_string(pack.failingLevel) + ": " + pack.firstError;
    if (pack.proven) line += ", proven";
    return line;
}

PackScan::PackScan(std::vector<LevelPack> list) : packs(std::move(list))
{
    thread = std::thread([this] { run(); });
}

PackScan::~PackScan() { stop(); }

void PackScan::stop()
{
    cancel = true;
    if (thread.joinable()) thread.join();
}

bool PackScan::take(std::vector<LevelPack>& list)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!changed) return false;
    changed = false;
    list = packs;
    return true;
}

bool PackScan::finished()
{
    std::lock_guard<std::mutex> lock(mutex);
    return done;
}

void PackScan::run()
{
    quietThread = true;
    std::vector<LevelPack> own;
    {
        std::lock_guard<std::mutex> lock(mutex);
        own = packs;
    }
    for (size_t i = 0; i < own.size(); i++) {
        if (!checkPack(own[i], &cancel)) break;
        std::lock_guard<std::mutex> lock(mutex);
        packs[i] = own[i];
        changed = true;
    }
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
}

namespace {

// The scan of the list on the screen, for the window's close button: the
// program ends at once, and the scan must not run on under it.
PackScan* shownScan = nullptr;
void (*closeBeforeList)() = nullptr;

void stopScanAndClose()
{
    if (shownScan) shownScan->stop();
    if (closeBeforeList) closeBeforeList();
}

// The list's items: one line a pack, then "Back". The menu's items are split
// at commas: none may stand in a line.
StringList packItems(const std::vector<LevelPack>& packs)
{
    std::string items;
    for (const LevelPack& pack : packs) {
        std::string line = packMenuLine(pack);
        std::replace(line.begin(), line.end(), ',', ';');
        // Too long: the name gives way, so that what the pack is stays seen.
        const size_t status = line.find(": ");
        if (line.size() > maxMenuLine && status != std::string::npos && line.size() - status < maxMenuLine - 6) {
            line = line.substr(0, maxMenuLine - (line.size() - status) - 3) + "..." + line.substr(status);
        }
        if (line.size() > maxMenuLine) line = line.substr(0, maxMenuLine - 3) + "...";
        items += line + ",";
    }
    items += "Back";
    StringList list;
    STRING2ARRAY(items, ",", list, 0);
    return list;
}

// The list while its packs are checked: shown at once, each line filled in
// as its pack's check answers. Gives the pack chosen (from 1), or 0 for Back.
int32_t choosePack(std::vector<LevelPack>& packs, int32_t start)
{
    PackScan scan(packs);
    shownScan = &scan;
    closeBeforeList = windowCloseHandler();
    windowSetCloseHandler(stopScanAndClose);

    ZENT_SYNCBUFFERS();
    ZENT_SUSPENDCAMERA();
    ZENT_WAITKEYRELEASE();
    StringList items = packItems(packs);
    int32_t choice = 0;
    while (choice == 0) {
        ZENT_SYNC(0);
        // NOTE: the title's own menu is still in the picture behind, its
        // items where the packs' lines stand: the list has the screen alone.
        blackScreen();
        if (scan.take(packs)) {
            items = packItems(packs);
            // The panel is measured again: a line grew or shrank.
            menuWidest = 0;
        }
        choice = ZENT_MENUTASK(0, 20, items, -999, -999, -999, start);
        if (choice == 0) {
            drawMenuTitle(menuTitleBox(20, static_cast<int32_t>(items.size()), 1), menuColour, "CUSTOM LEVELS");
            ZENT_DRAWMOUSE(0, 0);
        }
    }
    ZENT_SYNCBUFFERS();
    ZENT_RESTORECAMERA();

    // NOTE: the scan runs the game's rules on the level state the chosen
    // pack is about to use: it ends before anything else happens.
    scan.stop();
    windowSetCloseHandler(closeBeforeList);
    shownScan = nullptr;
    scan.take(packs);
    return choice >= 1 && choice <= static_cast<int32_t>(packs.size()) ? choice : 0;
}

}  // namespace

void runCustomLevels()
{
    int32_t start = 1;
    for (;;) {
        std::vector<LevelPack> packs = readPacks(packsFolder());
        if (packs.empty()) {
            // Alone on the screen, as the list it stands for would be, and
            // with the way to make a pack one choice away.
            blackScreen();
            if (ZENT_MENU(0, 0, "NO LEVEL PACKS YET", "Make one in the level editor,Back", -999) == 1) {
                blackScreen();
                runLevelEditorMenu();
            }
            return;
        }
        const int32_t choice = choosePack(packs, start);
        if (choice == 0) return;
        start = choice;
        LevelPack& pack = packs[static_cast<size_t>(choice - 1)];
        // Chosen before its check answered: it is checked now.
        if (!pack.checked) {
            quietThread = true;
            checkPack(pack);
            quietThread = false;
        }
        if (!pack.playable()) {
            // It cannot be started: the whole of why, over the list.
            const std::string why = pack.levels == 0 ? pack.name + " has no levels"
                                                     : "Level " + std::to_string(pack.failingLevel) + " of " +
                                                           pack.name + ": " + pack.firstError;
            ZENT_MENU(0, 20, wrapped(why), "Back", -999);
            continue;
        }
        levelSet.folder = pack.folder;
        levelSet.savePath = pack.folder + "/save.dat";
        levelSet.name = pack.name;
        SAVEDATA saved;
        const bool canContinue = readSaveData(saved);
        const int32_t begin = canContinue ? ZENT_MENU(0, 0, pack.name, "New Game,Continue,Back", -999) : 1;
        if (begin == 1 || begin == 2) {
            saveData.continueRequested = begin == 2 ? 1 : 0;
            playLevelSet();
        }
        levelSet = LevelSet{};
        saveData = SAVEDATA{};
        readSaveData(saveData);
    }
}
