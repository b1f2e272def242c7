/*
 * Holds the pages' shared state and passes short texts between threads without a lock. A writer
 * makes a text's sequence word odd, stores the characters four to a word, and leaves the sequence
 * even and 2 higher. A reader copies the words and starts again if the sequence was odd or moved.
 * The notice line builds on this, with an expiry time beside its text.
 */
#include "host_page_state.h"

#include "runtime/platform.h"

HostPageState gHostPageState;

int AnyHostPageOpen() {
  const HostPageState& s = gHostPageState;
  const PageWord* pages[] = {&s.difficultyOpen,
                             &s.profilesMode,
                             &s.achievementsOpen,
                             &s.saveLocationSignOpen,
                             &s.iconsOpen,
                             &s.supportOpen,
                             &s.cheatsOpen,
                             &s.changelogOpen,
                             &s.startupOpen};
  for (const PageWord* open : pages) {
    if (open->load(std::memory_order_relaxed) != 0) return 1;
  }
  return 0;
}

enum : uint32_t { kSpinsBeforeYield = 64 };

static void Backoff(uint32_t* spins) {
  if (++*spins >= kSpinsBeforeYield) {
    *spins = 0;
    YieldThread();  // a writer was stopped halfway: let it finish
  }
}

// Bytes are packed little-endian, so the words hold the text in memory order on either side.
void PublishPageText(std::atomic<uint32_t>* sequence, std::atomic<uint32_t>* words, uint32_t bytes, const char* text) {
  uint32_t spins = 0;
  uint32_t before = sequence->load(std::memory_order_relaxed);
  for (;;) {
    // Only one writer can turn a given even value odd; the others wait until it is even again.
    if ((before & 1) == 0 &&
        sequence->compare_exchange_weak(before, before + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
      break;
    }
    Backoff(&spins);
    before = sequence->load(std::memory_order_relaxed);
  }
  // Keeps the odd value ahead of the words stored below, so a reader that picks up a new word also
  // finds the sequence moved.
  std::atomic_thread_fence(std::memory_order_release);
  uint32_t length = 0;
  if (text != nullptr) {
    while (length < bytes - 1 && text[length] != 0) length++;
  }
  // Every word is written, with zeros past the text, so nothing of a longer old text stays:
  // "ABCDE" becomes 0x44434241, 0x45 and zeros.
  for (uint32_t w = 0; w < bytes / 4; w++) {
    uint32_t word = 0;
    for (uint32_t b = 0; b < 4; b++) {
      uint32_t at = w * 4 + b;
      if (at < length) word |= (uint32_t)(uint8_t)text[at] << (8 * b);
    }
    words[w].store(word, std::memory_order_relaxed);
  }
  sequence->store(before + 2, std::memory_order_release);
}

void ReadPageText(const std::atomic<uint32_t>* sequence, const std::atomic<uint32_t>* words, uint32_t bytes,
                  char* out) {
  uint32_t spins = 0;
  for (;;) {
    uint32_t before = sequence->load(std::memory_order_acquire);
    if ((before & 1) != 0) {
      Backoff(&spins);
      continue;
    }
    for (uint32_t w = 0; w < bytes / 4; w++) {
      uint32_t word = words[w].load(std::memory_order_relaxed);
      for (uint32_t b = 0; b < 4; b++) out[w * 4 + b] = (char)(word >> (8 * b));
    }
    // Keeps the word copies ahead of the second look at the sequence; without it a mixed copy
    // could pass the check.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence->load(std::memory_order_relaxed) == before) break;
    Backoff(&spins);
  }
  out[bytes - 1] = 0;
}

void ShowNotice(const char* text) {
  PublishPageText(&gHostPageState.noticeText, text);
  gHostPageState.noticeExpiry.store(HostClockNow() + kNoticeDuration, std::memory_order_relaxed);
}

int NoticeShowing(uint64_t now, char (&out)[kNoticeBytes]) {
  out[0] = 0;
  if (now >= gHostPageState.noticeExpiry.load(std::memory_order_relaxed)) return 0;
  ReadPageText(&gHostPageState.noticeText, out);
  return out[0] != 0;
}
