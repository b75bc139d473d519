// level_packs.cpp -- the custom level packs and their screen.
#include "editor/level_packs.h"

#include <algorithm>
#include <filesystem>

#include "editor/level_editor.h"
#include "engine/core/file_utils.h"
#include "engine/core/player_files.h"
#include "engine/screens/fades.h"
#include "engine/screens/menus.h"
#include "game/front_end.h"
#include "game/level_play.h"
#include "game/level_set.h"
#include "game/save_file.h"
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

}  // namespace

std::string packsFolder() { return playerFilePath("packs", PlayerFolder::data); }

std::vector<LevelPack> listPacks(const std::string& folder)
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
        bool proven = true;
        while (pack.levels < 9999) {
            const std::string map = pack.folder + "/" + std::to_string(pack.levels + 1) + ".map";
            if (!ZENT_FILEEXIST(map)) break;
            pack.levels++;
            if (pack.failingLevel == 0) {
                for (const LevelFinding& finding : checkLevelFile(map)) {
                    if (!finding.error) continue;
                    pack.failingLevel = pack.levels;
                    pack.firstError = finding.text;
                    break;
                }
            }
            if (proven) {
                LevelPlay play;
                std::string playError;
                const std::string playPath = pack.folder + "/" + std::to_string(pack.levels) + ".play";
                proven = ZENT_FILEEXIST(playPath) && readLevelPlay(playPath, play, playError) &&
                         replayPlay(map, play).doorReached;
            }
        }
        pack.proven = proven && pack.levels > 0 && pack.failingLevel == 0;
        packs.push_back(pack);
    }
    return packs;
}

std::string packMenuLine(const LevelPack& pack)
{
    std::string line = pack.name;
    if (!pack.author.empty()) line += " by " + pack.author;
    if (pack.levels == 0) return line + ": no levels";
    line += ": " + std::to_string(pack.levels) + (pack.levels == 1 ? " level" : " levels");
    if (pack.failingLevel != 0) return line + ", level " + std::to_string(pack.failingLevel) + ": " + pack.firstError;
    if (pack.proven) line += ", proven";
    return line;
}

void runCustomLevels()
{
    for (;;) {
        const std::vector<LevelPack> packs = listPacks(packsFolder());
        if (packs.empty()) {
            ZENT_MENU(0, 0, "No level packs yet: make one in the level editor", "Back", 0);
            return;
        }
        // The menu's items are split at commas: none may stand in a line.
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
        const int32_t choice = ZENT_MENU(0, 20, "", items, 0);
        if (choice < 1 || choice > static_cast<int32_t>(packs.size())) return;
        const LevelPack& pack = packs[static_cast<size_t>(choice - 1)];
        if (!pack.playable()) {
            // It cannot be started: the whole of why, over the list.
            const std::string why = pack.levels == 0 ? pack.name + " has no levels"
                                                     : "Level " + std::to_string(pack.failingLevel) + " of " +
                                                           pack.name + ": " + pack.firstError;
            ZENT_MENU(0, 20, wrapped(why), "Back", 0);
            continue;
        }
        levelSet.folder = pack.folder;
        levelSet.savePath = pack.folder + "/save.dat";
        SAVEDATA saved;
        const bool canContinue = readSaveData(saved);
        const int32_t start = canContinue ? ZENT_MENU(0, 0, pack.name, "New Game,Continue,Back", 0) : 1;
        if (start == 1 || start == 2) {
            saveData.continueRequested = start == 2 ? 1 : 0;
            playLevelSet();
        }
        levelSet = LevelSet{};
        saveData = SAVEDATA{};
        readSaveData(saveData);
    }
}
