// The audio output: the audio output thread plays the mix through waveOut (win32/audio_output.cpp),
// the controller speaker thread plays the speaker stream on a USB DualSense's own sound device. What
// decides where the sound goes is here and builds everywhere; the devices are asked of Windows.
#pragma once

#include <stdint.h>

#include <atomic>

enum : uint32_t {
  kOutputBufferFrames = 480,  // 10 ms at 48 kHz
  kOutputBufferCount = 8,
  kOutputDeviceNameChars = 32,  // 31 characters and the terminator, as waveOut gives them
};
// waveOut's mapper, which plays on Windows' preferred device.
constexpr int32_t kWaveMapper = -1;

typedef void (*AudioCallback)(int16_t* output, uint32_t frames);

// Starts the audio output thread and the controller speaker thread for the life of the process.
void StartAudioOutput(uint32_t rate, AudioCallback callback);

// The waveOut index of the DualSense's sound device (by FindDualSenseName's passes), or -1; its name
// (up to 31 characters) goes to name, which holds kOutputDeviceNameChars.
int32_t FindDualSenseSoundDevice(char* name);

// 1 while the game's whole output goes to the DualSense's device, folded to mono.
extern std::atomic<uint32_t> gWholeSoundOnController;

// A sound device's name is a DualSense's: "DualSense" in any case, or "Wireless Controller" in any
// case without "Xbox".
bool IsDualSenseName(const char* name);
// The first name with "DualSense", else the first "Wireless Controller" without "Xbox"; -1 for none.
int32_t FindDualSenseName(const char* const* names, uint32_t count);

struct OutputChoice {
  int32_t device;    // a waveOut index or kWaveMapper
  uint32_t mono;     // the whole mix folded to mono for the controller
  const char* note;  // appended to the "playing through" line
};
struct OutputChoiceInput {
  const char* const* names;  // the waveOut devices' names, in Windows' order
  uint32_t count;
  int32_t preferred;    // the mapper's preferred device, or -1 when it did not say
  uint32_t speakerOn;   // controller_speaker
  uint32_t everything;  // controller_speaker_audio gave every class
  uint32_t dualSenseOnUsb;
};
OutputChoice ChooseOutputDevice(const OutputChoiceInput& input);
extern const char kWholeSoundNote[];
extern const char kDualSenseDefaultNote[];
extern const char kWaveMapperName[];

// Each frame's left and right become their mean, rounded toward zero.
void FoldToMono(int16_t* frames, uint32_t count);
