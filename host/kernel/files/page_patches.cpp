#include "page_patches.h"

// No page is patched yet: the menus' patches fill this table.
const PagePatch kPagePatchRows[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
