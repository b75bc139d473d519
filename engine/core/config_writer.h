// config_writer.h -- keeping a changed setting: one key of the configuration
// file in use is set, and the file is replaced in one step.
//
// Made for files that players write by hand: every other byte (comments,
// blank lines, unknown keys, other sections, the line ends) stays as it was.
// Depends on the configuration file format, the replacing writer and
// `configPath`.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Sets `key` in `section` of a whole file content so that the reader finds
// `value` there, and changes nothing else: the value of the line the reader
// takes is replaced in place; a missing key becomes the section's first line;
// a missing section is added at the end. New lines end as the file's own do
// (CR LF for a file without any).
void setConfigValue(std::string& content, const std::string& section, const std::string& key,
                    const std::string& value);

// Writes `key` = `value` of `section` into the configuration file in use
// (`configPath`), read afresh so that edits made while the game runs stay.
// False when it could not be written; `reason` then says why, in the
// system's words, and the file is as it was.
bool saveConfigValue(const std::string& section, const std::string& key, const std::string& value,
                     std::string& reason);
// Several keys of one section in one write.
bool saveConfigValues(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values,
                      std::string& reason);

// A setting the player changed, kept in the CONFIG section: as
// saveConfigValue, and a note on the screen when it could not be written
// (the setting holds for this run all the same).
bool keepSetting(const std::string& key, const std::string& value);
