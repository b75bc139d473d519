// bench_input_poll -- the cost of one frame's input poll (keyboard fold,
// combination of four players) against copying the players table.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/input/input_devices.h"
#include "engine/input/input_polling.h"
#include "engine/input/player_input.h"

namespace {

// Gives the mean over all rounds, so a slow spell raises the result. `step` is a plain function
// pointer: only lambdas without captures fit, and what they work on must be global.
double nanosecondsPer(int rounds, void (*step)(int))
{
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) step(i);
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - begin).count() / rounds;
}

uint8_t held[128];
// Players count from 1, so slot 0 stays unused.
PlayerInput copies[maxPlayers + 1];

}  // namespace

int main()
{
    playerCount = 4;
    int32_t total = 4, buttons = 32, axes = 16;
    ZENT_INITINPUT(total, buttons, axes);
    const int rounds = 200000;
    double poll = nanosecondsPer(rounds, [](int i) {
        // The two keys step through all four held combinations: rounds 0 to 3 give 0/0, 1/0, 0/1
        // and 1/1.
        held[28] = static_cast<uint8_t>(i & 1);
        held[75] = static_cast<uint8_t>((i >> 1) & 1);
        foldKeyboard(held);
        ZENT_POLLINPUT();
    });
    double copy = nanosecondsPer(rounds, [](int i) {
        players[1].keyButton[1] = i;
        // Runs to maxPlayers, whatever playerCount is.
        for (int p = 1; p <= maxPlayers; p++) {
            memcpy(copies[p].button, players[p].button, sizeof copies[p].button);
            memcpy(copies[p].axis, players[p].axis, sizeof copies[p].axis);
            memcpy(copies[p].lastButton, players[p].lastButton, sizeof copies[p].lastButton);
        }
    });
    printf("poll: %.1f ns\n", poll);
    printf("table_copy: %.1f ns\n", copy);
    // Above 1 the poll costs more than the copy: 300 ns against 60 ns prints 5.00. A zero copy
    // time prints 0.00 instead of dividing.
    printf("ratio: %.2f\n", copy > 0 ? poll / copy : 0.0);
    return 0;
}
