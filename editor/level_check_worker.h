// level_check_worker.h -- the level toolkit's check of the edited level on a
// thread of its own, so that a large level's check never holds up a frame.
//
// The screen hands over the document's text with its revision; the newest
// text handed over is checked next, and an older one still waiting is
// dropped. An answer always carries the revision it was worked out from, so
// the screen can tell current findings from those of an earlier document.
// Depends on the check and the platform's thread priority.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/levels/level_check.h"

class LevelCheckWorker {
public:
    LevelCheckWorker();
    ~LevelCheckWorker();
    LevelCheckWorker(const LevelCheckWorker&) = delete;
    LevelCheckWorker& operator=(const LevelCheckWorker&) = delete;

    void submit(uint64_t revision, std::string text);
    // The findings of the newest text checked since the last call, and the
    // revision they are of.
    bool take(uint64_t& revision, std::vector<LevelFinding>& findings);
    bool busy();
    // Whether the last check took longer than a frame of the display: the
    // screen then holds back the steps of a running stroke, each out of date
    // before its check could end, and hands over the stroke's end.
    bool slowerThanFrame();

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false, pending = false, working = false, ready = false;
    std::string pendingText;
    uint64_t pendingRevision = 0, doneRevision = 0;
    std::vector<LevelFinding> doneFindings;
    double lastSeconds = 0;
    std::thread thread;

    void run();
};
