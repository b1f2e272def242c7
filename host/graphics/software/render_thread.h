// The render thread: started by the first frame hand-over with a 1 MB stack, it draws each published
// frame and then, under the global lock, sets the finished frame number, clears the published frame
// and the busy flag and wakes all waiters (frame_recording.h holds that shared state).
#pragma once

void RenderThread(void* argument);
