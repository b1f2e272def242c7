// The reference drawer's scene file and picture file under the sanitizers: a scene with every kind
// of state comes back whole, and a file cut short or with a count it cannot hold is refused without
// reading past its end; the pictures are PAM files that ImageMagick reads as we wrote them.
#include "reference_scene.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "scratch_folders.h"

namespace {

ReferenceScene FullScene() {
  ReferenceScene scene;
  scene.width = 40, scene.height = 30, scene.clearColour = 0x80102030, scene.depthBuffer = 1;
  scene.clearDepth = 0.75f;
  ReferenceDraw draw;
  draw.renderStates = {{0, 137, 0}, {0, 36, ReferenceFloat(2.5f)}};
  draw.stageStates = {{0, 1, 4}, {1, 2, 3}};
  draw.samplerStates = {{0, 5, 1}};
  ReferenceTransform world = {256, {}};
  for (int k = 0; k < 16; k++) world.m[k] = (float)k * 0.5f;
  draw.transforms = {world};
  ReferenceLight light = {};
  light.index = 3, light.enabled = 1, light.type = 2, light.range = 9, light.phi = 0.25f;
  draw.lights = {light};
  draw.hasMaterial = 1;
  draw.material.power = 8, draw.material.diffuse[1] = 0.5f;
  draw.textures.push_back({1, 3, 2, {1, 2, 3, 4, 5, 6}});
  ReferenceTexture stored = {0, 3, 1, {}};
  stored.format = 23;  // D3DFMT_R5G6B5: 6 bytes, padded in the file
  stored.data = {1, 2, 3, 4, 5, 6};
  draw.textures.push_back(stored);
  draw.primitive = 5, draw.primitiveCount = 1, draw.fvf = 0x44, draw.stride = 20;
  draw.vertices.assign(63, 0xAB);  // not a multiple of 4: padded in the file
  ReferenceDraw second;
  second.primitive = 1;
  scene.draws = {draw, second};
  return scene;
}

TEST(ReferenceScene, ComesBackWholeAndRefusesDamagedFiles) {
  const ReferenceScene scene = FullScene();
  const std::vector<uint8_t> file = WriteReferenceScene(scene);
  ReferenceScene back;
  ASSERT_TRUE(ReadReferenceScene(file.data(), file.size(), &back));
  EXPECT_EQ(back.width, 40u);
  EXPECT_EQ(back.clearDepth, 0.75f);
  ASSERT_EQ(back.draws.size(), 2u);
  const ReferenceDraw& d = back.draws[0];
  EXPECT_EQ(d.renderStates[1].value, ReferenceFloat(2.5f));
  EXPECT_EQ(d.stageStates[1].stage, 1u);
  EXPECT_EQ(d.samplerStates[0].type, 5u);
  EXPECT_EQ(d.transforms[0].m[15], 7.5f);
  EXPECT_EQ(memcmp(&d.lights[0], &scene.draws[0].lights[0], sizeof(ReferenceLight)), 0);
  EXPECT_EQ(d.material.power, 8.0f);
  EXPECT_EQ(d.textures[0].pixels, scene.draws[0].textures[0].pixels);
  ASSERT_EQ(d.textures.size(), 2u);
  EXPECT_EQ(d.textures[1].format, 23u);
  EXPECT_EQ(d.textures[1].data, scene.draws[0].textures[1].data);
  EXPECT_TRUE(d.textures[1].pixels.empty());
  EXPECT_EQ(d.vertices, scene.draws[0].vertices);
  EXPECT_EQ(WriteReferenceScene(back), file);

  // Every cut, and one more byte at the end.
  for (size_t cut = 0; cut < file.size(); cut++) {
    std::vector<uint8_t> part(file.begin(), file.begin() + cut);  // its own block: ASan sees an over-read
    ASSERT_FALSE(ReadReferenceScene(part.data(), part.size(), &back)) << cut;
  }
  std::vector<uint8_t> longer = file;
  longer.push_back(0);
  EXPECT_FALSE(ReadReferenceScene(longer.data(), longer.size(), &back));

  // Each word made huge in turn: counts and sizes beyond the file are refused, never allocated.
  for (size_t at = 0; at + 4 <= file.size(); at += 4) {
    std::vector<uint8_t> damaged = file;
    memset(&damaged[at], 0xFF, 4);
    ReadReferenceScene(damaged.data(), damaged.size(), &back);
  }
  struct Field {
    size_t offset;
    const char* what;
  };
  const Field fields[] = {{0, "magic"}, {4, "version"}, {8, "width"}, {28, "draw count"}, {48, "render states"}};
  for (const Field& f : fields) {
    std::vector<uint8_t> damaged = file;
    memset(&damaged[f.offset], 0xFF, 4);
    EXPECT_FALSE(ReadReferenceScene(damaged.data(), damaged.size(), &back)) << f.what;
  }
}

TEST(ReferencePicture, IsAPamFileThatImageMagickReads) {
  ReferencePicture picture;
  picture.width = 3, picture.height = 2;
  picture.pixels = {0xFF0000FF, 0x8000FF00, 0x00FF0000, 0xFFFFFFFF, 0x01020304, 0x7F7F7F7F};
  const std::vector<uint8_t> bytes = WriteReferencePicture(picture);
  ReferencePicture back;
  ASSERT_TRUE(ReadReferencePicture(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.pixels, picture.pixels);
  for (size_t cut : {(size_t)0, (size_t)10, bytes.size() - 1}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
    EXPECT_FALSE(ReadReferencePicture(part.data(), part.size(), &back)) << cut;
  }

  // ImageMagick's own reading, as "x,y: (r,g,b,a)" lines.
  const std::string folder = ScratchFolder("reference-picture");
  const std::string path = folder + "/picture.pam";
  ASSERT_TRUE(WriteFileBytes(path.c_str(), bytes));
  const std::string command = std::string(KW_IMAGEMAGICK) + " " + path + " -depth 8 txt:-";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  int seen = 0;
  while (fgets(line, sizeof line, pipe) != nullptr) {
    unsigned x, y, r, g, b, a;
    if (sscanf(line, "%u,%u: (%u,%u,%u,%u)", &x, &y, &r, &g, &b, &a) != 6) continue;
    ASSERT_LT(x + 3 * y, picture.pixels.size());
    uint32_t expected = picture.pixels[y * 3 + x];
    EXPECT_EQ((a << 24 | r << 16 | g << 8 | b), expected) << x << "," << y << ": " << line;
    seen++;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(seen, 6);
}

}  // namespace
