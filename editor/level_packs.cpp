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
            if (line.size() > 60) line = line.substr(0, 57) + "...";
            items += line + ",";
        }
        items += "Back";
        const int32_t choice = ZENT_MENU(0, 0, "CUSTOM LEVELS", items, 0);
        if (choice < 1 || choice > static_cast<int32_t>(packs.size())) return;
        const LevelPack& pack = packs[static_cast<size_t>(choice - 1)];
        if (!pack.playable()) continue;   // listed with why; it cannot be started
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
