// system_menu.cpp -- ZENT_SYSTEMMENU and ZENT_RUNSYSTEMSETTINGS. Builds on
// the list menus and the frame-buffer store.
#include "engine/screens/system_menu.h"

#include "engine/graphics/screen_capture.h"
#include "engine/screens/menus.h"

// Turns each numbered pick into the next list to show. ZENT_SYSTEMMENU shows the main list, takes
// the pick as the group for systemMenuFirstList, then passes both numbers to systemMenuSecondList.
// The order of items in the strings is therefore tied to the case numbers, and moving an item
// means moving its case as well.
const char* const systemMenuItems =
    "Video,3D Stereo,Audio,Controllers,Game,Save Settings,Discard All Changes and Quit";

namespace {

constexpr int32_t menuX = -200, menuY = -200;
constexpr int32_t panelStyle = 1;
// The first five main items open a group. Items 6 and 7 and the -1 of a cancel fall outside 1 to 5
// and end the loop in ZENT_SYSTEMMENU, so a new group belongs before "Save Settings" and raises
// this count.
constexpr int32_t groupCount = 5;

int32_t showList(const std::string& items) { return ZENT_MENU(menuX, menuY, "", items, panelStyle); }

}  // namespace

std::string systemMenuFirstList(int32_t group)
{
    switch (group) {
        case 1: return "Screen Mode,Fullscreen,Vsync,Antialias,Frameskip";
        case 2: return "Disabled,Anaglyph,OpenGL";
        case 3: return "Music,Sound Effects";
        case 4:
            return "Set Keys For Player 1,Set Keys For Player 2,Select Controller For Player 1,"
                   "Configure Buttons For Player 1,Select Controller For Player 2,Configure Buttons For Player 2,"
                   "Select Controller For Player 3,Configure Buttons For Player 3,Select Controller For Player 4,"
                   "Configure Buttons For Player 4";
        case 5: return "Game Mode,Difficulty,Coins";
        default: return "";
    }
}

std::string systemMenuSecondList(int32_t group, int32_t choice)
{
    if (group == 1) {
        switch (choice) {
            case 1: return "Auto,640x480";
            case 2:
            case 3: return "On (recommended),Off";
            case 4: return "On,Off";
            case 5: return "Off (recommended),On";
            default: return "";
        }
    }
    if (group == 3) return "On,Off";
    if (group == 5) {
        switch (choice) {
            case 1: return "Console,Arcade";
            case 2: return "Easy,Normal,Hard,Ultimate";
            case 3: return "1 coin=1 credit,2 coins=1 credit,1 coin=2 credits";
            default: return "";
        }
    }
    return "";
}

int32_t ZENT_SYSTEMMENU()
{
    ZENT_STOREFRAMEBUFFER(0);
    for (;;) {
        ZENT_RESTOREFRAMEBUFFER();
        const int32_t group = showList(systemMenuItems);
        if (group < 1 || group > groupCount) return 0;
        const int32_t choice = showList(systemMenuFirstList(group));
        const std::string values = systemMenuSecondList(group, choice);
        // Groups 2 and 4 have no value list. Without this test ZENT_MENU would show the empty
        // string as a blank row to dismiss.
        if (!values.empty()) showList(values);
    }
}

void ZENT_RUNSYSTEMSETTINGS() {}
