// Fuzz target: the players' sections of the configuration file, then one
// keyboard poll and one combination with the bindings they made.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/player_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string content(reinterpret_cast<const char*>(data), size);
    for (PlayerInput& player : players) player = PlayerInput{};
    playerCount = 4;
    applyInputConfiguration(content, 4);

    // The first bytes also stand for held keys, so that the bound keys are read.
    uint8_t held[128] = {};
    for (size_t i = 0; i < size && i < 16; i++) held[data[i] & 127] = 1;
    for (int p = 1; p <= 4; p++) {
        players[p].joyButtons = static_cast<int32_t>(size * 2654435761u);
        for (int a = 1; a <= 8; a++) players[p].joyAxis[a] = (static_cast<int>(size) % 3) - 1.0f;
    }
    foldKeyboard(held);
    combinePlayerInput();
    for (int p = -1; p <= 5; p++) {
        ZENT_BUTTON(p, -1);
        ZENT_AXISDIR(p, 0.5f);
        ZENT_PAUSEBUTTON(p);
        ZENT_CANCELBUTTON(p);
    }
    ZENT_PAUSEBUTTON(-999);
    return 0;
}
