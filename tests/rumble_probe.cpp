// rumble_probe.cpp -- a small program the rumble tests start under the fake
// input shim, to drive the rumble library and the engine's binding.
//
//   rumble_probe call <library> <wait ms> j s w d [j s w d ...]
//       opens the library, calls tremblo(j, s, w, d) for each group in turn,
//       prints "call <j> <result> <microseconds>" for each, then waits.
//   rumble_probe parallel <library> <wait ms> j s w d j s w d
//       the same with the two calls made at once from two threads.
//   rumble_probe engine <player> <joystick> <forceFeedback> [early] [options]
//       runs the engine's program start (which opens lib32/libtremblo.so next
//       to this program), reads the options as the command line, gives the
//       player that joystick, calls ZENT_TREMBLO(player, 30, 30, 150), waits
//       400 ms and ends through ZENT_END. With "early" the library is released
//       before the wait, while the rumble worker is still asleep in it.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "engine/input/player_input.h"
#include "engine/input/rumble.h"

namespace {

using TrembloFunction = int (*)(int, int, int, int);

int64_t microseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void timedCall(TrembloFunction tremblo, const int* request)
{
    int64_t start = microseconds();
    int result = tremblo(request[0], request[1], request[2], request[3]);
    printf("call %d %d %lld\n", request[0], result, static_cast<long long>(microseconds() - start));
    fflush(stdout);
}

int libraryMode(bool parallel, int argc, char** argv)
{
    if (argc < 4) return 2;
    void* library = dlopen(argv[2], RTLD_NOW);
    TrembloFunction tremblo = library ? reinterpret_cast<TrembloFunction>(dlsym(library, "tremblo")) : nullptr;
    if (!tremblo) {
        fprintf(stderr, "cannot use %s\n", argv[2]);
        return 3;
    }
    int wait = atoi(argv[3]);
    std::vector<int> requests;
    for (int i = 4; i < argc; i++) requests.push_back(atoi(argv[i]));
    if (requests.size() % 4 != 0) return 2;

    if (parallel && requests.size() == 8) {
        pthread_barrier_t barrier;
        pthread_barrier_init(&barrier, nullptr, 2);
        auto caller = [&](const int* request) {
            pthread_barrier_wait(&barrier);
            timedCall(tremblo, request);
        };
        std::thread first(caller, &requests[0]);
        std::thread second(caller, &requests[4]);
        first.join();
        second.join();
        pthread_barrier_destroy(&barrier);
    } else {
        for (size_t i = 0; i < requests.size(); i += 4) timedCall(tremblo, &requests[i]);
    }
    usleep(static_cast<useconds_t>(wait) * 1000);
    return 0;
}

int engineMode(int argc, char** argv)
{
    if (argc < 5) return 2;
    ZENT_PROGRAMSTART(argc, argv);
    InitSettings settings;
    applyCommandLine(commandArgs, settings);

    int player = atoi(argv[2]);
    if (player >= 1 && player <= maxPlayers) {
        players[player].joystick = atoi(argv[3]);
        players[player].forceFeedback = atoi(argv[4]);
    }
    printf("library %s\n", rumbleLibrary ? "loaded" : "missing");
    ZENT_TREMBLO(player, 30, 30, 150);
    // The rumble plays on the library's worker for 200 ms; it is given time
    // to finish before the program ends.
    if (argc > 5 && strcmp(argv[5], "early") == 0) unloadRumbleLibrary();
    usleep(400 * 1000);
    ZENT_END();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    std::string mode = argv[1];
    if (mode == "call") return libraryMode(false, argc, argv);
    if (mode == "parallel") return libraryMode(true, argc, argv);
    if (mode == "engine") return engineMode(argc, argv);
    return 2;
}
