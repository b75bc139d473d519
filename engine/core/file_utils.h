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

// What the replacing writer does with a symbolic link at its path: follow it
// (the player's own files: the file it points to is replaced), or replace the
// link itself (a file in a folder everyone can write to, where a link planted
// at the name must never lead the write elsewhere).
enum class LinkAtTarget { follow, replace };

// Replaces the content of a file so that a crash or power loss at any moment
// leaves either the old or the new content whole: a temporary file in the same
// folder is written, flushed to disk and renamed over the old one. Returns
// false (and leaves the old file untouched, errno telling why) when any step
// fails. A target that exists and is not a plain file is refused before
// anything is written: errno EISDIR for a folder, EINVAL for anything else (a
// device, a pipe, a socket). Every file the game and its tools write goes
// through here.
bool writeFileAtomically(const std::string& path, const std::string& data,
                         LinkAtTarget link = LinkAtTarget::follow);

// The reason to show for a failed file read or write, from its errno:
// EINVAL, which the plain-file opener and the writer give for a device, a
// pipe or a socket, reads "Not a plain file"; the rest as the system words them.
std::string fileErrorText(int error);

// Removes what interrupted replacing writes of the file at `path` left behind:
// the temporary files of exactly the writer's naming in the path's own folder
// (a link at the path is not followed, nor a folder that is a link),
// plain files of this user last changed at least `minimumAgeSeconds` ago (a
// younger one may belong to a write in progress). Returns how many went.
int32_t removeStaleTemporaryFiles(const std::string& path, int32_t minimumAgeSeconds = 60);
