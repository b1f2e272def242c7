// Glyph bitmaps against FreeType's unhinted anti-aliased ones, the outline rules on synthetic
// fonts made with FontBuilder, exact raster cases and the cache.
#include "text/glyph_cache.h"

#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <string>

#include "text_test_support.h"

namespace {

struct Comparison {
  int worst = 0;
  double sum = 0;
  long inked = 0;
  int boxWorst = 0;
};

// Both images on the same absolute grid: per-pixel differences over the pixels either inks, and
// how far apart the ink boxes are.
void Compare(const CoverageImage& ours, const CoverageImage& theirs, Comparison* c) {
  int32_t x0 = std::min(ours.left, theirs.left), y0 = std::min(ours.top, theirs.top);
  int32_t x1 = std::max(ours.left + ours.width, theirs.left + theirs.width);
  int32_t y1 = std::max(ours.top + ours.height, theirs.top + theirs.height);
  for (int32_t y = y0; y < y1; y++)
    for (int32_t x = x0; x < x1; x++) {
      int a = ours.At(x, y), b = theirs.At(x, y);
      if (a == 0 && b == 0) continue;
      c->worst = std::max(c->worst, abs(a - b));
      c->sum += abs(a - b);
      c->inked++;
    }
  int32_t a[4], b[4];
  bool inkA = ours.InkBox(&a[0], &a[1], &a[2], &a[3]), inkB = theirs.InkBox(&b[0], &b[1], &b[2], &b[3]);
  EXPECT_EQ(inkA, inkB);
  if (inkA && inkB)
    for (int i = 0; i < 4; i++) c->boxWorst = std::max(c->boxWorst, abs(a[i] - b[i]));
}

CoverageImage Ours(const FontFace* face, uint32_t glyph, float size) {
  GlyphBitmap bitmap;
  BuildGlyphBitmap(face, glyph, size, &bitmap);
  CoverageImage image = FromGlyphBitmap(bitmap);
  FreeGlyphBitmap(&bitmap);
  return image;
}

bool IsComposite(const FontFace* face, uint32_t glyph) {
  const uint8_t* loca = face->data + face->loca;
  uint32_t start =
      face->longLoca
          ? (loca[glyph * 4] << 24 | loca[glyph * 4 + 1] << 16 | loca[glyph * 4 + 2] << 8 | loca[glyph * 4 + 3])
          : (loca[glyph * 2] << 8 | loca[glyph * 2 + 1]) * 2;
  uint32_t end =
      face->longLoca
          ? (loca[glyph * 4 + 4] << 24 | loca[glyph * 4 + 5] << 16 | loca[glyph * 4 + 6] << 8 | loca[glyph * 4 + 7])
          : (loca[glyph * 2 + 2] << 8 | loca[glyph * 2 + 3]) * 2;
  return end > start && (int16_t)(face->data[face->glyf + start] << 8 | face->data[face->glyf + start + 1]) < 0;
}

TEST(GlyphBitmaps, MatchFreeTypesUnhintedCoverage) {
  struct Font {
    std::string path;
    uint32_t stride;  // every stride-th glyph, and every composite among the first ones
  };
  const Font fonts[] = {
      {SystemFont("dejavu/DejaVuSans.ttf"), 61},
      {SystemFont("dejavu/DejaVuSans-Bold.ttf"), 67},
      {SystemFont("liberation2/LiberationSans-Regular.ttf"), 23},
      {SystemFont("freefont/FreeSerif.ttf"), 97},
      {SetupFont("setup-font-1-dejavu-sans.ttf"), 1},
  };
  Comparison all;
  long glyphs = 0, composites = 0;
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.path);
    LoadedFont font = LoadFontFile(f.path, 50);
    ASSERT_TRUE(font.loaded);
    FreeTypeFont* freeType = OpenFreeType(f.path);
    ASSERT_NE(freeType, nullptr);
    for (uint32_t glyph = 0; glyph < font.face.numGlyphs; glyph++) {
      bool composite = IsComposite(&font.face, glyph);
      if (glyph % f.stride != 0 && !(composite && composites < 60 * (&f - fonts + 1))) continue;
      composites += composite;
      glyphs++;
      // Sizes 9 to 50 in turn, a different one for each glyph and two per glyph.
      for (uint32_t size : {9 + glyph % 42, 9 + (glyph * 17 + 20) % 42}) {
        Comparison one;
        Compare(Ours(&font.face, glyph, (float)size), FreeTypeGlyph(freeType, glyph, size), &one);
        if (one.worst > 32 || one.boxWorst > 1)
          ADD_FAILURE() << "glyph " << glyph << " at " << size << " px: worst " << one.worst << ", box "
                        << one.boxWorst;
        all.worst = std::max(all.worst, one.worst);
        all.boxWorst = std::max(all.boxWorst, one.boxWorst);
        all.sum += one.sum;
        all.inked += one.inked;
      }
    }
    CloseFreeType(freeType);
  }
  double average = all.sum / std::max(all.inked, 1L);
  printf("%ld glyphs (%ld composites): worst %d, average %.2f over inked pixels, boxes within %d\n",
         glyphs,
         composites,
         all.worst,
         average,
         all.boxWorst);
  EXPECT_GE(glyphs, 300);
  EXPECT_GE(composites, 100);
  EXPECT_LE(all.worst, 32);
  EXPECT_LE(average, 2.0);
}

// FreeSerif is the one font with components scaled, scaled by x and y, and by a 2 x 2 matrix.
TEST(GlyphBitmaps, ScaledComponentsMatchFreeType) {
  std::string path = SystemFont("freefont/FreeSerif.ttf");
  LoadedFont font = LoadFontFile(path, 51);
  ASSERT_TRUE(font.loaded);
  FreeTypeFont* freeType = OpenFreeType(path);
  std::map<uint32_t, int> found;  // flag -> glyphs compared
  Comparison all;
  for (uint32_t glyph = 0; glyph < font.face.numGlyphs; glyph++) {
    if (!IsComposite(&font.face, glyph)) continue;
    const uint8_t* loca = font.face.data + font.face.loca;
    uint32_t start = loca[glyph * 4] << 24 | loca[glyph * 4 + 1] << 16 | loca[glyph * 4 + 2] << 8 | loca[glyph * 4 + 3];
    const uint8_t* g = font.face.data + font.face.glyf + start + 10;
    uint32_t flags = g[0] << 8 | g[1];  // the first component's
    uint32_t kind = flags & 0xC8;
    if (kind == 0 || found[kind] >= 12) continue;
    found[kind]++;
    uint32_t size = 12 + glyph % 39;
    Comparison one;
    Compare(Ours(&font.face, glyph, (float)size), FreeTypeGlyph(freeType, glyph, size), &one);
    EXPECT_LE(one.worst, 32) << glyph;
    EXPECT_LE(one.boxWorst, 1) << glyph;
    all.sum += one.sum;
    all.inked += one.inked;
  }
  EXPECT_LE(all.sum / std::max(all.inked, 1L), 2.0);
  EXPECT_EQ(found[0x08], 12);
  EXPECT_EQ(found[0x40], 12);
  EXPECT_EQ(found[0x80], 12);
  CloseFreeType(freeType);
}

struct Synthetic {
  LoadedFont font;
  std::map<std::string, uint32_t> glyphs;
};

Synthetic LoadSynthetic(const char* file, uint32_t fontIndex) {
  Synthetic s;
  s.font = LoadFontFile(ReferenceFile(file), fontIndex);
  FILE* names = fopen(ReferenceFile("synthetic-glyphs.txt").c_str(), "r");
  char name[64];
  unsigned index;
  while (names != nullptr && fscanf(names, "%63s %u", name, &index) == 2) s.glyphs[name] = index;
  if (names != nullptr) fclose(names);
  return s;
}

bool SameImage(const CoverageImage& a, const CoverageImage& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST(GlyphOutlines, SyntheticFontsFollowTheOutlineRules) {
  Synthetic shortLoca = LoadSynthetic("synthetic-short.ttf", 60);
  Synthetic longLoca = LoadSynthetic("synthetic-long.ttf", 61);
  ASSERT_TRUE(shortLoca.font.loaded);
  ASSERT_TRUE(longLoca.font.loaded);
  EXPECT_FALSE(shortLoca.font.face.longLoca);
  EXPECT_TRUE(longLoca.font.face.longLoca);
  const FontFace* face = &shortLoca.font.face;
  auto& g = shortLoca.glyphs;
  ASSERT_EQ(g.size(), face->numGlyphs);

  // Both loca forms give the same bitmaps, glyph by glyph.
  for (auto& [name, glyph] : g)
    EXPECT_TRUE(SameImage(Ours(face, glyph, 40), Ours(&longLoca.font.face, glyph, 40))) << name;

  // Nine levels of composites: the squares of the first eight are drawn, the ninth's is not.
  // At 10 px a square is 4 px wide, 5 px apart.
  CoverageImage chain = Ours(face, g["level0"], 10);
  for (int level = 0; level < 9; level++) {
    int ink = chain.At(level * 5 + 2, -2);
    if (level < 8)
      EXPECT_EQ(ink, 255) << level;
    else
      EXPECT_EQ(ink, 0) << level;
  }
  // A component placed by point numbers gets no offset.
  EXPECT_TRUE(SameImage(Ours(face, g["points"], 30), Ours(face, g["offsets"], 30)));
  // Contours of off-curve points only, and one starting off-curve, as FreeType draws them; and the
  // scaled components.
  FreeTypeFont* freeType = OpenFreeType(ReferenceFile("synthetic-short.ttf"));
  for (const char* name : {"offcurve", "startoff", "scaled", "xyscaled", "matrix", "square"}) {
    for (uint32_t size : {13u, 40u}) {
      Comparison one;
      CoverageImage ours = Ours(face, g[name], (float)size);
      EXPECT_GT(ours.width, 0) << name;
      Compare(ours, FreeTypeGlyph(freeType, g[name], size), &one);
      EXPECT_LE(one.worst, 32) << name << " " << size;
      EXPECT_LE(one.boxWorst, 1) << name << " " << size;
    }
  }
  CloseFreeType(freeType);
}

TEST(GlyphCache, EmptyMissingAndHugeGlyphsAreCachedWithoutBitmaps) {
  Synthetic s = LoadSynthetic("synthetic-short.ttf", 62);
  const FontFace* face = &s.font.face;
  struct Case {
    const char* what;
    uint32_t glyph;
    float size;
    float advance;  // pixels
  };
  const Case cases[] = {
      {"empty glyph", s.glyphs["empty"], 20, 20 * 0.61f},
      {"past numGlyphs", face->numGlyphs + 3, 20, 0},
      {"2048 px wide", s.glyphs["huge"], 68.3f, 68.3f * (600 + 10 * s.glyphs["huge"]) / 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GlyphBitmap* first = GetGlyphBitmap(face, c.glyph, c.size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->coverage, nullptr);
    EXPECT_EQ(first->width, 0);
    if (c.advance > 0) EXPECT_NEAR(first->advance, c.advance, 1e-3);
    EXPECT_EQ(GetGlyphBitmap(face, c.glyph, c.size), first);  // the entry, not a new build
  }
  // 2047 pixels is still drawn: the huge square is 30000 units, at 68.2 px just under 2047.
  const GlyphBitmap* justUnder = GetGlyphBitmap(face, s.glyphs["huge"], 68.2f);
  EXPECT_NE(justUnder->coverage, nullptr);
  EXPECT_LE(justUnder->width - 1, 2047);
  // A glyph cut off by a smaller numGlyphs in maxp draws nothing.
  std::vector<uint8_t> bytes = s.font.bytes;
  uint32_t tables = bytes[4] << 8 | bytes[5];
  for (uint32_t i = 0; i < tables; i++)
    if (memcmp(&bytes[12 + i * 16], "maxp", 4) == 0) {
      uint32_t maxp = bytes[12 + i * 16 + 8] << 24 | bytes[12 + i * 16 + 9] << 16 | bytes[12 + i * 16 + 10] << 8 |
                      bytes[12 + i * 16 + 11];
      bytes[maxp + 5] = (uint8_t)s.glyphs["square"];  // numGlyphs = the square's index
    }
  FontFace cut;
  ASSERT_TRUE(LoadFontFace(&cut, bytes.data(), (uint32_t)bytes.size(), 63));
  EXPECT_EQ(cut.numGlyphs, s.glyphs["square"]);
  EXPECT_EQ(Ours(&cut, s.glyphs["square"], 30).width, 0);
  EXPECT_GT(Ours(face, s.glyphs["square"], 30).width, 0);
}

TEST(GlyphCache, SizesShareAnEntryByTheirSizeKey) {
  LoadedFont font = LoadFontFile(SetupFont("setup-font-1-dejavu-sans.ttf"), 64);
  uint32_t glyph = GlyphIndex(&font.face, 'g');
  const GlyphBitmap* at15 = GetGlyphBitmap(&font.face, glyph, 15.0f);
  ASSERT_NE(at15->coverage, nullptr);
  EXPECT_EQ(GetGlyphBitmap(&font.face, glyph, 15.02f), at15);
  EXPECT_NE(GetGlyphBitmap(&font.face, glyph, 15.1f), at15);
  EXPECT_EQ(GlyphSizeKey(15.0f), 240u);
  EXPECT_EQ(GlyphSizeKey(15.02f), 240u);
  EXPECT_EQ(GlyphSizeKey(15.1f), 242u);
  // Another font number is another entry, as is another glyph.
  LoadedFont other = LoadFontFile(SetupFont("setup-font-1-dejavu-sans.ttf"), 65);
  EXPECT_NE(GetGlyphBitmap(&other.face, glyph, 15.0f), at15);
  EXPECT_NE(GetGlyphBitmap(&font.face, glyph + 1, 15.0f), at15);
  struct Bucket {
    uint32_t glyph, font, key, bucket;
  };
  for (const Bucket& b : {Bucket{0, 0, 0, 0},
                          Bucket{1, 0, 0, 131},
                          Bucket{0, 1, 0, 7},
                          Bucket{0, 0, 1, 31},
                          Bucket{100, 2, 240, (100 * 131 + 14 + 240 * 31) % 1024}})
    EXPECT_EQ(GlyphCacheBucket(b.glyph, b.font, b.key), b.bucket);
}

// A square's edge on a half pixel, and a glyph's coverage against its flattened outline's area.
TEST(GlyphRaster, ExactCoverage) {
  EdgeList edges = {};
  UseMallocForText();
  // A square from (0.5, 0) to (4, 3), drawn as a closed contour.
  const float square[][2] = {{0.5f, 0}, {4, 0}, {4, 3}, {0.5f, 3}};
  GlyphEdge list[4];
  for (int i = 0; i < 4; i++) list[i] = {square[i][0], square[i][1], square[(i + 1) % 4][0], square[(i + 1) % 4][1]};
  edges.edges = list;
  edges.count = 4;
  GlyphBitmap bitmap = {};
  ASSERT_TRUE(RasteriseEdges(&edges, &bitmap));
  EXPECT_EQ(bitmap.offsetX, 0);
  EXPECT_EQ(bitmap.width, 5);  // 4 pixels of ink and the extra column
  EXPECT_EQ(bitmap.height, 4);
  for (int y = 0; y < 3; y++) {
    EXPECT_EQ(bitmap.coverage[y * 5 + 0], 128);
    for (int x = 1; x < 4; x++) EXPECT_EQ(bitmap.coverage[y * 5 + x], 255);
    EXPECT_EQ(bitmap.coverage[y * 5 + 4], 0);
  }
  for (int x = 0; x < 5; x++) EXPECT_EQ(bitmap.coverage[3 * 5 + x], 0);
  FreeGlyphBitmap(&bitmap);

  // Each glyph's coverage is its outline's area but for the bytes' rounding (half a step on each
  // partly covered pixel), and over the alphabet within 0.1 %.
  LoadedFont font = LoadFontFile(SetupFont("setup-font-1-dejavu-sans.ttf"), 66);
  double areas = 0, sums = 0;
  for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789&@%"; *c; c++) {
    uint32_t glyph = GlyphIndex(&font.face, (uint8_t)*c);
    EdgeList outline;
    BuildGlyphEdges(&font.face, glyph, 16.0f, &outline);
    double area = 0;
    for (uint32_t i = 0; i < outline.count; i++) {
      const GlyphEdge& e = outline.edges[i];
      area += (double)e.x0 * e.y1 - (double)e.x1 * e.y0;
    }
    area = fabs(area) / 2;
    FreeEdgeList(&outline);
    GlyphBitmap glyphBitmap;
    BuildGlyphBitmap(&font.face, glyph, 16.0f, &glyphBitmap);
    double sum = 0;
    int partial = 0;
    for (int i = 0; i < glyphBitmap.width * glyphBitmap.height; i++) {
      sum += glyphBitmap.coverage[i] / 255.0;
      partial += glyphBitmap.coverage[i] > 0 && glyphBitmap.coverage[i] < 255;
    }
    FreeGlyphBitmap(&glyphBitmap);
    EXPECT_LE(fabs(sum - area), partial * 0.5 / 255 + 1e-3) << *c;
    areas += area;
    sums += sum;
  }
  printf("coverage against area at 16 px: %.4f %%\n", fabs(sums - areas) / areas * 100);
  EXPECT_LT(fabs(sums - areas) / areas, 0.001);
}

// min(floor(sqrt(distance / 0.2)) + 1, 32) segments, the distance |p0 - 2c + p2| in pixels.
TEST(GlyphRaster, CurvesAreCutByTheSegmentRule) {
  struct Case {
    float distance;
    uint32_t segments;
  };
  const Case cases[] = {{0, 1}, {0.1f, 1}, {1.0f, 3}, {20.4f, 11}, {190, 31}, {196, 32}, {5000, 32}};
  for (const Case& c : cases) {
    EXPECT_EQ(CurveSegments(0, 0, 0, c.distance / 2, 0, 0), c.segments) << c.distance;
    EXPECT_EQ(CurveSegments(3, 1, 3 + c.distance / 2, 1, 3, 1), c.segments) << c.distance;
  }
  EXPECT_EQ(CurveSegments(0, 0, 5, 0, 10, 0), 1u);  // a straight one
}

}  // namespace
