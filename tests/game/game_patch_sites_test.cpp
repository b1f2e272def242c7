// The checks of single patch sites on a made-up image: what matches, what is written, and that a site
// that differs (or lies outside the image) keeps every byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/patches/game_patch_sites.h"

namespace {

// Builds small made-up images holding just the bytes a patch looks for, runs the patch on them and
// compares the bytes afterwards. Image owns the memory and hands the patch functions a view of it,
// with addresses counted from the image's base. The tests follow one pattern: a site that fits is
// rewritten, while one that differs in opcode, operand or place makes the function return false
// and keeps its bytes. Found counts and slots are reported even then.
struct Image {
  std::vector<uint8_t> bytes;
  GuestImage view;
  // The 0xCC fill makes a stray write visible. The view points into this object's own vector, so a
  // copy of an Image would still look at the original's bytes.
  Image(uint32_t base, uint32_t size) : bytes(size, 0xCC), view{nullptr, base, size} { view.bytes = bytes.data(); }
  // Not checked against the image: the address has to lie between base and base + size, or the
  // pointer leaves the vector.
  uint8_t* At(uint32_t address) { return bytes.data() + (address - view.base); }
  void Put(uint32_t address, std::vector<uint8_t> content) { memcpy(At(address), content.data(), content.size()); }
  uint32_t Word(uint32_t address) {
    uint32_t value;
    memcpy(&value, At(address), 4);
    return value;
  }
  void SetWord(uint32_t address, uint32_t value) { memcpy(At(address), &value, 4); }
};

}  // namespace

// The game's code carries floats as raw 32-bit operands, so they are compared by bit pattern.
static uint32_t Bits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return bits;
}

// mov dword [esi + disp32], imm32: ten bytes, with the value in the last four, low byte first.
static std::vector<uint8_t> Store10(uint8_t displacement, uint32_t value) {
  std::vector<uint8_t> code = {0xC7, 0x86, displacement, 0, 0, 0};
  for (int i = 0; i < 4; i++) code.push_back((uint8_t)(value >> (8 * i)));
  return code;
}

// The same store with a one-byte displacement, seven bytes long. The processor reads that byte as
// signed, so it reaches only up to 0x7F, and fields from 0x80 on need the long form.
static std::vector<uint8_t> Store7(uint8_t displacement, uint32_t value) {
  std::vector<uint8_t> code = {0xC7, 0x46, displacement};
  for (int i = 0; i < 4; i++) code.push_back((uint8_t)(value >> (8 * i)));
  return code;
}

namespace {

// The stretch as the game lays it out: nops, 18 stores around the register stores at their places.
struct HighScoreStretch {
  Image image{0x14000, 0x2000};
  std::vector<uint32_t> immediates;
  HighScoreStretch() {
    memset(image.At(kHighScoreStretchStart), 0x90, kHighScoreStretchEnd - kHighScoreStretchStart);
    uint32_t at = kHighScoreStretchStart;
    auto lay = [&](const std::vector<uint8_t>& store) {
      image.Put(at, store);
      // In both forms the immediate is the last four bytes, so its address follows from the length
      // alone.
      immediates.push_back(at + (uint32_t)store.size() - 4);
      at += (uint32_t)store.size();
    };
    // Three stores of 7 bytes and the eight of 10 below take 21 + 80 = 101 bytes, which ends at
    // 0x14cd7, just before the first register store.
    for (uint8_t d : {0x74, 0x78, 0x7C}) lay(Store7(d, 10000u + d));
    for (uint8_t d : {0x80, 0x88, 0x8C, 0x90, 0x94, 0x98, 0x9C, 0xA0}) lay(Store10(d, 0x414100u + d));
    image.Put(0x14cda, {0x66, 0x89, 0x0A});                    // mov [edx], cx
    image.Put(0x14ce3, {0x88, 0x4A, 0x02});                    // mov [edx + 2], cl
    image.Put(0x14ce6, {0x89, 0x86, 0xB8, 0x00, 0x00, 0x00});  // mov [esi + 0xb8], eax
    at = 0x14cec;
    // Seven more make 18 and end at 0x14d32. 0xB8 is left out because the EAX store above fills
    // that field.
    for (uint8_t d : {0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xBC, 0xC0}) lay(Store10(d, 0x424200u + d));
  }
  std::vector<uint8_t> Stretch() {
    return std::vector<uint8_t>(image.At(kHighScoreStretchStart), image.At(kHighScoreStretchEnd));
  }
};

}  // namespace

TEST(GamePatchSites, TheHighScoreDefaultsNeedExactlyEighteenStoresAndTheRegisterStores) {
  struct Case {
    const char* what;
    std::function<void(HighScoreStretch*)> change;
    uint32_t count;
  };
  // The first three rows upset the count: 17 or 19 instead of 18. In the second, the changed byte
  // turns displacement 0x80 into 0x180. The last two keep all 18 stores and must still fail, so
  // the count alone does not decide; the register stores are compared as well.
  const Case cases[] = {
      {"a 7-byte store's displacement out of range", [](HighScoreStretch* s) { *s->image.At(0x14c74) = 0x9C; }, 17},
      {"a 10-byte store's displacement above 0xff",
       [](HighScoreStretch* s) { *s->image.At(0x14c72 + 21 + 3) = 0x01; },
       17},
      {"one more store in the nops at the end",
       [](HighScoreStretch* s) { s->image.Put(0x14d32, Store7(0x9B, 5)); },
       19},
      {"the CL store differs", [](HighScoreStretch* s) { *s->image.At(0x14ce4) = 0x4B; }, 18},
      {"the EAX store differs", [](HighScoreStretch* s) { *s->image.At(0x14ce8) = 0xB4; }, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HighScoreStretch stretch;
    c.change(&stretch);
    // Taken after the row's change, so that it shows what the patch did and not what the row did.
    std::vector<uint8_t> before = stretch.Stretch();
    uint32_t count = 0;
    EXPECT_FALSE(PatchHighScoreDefaults(stretch.image.view, &count));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(stretch.Stretch(), before) << "no byte of the stretch changes";
  }

  HighScoreStretch stretch;
  uint32_t count = 0;
  ASSERT_TRUE(PatchHighScoreDefaults(stretch.image.view, &count));
  EXPECT_EQ(count, 18u);
  for (uint32_t immediate : stretch.immediates) EXPECT_EQ(stretch.image.Word(immediate), 0u) << std::hex << immediate;
  EXPECT_EQ(std::vector<uint8_t>(stretch.image.At(0x14cda), stretch.image.At(0x14cdd)),
            (std::vector<uint8_t>{0x66, 0x89, 0x1A}));  // mov [edx], bx
  // Only the operand byte changes, from CL to BL (0x4A to 0x5A). Opcode and length stay, so no
  // code moves.
  EXPECT_EQ(*stretch.image.At(0x14ce4), 0x5A);          // mov [edx + 2], bl
  EXPECT_EQ(*stretch.image.At(0x14ce7), 0x9E);          // mov [esi + 0xb8], ebx
  EXPECT_EQ(*stretch.image.At(0x14c73), 0x46) << "the stores' opcodes stay";

  // A store that begins in the nops at the end but runs past the stretch is not one of them.
  HighScoreStretch straddling;
  // Only its first five bytes lie inside the stretch. Its immediate starts 6 bytes in, at the end
  // + 1, and must keep its 7.
  straddling.image.Put(kHighScoreStretchEnd - 5, Store10(0xC0, 7));
  EXPECT_TRUE(PatchHighScoreDefaults(straddling.image.view, &count));
  EXPECT_EQ(count, 18u);
  EXPECT_EQ(straddling.image.Word(kHighScoreStretchEnd + 1), 7u);
}

TEST(GamePatchSites, ASiteOutsideTheImageNeverMatches) {
  Image image(0x10000, 0x1000);
  EXPECT_NE(GuestImageAt(image.view, 0x10000, 0x1000), nullptr);
  // The last byte would be 0x11000, one past the image, so a check of the start address alone
  // would let it through.
  EXPECT_EQ(GuestImageAt(image.view, 0x10ffd, 4), nullptr);
  EXPECT_EQ(GuestImageAt(image.view, 0xfffe, 4), nullptr);
  EXPECT_EQ(GuestImageAt(image.view, 0x10000, 0x1001), nullptr);
  // The end wraps round to 2 in 32 bits, so a plain start + size comparison would take it for a
  // low address.
  EXPECT_EQ(GuestImageAt(image.view, 0xfffffffe, 4), nullptr);
  // The rows' sites lie far beyond this image: nothing is read or written there.
  for (const TextPointerRow& row : kTextPointerRows) EXPECT_FALSE(PatchTextPointer(image.view, row, 0x400000));
  // Starts at 1 to show that the function sets the count to 0 itself when it finds nothing; found
  // below does the same.
  uint32_t count = 1;
  EXPECT_FALSE(PatchHighScoreDefaults(image.view, &count));
  EXPECT_EQ(count, 0u);
  uint32_t found[2] = {1, 1};
  EXPECT_FALSE(CameraVtableMatches(image.view, kCameraVtables[0], found));
  EXPECT_EQ(found[0], 0u);
  EXPECT_FALSE(ScaleCameraFarPlane(image.view, 2.0f));
}

TEST(GamePatchSites, ATextPointerNeedsItsInstructionAndItsOldPointer) {
  const TextPointerRow& row = kTextPointerRows[2];  // 0x8b7ec
  struct Case {
    uint8_t carrier;
    uint32_t old;
    bool patched;
  };
  // The byte before the pointer decides: 0xBA is refused even with the right pointer, and the last
  // row has a valid byte with a pointer that is off by one.
  const Case cases[] = {{0xB8, row.oldPointer, true},
                        {0xB9, row.oldPointer, true},
                        {0x88, row.oldPointer, true},
                        {0x68, row.oldPointer, true},
                        {0xBA, row.oldPointer, false},
                        {0x68, row.oldPointer + 1, false}};
  for (const Case& c : cases) {
    Image image(0x8b000, 0x1000);
    *image.At(row.operand - 1) = c.carrier;
    image.SetWord(row.operand, c.old);
    EXPECT_EQ(PatchTextPointer(image.view, row, 0x345678), c.patched) << std::hex << (int)c.carrier;
    EXPECT_EQ(image.Word(row.operand), c.patched ? 0x345678u : c.old);
    EXPECT_EQ(*image.At(row.operand - 1), c.carrier);
  }
}

TEST(GamePatchSites, CallsAreInsertedAndRedirectedOnlyOverTheExpectedCode) {
  // A call insert: one byte off keeps all of them; a match gets the call and nops.
  for (uint32_t wrong = 0; wrong <= kRoundEndInsert.length; wrong++) {
    Image image(0x82000, 0x1000);
    image.Put(kRoundEndInsert.site,
              std::vector<uint8_t>(kRoundEndInsert.expected, kRoundEndInsert.expected + kRoundEndInsert.length));
    // Each round flips one bit in another byte. The last, with wrong equal to the length, flips
    // nothing and is the one that must match.
    if (wrong < kRoundEndInsert.length) *image.At(kRoundEndInsert.site + wrong) ^= 0x01;
    std::vector<uint8_t> before(image.bytes);
    bool patched = PatchCallInsert(image.view, kRoundEndInsert, 0x31d1bf);
    EXPECT_EQ(patched, wrong == kRoundEndInsert.length) << wrong;
    if (!patched) {
      EXPECT_EQ(image.bytes, before);
      continue;
    }
    EXPECT_EQ(*image.At(0x827d0), 0xE8);
    // A call's operand counts from the next instruction, 5 bytes after the site: 0x31d1bf -
    // 0x827d5 = 0x29a9ea. The two bytes left of the 7-byte original become nops, so that execution
    // runs on cleanly.
    EXPECT_EQ(image.Word(0x827d1), 0x31d1bfu - 0x827d5u);
    EXPECT_EQ(*image.At(0x827d5), 0x90);
    EXPECT_EQ(*image.At(0x827d6), 0x90);
    EXPECT_EQ(*image.At(0x827d7), 0xCC) << "nothing past the instruction";
  }

  // A call redirect: the call must reach the expected function, backwards here.
  const CallRedirectRow& row = kRecordRedirects[5];  // truck sound, 0x7a9cd to 0x597c0
  // Reaches from 0x59000 to 0x7b000, so it holds both the call and the function it calls.
  Image image(0x59000, 0x22000);
  image.Put(row.site, {0xE8});
  // The target lies below the site, so the subtraction wraps: 0x597c0 - 0x7a9d2 = 0xfffdedee,
  // which the processor reads as -0x21212.
  image.SetWord(row.site + 1, row.target - (row.site + 5));
  EXPECT_TRUE(CallReaches(image.view, row.site, 0x597c0));
  EXPECT_FALSE(CallReaches(image.view, row.site, 0x597c1));
  *image.At(row.site) = 0xE9;
  // 0xE9 is a jump with the same operand. It reaches the same function but leaves no return
  // address, so it must not pass for a call.
  EXPECT_FALSE(PatchCallRedirect(image.view, row, 0x31d182));
  *image.At(row.site) = 0xE8;
  ASSERT_TRUE(PatchCallRedirect(image.view, row, 0x31d182));
  EXPECT_EQ(image.Word(row.site + 1), 0x31d182u - (row.site + 5));
  EXPECT_FALSE(CallReaches(image.view, row.site, 0x597c0)) << "a second pass finds nothing to redirect";
}

TEST(GamePatchSites, DistancesAreReplacedOrScaledOnlyWhereTheGamePushesThem) {
  Image image(0x1b0000, 0x20000);
  PushFloatRow row = {0x1b1000, 400.0f};
  image.Put(row.site, {0x68});
  image.SetWord(row.site + 1, Bits(400.0f));
  EXPECT_TRUE(ScalePushedFloat(image.view, row, 1.5f));
  EXPECT_EQ(image.Word(row.site + 1), Bits(600.0f));
  EXPECT_FALSE(ScalePushedFloat(image.view, row, 1.5f)) << "the site no longer holds 400";
  image.SetWord(row.site + 1, Bits(400.0f));
  *image.At(row.site) = 0x6A;
  // The operand still reads 400, but 0x6A pushes a single byte, so those four bytes are not its
  // operand.
  EXPECT_FALSE(ReplacePushedFloat(image.view, row, 20000.0f));
  EXPECT_EQ(image.Word(row.site + 1), Bits(400.0f));

  // The race cameras' far plane: the constant, and the game's load of that very address.
  Image both(0x60000, 0x160000);
  // 0xA1 loads EAX from the address in the next four bytes. That address has to be the constant's,
  // which ties the value to the code that uses it.
  both.Put(kCameraFarPlaneLoad, {0xA1});
  both.SetWord(kCameraFarPlaneLoad + 1, kCameraFarPlane);
  both.SetWord(kCameraFarPlane, Bits(300.0f));
  EXPECT_TRUE(ScaleCameraFarPlane(both.view, 2.0f));
  EXPECT_EQ(both.Word(kCameraFarPlane), Bits(600.0f));
  // The constant now holds 600, not the expected 300, so a second pass cannot scale it again.
  EXPECT_FALSE(ScaleCameraFarPlane(both.view, 2.0f));
  both.SetWord(kCameraFarPlane, Bits(300.0f));
  // The constant is right but the load reads 4 bytes further on, so it must stay 300.
  both.SetWord(kCameraFarPlaneLoad + 1, kCameraFarPlane + 4);
  EXPECT_FALSE(ScaleCameraFarPlane(both.view, 2.0f));
  EXPECT_EQ(both.Word(kCameraFarPlane), Bits(300.0f));
}

TEST(GamePatchSites, ACameraVtableMatchesOnlyWithBothSlots) {
  const CameraVtableRow& row = kCameraVtables[1];
  Image image(0x1c0000, 0x10000);
  image.SetWord(row.vtable + 4, row.slot1);
  // Slots are 4 bytes each: slot 1 is at +4 and slot 21 at 21 x 4 = 0x54.
  image.SetWord(row.vtable + 0x54, row.slot21 + 1);
  uint32_t found[2];
  EXPECT_FALSE(CameraVtableMatches(image.view, row, found));
  // Both values read are handed back even without a match, so the caller can report what stood
  // there.
  EXPECT_EQ(found[0], row.slot1);
  EXPECT_EQ(found[1], row.slot21 + 1);
  image.SetWord(row.vtable + 0x54, row.slot21);
  EXPECT_TRUE(CameraVtableMatches(image.view, row, found));
}
