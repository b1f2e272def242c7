// Vertex shaders: the input layouts their declarations describe, the copies of their programs, the
// layouts of vertex formats, and what the draws get for a handle that names no shader.
#include "graphics/direct3d/vertex_shaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/direct3d/direct3d_entry_points.h"
#include "graphics/host_address.h"
#include "test_platform.h"

namespace {

// One vertex input, written as stream, register, type, size in bytes and byte offset; the brace
// lists in the cases below follow this order. The defaulted comparison lets EXPECT_EQ compare
// whole vectors, so a missing, extra or reordered input fails as well as a wrong field.
struct Input {
  uint32_t stream, reg, type, size, offset;
  bool operator==(const Input&) const = default;
};

// Tokens built by hand from the declaration's bit fields.
constexpr uint32_t Stream(uint32_t n) { return 1u << 29 | n; }
// The register number isn't masked, so Reg(0x3F, 0x40) really carries a sixth bit for the parser
// to drop. Reg(3, 0x40) gives 0x40400003.
constexpr uint32_t Reg(uint32_t reg, uint32_t type) { return 2u << 29 | type << 16 | reg; }
// Shares its top three bits with Reg; bit 28 alone turns the token into a skip, and bit 27
// switches the count from dwords to bytes.
constexpr uint32_t SkipDwords(uint32_t n) { return 2u << 29 | 1u << 28 | n << 16; }
constexpr uint32_t SkipBytes(uint32_t n) { return 2u << 29 | 1u << 28 | 1u << 27 | n << 16; }
constexpr uint32_t kEnd = 0xFFFFFFFF;

// Copies just the first inputCount entries, so entries past the count play no part in a
// comparison. The record must not be null: callers that can't be sure assert it first.
std::vector<Input> InputsOf(const VertexShaderRecord* record) {
  std::vector<Input> inputs;
  for (uint32_t i = 0; i < record->inputCount; i++) {
    const VertexInput& in = record->inputs[i];
    inputs.push_back({in.stream, in.vertexRegister, in.type, in.size, in.offset});
  }
  return inputs;
}

// Handles and the numbers in the log lines count up from the last reset, so each test starts from
// an empty table; without that the exact handles and the "#0" to "#3" lines would depend on which
// tests ran before.
class VertexShaders : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetVertexShaders();
    TakeTestLog();
  }
  void TearDown() override { ResetVertexShaders(); }

  // Creates a shader and looks its record up by the new handle, so both entry points are
  // exercised. Each call takes another place in the table. The checks here don't stop the test,
  // and the result can be null if the lookup fails.
  const VertexShaderRecord* Make(const std::vector<uint32_t>& declaration, const uint32_t* program = nullptr) {
    uint32_t handle = 0;
    EXPECT_EQ(CreateVertexShader(declaration.data(), program, &handle, 0), 0u);
    // Starts at a value no layout here has, so the check proves that the lookup wrote 0 and didn't
    // just leave the variable alone.
    uint32_t size = 99;
    const VertexShaderRecord* record = GetVertexLayout(handle, &size);
    EXPECT_EQ(size, 0u) << "a shader's layout names no vertex size";
    return record;
  }
};

}  // namespace

// Sizes from the type's encoding: the count of components in the high nibble, the component kind
// in the low one (1 and 5 shorts, 2 floats, 4 bytes); a colour, packed normals and the homogeneous
// pair are whole words of their own.
TEST(VertexAttributeSizes, EachTypeByItsComponents) {
  struct Case {
    uint32_t type, size;
  };
  // The regular types come from the loop: count 3 of kind 2 is 0x32, three floats, 12 bytes; count
  // 4 of kind 5 is 0x45, four shorts, 8 bytes.
  std::vector<Case> cases;
  for (uint32_t count = 1; count <= 4; count++) {
    cases.push_back({count << 4 | 1, 2 * count});
    cases.push_back({count << 4 | 5, 2 * count});
    cases.push_back({count << 4 | 2, 4 * count});
  }
  // The types the loop's rule would get wrong or must refuse. 0x72 is 12 bytes, not seven floats;
  // 0x52 has too many components and gives 0; 0x112 must not pass for 0x12 by its low byte.
  cases.insert(cases.end(),
               {{0x14, 1},
                {0x24, 2},
                {0x34, 3},
                {0x44, 4},
                {0x40, 4},
                {0x16, 4},
                {0x72, 12},
                {0x00, 0},
                {0x02, 0},
                {0x13, 0},
                {0x52, 0},
                {0x74, 0},
                {0xFF, 0},
                {0x112, 0}});
  for (const Case& c : cases) EXPECT_EQ(VertexAttributeSize(c.type), c.size) << std::hex << c.type;
}

TEST_F(VertexShaders, DeclarationsGiveStreamsRegistersAndOffsets) {
  struct Case {
    const char* name;
    std::vector<uint32_t> tokens;
    std::vector<Input> inputs;
  };
  // Offsets run on within a stream by each input's size plus the skips, and a stream token starts
  // again at 0. For the skipped dwords: 12 bytes of 0x32, then 2 x 4 skipped, puts register 2 at
  // 20; for the skipped bytes, 4 + 6 gives 10. An unknown type still makes an input, of size 0, so
  // the next one shares its offset.
  const Case cases[] = {
      {"two streams, each starting at 0",
       {Stream(0), Reg(0, 0x32), Reg(3, 0x40), Stream(1), Reg(9, 0x22), kEnd},
       {{0, 0, 0x32, 12, 0}, {0, 3, 0x40, 4, 12}, {1, 9, 0x22, 8, 0}}},
      {"no stream token: stream 0", {Reg(2, 0x32), kEnd}, {{0, 2, 0x32, 12, 0}}},
      {"stream number in the low four bits", {Stream(0x1F), Reg(1, 0x12), kEnd}, {{15, 1, 0x12, 4, 0}}},
      {"skipped dwords",
       {Reg(0, 0x32), SkipDwords(2), Reg(2, 0x32), kEnd},
       {{0, 0, 0x32, 12, 0}, {0, 2, 0x32, 12, 20}}},
      {"fifteen skipped dwords", {SkipDwords(15), Reg(4, 0x40), kEnd}, {{0, 4, 0x40, 4, 60}}},
      {"skipped bytes", {Reg(0, 0x12), SkipBytes(6), Reg(1, 0x40), kEnd}, {{0, 0, 0x12, 4, 0}, {0, 1, 0x40, 4, 10}}},
      {"200 skipped bytes", {SkipBytes(200), Reg(1, 0x14), kEnd}, {{0, 1, 0x14, 1, 200}}},
      {"register in the low five bits", {Reg(0x3F, 0x40), kEnd}, {{0, 31, 0x40, 4, 0}}},
      {"an unknown type takes no bytes", {Reg(0, 0x99), Reg(1, 0x40), kEnd}, {{0, 0, 0x99, 0, 0}, {0, 1, 0x40, 4, 0}}},
      // A no-op, a constant, a tessellator and another kind.
      {"other tokens ignored",
       {0,
        Reg(0, 0x32),
        4u << 29 | 5u << 25 | 3,
        3u << 29 | 0x20000 | 7,
        5u << 29 | 0x1234,
        0xE0000000,
        Reg(1, 0x40),
        kEnd},
       {{0, 0, 0x32, 12, 0}, {0, 1, 0x40, 4, 12}}},
      {"nothing after the end", {Reg(0, 0x32), kEnd, Reg(1, 0x32)}, {{0, 0, 0x32, 12, 0}}},
      {"an empty declaration", {kEnd}, {}},
  };
  for (const Case& c : cases) {
    const VertexShaderRecord* record = Make(c.tokens);
    // Stops the test here, as InputsOf would read through a null record.
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(InputsOf(record), c.inputs) << c.name;
    EXPECT_EQ(record->hasProgram, 0u) << c.name;
    EXPECT_EQ(record->pretransformed, 0u) << c.name;
  }
}

TEST_F(VertexShaders, SixteenInputsAndSixtyFourTokensAtMost) {
  std::vector<uint32_t> seventeen;
  // Each input takes 4 bytes, so the sixteenth, register 15, lies at 15 x 4 = 60; the seventeenth
  // is dropped and the shader is still made.
  for (uint32_t i = 0; i < 17; i++) seventeen.push_back(Reg(i, 0x12));
  seventeen.push_back(kEnd);
  const VertexShaderRecord* kept = Make(seventeen);
  ASSERT_EQ(kept->inputCount, 16u);
  EXPECT_EQ(kept->inputs[15].vertexRegister, 15u);
  EXPECT_EQ(kept->inputs[15].offset, 60u);

  // No end token: the 64th token is read, the 65th is not.
  std::vector<uint32_t> unended(63, 0);
  // The 63 zeros are no-ops that take no room in the vertex, so register 5, the 64th token, lands
  // at offset 0. Register 6 shows up in the result only if the parser reads one token too far.
  unended.push_back(Reg(5, 0x40));
  unended.push_back(Reg(6, 0x40));
  const VertexShaderRecord* cut = Make(unended);
  EXPECT_EQ(InputsOf(cut), (std::vector<Input>{{0, 5, 0x40, 4, 0}}));
}

TEST_F(VertexShaders, AProgramIsCopiedUpTo136Slots) {
  struct Case {
    uint32_t slots, kept;
  };
  for (const Case& c : {Case{3, 3}, Case{136, 136}, Case{200, 136}}) {
    // One header word, four words a slot, and four words more, so the copy's end is set by the
    // slot count and not by the end of this vector. 200 slots give 805 words.
    std::vector<uint32_t> program(1 + 4 * c.slots + 4);
    program[0] = c.slots << 16 | 0x2078;  // slot count in the high half, the version in the low
    // Every word differs from its neighbours, so a copy that starts a word early or late can't
    // compare equal.
    for (uint32_t i = 1; i < program.size(); i++) program[i] = 0xA0000000u + i;
    const VertexShaderRecord* record = Make({Reg(0, 0x42), kEnd}, program.data());
    EXPECT_EQ(record->hasProgram, 1u);
    ASSERT_EQ(record->slotCount, c.kept);
    ASSERT_NE(record->program, 0u);
    const uint32_t* copy = AtAddress<uint32_t>(record->program);
    EXPECT_NE(copy, program.data() + 1) << "a copy, not the game's words";
    EXPECT_EQ(std::vector<uint32_t>(copy, copy + 4 * c.kept),
              std::vector<uint32_t>(program.begin() + 1, program.begin() + 1 + 4 * c.kept));
    // The word tested is the last of the four that follow the copy: for 3 slots the copy is words
    // 0 to 11 and this is word 15.
    EXPECT_TRUE(TestPageIsAllocated(copy + 4 * c.kept + 3)) << "room for 16 bytes more";
  }
  std::vector<std::string> log = TakeTestLog();
  // The three shaders above took numbers 0 to 2, which is why the next one, made without a
  // program, logs as #3.
  EXPECT_EQ(CountLogLines(log, "INFO d3d: CreateVertexShader #0: 1 inputs, vertex shader program"), 1u);
  EXPECT_EQ(CountLogLines(log, "INFO d3d: CreateVertexShader #2: 1 inputs, vertex shader program"), 1u);
  Make({Reg(0, 0x32), Reg(1, 0x40), kEnd});
  EXPECT_EQ(CountLogLines(TakeTestLog(), "INFO d3d: CreateVertexShader #3: 2 inputs (fixed-function)"), 1u);
}

// The handle given once the records ran out names no record: the draws that use it are not given
// another shader's layout.
TEST_F(VertexShaders, The257thShaderGetsAHandleThatNamesNoShader) {
  // Fills the table. The handle is 16 times the index plus 1, so the last is 16 x 255 + 1 = 4081,
  // and the register n % 32 lets the lookups below tell which record they got.
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t handle = 0;
    uint32_t declaration[] = {Reg(n % 32, 0x40), kEnd};
    ASSERT_EQ(CreateVertexShader(declaration, nullptr, &handle, 0), 0u);
    ASSERT_EQ(handle, 16 * n + 1);
  }
  // Drops the lines of the 256 creations, so that the whole log can be compared with the single
  // warning.
  TakeTestLog();
  uint32_t handle = 0;
  uint32_t declaration[] = {Reg(7, 0x32), kEnd};
  EXPECT_EQ(CreateVertexShader(declaration, nullptr, &handle, 0), 0u);
  // The call still reports success, but the handle is 16 x 257 + 1, one index beyond 256, the
  // first that has no record.
  EXPECT_EQ(handle, 4113u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"WARN d3d: too many vertex shaders"});
  EXPECT_EQ(VertexShaderCount(), 256u);

  uint32_t size = 99;
  EXPECT_EQ(GetVertexLayout(4113, &size), nullptr);
  EXPECT_EQ(size, 0u);
  struct Case {
    uint32_t handle;
    uint32_t reg;  // of the record's input; 99 for none
  };
  // Indices beyond the table must not wrap round to a real shader: 16 x 256 + 1 would reach shader
  // 0 if the index were cut to eight bits, and 16 x 0x1001 + 1 = 0x10011 would reach shader 1 if
  // the handle were cut to sixteen. Index 33 holds register 33 % 32 = 1.
  for (const Case& c : {Case{1, 0},
                        Case{16 * 255 + 1, 255 % 32},
                        Case{16 * 33 + 1, 1},
                        Case{16 * 256 + 1, 99},
                        Case{16 * 0x1001 + 1, 99},
                        Case{0xFFFFFFFF, 99}}) {
    const VertexShaderRecord* record = GetVertexLayout(c.handle, nullptr);
    if (c.reg == 99) {
      EXPECT_EQ(record, nullptr) << std::hex << c.handle;
    } else {
      ASSERT_NE(record, nullptr) << std::hex << c.handle;
      EXPECT_EQ(record->inputs[0].vertexRegister, c.reg) << std::hex << c.handle;
    }
  }
}

TEST_F(VertexShaders, AHandleOfAShaderNeverMadeNamesNone) {
  Make({Reg(0, 0x32), kEnd});
  Make({Reg(0, 0x32), kEnd});
  EXPECT_NE(GetVertexLayout(16 * 1 + 1, nullptr), nullptr);
  // Index 2 is the first one not yet made. It lies well inside the table of 256, so the lookup has
  // to check against the shaders made and not against the table's size.
  EXPECT_EQ(GetVertexLayout(16 * 2 + 1, nullptr), nullptr);
  EXPECT_EQ(GetVertexLayout(16 * 200 + 1, nullptr), nullptr);
}

// Vertex formats by their bits: position kind in bits 1 to 3, normal 4, diffuse 6, specular 7,
// texture coordinate sets in 8 to 11 with a size code per set from bit 16.
TEST_F(VertexShaders, VertexFormatsGiveTheirLayoutInStreamZero) {
  // The size is what one vertex takes in stream 0, the sum of the inputs' sizes.
  struct Case {
    const char* name;
    uint32_t format;
    std::vector<Input> inputs;
    uint32_t size;
    uint32_t pretransformed;
  };
  // Formula for 0x144: position kind 2 is the screen position (16 bytes), bit 6 the diffuse colour
  // (4), and one set with size code 0 is two floats (8), 28 in all. Codes 1, 2 and 3 mean three,
  // four and one floats. Texture sets start at register 9; with eight sets only the first four
  // count towards the size, 12 + 3 x 8 + 16 = 52. Five blend weights are held to four floats.
  const Case cases[] = {
      {"nothing", 0, {}, 0, 0},
      {"position", 0x002, {{0, 0, 0x32, 12, 0}}, 12, 0},
      {"screen position, diffuse, one set",
       0x144,
       {{0, 0, 0x42, 16, 0}, {0, 3, 0x40, 4, 16}, {0, 9, 0x22, 8, 20}},
       28,
       1},
      {"position, normal, one set", 0x112, {{0, 0, 0x32, 12, 0}, {0, 2, 0x32, 12, 12}, {0, 9, 0x22, 8, 24}}, 32, 0},
      {"one blend weight", 0x006, {{0, 0, 0x32, 12, 0}, {0, 1, 0x12, 4, 12}}, 16, 0},
      {"two blend weights", 0x008, {{0, 0, 0x32, 12, 0}, {0, 1, 0x22, 8, 12}}, 20, 0},
      {"three blend weights", 0x00A, {{0, 0, 0x32, 12, 0}, {0, 1, 0x32, 12, 12}}, 24, 0},
      {"four blend weights", 0x00C, {{0, 0, 0x32, 12, 0}, {0, 1, 0x42, 16, 12}}, 28, 0},
      {"five blend weights", 0x00E, {{0, 0, 0x32, 12, 0}, {0, 1, 0x42, 16, 12}}, 28, 0},
      {"diffuse and specular, sets of three floats and one",
       0x2C2 | 1u << 16 | 3u << 18,
       {{0, 0, 0x32, 12, 0}, {0, 3, 0x40, 4, 12}, {0, 4, 0x40, 4, 16}, {0, 9, 0x32, 12, 20}, {0, 10, 0x12, 4, 32}},
       36,
       0},
      {"eight sets: four kept, the fourth of four floats",
       0x802 | 2u << 22,
       {{0, 0, 0x32, 12, 0}, {0, 9, 0x22, 8, 12}, {0, 10, 0x22, 8, 20}, {0, 11, 0x22, 8, 28}, {0, 12, 0x42, 16, 36}},
       52,
       0},
      {"no position, a normal", 0x010, {{0, 2, 0x32, 12, 0}}, 12, 0},
  };
  for (const Case& c : cases) {
    uint32_t size = 99;
    const VertexShaderRecord* record = GetVertexLayout(c.format, &size);
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(InputsOf(record), c.inputs) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(record->pretransformed, c.pretransformed) << c.name;
    EXPECT_EQ(record->hasProgram, 0u) << c.name;
  }
}

TEST_F(VertexShaders, TheSameVertexFormatTwiceIsBuiltOnce) {
  // Builds are compared with this starting count, so the test measures only its own lookups.
  uint32_t builds = VertexFormatLayoutBuilds();
  uint32_t size = 0;
  const VertexShaderRecord* first = GetVertexLayout(0x144, &size);
  const VertexShaderRecord* again = GetVertexLayout(0x144, &size);
  EXPECT_EQ(first, again);
  EXPECT_EQ(VertexFormatLayoutBuilds(), builds + 1);
  EXPECT_EQ(size, 28u);
  GetVertexLayout(0x002, &size);
  EXPECT_EQ(size, 12u);
  // This second lookup of 0x002 must reuse the layout just built; the total below has no room for
  // another build. The format before it was pretransformed, so a flag not cleared would show here.
  EXPECT_EQ(GetVertexLayout(0x002, nullptr)->pretransformed, 0u) << "nothing left of the last format";
  GetVertexLayout(0x144, &size);
  // The builds are 0x144, 0x002 and 0x144 again: only the last format's layout is kept, so going
  // back to an earlier one builds it anew.
  EXPECT_EQ(VertexFormatLayoutBuilds(), builds + 3);
  // Format 0 is a format like any other, even as the first one.
  ResetVertexShaders();
  // If the reset left the remembered format at 0 with nothing to mark it as empty, this lookup
  // would seem a repeat and build nothing. The reset also returns the build count to 0, hence
  // exactly 1.
  GetVertexLayout(0, &size);
  EXPECT_EQ(VertexFormatLayoutBuilds(), 1u);
}
