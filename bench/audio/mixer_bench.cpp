// MixAudio of one 10 ms buffer (480 frames) over 0 to 256 voices of each kind, with and without the
// controller speaker's share, in µs per call beside the period it must fit in many times over (the
// voice lock is held that long); and Xbox ADPCM decoding in samples a second beside sox decoding the
// same blocks, wrapped as an IMA ADPCM WAV, in the same run.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/speaker_ring.h"
#include "audio/voices.h"
#include "audio/xbox_adpcm.h"
#include "game/game_addresses.h"
#include "runtime/settings.h"
#include "test_platform.h"

enum Kind { kPcmMono48k, kPcmStereo44k, kAdpcm22k, kPositional };
static const char* const kKindNames[] = {"PCM16 mono 48 kHz", "PCM16 stereo 44.1 kHz", "ADPCM 22.05 kHz", "3D"};

static uint32_t gGameWords[4];
static std::vector<uint8_t> gPcm, gAdpcm;

static void MakeData() {
  if (!gPcm.empty()) return;
  std::mt19937 random(3);
  gPcm.resize(2 * 2 * 44100);
  for (auto& b : gPcm) b = (uint8_t)random();
  gAdpcm.resize(36 * 2 * 1000);
  for (size_t i = 0; i < gAdpcm.size(); i++) gAdpcm[i] = (uint8_t)random();
  for (size_t block = 0; block < gAdpcm.size(); block += 36) gAdpcm[block + 2] = (uint8_t)(random() % 89);
}

static void SetUpVoices(Kind kind, int count, bool speaker) {
  MakeData();
  ResetVoicesForTest();
  gHostSettings = kSettingsStart;
  gAudioGuestView = (uintptr_t)gGameWords - GAME_STATE_WORD;
  gSpeakerRouting.store(speaker ? 1 : 0);
  for (int i = 0; i < count; i++) {
    XboxWaveFormat format = {1, 1, 48000, 96000, 2, 16};
    uint8_t* data = gPcm.data();
    uint32_t bytes = (uint32_t)gPcm.size();
    uint32_t flags = 0;
    if (kind == kPcmStereo44k) format = {1, 2, 44100, 176400, 4, 16};
    if (kind == kAdpcm22k) {
      format = {0x69, 1, 22050, 0, 0, 4};
      data = gAdpcm.data();
      bytes = (uint32_t)gAdpcm.size();
    }
    if (kind == kPositional) flags = kBufferFlag3D;
    Voice* voice = VoiceCreate(flags, 0, &format, 0);
    VoiceSetBufferData(voice, data, bytes);
    if (kind == kPositional) {
      const float position[3] = {(float)(i % 7) - 3, 0, (float)(i % 5) + 1};
      VoiceSet3D(voice, kVoiceSetPosition, position);
    }
    // Every fourth voice is dialogue, which the speaker's share takes.
    VoicesMarkRefill(data, 2, i % 4 == 0 ? kSoundDialogue : kSoundEffect);
    VoiceSetPosition(voice, (uint32_t)(i * 997) % bytes);
    VoicePlay(voice, 1, 0);
  }
}

// The last argument picks MixAudio (1) or, beside it as its peer, the same mix frame by frame
// through VoiceSample (0). Run with --benchmark_enable_random_interleaving=true and repetitions so
// that the two alternate on a loaded machine; "min" is the best of the repetitions.
static void MixBuffer(benchmark::State& state) {
  Kind kind = (Kind)state.range(0);
  int count = (int)state.range(1);
  bool speaker = state.range(2) != 0;
  void (*mix)(int16_t*, uint32_t) = state.range(3) != 0 ? MixAudio : MixAudioFrameByFrame;
  SetUpVoices(kind, count, speaker);
  int16_t out[480 * 2];
  for (auto _ : state) {
    mix(out, 480);
    gSpeakerRing.read.store(gSpeakerRing.written.load());  // a reader that keeps up
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(std::string(kKindNames[kind]) + (speaker ? ", speaker share" : "") +
                 (state.range(3) != 0 ? "" : ", frame by frame"));
  state.counters["period_us"] = 10000;
  ResetVoicesForTest();
}
BENCHMARK(MixBuffer)
    ->ArgsProduct({{kPcmMono48k, kPcmStereo44k, kAdpcm22k, kPositional}, {0, 16, 64, 256}, {0, 1}, {1, 0}})
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

static void DecodeAdpcm(benchmark::State& state) {
  MakeData();
  int16_t out[2][64];
  for (auto _ : state) {
    for (size_t block = 0; block + 72 <= gAdpcm.size(); block += 72) {
      DecodeXboxAdpcmBlock(gAdpcm.data() + block, 2, out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.counters["samples_per_s"] =
      benchmark::Counter((double)state.iterations() * (gAdpcm.size() / 72) * 128, benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeAdpcm);

// sox on the same blocks, in the same run: its whole run over many copies of them, so that its start
// counts for little.
static void SoxDecodesTheSameBlocks(benchmark::State& state) {
  MakeData();
  std::string folder = "/tmp/kerbwick-bench-adpcm";
  std::string wav = folder + "/blocks.wav";
  if (system(("mkdir -p " + folder).c_str()) != 0) state.SkipWithError("no scratch folder");
  const int copies = 200;
  uint32_t dataBytes = (uint32_t)gAdpcm.size() * copies;
  FILE* file = fopen(wav.c_str(), "wb");
  auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, file); };
  auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, file); };
  fwrite("RIFF", 1, 4, file);
  u32(4 + 8 + 20 + 8 + 4 + 8 + dataBytes);
  fwrite("WAVEfmt ", 1, 8, file);
  u32(20);
  u16(0x11), u16(2), u32(22050), u32(22050 * 72 / 65), u16(72), u16(4), u16(2), u16(65);
  fwrite("fact", 1, 4, file);
  u32(4);
  u32(dataBytes / 72 * 65);
  fwrite("data", 1, 4, file);
  u32(dataBytes);
  for (int i = 0; i < copies; i++) fwrite(gAdpcm.data(), 1, gAdpcm.size(), file);
  fclose(file);
  std::string command = "sox -V1 " + wav + " -t raw -e signed-integer -b 16 " + folder + "/blocks.raw";
  for (auto _ : state) {
    if (system(command.c_str()) != 0) state.SkipWithError("sox failed");
  }
  state.counters["samples_per_s"] =
      benchmark::Counter((double)state.iterations() * (dataBytes / 72) * 128, benchmark::Counter::kIsRate);
}
BENCHMARK(SoxDecodesTheSameBlocks)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
