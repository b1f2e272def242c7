// The render thread: started by the first frame hand-over with a 1 MB stack, it finishes each
// published frame's vertex work, applies its range selector, draws it in bands (itself band 0, the
// render workers the others), shows its pictures, writes the frame dumps and then, under the global
// lock, sets the finished frame number, clears the published frame and the busy flag and wakes all
// waiters (frame_recording.h holds that shared state).
#pragma once

void RenderThread(void* argument);
// A band thread's routine; its argument points to its band number, 1 to N - 1.
void RenderWorker(void* argument);
