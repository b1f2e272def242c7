#include "host_pictures.h"

HostPicture gPromptPictureSet[kPromptPictureCount];
uint32_t gPromptPicturesPresent;
HostPicturePair gTitlePicturesBySelector[3];
HostPicturePair gTitlePicturesBySecondSelector[4];
HostPicturePair gTitlePicturesByKind[11];
SharperPicture gSharperPictures[kSharperPictureLimit];
uint32_t gSharperPictureCount;
SharperPicture gSubstitutePictures[kSubstitutePictureLimit];
uint32_t gSubstitutePictureCount;
NamedHostPictures gNamedPictures;
HostPictureFlags gHostPictureFlags;
HostPicturePair gControlsPagePictures[kControlsPagePictureCount];
HostFont gHostFont;

int PromptLayoutLoaded(uint32_t layout) {
  if (layout >= kPromptLayouts) return 0;
  for (uint32_t i = 0; i < 24; i++) {
    if (gPromptPictureSet[layout * 24 + i].pixels != nullptr) return 1;
  }
  return 0;
}
