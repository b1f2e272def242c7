// A program built like Kerbwick.exe that plays the host's own voices through the audio output, for
// the sound tests that listen from outside (PulseAudio's null sinks):
//   audio_probe.exe SECONDS [usb] [unplug-at MS] [plug-at MS] [once] [left-effect] [marker]
//                   [speech-dump NAME]
// Three looping tones of a quarter of full scale, one per sound class: effects 440 Hz, music 700 Hz,
// dialogue 1000 Hz. "usb" marks DualSense slot 0 connected over USB (until MS with unplug-at, or from
// MS with plug-at);
// "once" plays one non-looping second of 440 Hz instead and logs when it ended; "left-effect" puts the
// effect on the left only (mix bin 0). With "marker" it logs "probe: marker" as soon as a file of that
// name appears in its folder, so that a test can set a moment on the log's clock. The log gets
// "probe: ready" once the output is started and "probe: output changes N" at every change of the
// DualSense's resend counter. "speech-dump NAME" is the host's --speech-dump with NAME in its folder.
#include "audio/mixer.h"
#include "audio/voices.h"
#include "input/dualsense_slots.h"
#include "probe_number.h"
#include "runtime/host_options.h"
#include "runtime/host_paths.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint64_t kMillisecond = 10000;

int16_t gTones[3][kRate];

double Sine(double x) {
  const double kTwoPi = 6.283185307179586;
  while (x > 3.141592653589793) x -= kTwoPi;
  double term = x, sum = x;
  for (int n = 1; n < 12; n++) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

void MakeTone(int16_t* samples, uint32_t hertz) {
  for (uint32_t i = 0; i < kRate; i++) {
    // Whole cycles in one second: the loop joins without a step.
    double phase = 6.283185307179586 * (double)((i * hertz) % kRate) / kRate;
    samples[i] = (int16_t)(Sine(phase) * 8192.0);
  }
}

Voice* PlayTone(int16_t* samples, uint8_t soundClass, int looping, uint32_t mixBins) {
  static const XboxWaveFormat kMono16 = {kFormatPcm, 1, kRate, kRate * 2, 2, 16};
  Voice* voice = VoiceCreate(0, 0, &kMono16, mixBins);
  VoiceSetBufferData(voice, samples, kRate * 2);
  voice->soundClass = soundClass;
  VoicePlay(voice, looping, 1);
  return voice;
}

const char* TextAfter(int count, char** words, const char* word) {
  for (int i = 2; i + 1 < count; i++) {
    if (StrCompare(words[i], word) == 0) return words[i + 1];
  }
  return nullptr;
}

bool HasWord(int count, char** words, const char* word) {
  for (int i = 2; i < count; i++) {
    if (StrCompare(words[i], word) == 0) return true;
  }
  return false;
}

uint32_t WordAfter(int count, char** words, const char* word) {
  for (int i = 2; i + 1 < count; i++) {
    if (StrCompare(words[i], word) == 0) return ParseNumber(words[i + 1]);
  }
  return 0;
}

}  // namespace

int HostMain(int count, char** words) {
  if (count < 2) return 10;
  char path[kHostPathBufferChars];
  StrFormat(path, sizeof(path), "%s/Kerbwick.log", ProgramFolder());
  OpenLog(path);
  LoadSettings();
  uint64_t seconds = ParseNumber(words[1]);
  bool once = HasWord(count, words, "once");
  uint32_t unplugAt = WordAfter(count, words, "unplug-at");
  uint32_t plugAt = WordAfter(count, words, "plug-at");
  if (HasWord(count, words, "usb")) gDualSenseSlots[0].connected = 1;
  static char dumpPath[kHostPathBufferChars];
  if (const char* dump = TextAfter(count, words, "speech-dump")) {
    StrFormat(dumpPath, sizeof(dumpPath), "%s/%s", ProgramFolder(), dump);
    gHostOptions.speechDump = dumpPath;
  }

  static const uint32_t kHertz[3] = {440, 700, 1000};
  static const uint8_t kClass[3] = {kSoundEffect, kSoundMusic, kSoundDialogue};
  for (uint32_t t = 0; t < 3; t++) MakeTone(gTones[t], kHertz[t]);
  Voice* single = nullptr;
  if (once) {
    single = PlayTone(gTones[0], kSoundEffect, 0, 0);
  } else {
    uint32_t effectBins = HasWord(count, words, "left-effect") ? 1 : 0;
    for (uint32_t t = 0; t < 3; t++) PlayTone(gTones[t], kClass[t], 1, t == 0 ? effectBins : 0);
  }
  bool marker = HasWord(count, words, "marker");
  char markerPath[kHostPathBufferChars];
  StrFormat(markerPath, sizeof(markerPath), "%s/marker", ProgramFolder());
  uint64_t start = HostClockNow();
  StartAudio();
  LogMessage(kLogInfo, "probe: ready");

  uint32_t changes = gDualSenseOutputChanges.load();
  bool ended = false;
  while (HostClockNow() - start < seconds * 1000 * kMillisecond) {
    uint64_t elapsed = (HostClockNow() - start) / kMillisecond;
    if (unplugAt != 0 && elapsed >= unplugAt && gDualSenseSlots[0].connected) {
      gDualSenseSlots[0].connected = 0;
      LogMessage(kLogInfo, "probe: unplugged");
    }
    if (plugAt != 0 && elapsed >= plugAt) {
      plugAt = 0;
      gDualSenseSlots[0].connected = 1;
      LogMessage(kLogInfo, "probe: plugged in");
    }
    uint32_t now = gDualSenseOutputChanges.load();
    if (now != changes) {
      changes = now;
      LogMessage(kLogInfo, "probe: output changes %u", now);
    }
    FileStatInfo info;
    if (marker && FileStat(markerPath, &info) && info.exists) {
      marker = false;
      LogMessage(kLogInfo, "probe: marker");
    }
    if (single != nullptr && !ended && VoiceGetStatus(single) == 0) {
      ended = true;
      LogMessage(kLogInfo, "probe: the voice ended after %u ms", (uint32_t)elapsed);
    }
    HostSleep(5 * kMillisecond);
  }
  LogMessage(kLogInfo, "probe: done");
  return 0;
}
