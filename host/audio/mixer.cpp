// MixAudio reads the voices under the voice spin lock for one whole call; nothing is allocated.
#include "mixer.h"

#include <bit>

#include "runtime/settings.h"
#include "speaker_ring.h"
#include "xbox_adpcm.h"

namespace {

// Float sums let voices add up past full scale without clipping; the knee brings them back into
// range only after the last voice is in.
struct MixAccumulators {
  float stereo[kMixMaxFrames][2];
  float speaker[kMixMaxFrames];
};

MixAccumulators gMix;  // the one output thread's

// Indexed by the voice's own channel: left[c] is how much of channel c reaches the left output,
// right[c] how much reaches the right.
struct ChannelGains {
  float left[2];
  float right[2];
};

// About 1/sqrt(2), so a centre signal split over both sides keeps its power; kPanBoost is about
// sqrt(2) and undoes the same factor in the pan law.
constexpr float kCentreShare = 0.7071f;
constexpr float kPanBoost = 1.4142f;
constexpr float kKneeStart = 0.8f;
constexpr float kKneeWidth = 0.2f;
constexpr float kFullScale = 32767.0f;
constexpr uint32_t kCentreBin = 2, kLowFrequencyBin = 3, kSpeakerBins = 12;

// One SSE instruction without a library call. The value must not be negative, or the result is
// NaN.
inline float SquareRoot(float value) {
  float result;
  __asm__("sqrtss %1, %0" : "=x"(result) : "x"(value));
  return result;
}

// The cast truncates toward zero, so negative fractions need one less: -3.32 becomes -3, which is
// greater than -3.32, so the result is -4.
inline int32_t FloorToInt(double value) {
  int32_t whole = (int32_t)value;
  return (double)whole > value ? whole - 1 : whole;
}

// Assembled from bytes, so the address needs no alignment; the low byte comes first.
inline int16_t ReadInt16(const uint8_t* at) { return (int16_t)(at[0] | at[1] << 8); }
inline uint32_t ReadUint32(const uint8_t* at) {
  return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

}  // namespace

float MillibelGain(int32_t millibels) {
  // Answering both ends here keeps whole between -17 and -1 below, so the exponent field built
  // from it stays that of a normal float.
  if (millibels <= -10000) return 0.0f;
  if (millibels >= 0) return 1.0f;
  // 10^(v / 2000) as 2^x: a short series for the fraction, the whole part in the float's exponent.
  float x = (float)millibels / 2000.0f * 3.321928f;
  // For -2000, x is about -3.322, whole is -4 and f is 0.678; the series gives 1.598, and 1.598 /
  // 16 is about 0.0999, close to the exact 0.1.
  int32_t whole = FloorToInt(x);
  float f = x - (float)whole;
  float fraction = ((0.0555041f * f + 0.2402265f) * f + 0.6931472f) * f + 1.0f;
  return fraction * std::bit_cast<float>((uint32_t)(whole + 127) << 23);
}

int16_t KneeSample(float value) {
  // Works on the magnitude and restores the sign at the end, so the curve is symmetric. An input
  // of 1.0 gives u = 1 and a = 0.8 + 0.2 / 2 = 0.9, hence 29490; larger inputs approach full scale
  // without passing it.
  float a = value < 0 ? -value : value;
  if (a > kKneeStart) {
    float u = (a - kKneeStart) / kKneeWidth;
    a = kKneeStart + kKneeWidth * u / (u + 1.0f);
  }
  return (int16_t)(int32_t)((value < 0 ? -a : a) * kFullScale);
}

void KneeSamples4(const float* in, int16_t* out) {
  typedef float F4 __attribute__((vector_size(16)));
  typedef int32_t I4 __attribute__((vector_size(16)));
  F4 y;
  __builtin_memcpy(&y, in, sizeof(y));
  I4 bits = std::bit_cast<I4>(y);
  // The sign bit is set aside and put back by the OR below, which replaces the scalar version's
  // two comparisons with zero.
  I4 sign = bits & (int32_t)0x80000000;
  F4 a = std::bit_cast<F4>(bits & 0x7FFFFFFF);
  F4 u = (a - kKneeStart) / kKneeWidth;
  // Computed for all four lanes, even those under the knee. A magnitude near 0.6 makes u + 1 about
  // zero, but the mask below discards that lane's result and keeps a.
  F4 knee = kKneeStart + kKneeWidth * u / (u + 1.0f);
  I4 above = a > kKneeStart;
  // The comparison yields all ones or all zeros per lane, so the two ANDs pick the knee value or
  // the plain magnitude without a branch.
  I4 chosen = (std::bit_cast<I4>(knee) & above) | (std::bit_cast<I4>(a) & ~above);
  F4 scaled = std::bit_cast<F4>(chosen | sign) * kFullScale;
  I4 whole = __builtin_convertvector(scaled, I4);
  for (int i = 0; i < 4; i++) out[i] = (int16_t)whole[i];
}

namespace {

// What a voice's samples are read from, copied out of the record once per mixing call.
struct SampleSource {
  Voice* voice;
  const uint8_t* data;
  uint64_t size;
  uint32_t blockAlign;
  uint32_t channels;
  uint32_t width;  // PCM bytes per sample
  uint32_t adpcmBlockBytes;
  bool adpcm;
};

SampleSource SourceOf(Voice* voice) {
  SampleSource source;
  source.voice = voice;
  source.data = voice->data;
  source.size = voice->dataSize;
  source.blockAlign = voice->blockAlign;
  source.channels = voice->channels;
  // Any depth other than 16 is read as one byte per sample.
  source.width = voice->bits == 16 ? 2 : 1;
  source.adpcm = voice->adpcm != 0;
  source.adpcmBlockBytes = kAdpcmBytesPerChannel * (voice->channels < 2 ? voice->channels : 2);
  return source;
}

// The reference rule for one sample, which the faster run code must match. PCM is read in place;
// ADPCM goes through the one decoded block kept in the voice, so consecutive frames of a block
// decode it once.
__attribute__((always_inline)) inline float SampleOf(const SampleSource& source, uint32_t frame, uint32_t channel) {
  // A channel the voice lacks falls back to the first, so a mono voice answers for either side.
  if (channel >= source.channels) channel = 0;
  if (!source.adpcm) {
    // Widened to 64 bits before multiplying, since a large frame number times the block size could
    // wrap in 32 bits and pass the size check.
    uint64_t at = (uint64_t)frame * source.blockAlign + channel * source.width;
    if (at + source.width > source.size) return 0.0f;
    if (source.width == 2) return (float)ReadInt16(source.data + at) * (1.0f / 32768.0f);
    // 8-bit PCM is unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives about
    // 0.992.
    return ((float)source.data[at] - 128.0f) * (1.0f / 128.0f);
  }
  uint32_t block = frame / kAdpcmSamplesPerBlock;
  uint64_t start = (uint64_t)block * source.blockAlign;
  if (start + source.adpcmBlockBytes > source.size) return 0.0f;
  uint32_t index = frame % kAdpcmSamplesPerBlock;
  // A block's first sample is its header's: the blend across a block edge needs no decode.
  if (index == 0) return (float)ReadInt16(source.data + start + 4 * channel) * (1.0f / 32768.0f);
  Voice* voice = source.voice;
  // The cache is keyed by block number alone, so whoever changes the data under it has to reset
  // decodedBlock, as the -1 stored on a deferred position does; no block number equals -1.
  if (LoadRelaxed(voice->decodedBlock) != (int32_t)block) {
    DecodeXboxAdpcmBlock(source.data + start, source.channels, voice->decodedSamples);
    StoreRelaxed(voice->decodedBlock, (int32_t)block);
  }
  return (float)voice->decodedSamples[channel][index] * (1.0f / 32768.0f);
}

}  // namespace

// For ADPCM this may replace the voice's decoded block, so it is not a pure read of the voice.
float VoiceSample(Voice* voice, uint32_t frame, uint32_t channel) { return SampleOf(SourceOf(voice), frame, channel); }

// Adds into out, which must arrive zeroed. Each selected bin contributes its volume, so bins 0 and
// 4 together, at full volume, give the left side twice the gain.
static void StereoGains(const Voice* voice, float gain, ChannelGains* out) {
  // An empty mask means bins 0 and 1, plain left and right. Stereo then gets left[0] and right[1]
  // only, while mono feeds channel 0 to both sides.
  uint32_t mask = voice->mixBinMask != 0 ? voice->mixBinMask : 3;
  bool stereo = voice->channels == 2;
  for (uint32_t bin = 0; bin < kSpeakerBins; bin++) {
    // The low frequency bin has no place in a two-channel mix and is left out.
    if (bin == kLowFrequencyBin || !(mask & (1u << bin))) continue;
    float h = (voice->binVolumesGiven ? MillibelGain(voice->binVolumes[bin]) : 1.0f) * gain;
    if (bin == kCentreBin) {
      // A stereo voice has two channels adding into the centre, so each gives half: equal channels
      // then sum to the level of a mono voice.
      float share = h * kCentreShare * (stereo ? 0.5f : 1.0f);
      for (uint32_t c = 0; c < voice->channels; c++) {
        out->left[c] += share;
        out->right[c] += share;
      }
    } else if (bin % 2 == 0) {
      out->left[0] += h;
    } else {
      // Odd bins are right-hand ones; a mono voice has only channel 0 to send there.
      out->right[stereo ? 1 : 0] += h;
    }
  }
}

// Gains of a 3D voice: distance sets the attenuation, and the angle between the source and the
// listener's side axis sets the pan. Both channels of a stereo voice get the same pair.
static void PositionalGains(const Voice* voice, float gain, ChannelGains* out) {
  float d[3], front[3], top[3];
  for (int i = 0; i < 3; i++) {
    d[i] = LoadRelaxed(voice->position3D[i]) - LoadRelaxed(gListener.position[i]);
    front[i] = LoadRelaxed(gListener.front[i]);
    top[i] = LoadRelaxed(gListener.top[i]);
  }
  float r = SquareRoot(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  float m = LoadRelaxed(voice->minimumDistance);
  float attenuation = 1.0f;
  if (r > m) {
    float far = LoadRelaxed(voice->maximumDistance);
    // Full volume up to the minimum distance, then falling, with no further fall beyond the
    // maximum. With m = 1, rolloff 1 and r = 3 below far, the result is 1 / (2 + 1), a third.
    attenuation = m / (((r < far ? r : far) - m) * LoadRelaxed(gListener.rolloff) + m);
  }
  // The cross product top x front points to the listener's right: front (0, 0, 1) and top (0, 1,
  // 0) give (1, 0, 0), so a positive pan means right.
  float side[3] = {top[1] * front[2] - top[2] * front[1],
                   top[2] * front[0] - top[0] * front[2],
                   top[0] * front[1] - top[1] * front[0]};
  float sideLength = SquareRoot(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
  float pan = 0.0f;
  // A source at the listener, or front and top in line, has no direction to divide by; pan then
  // stays 0, the centre.
  if (r > 0.0001f && sideLength > 1e-6f) {
    pan = (d[0] * side[0] + d[1] * side[1] + d[2] * side[2]) / (r * sideLength);
    // Rounding may carry it just past the ends, where the roots below have no value.
    pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
  }
  // The boost makes a centred source reach full gain on both sides: sqrt(0.5) * 1.4142 is 1. At
  // pan 0.5 and no attenuation, left is 0.707 of gain, and right would be 1.22 but is held at gain
  // below.
  float left = attenuation * gain * SquareRoot((1.0f - pan) / 2.0f) * kPanBoost;
  float right = attenuation * gain * SquareRoot((1.0f + pan) / 2.0f) * kPanBoost;
  if (left > gain) left = gain;
  if (right > gain) right = gain;
  out->left[0] = out->left[1] = left;
  out->right[0] = out->right[1] = right;
}

// Under the voice lock.
static void StopWithDeferredPosition(Voice* voice) {
  StoreRelaxed(voice->playing, 0u);
  voice->playOut = 0;
  // A position set while it could not yet apply takes effect at the stop. It is a byte offset,
  // turned into a frame here, and the decoded block is dropped so that the next ADPCM read decodes
  // anew.
  if (voice->deferredPositionPending) {
    voice->position = (double)VoiceFrameOfByte(voice, voice->deferredPosition);
    StoreRelaxed(voice->decodedBlock, -1);
    voice->deferredPositionPending = 0;
  }
}

namespace {

// Where a voice's values go, and with which gains.
struct MixTarget {
  ChannelGains gains;
  float speakerSum[2];  // left + right of each channel, for the speaker's share
  // A voice goes either to the speaker or to the stereo mix, not to both.
  bool toSpeaker;
};

// Adds channel c's value v of output frame i.
__attribute__((always_inline)) inline void Accumulate(const MixTarget& target, uint32_t i, uint32_t c, float v) {
  if (target.toSpeaker) {
    // Half the sum is the average of both sides: a mono voice with gain g on each side reaches the
    // speaker at g, not 2g.
    gMix.speaker[i] += v * target.speakerSum[c] * 0.5f;
  } else {
    gMix.stereo[i][0] += v * target.gains.left[c];
    gMix.stereo[i][1] += v * target.gains.right[c];
  }
}

// The leading frames whose every channel lies whole inside the data: runs of them are read without
// a check per sample.
uint32_t WholeFrames(const SampleSource& source, uint32_t frames) {
  if (source.adpcm) {
    if (source.size < source.adpcmBlockBytes) return 0;
    // A final block counts once its own bytes are there, even if padding up to blockAlign is not.
    uint64_t blocks = (source.size - source.adpcmBlockBytes) / source.blockAlign + 1;
    return blocks * kAdpcmSamplesPerBlock < frames ? (uint32_t)blocks * kAdpcmSamplesPerBlock : frames;
  }
  uint64_t frameBytes = (uint64_t)source.channels * source.width;
  if (source.size < frameBytes) return 0;
  // With 4-byte frames and 10 bytes of data, (10 - 4) / 4 + 1 gives 2; the last two bytes are no
  // whole frame.
  uint64_t whole = (source.size - frameBytes) / source.blockAlign + 1;
  return whole < frames ? (uint32_t)whole : frames;
}

// A template argument of the run code, so its format branches are settled at compile time rather
// than per sample.
enum SampleKind { kPcm16, kPcm8, kAdpcm };

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
typedef int32_t Int2 __attribute__((vector_size(8)));
typedef double Double2 __attribute__((vector_size(16)));

// The ADPCM block a run is in, as SampleOf reads it: each frame's sample with the next one's as one
// word (low half, high half), as a 16-bit mono frame and its next are read. The first is the
// header's, and the one after the last the next block's header's.
struct RunBlock {
  uint32_t block;
  uint32_t pairs[2][kAdpcmSamplesPerBlock];
};

// The inner cast to 16 bits keeps a negative first sample from spreading its sign into the upper
// half: -1 and 2 pack to 0x0002FFFF.
inline uint32_t PairWord(int16_t first, int16_t next) { return (uint16_t)first | (uint32_t)(uint16_t)next << 16; }

// Decodes through the voice's cache when it holds another block, as SampleOf does.
void EnterBlock(const SampleSource& source, uint32_t block, uint32_t whole, RunBlock* run) {
  Voice* voice = source.voice;
  const uint8_t* start = source.data + (size_t)block * source.blockAlign;
  if (LoadRelaxed(voice->decodedBlock) != (int32_t)block) {
    DecodeXboxAdpcmBlock(start, source.channels, voice->decodedSamples);
    StoreRelaxed(voice->decodedBlock, (int32_t)block);
  }
  // Keeps the header read below inside the data. Without a whole next block the last pair gets 0,
  // which no run uses, because runs stop before frame whole - 1.
  bool nextWhole = (block + 1) * kAdpcmSamplesPerBlock < whole;
  for (uint32_t c = 0; c < source.channels; c++) {
    const int16_t* decoded = voice->decodedSamples[c];
    uint32_t* pairs = run->pairs[c];
    // Frame 0 comes from the header, not from decoded[0], to agree with SampleOf.
    pairs[0] = PairWord(ReadInt16(start + 4 * c), decoded[1]);
    for (uint32_t k = 1; k + 1 < kAdpcmSamplesPerBlock; k++) pairs[k] = PairWord(decoded[k], decoded[k + 1]);
    int16_t after = nextWhole ? ReadInt16(start + source.blockAlign + 4 * c) : 0;
    pairs[kAdpcmSamplesPerBlock - 1] = PairWord(decoded[kAdpcmSamplesPerBlock - 1], after);
  }
  run->block = block;
}

// Channel c's stored sample of frame i0 and of i0 + 1 (both whole inside the data; an ADPCM frame in
// the run's block).
template <SampleKind kKind>
__attribute__((always_inline)) inline void StoredPair(const SampleSource& source, const RunBlock& run, uint32_t i0,
                                                      uint32_t c, int32_t* first, int32_t* next) {
  size_t align = source.blockAlign;
  if (kKind == kPcm16) {
    const uint8_t* at = source.data + i0 * align + 2 * c;
    *first = ReadInt16(at);
    *next = ReadInt16(at + align);
  } else if (kKind == kPcm8) {
    const uint8_t* at = source.data + i0 * align + c;
    *first = at[0];
    *next = at[align];
  } else {
    uint32_t pair = run.pairs[c][i0 % kAdpcmSamplesPerBlock];
    *first = (int16_t)(pair & 0xFFFF);
    *next = (int16_t)(pair >> 16);
  }
}

// SampleOf's value of stored samples.
template <SampleKind kKind, typename T>
__attribute__((always_inline)) inline T ValueOf(T stored) {
  if (kKind == kPcm8) return (stored - 128.0f) * (1.0f / 128.0f);
  return stored * (1.0f / 32768.0f);
}

// Output frames from i on while the position stays below limit (so that i0 + 1 is a whole frame
// too and nothing wraps, ends or stops): four frames at a time, else one, each value by the same
// operations as the rule's. Returns the next frame; x is advanced.
template <SampleKind kKind, uint32_t kChannels, bool kToSpeaker, bool kPacked>
uint32_t MixRun(const SampleSource& source, const MixTarget& target, uint32_t i, uint32_t n, double* position,
                double step, double limit, uint32_t whole) {
  double x = *position;
  RunBlock run;
  // Matches no block, so the first ADPCM frame of the run fills the pair table.
  run.block = UINT32_MAX;
  // Copied once: the accumulators' stores could otherwise be taken to change them.
  Float4 left[kChannels], right[kChannels], speakerSum[kChannels];
  // Adding a scalar to a zero vector copies it into all four lanes.
  for (uint32_t c = 0; c < kChannels; c++) {
    left[c] = Float4{} + target.gains.left[c];
    right[c] = Float4{} + target.gains.right[c];
    speakerSum[c] = Float4{} + target.speakerSum[c];
  }
  while (i < n && x < limit) {
    // Positions come from repeated addition, not from multiples of step, so they round exactly as
    // when advancing frame by frame.
    double xs[4] = {x, x + step, 0, 0};
    xs[2] = xs[1] + step;
    xs[3] = xs[2] + step;
    // Positions do not decrease, so checking the fourth covers the three before it.
    bool four = i + 4 <= n && xs[3] < limit;
    // Four frames of an ADPCM voice when all are in one block.
    if (kKind == kAdpcm) {
      uint32_t block = (uint32_t)x / kAdpcmSamplesPerBlock;
      if (block != run.block) EnterBlock(source, block, whole, &run);
      four = four && (uint32_t)xs[3] / kAdpcmSamplesPerBlock == block;
    }
    // Near the limit, the end of the buffer or an ADPCM block edge, one frame is mixed alone; the
    // loop then tries for four again.
    if (!four) {
      uint32_t i0 = (uint32_t)x;
      float t = (float)(x - (double)i0);
      for (uint32_t c = 0; c < kChannels; c++) {
        int32_t first, next;
        StoredPair<kKind>(source, run, i0, c, &first, &next);
        float a0 = ValueOf<kKind>((float)first), a1 = ValueOf<kKind>((float)next);
        Accumulate(target, i, c, a0 + (a1 - a0) * t);
      }
      x += step;
      i++;
      continue;
    }
    // Below 2^31 (the run's limit) the frame numbers convert two at a time as signed.
    Double2 x01 = {xs[0], xs[1]}, x23 = {xs[2], xs[3]};
    Int2 whole01 = __builtin_convertvector(x01, Int2), whole23 = __builtin_convertvector(x23, Int2);
    // The fraction is taken in double and only then narrowed, as in the single-frame path, so both
    // give the same t.
    Float2 t01 = __builtin_convertvector(x01 - __builtin_convertvector(whole01, Double2), Float2);
    Float2 t23 = __builtin_convertvector(x23 - __builtin_convertvector(whole23, Double2), Float2);
    Float4 t = __builtin_shufflevector(t01, t23, 0, 1, 2, 3);
    uint32_t i0[4] = {(uint32_t)whole01[0], (uint32_t)whole01[1], (uint32_t)whole23[0], (uint32_t)whole23[1]};
    Int4 first[kChannels], next[kChannels];
    if (kKind == kPcm16 && (kChannels == 2 || kPacked)) {
      // One 32-bit read holds both channels of a frame, or a mono frame and the next.
      const uint8_t* data = source.data;
      size_t align = source.blockAlign;
      Int4 low = {(int32_t)ReadUint32(data + i0[0] * align),
                  (int32_t)ReadUint32(data + i0[1] * align),
                  (int32_t)ReadUint32(data + i0[2] * align),
                  (int32_t)ReadUint32(data + i0[3] * align)};
      if (kChannels == 1) {
        // Shifting up and back sign-extends the low half, while the plain shift right does so for
        // the high half: 0x0002FFFF yields -1 and 2.
        first[0] = (low << 16) >> 16;
        next[0] = low >> 16;
      } else {
        Int4 high = {(int32_t)ReadUint32(data + i0[0] * align + align),
                     (int32_t)ReadUint32(data + i0[1] * align + align),
                     (int32_t)ReadUint32(data + i0[2] * align + align),
                     (int32_t)ReadUint32(data + i0[3] * align + align)};
        first[0] = (low << 16) >> 16;
        // Written as kChannels - 1 because this branch is also compiled for mono, where a literal
        // index 1 would lie outside the array.
        first[kChannels - 1] = low >> 16;  // channel 1
        next[0] = (high << 16) >> 16;
        next[kChannels - 1] = high >> 16;
      }
    } else if (kKind == kAdpcm) {
      for (uint32_t c = 0; c < kChannels; c++) {
        const uint32_t* pairs = run.pairs[c];
        Int4 both = {(int32_t)pairs[i0[0] % kAdpcmSamplesPerBlock],
                     (int32_t)pairs[i0[1] % kAdpcmSamplesPerBlock],
                     (int32_t)pairs[i0[2] % kAdpcmSamplesPerBlock],
                     (int32_t)pairs[i0[3] % kAdpcmSamplesPerBlock]};
        first[c] = (both << 16) >> 16;
        next[c] = both >> 16;
      }
    } else {
      for (uint32_t c = 0; c < kChannels; c++) {
        int32_t a[4], b[4];
        // Covers 8-bit samples and mono 16-bit frames with a gap between them, which no single
        // 32-bit read can pair.
        for (int k = 0; k < 4; k++) StoredPair<kKind>(source, run, i0[k], c, &a[k], &b[k]);
        first[c] = Int4{a[0], a[1], a[2], a[3]};
        next[c] = Int4{b[0], b[1], b[2], b[3]};
      }
    }
    for (uint32_t c = 0; c < kChannels; c++) {
      Float4 a0 = ValueOf<kKind>(__builtin_convertvector(first[c], Float4));
      Float4 a1 = ValueOf<kKind>(__builtin_convertvector(next[c], Float4));
      Float4 v = a0 + (a1 - a0) * t;
      if (kToSpeaker) {
        Float4 sum;
        // Copied in and out because i need not be a multiple of four, so the address may not be
        // aligned for a vector.
        __builtin_memcpy(&sum, &gMix.speaker[i], sizeof(sum));
        sum += v * speakerSum[c] * 0.5f;
        __builtin_memcpy(&gMix.speaker[i], &sum, sizeof(sum));
      } else {
        Float4 toLeft = v * left[c], toRight = v * right[c];
        Float4 frames01, frames23;
        __builtin_memcpy(&frames01, &gMix.stereo[i][0], sizeof(frames01));
        __builtin_memcpy(&frames23, &gMix.stereo[i + 2][0], sizeof(frames23));
        // Interleaves the two sides into the accumulator's order: left 0, right 0, left 1, right
        // 1; the next line does the same for frames 2 and 3.
        frames01 += __builtin_shufflevector(toLeft, toRight, 0, 4, 1, 5);
        frames23 += __builtin_shufflevector(toLeft, toRight, 2, 6, 3, 7);
        __builtin_memcpy(&gMix.stereo[i][0], &frames01, sizeof(frames01));
        __builtin_memcpy(&gMix.stereo[i + 2][0], &frames23, sizeof(frames23));
      }
    }
    x = xs[3] + step;
    i += 4;
  }
  *position = x;
  return i;
}

typedef uint32_t (*MixRunFunction)(const SampleSource&, const MixTarget&, uint32_t, uint32_t, double*, double, double,
                                   uint32_t);

template <SampleKind kKind>
MixRunFunction RunFunctionOfKind(bool stereo, bool toSpeaker) {
  if (stereo) return toSpeaker ? MixRun<kKind, 2, true, false> : MixRun<kKind, 2, false, false>;
  return toSpeaker ? MixRun<kKind, 1, true, false> : MixRun<kKind, 1, false, false>;
}

// Chooses the MixRun instance once per voice and call, so the inner loop does not test the format
// again.
MixRunFunction RunFunctionFor(const SampleSource& source, bool toSpeaker) {
  bool stereo = source.channels == 2;
  if (source.adpcm) return RunFunctionOfKind<kAdpcm>(stereo, toSpeaker);
  // Mono 16-bit frames of 2 bytes: a frame and the next are one 32-bit read.
  if (source.width == 2 && !stereo && source.blockAlign == 2) {
    return toSpeaker ? MixRun<kPcm16, 1, true, true> : MixRun<kPcm16, 1, false, true>;
  }
  if (source.width == 2) return RunFunctionOfKind<kPcm16>(stereo, toSpeaker);
  return RunFunctionOfKind<kPcm8>(stereo, toSpeaker);
}

// Adds one voice to the accumulators, resampling as it goes: x walks the data in source frames,
// and each output frame blends the two around it. Long inner stretches go to a run function; loop
// wraps, ends and stop points are handled by the loop here.
void MixVoice(Voice* voice, uint32_t n, float master, bool toSpeaker, bool fastRuns) {
  uint32_t frames = VoiceFrames(voice);
  if (voice->blockAlign == 0 || frames == 0) {
    StoreRelaxed(voice->playing, 0u);
    return;
  }
  float gain = MillibelGain(LoadRelaxed(voice->volume)) * master;
  // Zeroed because StereoGains only adds to it.
  MixTarget target = {};
  if (voice->bufferFlags & kBufferFlag3D) {
    PositionalGains(voice, gain, &target.gains);
  } else {
    StereoGains(voice, gain, &target.gains);
  }
  for (int c = 0; c < 2; c++) target.speakerSum[c] = target.gains.left[c] + target.gains.right[c];
  target.toSpeaker = toSpeaker;
  uint32_t override = LoadRelaxed(voice->frequencyOverride);
  // Source frames per output frame: 44100 Hz gives 0.91875, and a rate of 96000 gives 2.
  double step = (double)(override != 0 ? override : voice->rate) / (double)kMixRate;
  // -1 stands for no stop point; otherwise the voice ends where its filled data ends.
  double stopAt = voice->playOut ? (double)VoiceFrameOfByte(voice, voice->filledExtent) : -1.0;
  double length = (double)frames;
  double x = voice->position;
  bool looping = voice->looping != 0;
  uint32_t channels = voice->channels;
  SampleSource source = SourceOf(voice);
  // Runs stop short of a play-out's stop point and of the last whole frame; the frames at the edges
  // go by the rule below.
  uint32_t whole = WholeFrames(source, frames);
  // A run needs a frame and its successor, hence at least two whole frames. With a stop point each
  // frame has to be tested, so runs are off.
  bool runs = fastRuns && stopAt < 0 && whole >= 2;
  // With 1000 whole frames the limit is 999, so the last frame read is 998 and its successor 999.
  // When whole is 0 the subtraction wraps, but runs is then false.
  double runLimit = whole - 1 < 0x7FFFFFFFu ? (double)(whole - 1) : (double)0x7FFFFFFF;
  MixRunFunction run = RunFunctionFor(source, toSpeaker);
  for (uint32_t i = 0; i < n; i++) {
    if (runs) {
      // May return i unchanged when x is already at the limit. One frame then goes by the rule
      // below, and after a loop wrap the next pass can run again.
      i = run(source, target, i, n, &x, step, runLimit, whole);
      if (i == n) break;
    }
    // Stops before the step that would reach the stop point. The position is stored first, since a
    // deferred one may replace it.
    if (stopAt >= 0 && x < stopAt && stopAt <= x + step) {
      voice->position = x;
      StopWithDeferredPosition(voice);
      return;
    }
    if (x >= length) {
      // A voice that does not loop rewinds to the start and adds nothing to the rest of the
      // buffer.
      if (!looping) {
        StoreRelaxed(voice->playing, 0u);
        x = 0;
        break;
      }
      while (x >= length) x -= length;
    }
    uint32_t i0 = (uint32_t)x;
    float t = (float)(x - (double)i0);
    uint32_t i1 = i0 + 1;
    bool silentNext = false;
    // The last frame blends into frame 0 when looping, so the seam is smooth, and into silence
    // otherwise.
    if (i1 >= frames) {
      if (looping) {
        i1 = 0;
      } else {
        silentNext = true;
      }
    }
    for (uint32_t c = 0; c < channels; c++) {
      float a0 = SampleOf(source, i0, c);
      float a1 = silentNext ? 0.0f : SampleOf(source, i1, c);
      Accumulate(target, i, c, a0 + (a1 - a0) * t);
    }
    x += step;
  }
  // The fraction is kept, so the next call continues without a jump in phase.
  voice->position = x;
}

}  // namespace

static void MixAll(int16_t* output, uint32_t frames, bool fastRuns) {
  uint32_t n = frames < kMixMaxFrames ? frames : kMixMaxFrames;
  // Read once, so clearing, mixing and the ring write agree even if the flag changes during the
  // call.
  bool routing = gSpeakerRouting.load(std::memory_order_relaxed) != 0;
  float master = gHostSettings.volume;
  uint32_t speakerClasses = gHostSettings.controllerSpeakerAudio;
  float speakerVolume = gHostSettings.controllerSpeakerVolume;
  __builtin_memset(gMix.stereo, 0, n * sizeof(gMix.stereo[0]));
  if (routing) __builtin_memset(gMix.speaker, 0, n * sizeof(gMix.speaker[0]));

  VoiceLockEnter();
  uint64_t now = HostClockNow();
  uint32_t state = AudioGameState();
  for (uint32_t v = 0; v < gVoiceList.count; v++) {
    Voice* voice = gVoiceList.voices[v];
    // A due stop is settled once and its deadline cleared. While the game is paused the voice is
    // switched to play out its filled data; otherwise it stops when the time is reached.
    if (voice->stopDeadline != 0 && (state == kGameStatePaused || now >= voice->stopDeadline)) {
      if (state == kGameStatePaused) {
        voice->playOut = 1;
      } else {
        StopWithDeferredPosition(voice);
      }
      voice->stopDeadline = 0;
    }
    // Tested after the deadline, because the stop above may just have cleared playing.
    if (!voice->playing || voice->data == nullptr) continue;
    bool toSpeaker = routing && (speakerClasses & (1u << voice->soundClass)) != 0;
    MixVoice(voice, n, master, toSpeaker, fastRuns);
  }
  VoiceLockLeave();

  const float* mixed = &gMix.stereo[0][0];
  uint32_t samples = 2 * n, i = 0;
  // Interleaved samples go four at a time; an odd frame count leaves two for the scalar loop.
  for (; i + 4 <= samples; i += 4) KneeSamples4(mixed + i, output + i);
  for (; i < samples; i++) output[i] = KneeSample(mixed[i]);

  if (!routing) return;
  uint32_t written = gSpeakerRing.written.load(std::memory_order_relaxed);
  uint32_t read = gSpeakerRing.read.load(std::memory_order_acquire);
  // The unsigned difference is the fill even after the counters wrap: written 5 and read
  // 0xFFFFFFFB give 10.
  if (written - read + n > kSpeakerRingSamples) return;  // no room: dropped
  int16_t four[4];
  float scaled[4];
  for (i = 0; i + 4 <= n; i += 4) {
    // Volume is applied before the knee, so a raised speaker volume is compressed instead of
    // overflowing 16 bits.
    for (int k = 0; k < 4; k++) scaled[k] = gMix.speaker[i + k] * speakerVolume;
    KneeSamples4(scaled, four);
    for (int k = 0; k < 4; k++) gSpeakerRing.samples[(written + i + k) & kSpeakerRingMask] = four[k];
  }
  for (; i < n; i++) {
    gSpeakerRing.samples[(written + i) & kSpeakerRingMask] = KneeSample(gMix.speaker[i] * speakerVolume);
  }
  gSpeakerRing.written.store(written + n, std::memory_order_release);
}

void MixAudio(int16_t* output, uint32_t frames) { MixAll(output, frames, true); }

void MixAudioFrameByFrame(int16_t* output, uint32_t frames) { MixAll(output, frames, false); }
