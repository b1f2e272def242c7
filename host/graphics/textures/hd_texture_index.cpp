/*
 * Keeps HD texture entries in an array that the caller supplies, sorted so that a draw's lookup is
 * a binary search. A build runs in a fixed order: begin, append, finish; finishing sorts the
 * entries, drops duplicates and sets sortedCount. Entries may later be added past sortedCount, and
 * the lookup goes through those one by one. The finding order is one counter shared by all builds,
 * so two indexes cannot be built at the same time.
 */
#include "hd_texture_index.h"

#include "runtime/string_routines.h"

HdTextureIndex gHdTextureIndex;
char gHdFolder[kHostPathBufferChars];
char gHdPackNames[kHdPackLimit][kHdPackNameSize];
uint32_t gHdPackCount;

// While the index is built, an entry's last-use frame holds the order it was found in, so that an
// in-place sort can keep the first of equal keys; the build clears it again.
static uint32_t gFoundOrder;

// The sort and the binary search both rely on this order; a change here has to serve both.
static int KeyLess(const HdTextureEntry& a, const HdTextureEntry& b) {
  if (a.gameWidth != b.gameWidth) return a.gameWidth < b.gameWidth;
  if (a.gameHeight != b.gameHeight) return a.gameHeight < b.gameHeight;
  return a.contentHash < b.contentHash;
}

static int SameKey(const HdTextureEntry& a, const HdTextureEntry& b) {
  return a.gameWidth == b.gameWidth && a.gameHeight == b.gameHeight && a.contentHash == b.contentHash;
}

// A heap sort does not keep equal keys in their order, so the finding order breaks the tie.
static int FoundLess(const HdTextureEntry& a, const HdTextureEntry& b) {
  if (KeyLess(a, b)) return 1;
  return SameKey(a, b) && a.lastUsedFrame < b.lastUsedFrame;
}

// Both subtrees below root must already be heaps with the greatest entry on top; root sinks until
// neither child is greater.
static void SiftDown(HdTextureEntry* entries, uint32_t root, uint32_t count) {
  for (;;) {
    uint32_t child = 2 * root + 1;
    if (child >= count) return;
    if (child + 1 < count && FoundLess(entries[child], entries[child + 1])) child++;
    if (!FoundLess(entries[root], entries[child])) return;
    HdTextureEntry swap = entries[root];
    entries[root] = entries[child];
    entries[child] = swap;
    root = child;
  }
}

// Heap sort by key and finding order (no two entries share both), then the duplicates out: in
// place, n log n, with no memory to ask for.
static void SortAndKeepFirst(HdTextureIndex* index) {
  HdTextureEntry* entries = index->entries;
  uint32_t count = index->count;
  // Entries from count / 2 on have no children and are heaps already. With 5 entries, only roots 1
  // and 0 are sifted.
  for (uint32_t root = count / 2; root-- > 0;) SiftDown(entries, root, count);
  // The greatest remaining entry moves behind the shrinking heap, which leaves the array in
  // ascending order.
  for (uint32_t end = count; end > 1; end--) {
    HdTextureEntry swap = entries[0];
    entries[0] = entries[end - 1];
    entries[end - 1] = swap;
    SiftDown(entries, 0, end - 1);
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; i++) {
    // Equal keys now stand side by side with the first found in front, so comparing with the last
    // kept entry is enough.
    if (kept != 0 && SameKey(entries[kept - 1], entries[i])) continue;
    entries[kept++] = entries[i];
  }
  MemFill(entries + kept, 0, (count - kept) * (uint32_t)sizeof(HdTextureEntry));
  index->count = kept;
  index->sortedCount = kept;
}

int AppendHdEntry(HdTextureIndex* index, uint32_t width, uint32_t height, uint32_t contentHash, uint32_t pack,
                  uint32_t offset, uint32_t size) {
  // A full array is first freed of duplicates. With capacity 4 and keys A, B, A, C, three stay and
  // the new entry takes the fourth place.
  if (index->count >= index->capacity) SortAndKeepFirst(index);
  if (index->count >= index->capacity) return 0;
  HdTextureEntry& entry = index->entries[index->count++];
  entry = {};
  entry.gameWidth = width;
  entry.gameHeight = height;
  entry.contentHash = contentHash;
  // The counter runs on after such a clean-up, so entries kept by it still count as found earlier
  // than later ones.
  entry.lastUsedFrame = gFoundOrder++;
  entry.packIndex = pack;
  entry.packOffset = offset;
  entry.packSize = size;
  return 1;
}

// Puts the word together low byte first, so a row needs no alignment.
static uint32_t WordAt(const uint8_t* bytes) {
  return bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

int AppendHdPackEntries(HdTextureIndex* index, const uint8_t* table, uint32_t count, uint32_t pack) {
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* row = table + (uint64_t)i * kHdPackEntryBytes;
    if (!AppendHdEntry(
            index, WordAt(row), WordAt(row + 4), WordAt(row + 8), pack, WordAt(row + 12), WordAt(row + 16))) {
      // Rows appended before the index filled up stay in it.
      return 0;
    }
  }
  return 1;
}

void BeginHdTextureIndex(HdTextureIndex* index, HdTextureEntry* entries, uint32_t capacity) {
  *index = {};
  index->entries = entries;
  index->capacity = capacity;
  gFoundOrder = 0;
}

void FinishHdTextureIndex(HdTextureIndex* index) {
  SortAndKeepFirst(index);
  // From here on the field means a frame again, so the finding order must not remain in it.
  for (uint32_t i = 0; i < index->count; i++) index->entries[i].lastUsedFrame = 0;
}

int HdPackHeaderValid(const uint8_t* header, uint32_t bytesRead, uint32_t* count) {
  if (bytesRead != kHdPackHeaderBytes || WordAt(header) != kHdPackMagic) return 0;
  *count = WordAt(header + 4);
  // The count is written even when it is too large, so the caller has to look at the result before
  // using it.
  return *count < kHdPackCountLimit;
}

int32_t FindHdTexture(const HdTextureIndex* index, uint32_t width, uint32_t height, uint32_t contentHash) {
  HdTextureEntry key = {};
  key.gameWidth = width;
  key.gameHeight = height;
  key.contentHash = contentHash;
  // Narrows to the first entry not less than the key. With widths 64, 128, 256 and a search for
  // 128, high becomes 1, then low becomes 1, and entry 1 is compared.
  uint32_t low = 0;
  uint32_t high = index->sortedCount;
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    if (KeyLess(index->entries[middle], key)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < index->sortedCount && SameKey(index->entries[low], key)) return (int32_t)low;
  for (uint32_t i = index->sortedCount; i < index->count; i++) {
    if (SameKey(index->entries[i], key)) return (int32_t)i;
  }
  return -1;
}
