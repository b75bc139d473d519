// file_utils.h -- file tests, path parts, the application name and the home
// directory.
#pragma once

#include <cstdint>
#include <string>

int32_t ZENT_FILEEXIST(const std::string& path);
std::string ZENT_FILETYPE(const std::string& path);  // "png", "ogg", "ms3", "wav", "flc", "bmp" or "???"
int32_t ZENT_CANWRITE(const std::string& path);
std::string ZENT_FILEFULLNAMEPART(const std::string& path);
std::string ZENT_FILEPATHPART(const std::string& path);
std::string ZENT_FILENAMEPART(const std::string& path);
std::string ZENT_GETFILEEXTENSIONPART(const std::string& path);

void GETAPPNAME();
std::string APPNAME();
void GETHOMEDIR();
std::string HOMEDIR();

// Forgets the cached application name and home directory (tests change the
// program's arguments and HOME).
void resetPathCaches();

// Replaces the content of a file so that a crash or power loss at any moment
// leaves either the old or the new content whole: a temporary file in the same
// folder is written, flushed to disk and renamed over the old one. A link at
// the path is followed, so the file it points to is the one replaced. Returns
// false (and leaves the old file untouched, errno telling why) when any step
// fails.
bool writeFileAtomically(const std::string& path, const std::string& data);

// Removes what interrupted replacing writes of the file at `path` left behind:
// the temporary files of exactly the writer's naming in the file's folder,
// plain files of this user last changed at least `minimumAgeSeconds` ago (a
// younger one may belong to a write in progress). Returns how many went.
int32_t removeStaleTemporaryFiles(const std::string& path, int32_t minimumAgeSeconds = 60);
