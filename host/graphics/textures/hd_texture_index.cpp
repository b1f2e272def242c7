#include "hd_texture_index.h"

HdTextureIndex gHdTextureIndex;
char gHdFolder[kHostPathBufferChars];
char gHdPackNames[kHdPackLimit][kHdPackNameSize];
uint32_t gHdPackCount;
