// bench_media -- how long the media generator takes to make every picture,
// sound and track (it runs at build time whenever its sources change).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

// Runs the generator as a child process that writes into a fresh temporary folder, and times it
// from spawn to exit on the steady clock. A missing generator counts as skipped and ends with 0.
extern char** environ;

int main()
{
    const std::filesystem::path generator = std::filesystem::path(VOKRI_GAME_DIR).parent_path() / "tools" / "vokri_media";
    if (!std::filesystem::exists(generator)) {
        std::printf("media_generation: skipped (no generator in this build)\n");
        return 0;
    }
    char pattern[] = "/tmp/vokri-bench-media-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    std::string program = generator.string(), game = folder + "/game", review = folder + "/review";
    char* argv[] = {program.data(), game.data(), review.data(), nullptr};

    auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    // This value does not read as a normal exit, so a spawn that fails, and leaves it untouched,
    // ends in the failed branch below.
    int status = 1;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) == 0) waitpid(child, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The time is already taken, so clearing up is not measured, and a failed run leaves no folder
    // behind either.
    std::filesystem::remove_all(folder);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("media_generation: failed\n");
        return 1;
    }
    std::printf("media_generation: %.2f s\n", seconds);
    return 0;
}
