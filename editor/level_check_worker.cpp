// level_check_worker.cpp -- the edited level's check on a thread of its own.
#include "editor/level_check_worker.h"

#include <utility>

#include "engine/platform/system.h"

namespace {

// A frame of a 60 Hz display.
constexpr double frameSeconds = 1.0 / 60;

}  // namespace

LevelCheckWorker::LevelCheckWorker() : thread([this] { run(); }) {}

LevelCheckWorker::~LevelCheckWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void LevelCheckWorker::submit(uint64_t revision, std::string text)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingText = std::move(text);
        pendingRevision = revision;
        pending = true;
    }
    wake.notify_all();
}

bool LevelCheckWorker::take(uint64_t& revision, std::vector<LevelFinding>& findings)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!ready) return false;
    ready = false;
    revision = doneRevision;
    findings = std::move(doneFindings);
    return true;
}

bool LevelCheckWorker::busy()
{
    std::lock_guard<std::mutex> lock(mutex);
    return pending || working;
}

bool LevelCheckWorker::slowerThanFrame()
{
    std::lock_guard<std::mutex> lock(mutex);
    return lastSeconds > frameSeconds;
}

void LevelCheckWorker::run()
{
    // NOTE: the check of a large level takes a processor for a good part of
    // a second; the frame's own threads (the renderer's included) come first.
    platformLowerThreadPriority();
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || pending; });
        if (stopping) return;
        std::string text = std::move(pendingText);
        const uint64_t revision = pendingRevision;
        pending = false;
        working = true;
        lock.unlock();
        const double start = platformTimer();
        std::vector<LevelFinding> findings = checkLevelText(text);
        const double seconds = platformTimer() - start;
        lock.lock();
        working = false;
        lastSeconds = seconds;
        doneRevision = revision;
        doneFindings = std::move(findings);
        ready = true;
    }
}
