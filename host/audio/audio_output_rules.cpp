// Where the sound goes: the DualSense's names, the device choice and the mono fold.
#include "audio_output.h"

#include "runtime/string_routines.h"

// constinit guarantees the value is set before any code runs, so a thread can read it without
// depending on the order of static initialisation.
constinit std::atomic<uint32_t> gWholeSoundOnController{0};

const char kWholeSoundNote[] = ", all of the game's sound on the controller";
const char kDualSenseDefaultNote[] =
    " (Windows has the DualSense as its default; music and effects stay off the controller)";
const char kWaveMapperName[] = "the default Windows sound device";

namespace {

// Tries the needle at each position of the text; an empty text gives false without a comparison.
bool ContainsNoCase(const char* text, const char* needle) {
  uint32_t length = StrLength(needle);
  for (const char* at = text; *at != 0; at++) {
    if (StrCompareNoCaseN(at, needle, length) == 0) return true;
  }
  return false;
}

bool IsWirelessControllerName(const char* name) {
  return ContainsNoCase(name, "Wireless Controller") && !ContainsNoCase(name, "Xbox");
}

}  // namespace

bool IsDualSenseName(const char* name) { return ContainsNoCase(name, "DualSense") || IsWirelessControllerName(name); }

// Two passes, so the clearer name wins wherever it stands: for "Wireless Controller" then
// "DualSense" the answer is 1, not 0.
int32_t FindDualSenseName(const char* const* names, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (ContainsNoCase(names[i], "DualSense")) return (int32_t)i;
  }
  for (uint32_t i = 0; i < count; i++) {
    if (IsWirelessControllerName(names[i])) return (int32_t)i;
  }
  return -1;
}

OutputChoice ChooseOutputDevice(const OutputChoiceInput& input) {
  // All three conditions are needed, and if no name matches, the choice goes on below as if they
  // had not held.
  if (input.speakerOn && input.everything && input.dualSenseOnUsb) {
    int32_t controller = FindDualSenseName(input.names, input.count);
    if (controller >= 0) return {controller, 1, kWholeSoundNote};
  }
  int32_t preferred = input.preferred;
  // The negative test comes first because -1 cast to unsigned would be a huge index. With two
  // devices, a preferred index of 2 also goes to the mapper.
  if (preferred < 0 || (uint32_t)preferred >= input.count) return {kWaveMapper, 0, ""};
  if (!IsDualSenseName(input.names[preferred])) return {preferred, 0, ""};
  // The controller's speaker is for the voices; the rest stays on the PC's own device.
  for (uint32_t i = 0; i < input.count; i++) {
    if (!IsDualSenseName(input.names[i])) return {(int32_t)i, 0, kDualSenseDefaultNote};
  }
  // Reached when every listed device is a DualSense.
  return {kWaveMapper, 0, ""};
}

void FoldToMono(int16_t* frames, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    // The sum is made in 32 bits, as 32767 + 32767 does not fit in 16. Samples -3 and 0 give -1.
    int16_t mean = (int16_t)(((int32_t)frames[2 * i] + frames[2 * i + 1]) / 2);
    frames[2 * i] = mean;
    frames[2 * i + 1] = mean;
  }
}
