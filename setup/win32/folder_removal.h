// The setup's two folder deletions (RemoveFolderTree is declared with the other entry points in
// setup_hooks.h). Neither enters a junction or a symbolic link: a link is removed as a link, and what
// it points to stays. A path that would not fit its buffer is passed over, never cut into another name.
#pragma once

#include <windows.h>

// Removes the empty folders below the folder (links left alone), deepest first; the folder stays.
void RemoveEmptyFolders(const wchar_t* path);
