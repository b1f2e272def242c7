// The test title's textured scene in the host under Wine: the title's own probes of the back buffer,
// and each --dump frame beside Wine's Direct3D 9 drawing the same quads from textured_scenes.h
// (both sample at whole screen coordinates; R5G6B5, DXT1 and DXT5 handed to Direct3D 9 as the title
// stores them, the checker, the linear texture and P8 through its palette as A8R8G8B8). Colours within
// 2 steps of 8 bits, 8 on the bilinear quads; the quads lie on whole pixels, so coverage is exact.
// Then a picture in prompts/replace, named by the checker's content hash worked out here (FNV-1a over
// its texels, the bottom row first), stands in for the checker in the dump, with the start-up lines
// of the host's pictures.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "d3d9_reference.h"
#include "picture_comparison.h"
#include "textured_scenes.h"
#include "title_run.h"
// After the tests' headers: windows.h's macros would rename their names.
#include <d3d9.h>

namespace {

// ---- The textures' texels ----

// The 16-bit channels widened as the content hash's pictures take them: floor(x * 255 / max).
uint32_t From565(uint32_t c) {
  return 0xFF000000u | ((c >> 11) * 255 / 31) << 16 | (((c >> 5) & 0x3F) * 255 / 63) << 8 | (c & 0x1F) * 255 / 31;
}

// The ones Direct3D 9 is given as A8R8G8B8, and R5G6B5 for its hash.
std::vector<uint32_t> TexturePixels(uint32_t t) {
  const TexturedTexture& texture = kTexturedTextures[t];
  std::vector<uint32_t> pixels(texture.width * texture.height);
  for (uint32_t y = 0; y < texture.height; y++) {
    for (uint32_t x = 0; x < texture.width; x++) {
      uint32_t i = y * texture.width + x;
      switch (t) {
        case KW_TEXTURED_CHECKER: pixels[i] = TexturedChecker(x, y); break;
        case KW_TEXTURED_LINEAR: pixels[i] = kTexturedLinear[i]; break;
        case KW_TEXTURED_565: pixels[i] = From565(kTextured565[i]); break;
        case KW_TEXTURED_P8: pixels[i] = TexturedPaletteEntry(kTexturedP8[i]); break;
        default: ADD_FAILURE() << "texture " << t << " goes to Direct3D 9 as stored";
      }
    }
  }
  return pixels;
}

// ---- The scene for Direct3D 9 ----

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2, as the title's vertices.
struct TexturedVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u0, v0, u1, v1;
};
static_assert(sizeof(TexturedVertex) == 36);

// Direct3D 9 decodes R5G6B5, DXT1 and DXT5 itself, from the bytes the title stores.
ReferenceTexture Bound(uint32_t stage, uint32_t t) {
  ReferenceTexture texture = {stage, kTexturedTextures[t].width, kTexturedTextures[t].height, {}};
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  switch (t) {
    case KW_TEXTURED_565:
      texture.format = D3DFMT_R5G6B5, bytes = (const uint8_t*)kTextured565, size = sizeof kTextured565;
      break;
    case KW_TEXTURED_DXT1: texture.format = D3DFMT_DXT1, bytes = kTexturedDxt1, size = sizeof kTexturedDxt1; break;
    case KW_TEXTURED_DXT5: texture.format = D3DFMT_DXT5, bytes = kTexturedDxt5, size = sizeof kTexturedDxt5; break;
    default: texture.pixels = TexturePixels(t);
  }
  if (bytes != nullptr) texture.data.assign(bytes, bytes + size);
  return texture;
}

ReferenceScene SceneForDirect3D9() {
  ReferenceScene scene;
  scene.width = KW_TEXTURED_WIDTH;
  scene.height = KW_TEXTURED_HEIGHT;
  scene.clearColour = KW_TEXTURED_BACKGROUND;
  for (const TexturedQuad& quad : kTexturedQuads) {
    ReferenceDraw draw;
    draw.renderStates = {
        {0, D3DRS_LIGHTING, FALSE},
        {0, D3DRS_CULLMODE, D3DCULL_NONE},
        {0, D3DRS_ZENABLE, D3DZB_FALSE},
        {0, D3DRS_FOGENABLE, FALSE},
        {0, D3DRS_ALPHABLENDENABLE, quad.blend},
        {0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {0, D3DRS_BLENDOP, D3DBLENDOP_ADD},
    };
    // The Xbox's numbers of these operations, arguments, address modes and filters are Direct3D 9's.
    draw.stageStates = {
        {0, D3DTSS_COLOROP, quad.operation},
        {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {0, D3DTSS_ALPHAOP, quad.operation},
        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
        {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    };
    if (quad.second != KW_TEXTURED_NONE) {
      draw.stageStates.insert(draw.stageStates.end(),
                              {{1, D3DTSS_COLOROP, D3DTOP_MODULATE},
                               {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
                               {1, D3DTSS_COLORARG2, D3DTA_TEXTURE},
                               {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                               {1, D3DTSS_ALPHAARG1, D3DTA_CURRENT},
                               {1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE},
                               {1, D3DTSS_TEXCOORDINDEX, 1}});
      draw.textures.push_back(Bound(1, quad.second));
    } else {
      draw.stageStates.insert(draw.stageStates.end(),
                              {{1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}});
    }
    for (uint32_t stage = 0; stage < 2; stage++) {
      draw.samplerStates.insert(draw.samplerStates.end(),
                                {{stage, D3DSAMP_ADDRESSU, quad.address},
                                 {stage, D3DSAMP_ADDRESSV, quad.address},
                                 {stage, D3DSAMP_MAGFILTER, quad.filter},
                                 {stage, D3DSAMP_MINFILTER, quad.filter},
                                 {stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE}});
    }
    draw.textures.push_back(Bound(0, quad.texture));
    // The linear texture's coordinates count texels; Direct3D 9's run from 0 to 1.
    bool linear = kTexturedTextures[quad.texture].format == 18;
    float su = linear ? 1.0f / kTexturedTextures[quad.texture].width : 1.0f;
    float sv = linear ? 1.0f / kTexturedTextures[quad.texture].height : 1.0f;
    const float x[4] = {quad.x1, quad.x2, quad.x2, quad.x1}, y[4] = {quad.y1, quad.y1, quad.y2, quad.y2};
    const float u[4] = {quad.u1, quad.u2, quad.u2, quad.u1}, v[4] = {quad.v1, quad.v1, quad.v2, quad.v2};
    std::vector<TexturedVertex> triangles;
    for (uint32_t k : {0, 1, 2, 0, 2, 3}) {
      triangles.push_back({x[k], y[k], 0.5f, 1.0f, quad.diffuse[k], u[k] * su, v[k] * sv, u[k], v[k]});
    }
    draw.primitive = D3DPT_TRIANGLELIST;
    draw.primitiveCount = 2;
    draw.fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;
    draw.stride = sizeof(TexturedVertex);
    draw.vertices = ReferenceVertexBytes(triangles.data(), triangles.size());
    scene.draws.push_back(draw);
  }
  return scene;
}

// ---- Comparing ----

uint32_t Tolerance(uint32_t x, uint32_t y) {
  uint32_t tolerance = 2;
  for (const TexturedQuad& quad : kTexturedQuads) {
    if (x >= quad.x1 && x < quad.x2 && y >= quad.y1 && y < quad.y2) tolerance = quad.filter == 2 ? 8 : 2;
  }
  return tolerance;
}

std::string DumpName(uint32_t frame) {
  char name[32];
  snprintf(name, sizeof name, "frame_%05u.bgra", frame);
  return name;
}

uint32_t DumpPixel(const std::string& bytes, uint32_t x, uint32_t y) {
  uint32_t pixel;
  memcpy(&pixel, bytes.data() + 4 * ((size_t)y * KW_TEXTURED_WIDTH + x), 4);
  return pixel;
}

size_t CountLines(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

void ExpectTitleRan(const TitleRun& run) {
  ASSERT_TRUE(run.blockRead) << run.log;
  EXPECT_EQ(run.block.state, (uint32_t)KW_TITLE_CHECKED) << run.log;
  std::vector<std::string> lines = TitleLogLines(run.log);
  EXPECT_EQ(CountLines(lines, "INFO [game] textured: device 1, back buffer 1, textures and buffer 1"), 1u) << run.log;
  EXPECT_EQ(CountLines(lines, "INFO [game] textured: done after 4 frames, calls good 1"), 1u) << run.log;
}

TEST(TexturedTitle, TheProbesOfTheBackBufferHoldTheTexelsWorkedOutByHand) {
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-textured.xbe";
  TitleRun run = RunTitle("textured-probes", setup);
  ExpectTitleRan(run);
  std::vector<std::string> lines = TitleLogLines(run.log);
  EXPECT_EQ(CountLines(lines, "INFO [game] textured: probe "), KW_TEXTURED_PROBES) << run.log;
  for (const std::string& line : lines) {
    if (line.find("textured: probe") != std::string::npos) EXPECT_NE(line.find(": ok ("), std::string::npos) << line;
  }
}

TEST(TexturedTitle, EveryDumpedFrameMatchesDirect3D9DrawingTheSameQuads) {
  ReferencePicture picture;
  std::string error;
  ASSERT_TRUE(DrawReferenceScene(SceneForDirect3D9(), &picture, &error)) << error;
  TitleRunSetup setup;
  setup.xbe = "kerbwick-title-textured.xbe";
  setup.arguments = "--dump 1";
  TitleRun run = RunTitle("textured-dumps", setup);
  ExpectTitleRan(run);
  for (uint32_t frame = 0; frame < KW_TEXTURED_FRAMES; frame++) {
    SCOPED_TRACE(frame);
    std::string bytes = ReadWholeFile(run.folder + "\\" + DumpName(frame));
    ASSERT_EQ(bytes.size(), (size_t)KW_TEXTURED_WIDTH * KW_TEXTURED_HEIGHT * 4);
    PictureComparison c;
    for (uint32_t y = 0; y < KW_TEXTURED_HEIGHT; y++) {
      for (uint32_t x = 0; x < KW_TEXTURED_WIDTH; x++) {
        uint32_t ours = DumpPixel(bytes, x, y), theirs = picture.At(x, y);
        TallyPixel(&c,
                   x,
                   y,
                   ours,
                   theirs,
                   LargestChannelDifference(ours, theirs),
                   Tolerance(x, y),
                   "ours %08x, Direct3D's %08x",
                   [] { return false; });
      }
    }
    EXPECT_EQ(c.wrong, 0u) << "worst difference " << c.worst << ", first at " << c.first;
  }
}

// ---- A replacement picture ----

uint32_t ContentHash(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
  uint32_t hash = 0x811C9DC5u;
  for (uint32_t row = height; row-- > 0;) {
    for (uint32_t x = 0; x < width; x++) {
      uint32_t texel = pixels[row * width + x];
      hash = (hash ^ (texel < 0x1000000u ? 0 : texel)) * 16777619u;
    }
  }
  return hash;
}

// A 32-bit TGA, stored the usual way: the bottom row first (descriptor 8).
std::string Tga(const std::vector<uint32_t>& topFirst, uint32_t width, uint32_t height) {
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = (char)width, file[13] = (char)(width >> 8), file[14] = (char)height, file[15] = (char)(height >> 8);
  file[16] = 32, file[17] = 8;
  for (uint32_t row = height; row-- > 0;) {
    file.append((const char*)&topFirst[row * width], width * 4);
  }
  return file;
}

std::string HashName(uint32_t width, uint32_t height, uint32_t hash) {
  char name[48];
  snprintf(name, sizeof name, "%ux%u_%08x", width, height, hash);
  return name;
}

TEST(TexturedTitle, APictureNamedByTheCheckersHashStandsInForItInTheDump) {
  std::vector<uint32_t> checker = TexturePixels(KW_TEXTURED_CHECKER);
  uint32_t hash = ContentHash(checker, 8, 8);
  std::string name = HashName(8, 8, hash);
  // Each row its own colour and each column its own blue: upside down or mirrored would show.
  std::vector<uint32_t> replacement(64);
  for (uint32_t y = 0; y < 8; y++) {
    for (uint32_t x = 0; x < 8; x++)
      replacement[y * 8 + x] = 0xFF000000u | (0x10 + 0x1C * y) << 16 | 0x80 << 8 | 0x1F * x;
  }
  std::string game = ReadWholeFile(TitleXbePath("kerbwick-title-textured.xbe"));
  ASSERT_FALSE(game.empty());
  const std::string replace = "Game data\\PC\\prompts\\replace\\";
  TitleRunSetup setup;
  setup.xbe = "";  // the host finds Game data\default.xbe and takes its PC folder
  setup.provideXbe = false;
  setup.arguments = "--dump 1 --dump-textures textures";
  setup.files["Game data\\default.xbe"] = game;
  setup.files[replace + name + ".tga"] = Tga(replacement, 8, 8);
  // Its sharper copy, keyed by the replacement's own hash: its rows from the last stored (the top,
  // in a picture kept bottom row first) to the first.
  setup.files[replace + name + "_hi.tga"] = Tga(std::vector<uint32_t>(256, 0xFF00FF00u), 16, 16);
  std::vector<uint32_t> bottomFirst(replacement.rbegin(), replacement.rend());
  for (uint32_t y = 0; y < 8; y++) std::reverse(bottomFirst.begin() + 8 * y, bottomFirst.begin() + 8 * y + 8);
  std::string hiName = HashName(8, 8, ContentHash(bottomFirst, 8, 8));
  // Refused: a picture whose size is not its name's. (Upper-case digits cannot sit beside the lower-case
  // name in one Windows folder; the loader's own tests refuse them.)
  std::string name565 = HashName(4, 4, ContentHash(TexturePixels(KW_TEXTURED_565), 4, 4));
  setup.files[replace + name565 + ".tga"] = Tga(replacement, 8, 8);
  // One prompt picture and one sharper picture, for the counts of their lines.
  setup.files["Game data\\PC\\prompts\\xbox_a_normal.tga"] = Tga(replacement, 8, 8);
  setup.files["Game data\\PC\\prompts\\hires\\" + HashName(4, 4, 0x0000abcd) + ".tga"] = Tga(replacement, 8, 8);
  TitleRun run = RunTitle("textured-replaced", setup);
  ExpectTitleRan(run);

  // The start-up lines of the host's pictures, in their order, before the renderer starts.
  std::vector<std::string> lines = TitleLogLines(run.log);
  std::vector<std::string> startUp;
  for (const std::string& line : lines) {
    if (line.find("render: software renderer") != std::string::npos) break;
    if (line.find(" render: ") != std::string::npos) startUp.push_back(line);
  }
  const std::vector<std::string> expected = {
      "INFO render: 1 sharper pictures for the graphics card (prompts/hires)",
      "INFO render: 1 replaced pictures (prompts/replace)",
      "INFO render: 0 Controls page images (incomplete: the game's own page is shown)",
      "WARN render: save-location sign pictures missing (35 of 35); those signs are not shown",
      "WARN render: the host's font (prompts/controls/font_*) is missing; profiles are off",
      "INFO render: 1 button prompt images loaded",
  };
  EXPECT_EQ(startUp, expected) << run.log;
  EXPECT_EQ(CountLines(lines, "INFO render: picture " + name + " replaced"), 1u) << run.log;
  EXPECT_EQ(CountLines(lines, "INFO render: sharper picture " + hiName + " in use"), 1u) << run.log;

  // The names worked out here are the host's: the dumped textures carry them.
  for (const std::string& dumped : {name, name565}) {
    EXPECT_FALSE(ReadWholeFile(run.folder + "\\textures\\" + dumped + ".tga").empty()) << dumped;
  }

  std::string bytes = ReadWholeFile(run.folder + "\\" + DumpName(0));
  ASSERT_EQ(bytes.size(), (size_t)KW_TEXTURED_WIDTH * KW_TEXTURED_HEIGHT * 4);
  // Quad 0 shows the checker at 16 pixels a texel: now the replacement's texels, the top row first.
  const TexturedQuad& quad = kTexturedQuads[0];
  uint32_t wrong = 0;
  std::string first;
  for (uint32_t t = 0; t < 8; t++) {
    for (uint32_t s = 0; s < 8; s++) {
      uint32_t x = (uint32_t)quad.x1 + 16 * s + 8, y = (uint32_t)quad.y1 + 16 * t + 8;
      uint32_t got = DumpPixel(bytes, x, y);
      if (got == replacement[t * 8 + s]) continue;
      if (wrong++ == 0) {
        char text[96];
        snprintf(text, sizeof text, "texel %u,%u: got %08x, expected %08x", s, t, got, replacement[t * 8 + s]);
        first = text;
      }
    }
  }
  EXPECT_EQ(wrong, 0u) << first;
  // The 4 x 4 picture of the wrong size left R5G6B5 as it was (quad 3: 0xF800 times half grey).
  EXPECT_LE(LargestChannelDifference(DumpPixel(bytes, 480, 48), 0xFF800000u), 1u);
}

}  // namespace
