// The two output threads on waveOut. Each owns its device and its 8 buffers; the buffers go back and
// forth by their headers' done marks, looked at every 2 ms (no callbacks: a thread of Windows' own
// would have to reach into the mixer). A device that keeps a buffer for 0.5 s is given up.
#include <windows.h>

#include <mmsystem.h>

#include "audio/audio_output.h"
#include "audio/speaker_ring.h"
#include "audio/wave_file.h"
#include "input/dualsense_slots.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

namespace {

constexpr uint64_t kMillisecond = 10000;  // HostClockNow ticks
constexpr uint64_t kStallTicks = 5000000;
constexpr uint32_t kChoiceEvery = 200;  // buffers, 2 s
constexpr uint32_t kMaxDevices = 64;
// Four bytes a frame: 16 bits each for left and right.
constexpr uint32_t kBufferBytes = kOutputBufferFrames * 4;
constexpr uint32_t kOutputStack = 128 * 1024, kSpeakerStack = 64 * 1024;
// The mapper's message for its preferred device (mmddk.h, which mingw does not carry).
constexpr UINT kMapperPreferredGet = 0x2000 + 21;

// The headers point into samples, so the record must stay where it is while the device is open. A
// null handle means closed.
struct WaveDevice {
  HWAVEOUT handle;
  WAVEHDR headers[kOutputBufferCount];
  int16_t samples[kOutputBufferCount][kOutputBufferFrames * 2];
};

// rate and callback are set before the threads start and only read afterwards. Each thread keeps
// to its own device and sample buffer, so none of this needs a lock.
struct AudioOutput {
  uint32_t rate;
  AudioCallback callback;
  WaveDevice pc;
  WaveDevice speaker;
  int16_t silentBuffer[kOutputBufferFrames * 2];
  int16_t speakerSamples[kOutputBufferFrames];
};

AudioOutput gOutput;

// --speech-dump: what the controller speaker plays (48 kHz mono), written by the speaker thread alone.
struct SpeechDump {
  // Null when there is no dump, or once it has ended.
  HostFile* file;
  uint32_t dataBytes;
};

SpeechDump gSpeechDump;

void OpenSpeechDump(const char* path) {
  FileResult result = FileOpen(path, kFileAccessWrite, kFileCreateAlways, &gSpeechDump.file);
  if (result != kFileOk) {
    LogMessage(kLogWarning, "audio: could not write %s (file error %u)", path, (uint32_t)result);
    gSpeechDump.file = nullptr;
    return;
  }
  uint8_t header[kWaveHeaderBytes];
  // A header for 0 bytes of data makes the file a valid, empty WAV before the first samples
  // arrive.
  MakeWaveHeader(header, 1, gOutput.rate, 0);
  uint32_t written = 0;
  FileWriteAt(gSpeechDump.file, header, kWaveHeaderBytes, 0, &written);
}

// Appends the samples and brings the header up to date; a failed write ends the dump.
void WriteSpeechDump(const int16_t* samples, uint32_t count) {
  SpeechDump& dump = gSpeechDump;
  // dataBytes never passes the limit, because every append is checked here, so the subtraction
  // cannot wrap. A full dump stops growing but stays whole.
  if (dump.file == nullptr || count * 2 > kWaveDataLimit - dump.dataBytes) return;
  uint32_t written = 0;
  // Samples go in before the header. If the process ends between the two writes, the header still
  // describes the data that was there before.
  FileResult result = FileWriteAt(dump.file, samples, count * 2, kWaveHeaderBytes + dump.dataBytes, &written);
  if (result != kFileOk || written != count * 2) {
    LogMessage(kLogWarning, "audio: the speech dump stopped (file error %u)", (uint32_t)result);
    FileClose(dump.file);
    dump.file = nullptr;
    return;
  }
  dump.dataBytes += count * 2;
  uint8_t header[kWaveHeaderBytes];
  MakeWaveHeader(header, 1, gOutput.rate, dump.dataBytes);
  FileWriteAt(dump.file, header, kWaveHeaderBytes, 0, &written);
}

struct DeviceList {
  char names[kMaxDevices][kOutputDeviceNameChars];
  // These point into names of the same list, so a copied list would still refer to the original.
  const char* pointers[kMaxDevices];
  uint32_t count;
};

void ListDevices(DeviceList* list) {
  uint32_t count = waveOutGetNumDevs();
  list->count = count < kMaxDevices ? count : kMaxDevices;
  for (uint32_t i = 0; i < list->count; i++) {
    WAVEOUTCAPSA caps = {};
    // A device that gives no details keeps its place with an empty name. Skipping it would shift
    // the later ones, and a place in this list is used as the waveOut device number.
    if (waveOutGetDevCapsA(i, &caps, sizeof(caps)) != MMSYSERR_NOERROR) caps.szPname[0] = 0;
    StrCopyBounded(list->names[i], caps.szPname, kOutputDeviceNameChars);
    list->pointers[i] = list->names[i];
  }
}

int32_t PreferredDevice() {
  // Preset to -1, which is also what a failed query returns.
  DWORD device = (DWORD)-1, flags = 0;
  MMRESULT result =
      waveOutMessage((HWAVEOUT)(uintptr_t)WAVE_MAPPER, kMapperPreferredGet, (DWORD_PTR)&device, (DWORD_PTR)&flags);
  return result == MMSYSERR_NOERROR ? (int32_t)device : -1;
}

// The mark is set outside this thread while the wait loop polls it, so it is read atomically, with
// acquire, before the buffer is touched again.
uint32_t HeaderDone(const WAVEHDR* header) { return __atomic_load_n(&header->dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE; }

// 0 when the device opened and its buffers, cleared, are queued; else waveOutOpen's error.
MMRESULT OpenDevice(WaveDevice* device, int32_t index) {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = gOutput.rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = gOutput.rate * 4;
  UINT id = index == kWaveMapper ? WAVE_MAPPER : (UINT)index;
  MMRESULT result = waveOutOpen(&device->handle, id, &format, 0, 0, CALLBACK_NULL);
  if (result != MMSYSERR_NOERROR) {
    device->handle = nullptr;
    return result;
  }
  // Every buffer is queued once with silence. The threads only refill buffers that come back done,
  // so one never queued would look like a stalled device.
  for (uint32_t k = 0; k < kOutputBufferCount; k++) {
    MemFill(device->samples[k], 0, kBufferBytes);
    WAVEHDR* header = &device->headers[k];
    *header = {};
    header->lpData = (LPSTR)device->samples[k];
    header->dwBufferLength = kBufferBytes;
    waveOutPrepareHeader(device->handle, header, sizeof(WAVEHDR));
    waveOutWrite(device->handle, header, sizeof(WAVEHDR));
  }
  return MMSYSERR_NOERROR;
}

void CloseDevice(WaveDevice* device) {
  // Makes a second close, or one after a failed open, do nothing.
  if (device->handle == nullptr) return;
  // The reset hands back every queued buffer. Without it, unpreparing the headers and closing the
  // device would fail while buffers are still playing.
  waveOutReset(device->handle);
  for (WAVEHDR& header : device->headers) waveOutUnprepareHeader(device->handle, &header, sizeof(WAVEHDR));
  waveOutClose(device->handle);
  device->handle = nullptr;
}

// Waits for the buffer to come back; 0 when the device kept it for 0.5 s.
int WaitForBuffer(const WAVEHDR* header) {
  uint64_t start = HostClockNow();
  while (!HeaderDone(header)) {
    // Tested only while the mark is missing, so a buffer that has come back is accepted however
    // late it is noticed.
    if (HostClockNow() - start > kStallTicks) return 0;
    HostSleep(2 * kMillisecond);
  }
  return 1;
}

void MarkOutputReportsChanged() { gDualSenseOutputChanges.fetch_add(1, std::memory_order_relaxed); }

// ---- The audio output thread ----

struct OutputState {
  bool open;
  // This and mono describe the open device and mean nothing while open is false.
  int32_t device;
  uint32_t mono;
  bool warned;  // the no-device warning, once until an open succeeds
};

void ChooseOutput(OutputState* state) {
  // Static, which keeps the list off the thread's stack; only the audio output thread comes
  // through here.
  static DeviceList list;
  ListDevices(&list);
  OutputChoice choice = ChooseOutputDevice({list.pointers,
                                            list.count,
                                            PreferredDevice(),
                                            gHostSettings.controllerSpeaker != 0,
                                            gHostSettings.controllerSpeakerEverything != 0,
                                            DualSenseOnUsb()});
  // The device is left alone while the choice stays the same, so playback is not broken every 2 s.
  // Without an open device each choice tries again.
  if (!state->open || choice.device != state->device || choice.mono != state->mono) {
    // The old device is closed before the new one opens, as both use the same handle, headers and
    // samples. If the open fails, the thread goes on silently until the next choice.
    CloseDevice(&gOutput.pc);
    state->open = false;
    MMRESULT result = OpenDevice(&gOutput.pc, choice.device);
    if (result == MMSYSERR_NOERROR) {
      state->open = true;
      state->device = choice.device;
      state->mono = choice.mono;
      state->warned = false;
      // The mapper is not a place in the list, so it must not be used to index the names.
      const char* name = choice.device == kWaveMapper ? kWaveMapperName : list.names[choice.device];
      LogMessage(kLogInfo, "audio: playing through %s (48 kHz stereo)%s", name, choice.note);
    } else if (!state->warned) {
      state->warned = true;
      LogMessage(
          kLogWarning, "audio: no sound device (waveOutOpen error %u); the game runs silently", (uint32_t)result);
    }
  }
  // 1 only while a device is really open and folded to mono. The exchange returns the former
  // value, so a change is announced once and not at every choice.
  uint32_t whole = state->open && state->mono ? 1 : 0;
  if (gWholeSoundOnController.exchange(whole, std::memory_order_relaxed) != whole) MarkOutputReportsChanged();
}

void AudioOutputThread(void*) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  OutputState state = {};
  // Starting at the limit makes the first pass choose and open a device at once.
  uint32_t buffers = 0, sinceChoice = kChoiceEvery;
  for (;;) {
    if (sinceChoice >= kChoiceEvery) {
      ChooseOutput(&state);
      sinceChoice = 0;
    }
    sinceChoice++;
    if (!state.open) {
      // Silent, but the game's sounds still advance and end in time.
      gOutput.callback(gOutput.silentBuffer, kOutputBufferFrames);
      // 200 buffers are 2 s, so one is 10 ms, and this sleep keeps the callback near the pace of a
      // real device.
      HostSleep(10 * kMillisecond);
      continue;
    }
    // Buffers are reused in the order they were queued, so this is the one due back next.
    WAVEHDR* header = &gOutput.pc.headers[buffers % kOutputBufferCount];
    if (!WaitForBuffer(header)) {
      // Lost: closed now, so that the choice at once reopens a device, the same one too.
      CloseDevice(&gOutput.pc);
      state.open = false;
      sinceChoice = kChoiceEvery;
      continue;
    }
    int16_t* samples = (int16_t*)header->lpData;
    gOutput.callback(samples, kOutputBufferFrames);
    if (state.mono) FoldToMono(samples, kOutputBufferFrames);
    // Cleared before the write. Left set, the next round would take the buffer for finished while
    // it still plays; cleared afterwards, it could wipe out a new mark.
    header->dwFlags &= ~WHDR_DONE;
    waveOutWrite(gOutput.pc.handle, header, sizeof(WAVEHDR));
    buffers++;
  }
}

// ---- The controller speaker thread ----

bool SpeakerAllowed() {
  // When everything is to play on the controller, the audio output thread handles that through its
  // own device, so this thread stays idle.
  return gHostSettings.controllerSpeaker != 0 && gHostSettings.controllerSpeakerEverything == 0 && DualSenseOnUsb();
}

// Plays the speaker stream until the device stalls, a queue fails or the speaker is no longer wanted.
void PlaySpeaker() {
  WaveDevice* device = &gOutput.speaker;
  // Starts at buffer 0 on each call because OpenDevice has just queued them in that order.
  for (uint32_t k = 0;; k = (k + 1) % kOutputBufferCount) {
    WAVEHDR* header = &device->headers[k];
    if (!WaitForBuffer(header)) return;
    // Checked at every buffer, so a changed setting or an unplugged controller ends the playback
    // within a few buffers.
    if (!SpeakerAllowed()) return;
    SpeakerRingRead(gOutput.speakerSamples, kOutputBufferFrames);
    WriteSpeechDump(gOutput.speakerSamples, kOutputBufferFrames);
    int16_t* samples = (int16_t*)header->lpData;
    // The stream is mono and the device stereo, so each sample goes to both sides: sample 3 lands
    // at 6 and 7.
    for (uint32_t i = 0; i < kOutputBufferFrames; i++) {
      samples[2 * i] = gOutput.speakerSamples[i];
      samples[2 * i + 1] = gOutput.speakerSamples[i];
    }
    header->dwFlags &= ~WHDR_DONE;
    if (waveOutWrite(device->handle, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return;
  }
}

// Loops for the life of the process: wait until the speaker is wanted, find and open its device,
// play until PlaySpeaker gives up, then start over. The two flags keep the retries from logging
// the same message each time.
void ControllerSpeakerThread(void*) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  bool notListedLogged = false, openFailedLogged = false;
  for (;;) {
    if (!SpeakerAllowed()) {
      notListedLogged = false;
      HostSleep(500 * kMillisecond);
      continue;
    }
    char name[kOutputDeviceNameChars];
    // Looked up anew on every try, since device numbers can change as devices come and go.
    int32_t index = FindDualSenseSoundDevice(name);
    if (index < 0) {
      if (!notListedLogged) {
        notListedLogged = true;
        LogMessage(
            kLogInfo,
            "controller speaker: the DualSense's sound device is not in Windows' list (yet); voices stay on the PC");
      }
      HostSleep(1000 * kMillisecond);
      continue;
    }
    notListedLogged = false;
    MMRESULT result = OpenDevice(&gOutput.speaker, index);
    if (result != MMSYSERR_NOERROR) {
      if (!openFailedLogged) {
        openFailedLogged = true;
        LogMessage(kLogWarning,
                   "controller speaker: could not open %s (error %u); voices stay on the PC",
                   name,
                   (uint32_t)result);
      }
      HostSleep(3000 * kMillisecond);
      continue;
    }
    openFailedLogged = false;
    // Switched on only once the device is open, and off again before it is closed, so the flag
    // never claims a speaker that has no open device.
    gSpeakerRouting.store(1, std::memory_order_relaxed);
    MarkOutputReportsChanged();
    LogMessage(kLogInfo, "controller speaker: character voices now play from the DualSense (%s)", name);
    PlaySpeaker();
    gSpeakerRouting.store(0, std::memory_order_relaxed);
    MarkOutputReportsChanged();
    CloseDevice(&gOutput.speaker);
    LogMessage(kLogInfo, "controller speaker: stopped; character voices play from the PC again");
    // The pause keeps a device that opens but fails at once from being reopened in a tight loop.
    HostSleep(1000 * kMillisecond);
  }
}

}  // namespace

// name must have room for kOutputDeviceNameChars characters. It is empty when the result is
// negative; otherwise the result is the device number OpenDevice takes.
int32_t FindDualSenseSoundDevice(char* name) {
  static DeviceList list;
  ListDevices(&list);
  int32_t index = FindDualSenseName(list.pointers, list.count);
  name[0] = 0;
  if (index >= 0) StrCopyBounded(name, list.names[index], kOutputDeviceNameChars);
  return index;
}

void StartAudioOutput(uint32_t rate, AudioCallback callback) {
  // Rate and callback must be in place before the threads start, and the rate before the dump
  // opens, since its header records it.
  gOutput.rate = rate;
  gOutput.callback = callback;
  if (gHostOptions.speechDump != nullptr) OpenSpeechDump(gHostOptions.speechDump);
  StartThread(AudioOutputThread, nullptr, kOutputStack);
  StartThread(ControllerSpeakerThread, nullptr, kSpeakerStack);
}
