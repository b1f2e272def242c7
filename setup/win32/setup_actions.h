// RunAction: what a page's control does once activated (the codes of page_controls.h). Called on the
// window thread without the setup lock.
#pragma once

#include <stdint.h>

void RunAction(int32_t code);
