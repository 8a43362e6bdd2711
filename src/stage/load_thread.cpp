// The stage-loading worker's start, resume and stop. The worker runs one
// read and ends; it has no message queue of its own, so a quit request posted
// to it would change nothing: stopping it means waiting for its read.
#include "core/logs.hpp"
#include "platform/system.hpp"
#include "stage/stage_loading.hpp"

bool LoadRequest::StartThread(std::uint32_t (*proc)()) {
  if (!proc) return false;
  ThreadHandle = plat::CreateThread([proc] { return proc(); });
  if (!ThreadHandle) {
    ThreadId = 0;
    return false;
  }
  ThreadId = ThreadHandle->Id();
  return true;
}

bool LoadRequest::Resume() { return !ThreadHandle || ThreadHandle->Resume(); }

void LoadRequest::StopThread() {
  if (!ThreadHandle) return;
  // A thread of ours never stays suspended; a few refusals are waited out,
  // more would mean the handle is not a thread of ours at all.
  for (int attempt = 0; attempt < 100 && !Resume(); ++attempt) {
  }
  DebugLog("Exit A");
  DebugLog("Exit B");
  DebugLog("Exit C");
  while (!ThreadHandle->Wait(0)) ThreadHandle->Wait(1);
  DebugLog("Exit D");
  ThreadHandle.reset();
  ThreadId = 0;
  StoppedByClose = true;
  DebugLog("Exit E");
}
