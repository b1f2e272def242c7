// Start-up's one reading of the host's pictures from "<PC data folder>/prompts": the button prompts,
// the title, sign and page pictures, the sharper and substitute copies of game textures, the
// Controls page, the host font, and in between the HD texture index. Each table's completeness goes
// to its flag and to the page state's readiness words; a missing picture leaves its entry empty.
#pragma once

void LoadHostPictures(const char* dataFolder);
