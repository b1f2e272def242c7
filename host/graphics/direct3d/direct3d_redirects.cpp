// Binding the game's Direct3D library to the host: a jump at each row's function, or with
// --debug-frame a jump to a thunk that counts the call and jumps on.
#include "direct3d_table.h"
#include "frame_pacing.h"
#include "graphics/host_address.h"
#include "kernel/image/guest_patching.h"
#include "runtime/host_options.h"
#include "runtime/log.h"

void InstallDirect3DRedirects() {
  uint8_t* thunks = nullptr;
  if (gHostOptions.debugFrame != 0) {
    static_assert(kDirect3DRowCount * kCountingThunkBytes <= 4096, "the thunks fit one page");
    thunks = AllocateCodePage();
    if (thunks == nullptr) FatalError("out of memory for the Direct3D call counters");
  }
  for (uint32_t i = 0; i < kDirect3DRowCount; i++) {
    const RedirectRow& row = kDirect3DRows[i];
    uint32_t target = AddressOf(row.replacement);
    if (thunks != nullptr) {
      uint8_t* thunk = thunks + i * kCountingThunkBytes;
      gDirect3DCallCounters[i] = {0, row.guestAddress};
      EncodeCountingThunk(thunk, AddressOf(thunk), AddressOf(&gDirect3DCallCounters[i].count), target);
      target = AddressOf(thunk);
    }
    WriteJump(row.guestAddress, target);
  }
  if (thunks != nullptr) gDirect3DThunksInstalled.store(1, std::memory_order_release);
  InstallFrameReportSources();  // the frame end's statistics read the kernel from here on
  LogMessage(kLogInfo, "d3d: %u Direct3D entry points replaced (software renderer)", kDirect3DRowCount);
}
