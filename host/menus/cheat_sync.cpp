// The sync of the ticked cheats with the game's words. The host owns the bits of the rows it has
// ticked in the game's cheat word: a row unticked on the page takes its bits out again, while bits the
// game set on its own (and bit 0x4, which is never the host's) stay as the game left them.
#include <atomic>

#include "cheats.h"
#include "runtime/log.h"

enum : uint32_t {
  kNeverTheHostsBit = 0x4,
  kCharacterWordCount = 15,  // bit indexes 0 to 14
  kNobodyEntered = 0xFFFFFFFF,
};

// The ticked rows' bits as last written into the game's word: the bits the host owns there.
static std::atomic<uint32_t> gHostCheatBits;

static uint32_t BitIndex(uint32_t bits) {
  uint32_t index = 0;
  while (index < 31 && (bits & (1u << index)) == 0) index++;
  return index;
}

// The game's own bits tick rows, most bits first, so that 0x410 ticks Extra Cameras Plus alone and
// 0x10 Extra Cameras.
static uint32_t RowsOfGameBits(uint32_t bits) {
  uint32_t rows = 0;
  for (uint32_t pass = 0; pass < 2; pass++) {
    for (uint32_t row = 0; row < kCheatRows; row++) {
      uint32_t rowBits = kCheatRowTable[row].bits;
      bool several = (rowBits & (rowBits - 1)) != 0;
      if (several != (pass == 0) || (bits & rowBits) != rowBits) continue;
      rows |= 1u << row;
      bits &= ~rowBits;
    }
  }
  return rows;
}

void SyncCheatWords(uint32_t* cheatWord, uint32_t* characterWords) {
  HostPageState& pages = gHostPageState;
  uint32_t word = *cheatWord;
  uint32_t hostBits = gHostCheatBits.load(std::memory_order_relaxed);

  uint32_t gameRows = RowsOfGameBits(word & ~kNeverTheHostsBit & ~hostBits);
  uint32_t ticked = pages.tickedCheats.load(std::memory_order_relaxed);
  for (uint32_t row = 0; row < kCheatRows; row++) {
    uint32_t bit = 1u << row;
    if ((gameRows & bit) == 0 || (ticked & bit) != 0) continue;
    ticked |= bit;
    // The game's word for a character says who entered it; it is kept while the row stays ticked.
    if (kCheatRowTable[row].kind == kCheatCharacter) {
      uint32_t index = BitIndex(kCheatRowTable[row].bits);
      pages.cheatEnteredBy[row].store(characterWords[index], std::memory_order_relaxed);
    }
  }
  pages.tickedCheats.store(ticked, std::memory_order_relaxed);

  uint32_t tickedBits = 0;
  for (uint32_t row = 0; row < kCheatRows; row++) {
    if ((ticked & (1u << row)) != 0) tickedBits |= kCheatRowTable[row].bits;
  }
  tickedBits &= ~kNeverTheHostsBit;
  if (tickedBits == 0 && hostBits == 0) return;  // nothing of the host's in the game's words

  uint32_t written = (word & ~(hostBits & ~tickedBits)) | tickedBits;
  *cheatWord = written;
  gHostCheatBits.store(tickedBits, std::memory_order_relaxed);
  for (uint32_t row = 0; row < kCheatRows; row++) {
    if (kCheatRowTable[row].kind != kCheatCharacter) continue;
    uint32_t index = BitIndex(kCheatRowTable[row].bits);
    if (index >= kCharacterWordCount) continue;
    bool on = (ticked & (1u << row)) != 0;
    characterWords[index] = on ? pages.cheatEnteredBy[row].load(std::memory_order_relaxed) : kNobodyEntered;
  }
  pages.cheatWordWritten.store(written, std::memory_order_relaxed);
  if (pages.cheatWordLogged.exchange(written, std::memory_order_relaxed) != written) {
    LogMessage(kLogInfo, "cheats: the game's cheat word %08x", written);
  }
}
