// The scene file: "KWRS", version 2, then little-endian u32 words (floats by their bits), each list
// by its count; vertex bytes and texture pixels follow their sizes, the bytes padded to 4.
#include "reference_scene.h"

#include <stdio.h>
#include <string.h>

namespace {

// Words go out low byte first, so this value puts the letters in reading order at the start of the
// file.
constexpr uint32_t kSceneMagic = 0x5352574B;  // "KWRS"
// The reader refuses any other number, so a change of layout needs a new one here.
constexpr uint32_t kSceneVersion = 2;         // 2: a texture's format and stored bytes
// Limits that keep a damaged file from asking for more than any test draws.
constexpr uint32_t kMaxTargetSide = 4096;
constexpr uint32_t kMaxTextureSide = 4096;

// Builds the file by appending. Shifting the bytes out of each word gives the same file whatever
// the host's byte order.
struct Writer {
  std::vector<uint8_t> bytes;
  void Word(uint32_t value) {
    for (int k = 0; k < 4; k++) bytes.push_back((uint8_t)(value >> (8 * k)));
  }
  // The count is in words, not bytes. Copying through memcpy lets structs of floats and integers
  // pass alike, by their bits: 1.0f is stored as 00 00 80 3F.
  void Words(const void* data, size_t count) {
    uint32_t value;
    for (size_t k = 0; k < count; k++) {
      memcpy(&value, (const uint8_t*)data + 4 * k, 4);
      Word(value);
    }
  }
  void States(const std::vector<ReferenceState>& states) {
    Word((uint32_t)states.size());
    for (const ReferenceState& s : states) Word(s.stage), Word(s.type), Word(s.value);
  }
};

// A cursor over bytes it does not own. Once ok is 0 it stays 0, and each later Word returns 0
// without moving, so callers can read several fields and check once. The position must never pass
// size, or the unsigned size - at would wrap to a huge number.
struct Reader {
  const uint8_t* bytes;
  size_t size, at;
  int ok;
  uint32_t Word() {
    if (!ok || size - at < 4) {
      ok = 0;
      return 0;
    }
    // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
    // bit.
    uint32_t value = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
    at += 4;
    return value;
  }
  void Words(void* data, size_t count) {
    for (size_t k = 0; k < count; k++) {
      uint32_t value = Word();
      memcpy((uint8_t*)data + 4 * k, &value, 4);
    }
  }
  // A count of records of wordsEach words, refused when the rest of the file cannot hold them.
  uint32_t Count(size_t wordsEach) {
    uint32_t count = Word();
    // Dividing avoids an overflow that multiplying the count could cause. With 30 bytes left and 3
    // words each, 30 / 12 allows 2 records and refuses 3. Passing 0 skips the test, and the caller
    // must then check the size itself.
    if (ok && wordsEach != 0 && count > (size - at) / (4 * wordsEach)) ok = 0;
    return ok ? count : 0;
  }
  void States(std::vector<ReferenceState>* states) {
    uint32_t count = Count(3);
    states->resize(count);
    for (ReferenceState& s : *states) s.stage = Word(), s.type = Word(), s.value = Word();
  }
};

}  // namespace

// The order of the words here is the format: ReadReferenceScene must take them back in the same
// order, so change both together.
std::vector<uint8_t> WriteReferenceScene(const ReferenceScene& scene) {
  Writer w;
  w.Word(kSceneMagic), w.Word(kSceneVersion);
  w.Word(scene.width), w.Word(scene.height), w.Word(scene.clearColour), w.Word(scene.depthBuffer);
  w.Word(ReferenceFloat(scene.clearDepth));
  w.Word((uint32_t)scene.draws.size());
  for (const ReferenceDraw& d : scene.draws) {
    w.Word(d.primitive), w.Word(d.primitiveCount), w.Word(d.fvf), w.Word(d.stride);
    w.States(d.renderStates), w.States(d.stageStates), w.States(d.samplerStates);
    w.Word((uint32_t)d.transforms.size());
    for (const ReferenceTransform& t : d.transforms) w.Words(&t, 17);
    w.Word((uint32_t)d.lights.size());
    // Lights and the material go out as raw words, so the order of the struct's members is part of
    // the file layout.
    for (const ReferenceLight& l : d.lights) w.Words(&l, sizeof l / 4);
    // The material is written even when hasMaterial is 0, so the reader needs no branch.
    w.Word(d.hasMaterial), w.Words(&d.material, sizeof d.material / 4);
    w.Word((uint32_t)d.textures.size());
    for (const ReferenceTexture& t : d.textures) {
      w.Word(t.stage), w.Word(t.width), w.Word(t.height), w.Word(t.format);
      // Format 0 stores no count, because width times height gives it; pixels must hold that many.
      // Other formats store their byte count, without the padding.
      if (t.format == 0) {
        w.Words(t.pixels.data(), (size_t)t.width * t.height);
      } else {
        w.Word((uint32_t)t.data.size());
        w.bytes.insert(w.bytes.end(), t.data.begin(), t.data.end());
        while (w.bytes.size() % 4) w.bytes.push_back(0);
      }
    }
    w.Word((uint32_t)d.vertices.size());
    w.bytes.insert(w.bytes.end(), d.vertices.begin(), d.vertices.end());
    while (w.bytes.size() % 4) w.bytes.push_back(0);
  }
  return w.bytes;
}

// Returns 1 only when every field was read and the file ends exactly there. After a 0 the scene
// may be partly filled.
int ReadReferenceScene(const uint8_t* bytes, size_t size, ReferenceScene* scene) {
  Reader r = {bytes, size, 0, 1};
  *scene = ReferenceScene();
  if (r.Word() != kSceneMagic || r.Word() != kSceneVersion) return 0;
  scene->width = r.Word(), scene->height = r.Word(), scene->clearColour = r.Word(), scene->depthBuffer = r.Word();
  r.Words(&scene->clearDepth, 1);
  if (!r.ok || scene->width == 0 || scene->height == 0 || scene->width > kMaxTargetSide ||
      scene->height > kMaxTargetSide) {
    return 0;
  }
  // Four words is less than any draw takes, yet it is enough to bound the resize by the file's own
  // size.
  uint32_t drawCount = r.Count(4);
  scene->draws.resize(drawCount);
  for (ReferenceDraw& d : scene->draws) {
    d.primitive = r.Word(), d.primitiveCount = r.Word(), d.fvf = r.Word(), d.stride = r.Word();
    r.States(&d.renderStates), r.States(&d.stageStates), r.States(&d.samplerStates);
    d.transforms.resize(r.Count(17));
    for (ReferenceTransform& t : d.transforms) r.Words(&t, 17);
    d.lights.resize(r.Count(sizeof(ReferenceLight) / 4));
    for (ReferenceLight& l : d.lights) r.Words(&l, sizeof l / 4);
    d.hasMaterial = r.Word();
    r.Words(&d.material, sizeof d.material / 4);
    // The smallest texture takes five words: four fields, then one pixel or a byte count.
    d.textures.resize(r.Count(5));
    for (ReferenceTexture& t : d.textures) {
      t.stage = r.Word(), t.width = r.Word(), t.height = r.Word(), t.format = r.Word();
      if (!r.ok || t.width == 0 || t.height == 0 || t.width > kMaxTextureSide || t.height > kMaxTextureSide) return 0;
      if (t.format != 0) {
        uint32_t dataBytes = r.Count(0);
        if (!r.ok || dataBytes > r.size - r.at) return 0;
        t.data.assign(r.bytes + r.at, r.bytes + r.at + dataBytes);
        // Skips the padding too: 5 bytes move the position by 8. The test before covered only the
        // 5, so the position is checked again before anything subtracts it from size.
        r.at += (dataBytes + 3) & ~3u;
        if (r.at > r.size) return 0;
        continue;
      }
      // Checked before the resize, so that a short file cannot cause a large allocation.
      if ((size_t)t.width * t.height > (r.size - r.at) / 4) return 0;
      t.pixels.resize((size_t)t.width * t.height);
      r.Words(t.pixels.data(), t.pixels.size());
    }
    uint32_t vertexBytes = r.Count(0);
    if (!r.ok || vertexBytes > r.size - r.at) return 0;
    d.vertices.assign(r.bytes + r.at, r.bytes + r.at + vertexBytes);
    r.at += (vertexBytes + 3) & ~3u;
    if (r.at > r.size) return 0;
  }
  return r.ok && r.at == r.size;
}

// Writes a PAM picture, whose bytes run red, green, blue, alpha: 0x80FF0010 becomes FF 00 10 80.
// Even with ten-digit sides the header is 83 characters, within its buffer.
std::vector<uint8_t> WriteReferencePicture(const ReferencePicture& picture) {
  char header[128];
  int length = snprintf(header,
                        sizeof header,
                        "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                        picture.width,
                        picture.height);
  std::vector<uint8_t> bytes(header, header + length);
  for (uint32_t argb : picture.pixels) {
    bytes.push_back((uint8_t)(argb >> 16)), bytes.push_back((uint8_t)(argb >> 8));
    bytes.push_back((uint8_t)argb), bytes.push_back((uint8_t)(argb >> 24));
  }
  return bytes;
}

// Expects width and height in the order WriteReferencePicture puts them, and leaves the picture
// untouched when it returns 0.
int ReadReferencePicture(const uint8_t* bytes, size_t size, ReferencePicture* picture) {
  static const char kEnd[] = "ENDHDR\n";
  const size_t headerLimit = size < 256 ? size : 256;
  // The copy gives sscanf the terminating zero that the raw bytes may lack.
  std::string header((const char*)bytes, headerLimit);
  size_t end = header.find(kEnd);
  unsigned width = 0, height = 0;
  if (end == std::string::npos ||
      sscanf(header.c_str(), "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n", &width, &height) !=
          2 ||
      width == 0 || height == 0 || width > kMaxTargetSide || height > kMaxTargetSide) {
    return 0;
  }
  size_t at = end + sizeof kEnd - 1;
  // Both tests are needed: a 2 x 1 picture takes 8 bytes, but 11 / 4 is also 2, and only the
  // remainder refuses the extra 3.
  if ((size - at) / 4 != (size_t)width * height || (size - at) % 4 != 0) return 0;
  picture->width = width, picture->height = height;
  picture->pixels.resize((size_t)width * height);
  for (uint32_t& p : picture->pixels) {
    p = (uint32_t)bytes[at + 3] << 24 | bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2];
    at += 4;
  }
  return 1;
}

// An unopened file leaves the caller's bytes as they were; a read error returns 0 with what had
// been read so far.
int ReadFileBytes(const char* path, std::vector<uint8_t>* bytes) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return 0;
  bytes->clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  // fread returns 0 at the end and on an error alike; ferror tells them apart.
  int ok = !ferror(file);
  fclose(file);
  return ok;
}

int WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return 0;
  int ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first so that it happens after a short write too. It also flushes what is still
  // buffered, so a failure there counts as a failed write.
  return fclose(file) == 0 && ok;
}
