// main.cpp -- vokri-level's entry: the command named by the first argument.
#include <iostream>

#include "level_tool.h"

namespace {

// The adjacent literals join into one string, which goes to standard output when help is asked for
// and to standard error after a mistake.
const char* const usage =
    "usage: vokri-level COMMAND ...\n"
    "  check [--reach [--without-spin] [--reach-seconds N] [--reach-states N]] FILE...\n"
    "                                                static checks of level files; with --reach, also\n"
    "                                                every item and the door proven reachable, and traps\n"
    "  replay [FILE] PLAY                            runs a recorded play; status 0 when it reaches the door\n"
    "  solve FILE [-o PLAY] [--seconds N] [--from PLAY]\n"
    "                                                searches for a play that reaches the door\n"
    "  picture FILE -o PNG [PLAY]                    an overview picture, with the ball's path of a play\n"
    "  watch [FILE] PLAY [--speed PERCENT] [--frames DIR [--every N]]\n"
    "                                                plays a recorded play in the game's window\n"
    "  (a recorded run of the game, such as a best run, names its level: PLAY alone takes data/N.map)\n";

}  // namespace

// The exit status is whatever the chosen command returns, passed on unchanged.
int main(int argc, char** argv)
{
    // Past this check argv[1] exists and argv + 2 is at most the end of the arguments.
    if (argc < 2) {
        std::cerr << usage;
        return exitUsage;
    }
    const std::string command = argv[1];
    // The program and command names are left out; with argc 2 both ends of the range meet and the
    // command gets an empty list.
    const ToolArguments arguments(argv + 2, argv + argc);
    if (command == "check") return runCheck(arguments, std::cout, std::cerr);
    if (command == "replay") return runReplay(arguments, std::cout, std::cerr);
    if (command == "solve") return runSolve(arguments, std::cout, std::cerr);
    if (command == "picture") return runPicture(arguments, std::cout, std::cerr);
    if (command == "watch") return runWatch(arguments, std::cout, std::cerr);
    // Help that was asked for is a success, so a script sees status 0 here, but status 2 for a
    // missing or unknown command.
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << usage;
        return exitSuccess;
    }
    // The complaint names the rejected word before the long usage text, and standard output stays
    // empty.
    std::cerr << "vokri-level: unknown command \"" << command << "\"\n" << usage;
    return exitUsage;
}
