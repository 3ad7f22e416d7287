// The queues of register writes that the emulated board applies in batches:
// one per writing thread, appended to by that thread alone and taken by
// whichever thread holds the apply lock, so that the write itself costs a
// few plain stores.
#include <pthread.h>

#include <atomic>
#include <mutex>

#include "backend/emulated/board-internal.h"

namespace rgb_matrix {
namespace internal {
namespace emulated {
namespace {

constexpr uint32_t kQueuedWrites = 256;

struct QueuedWrite {
  RegisterBlock block;
  uint32_t offset;
  uint32_t value;
};

struct WriteQueue;

std::mutex sApplyMutex;
WriteQueue* sQueues = nullptr;  // under sApplyMutex
// The thread applies writes now: what its observers ask of the board must
// not apply writes in turn.
thread_local bool tApplying = false;

struct WriteQueue {
  WriteQueue() {
    std::lock_guard<std::mutex> lock(sApplyMutex);
    next = sQueues;
    sQueues = this;
  }
  // At thread exit: what the thread wrote last still takes effect.
  ~WriteQueue() {
    ApplyQueuedWrites();
    std::lock_guard<std::mutex> lock(sApplyMutex);
    for (WriteQueue** q = &sQueues; *q != nullptr; q = &(*q)->next) {
      if (*q == this) {
        *q = next;
        break;
      }
    }
  }
  bool empty() const {
    return taken.load(std::memory_order_relaxed) ==
           queued.load(std::memory_order_relaxed);
  }

  QueuedWrite writes[kQueuedWrites];
  // Counters that only grow: entry i is writes[i % kQueuedWrites].
  std::atomic<uint32_t> taken{0};   // by the applying thread
  std::atomic<uint32_t> queued{0};  // by the owner
  WriteQueue* next = nullptr;       // under sApplyMutex
};

thread_local WriteQueue* tQueue = nullptr;
std::atomic<bool> sWritesMayQueue{true};

WriteQueue* OwnQueue() {
  if (tQueue == nullptr) {
    thread_local WriteQueue queue;
    tQueue = &queue;
  }
  return tQueue;
}

// REQUIRES: sApplyMutex held.
void ApplyQueue(WriteQueue* q) {
  const uint32_t taken = q->taken.load(std::memory_order_relaxed);
  const uint32_t queued = q->queued.load(std::memory_order_acquire);
  if (taken == queued) return;
  const uint64_t cost = WriteCostNs();
  const uint64_t count = queued - taken;
  uint64_t now = SpendAfterAppliedWrites(count * cost) - count * cost;
  for (uint32_t i = taken; i != queued; ++i) {
    const QueuedWrite& w = q->writes[i % kQueuedWrites];
    now += cost;
    ApplyWrite(w.block, w.offset, w.value, now);
  }
  q->taken.store(queued, std::memory_order_release);
}

// A child forked while another thread applied writes gets the lock free.
void LockBeforeFork() { sApplyMutex.lock(); }
void UnlockAfterFork() { sApplyMutex.unlock(); }
const int sForkHandlers =
    pthread_atfork(&LockBeforeFork, &UnlockAfterFork, &UnlockAfterFork);

}  // namespace

void QueueWrite(RegisterBlock block, uint32_t offset, uint32_t value) {
  // An observer's own write takes effect at once, after the one it sees.
  if (tApplying) {
    ApplyWrite(block, offset, value, SpendAfterAppliedWrites(WriteCostNs()));
    return;
  }
  // Only level changes queue: every other write is rare, and a fault it
  // may raise belongs to the write that caused it.
  const bool level_change =
      block == RegisterBlock::kGpio && (offset == kGPSET0 || offset == kGPCLR0);
  if (!level_change || !sWritesMayQueue.load(std::memory_order_acquire)) {
    ApplyOwnQueuedWrites();
    std::lock_guard<std::mutex> lock(sApplyMutex);
    tApplying = true;
    ApplyWrite(block, offset, value, SpendAfterAppliedWrites(WriteCostNs()));
    tApplying = false;
    return;
  }
  WriteQueue* q = OwnQueue();
  const uint32_t queued = q->queued.load(std::memory_order_relaxed);
  if (queued - q->taken.load(std::memory_order_acquire) == kQueuedWrites) {
    ApplyQueuedWrites();
  }
  q->writes[queued % kQueuedWrites] = QueuedWrite{block, offset, value};
  q->queued.store(queued + 1, std::memory_order_release);
}

void ApplyQueuedWrites() {
  if (tApplying) return;
  std::lock_guard<std::mutex> lock(sApplyMutex);
  tApplying = true;
  for (WriteQueue* q = sQueues; q != nullptr; q = q->next) ApplyQueue(q);
  tApplying = false;
}

void ApplyOwnQueuedWrites() {
  if (tQueue != nullptr && !tQueue->empty()) ApplyQueuedWrites();
}

void WhileNoWriteApplies(const std::function<void()>& work) {
  if (tApplying) return work();
  ApplyQueuedWrites();
  std::lock_guard<std::mutex> lock(sApplyMutex);
  tApplying = true;
  work();
  tApplying = false;
}

void SetWritesMayQueue(bool may_queue) {
  sWritesMayQueue.store(may_queue, std::memory_order_release);
}

void DiscardQueuedWrites() {
  (void)sForkHandlers;
  std::lock_guard<std::mutex> lock(sApplyMutex);
  for (WriteQueue* q = sQueues; q != nullptr; q = q->next) {
    q->taken.store(q->queued.load(std::memory_order_acquire),
                   std::memory_order_release);
  }
}

}  // namespace emulated
}  // namespace internal
}  // namespace rgb_matrix
