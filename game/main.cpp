// main.cpp -- vokri's entry: the engine's program-start steps, then the game,
// or with "-edit [FILE]" the level editor alone.
#include <strings.h>

#include <string>

#include "editor/level_editor.h"
#include "editor/level_packs.h"
#include "engine/core/startup.h"
#include "game/front_end.h"

namespace {

std::string editedFile;

void editNamedFile()
{
    if (editedFile.empty()) {
        runLevelEditorMenu();
    } else {
        runLevelEditor(editedFile);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ZENT_PROGRAMSTART(argc, argv);
    setTitleLevelEditor(runLevelEditorMenu);
    setTitleCustomLevels(runCustomLevels);
    for (int i = 1; i < argc; i++) {
        if (strcasecmp(argv[i], "-edit") != 0) continue;
        if (i + 1 < argc && argv[i + 1][0] != '-') editedFile = argv[i + 1];
        return runScreenAlone(editNamedFile);
    }
    return runGame();
}
