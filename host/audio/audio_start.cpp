// The mixer feeds the waveOut output, which exists only in the Windows build.
#include "audio_output.h"
#include "mixer.h"

void StartAudio() { StartAudioOutput(kMixRate, MixAudio); }
