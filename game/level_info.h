// level_info.h -- a level's name and its one-line hint for the level-start
// panel, from the optional text file beside its map (data/N.txt):
//
//   # Notes start with "#"; empty lines are skipped.
//   name=Up and over
//   hint=Climb with Up; at the top, hold Up and jump to step off.
//
// The file is the level author's; whatever it holds, the reader returns
// something the panel can show: a missing, empty, over-long or binary file
// gives no name or hint (or a shortened one), with a log line saying why.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelInfo {
    std::string name;   // at most maxLevelNameLength characters, printable
    std::string hint;   // at most maxLevelHintLength characters, printable
};

// The largest file read (larger ones are refused whole) and the longest
// name and hint kept; longer ones are cut at a word with "...".
constexpr size_t maxLevelInfoBytes = 4096;
constexpr size_t maxLevelNameLength = 32;
constexpr size_t maxLevelHintLength = 120;

// The text file of level n: the program's folder + "/data/" + n + ".txt".
std::string levelInfoPath(int32_t level);

// The name and hint in `content`; each problem found is added to `problems`
// as a sentence (a line that is not "name=" or "hint=", a cut text, bytes
// that are not text).
LevelInfo parseLevelInfo(const std::string& content, std::vector<std::string>& problems);

// Reads the file at `path`. A missing file is no problem (a level needs no
// text); any other problem is logged once, naming the file.
LevelInfo readLevelInfo(const std::string& path);

// `text` broken at blanks into lines of at most `width` characters (a word
// longer than that is cut), for the panels. Runs of blanks count as one.
std::vector<std::string> wrapText(const std::string& text, size_t width);

// One line broken into pieces of at most `width` characters (at least 1):
// each ends at the last blank that lets it fit, which is dropped, or is cut
// at the width where a word alone is longer than a line. Other blanks stay
// as they are; an empty line is one empty piece.
std::vector<std::string> wrapLine(std::string line, size_t width);
