#include "hd_texture_index.h"

HdTextureIndex gHdTextureIndex;
char gHdFolder[kHdFolderPathSize];
char gHdPackNames[kHdPackLimit][kHdPackNameSize];
uint32_t gHdPackCount;
