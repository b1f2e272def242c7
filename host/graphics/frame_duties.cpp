// The frame end's graphics duties. Until the software renderer draws frames, the frame is discarded
// as a dropped one is (its memory frees and uploads kept).
#include "frame_duties.h"

#include "frame_recording.h"

void PresentAndHandOver(HostResource*, uint32_t, uint32_t) { DiscardRecordedFrame(FrameBeingRecorded()); }
