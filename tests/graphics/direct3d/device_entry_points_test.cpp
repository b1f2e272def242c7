// The device's entry points on a block that stands for the game's memory: what each leaves in the
// game's arrays and in the device's state, what it logs, and the frame end's discard of the frame.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "graphics/device_state.h"
#include "graphics/direct3d/device_caps.h"
#include "graphics/direct3d/direct3d_entry_points.h"
#include "graphics/direct3d/direct3d_table.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/settings.h"
#include "test_platform.h"

namespace {

// The game's device words: the index data word, the stage states and the render states, and the
// word after them.
constexpr uint32_t kDeviceWordsStart = GAME_D3D_INDEX_DATA;
// The range ends one word past the 160 render states, so a write to state 160 would show up in a
// comparison.
constexpr uint32_t kDeviceWordsEnd = GAME_D3D_RENDER_STATES + 4 * 160 + 4;

// Each test gets a freshly created device on its own block of game memory. The block is a member,
// so it exists before SetUp runs and the device can write its default states there.
class DeviceEntryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecordingForTest();
    gHostOptions = {};
    gHostSettings.fpsLimit = 0;  // the test clock stands still: the limiter would wait for ever
    ResetFramePacingForTest();
    // No presentation is given here, which makes a 640 x 480 device. The assertion ends a test
    // whose device could not be made.
    ASSERT_EQ(CreateDevice(0, 1, 0, 0, nullptr, &device_), 0u);
    TakeTestLog();
  }
  // Options and settings are globals, so both go back to their start values. Otherwise the
  // switched-off frame limit would reach later tests.
  void TearDown() override {
    gHostOptions = {};
    gHostSettings = kSettingsStart;
  }

  // Takes a copy of all the watched words. Tests compare a copy from before a call with one from
  // after it, which also reveals a write to the wrong word.
  std::vector<uint32_t> DeviceWords() {
    std::vector<uint32_t> words;
    for (uint32_t at = kDeviceWordsStart; at < kDeviceWordsEnd; at += 4) words.push_back(memory_.Word(at));
    return words;
  }

  FakeGuestMemory memory_;
  void* device_ = nullptr;
};

// The thirteen words that CreateDevice reads through a bare pointer. Their order is the layout, so
// a field moved here would be read as another one.
struct Presentation {
  uint32_t width, height, format, count, multisample, swapEffect, window, windowed, autoDepth, depthFormat;
  uint32_t flags, refresh, interval;
};

}  // namespace

TEST_F(DeviceEntryPoints, CreateDeviceMakesTheSurfacesAndTheDefaults) {
  // The surfaces' words worked by hand: linear 32-bit formats, so one level, the pitch on 64 bytes
  // and the size word from the size and the pitch.
  struct Case {
    bool given;
    uint32_t width, height;
    const char* line;
    uint32_t pitch, sizeWord;
  };
  // The size word holds pitch / 64 - 1 in its top 8 bits, then height - 1 and width - 1 in 12 bits
  // each. For 640 x 480 these are 39 = 0x27, 479 = 0x1DF and 639 = 0x27F, which gives 0x271DF27F.
  // Without a presentation the log line shows zeros, but the surfaces still get 640 x 480.
  const Case cases[] = {
      {false,
       640,
       480,
       "INFO d3d: CreateDevice(0x0, backbuffer format 0, 0 buffers, multisample 0, flags 0, refresh 0, interval 0) - "
       "software renderer",
       2560,
       0x271DF27F},
      {true,
       1280,
       720,
       "INFO d3d: CreateDevice(1280x720, backbuffer format 1e, 2 buffers, multisample 11, flags 40, refresh 60, "
       "interval 80000000) - software renderer",
       5120,
       0x4F2CF4FF},
  };
  for (const Case& c : cases) {
    Presentation given = {c.width, c.height, 0x1E, 2, 0x11, 1, 0, 0, 1, 0x2A, 0x40, 60, 0x80000000};
    // The defaults are spoiled on purpose in three places, the matrices, the gamma ramp and a
    // stage state. The checks below then prove that creating the device again restores them, and
    // not just that they were never touched.
    for (auto& matrix : gDevice.transforms) matrix[1] = 7.0f;
    gDevice.gammaRamp[5] = 0;
    memory_.StageState(2, 12) = 9;
    void* device = nullptr;
    EXPECT_EQ(CreateDevice(0, 1, 0, 0x40, c.given ? &given : nullptr, &device), 0u);
    EXPECT_EQ(TakeTestLog(), std::vector<std::string>{c.line});
    EXPECT_NE(device, nullptr);
    // A second creation sets up the same device again and hands out the same pointer.
    EXPECT_EQ(device, device_) << "one device";

    HostResource* back = gDevice.backBuffer;
    HostResource* depth = gDevice.depthSurface;
    ASSERT_NE(back, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(back, depth);
    for (HostResource* surface : {back, depth}) {
      // The low part of this word counts references, so a new surface starts with one.
      EXPECT_EQ(surface->common, 0x1050001u);
      EXPECT_EQ(surface->tag, kResourceTag);
      EXPECT_EQ(surface->kind, (uint32_t)kResourceSurface);
      EXPECT_EQ(surface->width, c.width);
      EXPECT_EQ(surface->height, c.height);
      EXPECT_NE(surface->storage, 0u);
      EXPECT_EQ(surface->dataAddress, surface->storage);
      EXPECT_EQ(surface->levels, 1u);
      EXPECT_EQ(surface->depth, 1u);
      EXPECT_EQ(surface->faces, 1u);
      EXPECT_EQ(surface->pitches[0], c.pitch);
      EXPECT_EQ(surface->rows[0], c.height);
      EXPECT_EQ(surface->storageSize, c.pitch * c.height);
      EXPECT_EQ(surface->sizeWord, c.sizeWord);
      EXPECT_EQ(surface->parent, 0u);
      // The device's own surfaces must not be entered in the list of textures.
      for (uint32_t i = 0; i < gTextureList.count; i++) EXPECT_NE(gTextureList.entries[i], surface);
    }
    EXPECT_EQ(back->format, 30u);
    EXPECT_EQ(depth->format, 46u);
    // The second-lowest byte of the format word is the format: 0x1E is 30 and 0x2E is 46.
    EXPECT_EQ(back->formatWord, 0x11E20u);
    EXPECT_EQ(depth->formatWord, 0x12E20u);
    // Creation also binds the new surfaces, so drawing can start without a call to
    // SetRenderTarget.
    EXPECT_EQ(gDevice.renderTargetSlot, back);
    EXPECT_EQ(gDevice.depthSurfaceSlot, depth);

    DeviceViewport viewport{};
    EXPECT_EQ(GetViewport(&viewport), 0u);
    EXPECT_EQ(viewport.x, 0u);
    EXPECT_EQ(viewport.y, 0u);
    EXPECT_EQ(viewport.width, c.width);
    EXPECT_EQ(viewport.height, c.height);
    EXPECT_EQ(viewport.minZ, 0.0f);
    EXPECT_EQ(viewport.maxZ, 1.0f);
    uint32_t notIdentity = 0;
    for (const auto& matrix : gDevice.transforms) {
      // In a 4 x 4 matrix the indices 0, 5, 10 and 15 are the diagonal. Wrong elements are
      // counted, so a failure gives one message and not one for each element.
      for (uint32_t i = 0; i < 16; i++) notIdentity += matrix[i] != (i % 5 == 0 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(notIdentity, 0u);
    uint8_t ramp[768];
    EXPECT_EQ(GetGammaRamp(ramp), 0u);
    // The ramp is three tables of 256 bytes, one after the other, and each maps a value to itself.
    for (uint32_t i = 0; i < 768; i++) ASSERT_EQ(ramp[i], i % 256) << i;
    EXPECT_EQ(memory_.StageState(0, 12), 4u);
    EXPECT_EQ(memory_.StageState(0, 16), 2u);
    // Stage 2 is among these, so the 9 written above must be gone.
    for (uint32_t stage = 1; stage < 4; stage++) {
      EXPECT_EQ(memory_.StageState(stage, 12), 1u) << stage;
      EXPECT_EQ(memory_.StageState(stage, 16), 1u) << stage;
    }
    EXPECT_EQ(GpuRegister(0x358), 0x01010101u);
  }
}

TEST_F(DeviceEntryPoints, EachDirectRenderStateFunctionSetsItsOwnState) {
  struct Case {
    uint32_t(KW_STDCALL* function)(uint32_t);
    uint32_t state;
  };
// The list macro calls this one for each state number, which pairs the function of that name with
// the number it must write to.
#define KW_CASE(n) {SetRenderStateDirect##n, n},
  const Case cases[] = {KW_DIRECT_RENDER_STATES(KW_CASE)};
#undef KW_CASE
  // If a state is added to the list or taken from it, this count has to follow.
  ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 24u);
  for (const Case& c : cases) {
    std::vector<uint32_t> before = DeviceWords();
    // The value carries the state's number, so no two functions write the same value.
    uint32_t value = 0xC0DE0000 + c.state;
    EXPECT_EQ(c.function(value), value);
    std::vector<uint32_t> after = DeviceWords();
    // The byte offset from the start of the watched range, divided by 4, is the word's place in
    // the copy.
    uint32_t index = (GAME_D3D_RENDER_STATES + 4 * c.state - kDeviceWordsStart) / 4;
    EXPECT_EQ(after[index], value) << c.state;
    // With the expected change undone, the two copies must be equal, which proves that no other
    // word was written.
    after[index] = before[index];
    EXPECT_EQ(after, before) << "state " << c.state << " changed another word";
  }
}

TEST_F(DeviceEntryPoints, SetRenderStateNotInlineLogsItsFirstTenCalls) {
  std::vector<uint32_t> before = DeviceWords();
  // A state past the array is still logged and still returns 0, but it is not stored.
  EXPECT_EQ(SetRenderStateNotInline(160, 0x55), 0u);
  EXPECT_EQ(DeviceWords(), before) << "state 160 lies past the array";
  EXPECT_EQ(SetRenderStateNotInline(0, 0xAB), 0u);
  EXPECT_EQ(memory_.RenderState(0), 0xABu);
  EXPECT_EQ(SetRenderStateNotInline(159, 0xCD), 0u);
  EXPECT_EQ(memory_.RenderState(159), 0xCDu);
  // These eight calls follow three others, which makes eleven, and the log keeps ten. The tenth
  // line is therefore the one with value 6, and value 7 leaves no line.
  for (uint32_t i = 0; i < 8; i++) SetRenderStateNotInline(20, i);
  std::vector<std::string> log = TakeTestLog();
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[0], "INFO d3d: SetRenderStateNotInline(160, 55)");
  EXPECT_EQ(log[2], "INFO d3d: SetRenderStateNotInline(159, cd)");
  EXPECT_EQ(log[9], "INFO d3d: SetRenderStateNotInline(20, 6)");
  SetRenderStateNotInline(21, 1);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{}) << "the 11th call";
  // The log limit affects the log alone: the state is stored as before.
  EXPECT_EQ(memory_.RenderState(21), 1u);
}

TEST_F(DeviceEntryPoints, TextureStageStatesWithinFourStagesOf32States) {
  struct Setter {
    const char* name;
    uint32_t (*set)(uint32_t stage, uint32_t state, uint32_t value);
  };
  // The lambdas give all five setters one shape. The last three functions have their state built
  // in, so the state passed to them is ignored.
  const Setter setters[] = {
      {"SetTextureStageState", [](uint32_t s, uint32_t t, uint32_t v) { return SetTextureStageState(s, t, v); }},
      {"SetTextureStageStateNotInline",
       [](uint32_t s, uint32_t t, uint32_t v) { return SetTextureStageStateNotInline(s, t, v); }},
      {"SetTextureStageState28", [](uint32_t s, uint32_t, uint32_t v) { return SetTextureStageState28(s, v); }},
      {"SetTextureStageState29", [](uint32_t s, uint32_t, uint32_t v) { return SetTextureStageState29(s, v); }},
      {"SetTextureStageState30", [](uint32_t s, uint32_t, uint32_t v) { return SetTextureStageState30(s, v); }},
  };
  // 99 marks the setters that take the state from the caller. The other entries are the states the
  // functions write by themselves.
  const uint32_t fixedState[] = {99, 99, 28, 29, 30};
  for (uint32_t i = 0; i < 5; i++) {
    const Setter& setter = setters[i];
    struct Case {
      uint32_t stage, state;
      bool kept;
    };
    // Stage 3 with state 31 is the last valid pair. State 32 of stage 0 would fall on state 0 of
    // stage 1, and the very large values would wrap around if the offset were worked out before
    // the range check.
    for (const Case& c : {Case{0, 0, true},
                          Case{3, 31, true},
                          Case{1, 28, true},
                          Case{2, 29, true},
                          Case{3, 30, true},
                          Case{4, 0, false},
                          Case{0xFFFFFFFF, 1, false},
                          Case{0, 32, false},
                          Case{2, 0x80000000, false}}) {
      uint32_t state = fixedState[i] == 99 ? c.state : fixedState[i];
      // A setter with a built-in state cannot be given a bad one, so for it the stage alone
      // decides. The row with stage 0 and state 32 is refused by the first two setters but stored
      // by the other three.
      bool kept = fixedState[i] == 99 ? c.kept : c.stage < 4;
      std::vector<uint32_t> before = DeviceWords();
      setter.set(c.stage, c.state, 0x5EED0000 + c.stage);
      std::vector<uint32_t> after = DeviceWords();
      if (kept) {
        // A stage takes 32 states of 4 bytes, or 128 bytes, so stage 3 with state 31 lies 3 x 128
        // + 124 = 508 bytes into the array.
        uint32_t index = (GAME_D3D_STAGE_STATES + 128 * c.stage + 4 * state - kDeviceWordsStart) / 4;
        EXPECT_EQ(after[index], 0x5EED0000 + c.stage) << setter.name << " " << c.stage << " " << state;
        after[index] = before[index];
      }
      // For a refused call nothing was put back, so this demands that no word changed at all.
      EXPECT_EQ(after, before) << setter.name << " stage " << c.stage << " state " << state;
    }
  }
}

TEST_F(DeviceEntryPoints, TransformsLightsMaterialAndGammaRoundTrip) {
  float matrix[16], back[16];
  for (uint32_t i = 0; i < 16; i++) matrix[i] = 0.5f * (float)i - 3.0f;
  // 511 is the last index that is kept; 512 and above are dropped without an error.
  EXPECT_EQ(SetTransform(511, matrix), 0u);
  memset(back, 0, sizeof(back));
  EXPECT_EQ(GetTransform(511, back), 0u);
  EXPECT_EQ(memcmp(back, matrix, 64), 0);
  float before[16];
  GetTransform(256, before);
  SetTransform(512, matrix);
  SetTransform(0xFFFFFFFF, matrix);
  // The buffer is filled with one repeated byte, so its floats are all equal. The matrix begins
  // with -3 and -2.5, so a copy of it would make the first two differ.
  memset(back, 0x77, sizeof(back));
  GetTransform(512, back);
  EXPECT_EQ(back[0], back[1]) << "index 512 writes nothing out";
  // Transform 256 still has its old value, so the two dropped writes did not land there.
  GetTransform(256, back);
  EXPECT_EQ(memcmp(back, before, 64), 0);

  uint8_t light[104], lightBack[104];
  for (uint32_t i = 0; i < 104; i++) light[i] = (uint8_t)(i * 7 + 1);
  EXPECT_EQ(SetLight(7, light), 0u);
  EXPECT_EQ(GetLight(7, lightBack), 0u);
  EXPECT_EQ(memcmp(lightBack, light, 104), 0);
  // All eight lights are copied, because a write to index 8 could also spoil one of the valid
  // ones.
  uint8_t lights[8][104];
  memcpy(lights, gDevice.lights, sizeof(lights));
  EXPECT_EQ(SetLight(8, light), 0u);
  EXPECT_EQ(memcmp(lights, gDevice.lights, sizeof(lights)), 0);
  // The lowest byte of 0x100 is zero, so cutting the flag down to a byte would switch the light
  // off. The stored value must be exactly 1.
  EXPECT_EQ(LightEnable(3, 0x100), 0u);
  EXPECT_EQ(gDevice.lightEnabled[3], 1u) << "any nonzero flag";
  EXPECT_EQ(LightEnable(3, 0), 0u);
  EXPECT_EQ(gDevice.lightEnabled[3], 0u);
  EXPECT_EQ(LightEnable(8, 1), 0u);

  uint8_t material[68];
  for (uint32_t i = 0; i < 68; i++) material[i] = (uint8_t)(200 - i);
  EXPECT_EQ(SetMaterial(material), 0u);
  EXPECT_EQ(memcmp(gDevice.material, material, 68), 0);

  uint8_t ramp[768], rampBack[768];
  // The ramp falls from 255 to 0 and so differs from the default one, which would otherwise hide a
  // call that does nothing.
  for (uint32_t i = 0; i < 768; i++) ramp[i] = (uint8_t)(255 - i / 3);
  EXPECT_EQ(SetGammaRamp(0, ramp), 0u);
  EXPECT_EQ(GetGammaRamp(rampBack), 0u);
  EXPECT_EQ(memcmp(rampBack, ramp, 768), 0);

  DeviceViewport viewport = {10, 20, 300, 200, 0.25f, 0.75f}, viewportBack{};
  EXPECT_EQ(SetViewport(&viewport), 0u);
  GetViewport(&viewportBack);
  // The viewport is six words of 4 bytes, compared bit for bit.
  EXPECT_EQ(memcmp(&viewportBack, &viewport, 24), 0);
}

TEST_F(DeviceEntryPoints, ConstantsFromMinus96CutAtRegister95) {
  struct Case {
    int32_t first;
    uint32_t count;
    int32_t written, writtenCount;
  };
  // A range that runs past register 95 is cut: 90 with count 10 writes the six registers 90 to 95.
  // A range that starts below -96 is dropped whole, even where part of it would be valid. The last
  // row guards the arithmetic, since a count of 0xFFFFFFFF added to the start would wrap; it must
  // be held to the 192 registers.
  const Case cases[] = {
      {90, 10, 90, 6},
      {-96, 2, -96, 2},
      {-97, 4, 0, 0},
      {95, 1, 95, 1},
      {96, 1, 0, 0},
      {0, 0, 0, 0},
      {-96, 192, -96, 192},
      {-96, 0xFFFFFFFF, -96, 192},
  };
  for (const Case& c : cases) {
    float data[193][4];
    for (uint32_t r = 0; r < 193; r++) {
      // Each element gets its own number, and the start register is part of it, so a value from a
      // wrong row or column is noticed. The numbers stay small enough for a float to hold them
      // exactly.
      for (uint32_t k = 0; k < 4; k++) data[r][k] = (float)(1000 * (c.first + 200) + 10 * r + k);
    }
    memset(gDevice.vertexConstants, 0, sizeof(gDevice.vertexConstants));
    EXPECT_EQ(SetVertexShaderConstant(c.first, data, c.count), 0u);
    for (int32_t r = -96; r < 96; r++) {
      bool written = r >= c.written && r < c.written + c.writtenCount;
      // Register r comes from row r - first. The row is looked up only for a written register,
      // because for others the index could be negative.
      float expected = written ? data[r - c.first][2] : 0.0f;
      // The array begins at register -96, so 96 is added to get the index.
      ASSERT_EQ(gDevice.vertexConstants[r + 96][2], expected) << c.first << " x " << c.count << ": register " << r;
    }
  }
  memset(gDevice.vertexConstants, 0, sizeof(gDevice.vertexConstants));
  // A null source with a nonzero count is accepted and returns 0.
  EXPECT_EQ(SetVertexShaderConstant(0, nullptr, 4), 0u);
}

TEST_F(DeviceEntryPoints, SlotsStreamsAndIndices) {
  HostResource* target = MakeTestResource(kResourceSurface, 64, 64, 30);
  HostResource* depth = MakeTestResource(kResourceSurface, 64, 64, 46);
  HostResource* indices = MakeTestResource(kResourceIndexBuffer, 16, 1, 0);

  EXPECT_EQ(SetRenderTarget(target, depth), 0u);
  EXPECT_EQ(gDevice.renderTargetSlot, target);
  EXPECT_EQ(gDevice.depthSurfaceSlot, depth);
  // The two slots treat null differently: the target stays and the depth surface is removed.
  EXPECT_EQ(SetRenderTarget(nullptr, nullptr), 0u);
  EXPECT_EQ(gDevice.renderTargetSlot, target) << "a null target keeps the old one";
  EXPECT_EQ(gDevice.depthSurfaceSlot, nullptr) << "the depth surface goes, also for null";

  // The call returns the buffer's data address and also leaves it in the game's own index data
  // word. The two must agree, and a null buffer sets both to 0.
  EXPECT_EQ(SetIndices(indices, 7), indices->dataAddress);
  EXPECT_EQ(memory_.Word(GAME_D3D_INDEX_DATA), indices->dataAddress);
  EXPECT_EQ(gDevice.indexBuffer, indices);
  EXPECT_EQ(gDevice.baseVertexIndex, 7u);
  EXPECT_EQ(SetIndices(nullptr, 0), 0u);
  EXPECT_EQ(memory_.Word(GAME_D3D_INDEX_DATA), 0u);

  EXPECT_EQ(SetStreamSource(15, indices, 24), 0u);
  EXPECT_EQ(gDevice.streams[15].buffer, indices);
  EXPECT_EQ(gDevice.streams[15].stride, 24u);
  DeviceStream streams[16];
  memcpy(streams, gDevice.streams, sizeof(streams));
  // There are 16 streams, so 15 is the last one. The comparison of all of them shows that 16 was
  // dropped and did not land on another stream.
  EXPECT_EQ(SetStreamSource(16, target, 8), 0u);
  EXPECT_EQ(memcmp(streams, gDevice.streams, sizeof(streams)), 0);

  // The generation goes up by one for a palette that is stored. The call for slot 4 is refused and
  // must leave it alone.
  uint32_t generation = gDevice.paletteGeneration;
  EXPECT_EQ(SetTexture(3, target), 0u);
  EXPECT_EQ(gDevice.textureSlots[3], target);
  EXPECT_EQ(SetTexture(4, depth), 0u);
  EXPECT_EQ(SetPalette(2, indices), 0u);
  EXPECT_EQ(gDevice.paletteSlots[2], indices);
  EXPECT_EQ(gDevice.paletteGeneration, generation + 1);
  EXPECT_EQ(SetPalette(4, depth), 0u);
  EXPECT_EQ(gDevice.paletteGeneration, generation + 1);
  // The depth surface was offered to slot 4 of the textures and of the palettes. Finding it in no
  // slot shows that the index did not wrap around.
  for (HostResource* slot : gDevice.textureSlots) EXPECT_NE(slot, depth);
  for (HostResource* slot : gDevice.paletteSlots) EXPECT_NE(slot, depth);

  HostResource* back = gDevice.backBuffer;
  HostResource* got = nullptr;
  EXPECT_EQ(GetBackBuffer(0, 0, &got), 0u);
  EXPECT_EQ(got, back);
  // GetBackBuffer hands the caller a reference, so the count in the low part goes from 1 to 2.
  EXPECT_EQ(back->common, 0x1050002u) << "one reference more";

  EXPECT_EQ(SetVertexShader(0x144), 0u);
  EXPECT_EQ(gDevice.vertexShader, 0x144u);
  EXPECT_EQ(SelectVertexShader(0x31, 0x10), 0u);
  EXPECT_EQ(gDevice.vertexShader, 0x31u);

  // The device is a global, so its own surfaces are bound again before the test's resources are
  // freed. The remaining slots are emptied below for the same reason.
  SetRenderTarget(back, gDevice.depthSurface);
  for (HostResource* r : {target, depth, indices}) FreeTestResource(r);
  memset(gDevice.textureSlots, 0, sizeof(gDevice.textureSlots));
  memset(gDevice.paletteSlots, 0, sizeof(gDevice.paletteSlots));
  memset(gDevice.streams, 0, sizeof(gDevice.streams));
}

TEST_F(DeviceEntryPoints, QueriesAnswerAsTheSoftwareDevice) {
  uint32_t parameters[4] = {9, 9, 9, 9};
  EXPECT_EQ(GetCreationParameters(parameters), 0u);
  // The fixture created the device with 0 as its fourth argument, so the 0x40 here is a fixed
  // answer and not that argument given back.
  EXPECT_EQ(std::vector<uint32_t>(parameters, parameters + 4), (std::vector<uint32_t>{0, 1, 0, 0x40}));

  uint32_t result = 0;
  // The stamp starts with all bits set, so a zero afterwards must have been written by the call.
  uint64_t stamp = ~0ull;
  EXPECT_EQ(GetVisibilityTestResult(3, &result, &stamp), 0u);
  EXPECT_EQ(result, 1000u);
  EXPECT_EQ(stamp, 0u);
  // Both outputs may be null.
  EXPECT_EQ(GetVisibilityTestResult(3, nullptr, nullptr), 0u);

  // Both caps calls fill all 212 bytes, the same way.
  uint8_t caps[2][216];
  // The record is 212 bytes and each buffer is 216, so a write past the record would destroy the
  // pattern in the last four.
  memset(caps, 0xCC, sizeof(caps));
  EXPECT_EQ(D3DDevice_GetDeviceCaps(caps[0]), 0u);
  EXPECT_EQ(Direct3D_GetDeviceCaps(0, 1, caps[1]), 0u);
  EXPECT_EQ(memcmp(caps[0], caps[1], 216), 0);
  EXPECT_EQ(caps[0][212], 0xCC) << "no byte past the record";
  // 53 words of 4 bytes cover the 212 bytes exactly.
  uint32_t words[53];
  memcpy(words, caps[0], 212);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], 0u);
  // These are the bits of the float 1.0.
  EXPECT_EQ(words[52], 0x3F800000u);
  EXPECT_EQ(Direct3D_CheckDeviceFormat(0, 1, 22, 0, 3, 6), 0u);

  uint32_t first = 0, second = 0;
  EXPECT_EQ(CreatePixelShader(nullptr, &first), 0u);
  EXPECT_EQ(CreatePixelShader(nullptr, &second), 0u);
  // Each shader gets the next number, also when its definition is null, and the numbers start no
  // lower than 256.
  EXPECT_EQ(second, first + 1);
  EXPECT_GE(first, 256u);
  uint32_t counter = NextRunningCounter(0);
  EXPECT_EQ(NextRunningCounter(0), counter + 1);
}

TEST_F(DeviceEntryPoints, RareCallsLogTheirFirstFew) {
  for (uint32_t i = 0; i < 6; i++) {
    D3DDevice_Release();
    Reset(nullptr);
    SetPixelShader(0x100 + i);
    // Setting shader 0 gives no warning and must not use up the allowance of three. If it did,
    // shader 102, set by the fifth of these calls, would not be logged.
    SetPixelShader(0);
  }
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(CountLogLines(log, "INFO d3d: Release(device)"), 3u);
  EXPECT_EQ(CountLogLines(log, "INFO d3d: Reset"), 3u);
  EXPECT_EQ(CountLogLines(log, "WARN d3d: pixel shader 100 set (not supported yet)"), 1u);
  EXPECT_EQ(CountLogLines(log, "WARN d3d: pixel shader 102 set (not supported yet)"), 1u);
  EXPECT_EQ(CountLogLines(log, "WARN d3d: pixel shader 103 set (not supported yet)"), 0u);

  std::vector<uint32_t> counts;
  for (uint32_t i = 0; i < 5; i++) counts.push_back(DrawRectPatch(0, nullptr, nullptr));
  // DrawRectPatch returns its own running count, which goes on rising after its warnings stop at
  // three.
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(CountLogLines(TakeTestLog(), "WARN d3d: DrawRectPatch not supported yet"), 3u);

  EXPECT_EQ(SetPushBufferSize(0x80000, 0x2000), 0u);
  // The arguments are logged in decimal: 0x80000 is 524288 and 0x2000 is 8192.
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO d3d: SetPushBufferSize(524288, 8192)"});
}

TEST_F(DeviceEntryPoints, ClearIsRecordedOntoTheRenderTarget) {
  EXPECT_EQ(Clear(0, nullptr, 0xF1, 0xFF102030, 1.0f, 0), 0u);
  const RecordedFrame* frame = FrameBeingRecorded();
  ASSERT_EQ(CommandKinds(frame), std::vector<uint32_t>{kCmdClear});
  // The list held nothing before, so the payload follows the first entry's head.
  const auto* clear = (const CmdClearPayload*)(frame->commands + sizeof(RenderCommand));
  EXPECT_EQ(clear->target, AddressOf(gDevice.backBuffer));
  EXPECT_EQ(clear->colour, 0xFF102030u);
  EXPECT_EQ(clear->flags, 0xF1u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO d3d: Clear(flags f1, color ff102030)"});
  for (uint32_t i = 0; i < 4; i++) Clear(0, nullptr, 0xF0, i, 0.0f, 0);
  // All five clears are recorded, although only the first three are logged.
  EXPECT_EQ(CommandKinds(frame).size(), 5u);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO d3d: Clear(flags f0, color 00000000)",
                                      "INFO d3d: Clear(flags f0, color 00000001)"}))
      << "the first three calls";
}

TEST_F(DeviceEntryPoints, DrawsAreCountedAndTheDebugFrameLogsThem) {
  if (CurrentFrameNumber() == 0) Swap(0);  // frame 0 cannot be the debug frame: 0 means none
  uint32_t frame = CurrentFrameNumber();
  // A vertex format: the kept draws are recorded without a word, once the first has started the
  // vertex workers with its line.
  gDevice.vertexShader = 0x42;
  DrawVertices(5, 10, 30);
  TakeTestLog();
  // The count starts again after the warm-up draw, so the five draws up to the check below are the
  // ones it holds.
  gDrawCallsThisFrame = 0;
  EXPECT_EQ(DrawVertices(5, 10, 30), 0u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{}) << "no debug frame";
  gHostOptions.debugFrame = frame;
  uint16_t indices[8] = {100, 101, 102, 103, 104, 105, 106, 107};
  EXPECT_EQ(DrawIndexedVertices(4, 8, indices), 0u);
  // This draw has three indices inside a longer array. The log shows six places, and the last
  // three must be zeros and not 105 to 107, which belong to the array but not to the draw.
  EXPECT_EQ(DrawIndexedVertices(4, 3, indices + 2), 0u);
  // A null index pointer is logged as six zeros and still counts as a draw.
  EXPECT_EQ(DrawIndexedVertices(4, 3, nullptr), 0u);
  EXPECT_EQ(DrawVertices(5, 10, 30), 0u);
  std::vector<std::string> log = TakeTestLog();
  // Line strips are processed but not drawn, which the vertex processing says for the first few.
  std::erase(log, std::string("WARN render: primitive type 4 (points/lines) not drawn yet"));
  ASSERT_EQ(log.size(), 4u);
  char pointer[32];
  snprintf(pointer, sizeof(pointer), "%p", (void*)indices);
  std::string prefix = "INFO dbg call DrawIndexedVertices(prim 4, count 8, idx ";
  // The lines are compared in pieces, because they contain addresses that change from run to run.
  EXPECT_EQ(log[0].rfind(prefix, 0), 0u) << log[0];
  // Six of the eight indices are shown.
  EXPECT_NE(log[0].find(": 100 101 102 103 104 105) from "), std::string::npos) << log[0];
  EXPECT_NE(log[1].find(": 102 103 104 0 0 0) from "), std::string::npos) << "only the draw's own indices: " << log[1];
  EXPECT_NE(log[2].find(": 0 0 0 0 0 0) from "), std::string::npos) << log[2];
  EXPECT_EQ(log[3].rfind("INFO dbg call DrawVertices(prim 5, start 10, count 30) from ", 0), 0u) << log[3];
  EXPECT_EQ(gDrawCallsThisFrame, 5u);

  // With --no-render and between the frames --render-every keeps, the draws are still counted.
  gHostOptions.noRender = 1;
  DrawVertices(5, 0, 3);
  gHostOptions.noRender = 0;
  gHostOptions.renderEvery = 3;
  DrawVertices(5, 0, 3);
  // Five draws from before and these two, neither of which needs to be rendered to be counted.
  EXPECT_EQ(gDrawCallsThisFrame, 7u);
}

TEST_F(DeviceEntryPoints, SwapEndsTheFrameWithItsPresentAndHandsItOver) {
  EnsureRenderThreadIdle();
  // Frames executed for earlier tests are taken out first, so that exactly one is expected below.
  TakeExecutedFrames();
  const RecordedFrame* before = FrameBeingRecorded();
  uint32_t frame = CurrentFrameNumber();
  Clear(0, nullptr, 0xF0, 0, 0.0f, 0);
  *(uint32_t*)AppendRenderCommand(kCmdFreeGuestMemory, 4) = 0x123000;
  Clear(0, nullptr, 0xF0, 0, 0.0f, 0);
  TakeTestLog();
  EXPECT_EQ(Swap(0), 0u);
  EXPECT_EQ(CurrentFrameNumber(), frame + 1);
  // Swap sets the draw count back for the next frame.
  EXPECT_EQ(gDrawCallsThisFrame, 0u);
  EXPECT_NE(FrameBeingRecorded(), before) << "the frame was handed over";
  // The render thread must have finished the frame before its list of executed commands is read.
  EnsureRenderThreadIdle();
  std::vector<ExecutedFrame> executed = TakeExecutedFrames();
  ASSERT_EQ(executed.size(), 1u);
  // The commands keep the order of their calls, with the release of memory still between the two
  // clears, and Swap adds the present at the end.
  EXPECT_EQ(executed[0].kinds, (std::vector<uint32_t>{kCmdClear, kCmdFreeGuestMemory, kCmdClear, kCmdPresent}));
  EXPECT_EQ(gFrameHandOver.framesDropped.load(), 0u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{});
}

TEST_F(DeviceEntryPoints, TheCallReportCoversTheDebugFrameAndTheNext) {
  // The counters are set to zero and given their rows' guest addresses, which the report prints.
  for (uint32_t i = 0; i < kDirect3DRowCount; i++) gDirect3DCallCounters[i] = {0, kDirect3DRows[i].guestAddress};
  // The test raises the counters itself, in place of the game's calls. The flag is set back at the
  // end so that later tests do not get reports.
  gDirect3DThunksInstalled.store(1);
  uint32_t frame = CurrentFrameNumber();
  gHostOptions.debugFrame = frame + 1;
  struct Step {
    uint32_t row, count;
    std::vector<std::string> report;
  };
  // Each step ends one frame. With the debug frame set to the second, the first step gives no
  // report, the second and third do, and the fourth is silent again in spite of its five calls.
  const Step steps[] = {
      {3, 4, {}},
      {85, 2, {"INFO d3d calls during frame " + std::to_string(frame + 1) + ":", "INFO     165550 x2"}},
      {0, 1, {"INFO d3d calls during frame " + std::to_string(frame + 2) + ":", "INFO     158f00 x1"}},
      {0, 5, {}},
  };
  for (const Step& step : steps) {
    gDirect3DCallCounters[step.row].count += step.count;
    // The step with two calls also gets one call on row 107, so its report has two lines. Row 107
    // comes after row 85 although its address is lower, so the report is not sorted by address.
    gDirect3DCallCounters[107].count += step.count == 2 ? 1 : 0;
    Swap(0);
    std::vector<std::string> expected = step.report;
    if (step.count == 2) expected.push_back("INFO     15e330 x1");
    EXPECT_EQ(TakeTestLog(), expected) << "row " << step.row;
    uint32_t left = 0;
    for (const Direct3DCallCounter& counter : gDirect3DCallCounters) left += counter.count;
    // Frames without a report clear the counters too. Otherwise the four calls on row 3 in the
    // first frame would turn up in the debug frame's report.
    EXPECT_EQ(left, 0u) << "every frame clears the counters";
  }
  gDirect3DThunksInstalled.store(0);
}
