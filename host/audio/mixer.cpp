// MixAudio reads the voices under the voice spin lock for one whole call; nothing is allocated.
#include "mixer.h"

#include <bit>

#include "runtime/settings.h"
#include "speaker_ring.h"
#include "xbox_adpcm.h"

namespace {

struct MixAccumulators {
  float stereo[kMixMaxFrames][2];
  float speaker[kMixMaxFrames];
};

MixAccumulators gMix;  // the one output thread's

struct ChannelGains {
  float left[2];
  float right[2];
};

constexpr float kCentreShare = 0.7071f;
constexpr float kPanBoost = 1.4142f;
constexpr float kKneeStart = 0.8f;
constexpr float kKneeWidth = 0.2f;
constexpr float kFullScale = 32767.0f;
constexpr uint32_t kCentreBin = 2, kLowFrequencyBin = 3, kSpeakerBins = 12;

inline float SquareRoot(float value) {
  float result;
  __asm__("sqrtss %1, %0" : "=x"(result) : "x"(value));
  return result;
}

inline int32_t FloorToInt(double value) {
  int32_t whole = (int32_t)value;
  return (double)whole > value ? whole - 1 : whole;
}

inline int16_t ReadInt16(const uint8_t* at) { return (int16_t)(at[0] | at[1] << 8); }

}  // namespace

float MillibelGain(int32_t millibels) {
  if (millibels <= -10000) return 0.0f;
  if (millibels >= 0) return 1.0f;
  // 10^(v / 2000) as 2^x: a short series for the fraction, the whole part in the float's exponent.
  float x = (float)millibels / 2000.0f * 3.321928f;
  int32_t whole = FloorToInt(x);
  float f = x - (float)whole;
  float fraction = ((0.0555041f * f + 0.2402265f) * f + 0.6931472f) * f + 1.0f;
  return fraction * std::bit_cast<float>((uint32_t)(whole + 127) << 23);
}

int16_t KneeSample(float value) {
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
  I4 sign = bits & (int32_t)0x80000000;
  F4 a = std::bit_cast<F4>(bits & 0x7FFFFFFF);
  F4 u = (a - kKneeStart) / kKneeWidth;
  F4 knee = kKneeStart + kKneeWidth * u / (u + 1.0f);
  I4 above = a > kKneeStart;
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
  source.width = voice->bits == 16 ? 2 : 1;
  source.adpcm = voice->adpcm != 0;
  source.adpcmBlockBytes = kAdpcmBytesPerChannel * (voice->channels < 2 ? voice->channels : 2);
  return source;
}

__attribute__((always_inline)) inline float SampleOf(const SampleSource& source, uint32_t frame, uint32_t channel) {
  if (channel >= source.channels) channel = 0;
  if (!source.adpcm) {
    uint64_t at = (uint64_t)frame * source.blockAlign + channel * source.width;
    if (at + source.width > source.size) return 0.0f;
    if (source.width == 2) return (float)ReadInt16(source.data + at) * (1.0f / 32768.0f);
    return ((float)source.data[at] - 128.0f) * (1.0f / 128.0f);
  }
  uint32_t block = frame / kAdpcmSamplesPerBlock;
  uint64_t start = (uint64_t)block * source.blockAlign;
  if (start + source.adpcmBlockBytes > source.size) return 0.0f;
  uint32_t index = frame % kAdpcmSamplesPerBlock;
  // A block's first sample is its header's: the blend across a block edge needs no decode.
  if (index == 0) return (float)ReadInt16(source.data + start + 4 * channel) * (1.0f / 32768.0f);
  Voice* voice = source.voice;
  if (LoadRelaxed(voice->decodedBlock) != (int32_t)block) {
    DecodeXboxAdpcmBlock(source.data + start, source.channels, voice->decodedSamples);
    StoreRelaxed(voice->decodedBlock, (int32_t)block);
  }
  return (float)voice->decodedSamples[channel][index] * (1.0f / 32768.0f);
}

}  // namespace

float VoiceSample(Voice* voice, uint32_t frame, uint32_t channel) { return SampleOf(SourceOf(voice), frame, channel); }

static void StereoGains(const Voice* voice, float gain, ChannelGains* out) {
  uint32_t mask = voice->mixBinMask != 0 ? voice->mixBinMask : 3;
  bool stereo = voice->channels == 2;
  for (uint32_t bin = 0; bin < kSpeakerBins; bin++) {
    if (bin == kLowFrequencyBin || !(mask & (1u << bin))) continue;
    float h = (voice->binVolumesGiven ? MillibelGain(voice->binVolumes[bin]) : 1.0f) * gain;
    if (bin == kCentreBin) {
      float share = h * kCentreShare * (stereo ? 0.5f : 1.0f);
      for (uint32_t c = 0; c < voice->channels; c++) {
        out->left[c] += share;
        out->right[c] += share;
      }
    } else if (bin % 2 == 0) {
      out->left[0] += h;
    } else {
      out->right[stereo ? 1 : 0] += h;
    }
  }
}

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
    attenuation = m / (((r < far ? r : far) - m) * LoadRelaxed(gListener.rolloff) + m);
  }
  float side[3] = {top[1] * front[2] - top[2] * front[1],
                   top[2] * front[0] - top[0] * front[2],
                   top[0] * front[1] - top[1] * front[0]};
  float sideLength = SquareRoot(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
  float pan = 0.0f;
  if (r > 0.0001f && sideLength > 1e-6f) {
    pan = (d[0] * side[0] + d[1] * side[1] + d[2] * side[2]) / (r * sideLength);
    // Rounding may carry it just past the ends, where the roots below have no value.
    pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
  }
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
  if (voice->deferredPositionPending) {
    voice->position = (double)VoiceFrameOfByte(voice, voice->deferredPosition);
    StoreRelaxed(voice->decodedBlock, -1);
    voice->deferredPositionPending = 0;
  }
}

static void MixVoice(Voice* voice, uint32_t n, float master, bool toSpeaker) {
  uint32_t frames = VoiceFrames(voice);
  if (voice->blockAlign == 0 || frames == 0) {
    StoreRelaxed(voice->playing, 0u);
    return;
  }
  float gain = MillibelGain(LoadRelaxed(voice->volume)) * master;
  ChannelGains gains = {};
  if (voice->bufferFlags & kBufferFlag3D) {
    PositionalGains(voice, gain, &gains);
  } else {
    StereoGains(voice, gain, &gains);
  }
  uint32_t override = LoadRelaxed(voice->frequencyOverride);
  double step = (double)(override != 0 ? override : voice->rate) / (double)kMixRate;
  double stopAt = voice->playOut ? (double)VoiceFrameOfByte(voice, voice->filledExtent) : -1.0;
  double length = (double)frames;
  double x = voice->position;
  bool looping = voice->looping != 0;
  uint32_t channels = voice->channels;
  SampleSource source = SourceOf(voice);
  for (uint32_t i = 0; i < n; i++) {
    if (stopAt >= 0 && x < stopAt && stopAt <= x + step) {
      voice->position = x;
      StopWithDeferredPosition(voice);
      return;
    }
    if (x >= length) {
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
      float v = a0 + (a1 - a0) * t;
      if (toSpeaker) {
        gMix.speaker[i] += v * (gains.left[c] + gains.right[c]) * 0.5f;
      } else {
        gMix.stereo[i][0] += v * gains.left[c];
        gMix.stereo[i][1] += v * gains.right[c];
      }
    }
    x += step;
  }
  voice->position = x;
}

void MixAudio(int16_t* output, uint32_t frames) {
  uint32_t n = frames < kMixMaxFrames ? frames : kMixMaxFrames;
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
    if (voice->stopDeadline != 0 && (state == kGameStatePaused || now >= voice->stopDeadline)) {
      if (state == kGameStatePaused) {
        voice->playOut = 1;
      } else {
        StopWithDeferredPosition(voice);
      }
      voice->stopDeadline = 0;
    }
    if (!voice->playing || voice->data == nullptr) continue;
    bool toSpeaker = routing && (speakerClasses & (1u << voice->soundClass)) != 0;
    MixVoice(voice, n, master, toSpeaker);
  }
  VoiceLockLeave();

  const float* mixed = &gMix.stereo[0][0];
  uint32_t samples = 2 * n, i = 0;
  for (; i + 4 <= samples; i += 4) KneeSamples4(mixed + i, output + i);
  for (; i < samples; i++) output[i] = KneeSample(mixed[i]);

  if (!routing) return;
  uint32_t written = gSpeakerRing.written.load(std::memory_order_relaxed);
  uint32_t read = gSpeakerRing.read.load(std::memory_order_acquire);
  if (written - read + n > kSpeakerRingSamples) return;  // no room: dropped
  int16_t four[4];
  float scaled[4];
  for (i = 0; i + 4 <= n; i += 4) {
    for (int k = 0; k < 4; k++) scaled[k] = gMix.speaker[i + k] * speakerVolume;
    KneeSamples4(scaled, four);
    for (int k = 0; k < 4; k++) gSpeakerRing.samples[(written + i + k) & kSpeakerRingMask] = four[k];
  }
  for (; i < n; i++) {
    gSpeakerRing.samples[(written + i) & kSpeakerRingMask] = KneeSample(gMix.speaker[i] * speakerVolume);
  }
  gSpeakerRing.written.store(written + n, std::memory_order_release);
}
