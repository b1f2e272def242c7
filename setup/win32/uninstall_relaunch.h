// The uninstall relaunch: the uninstall entry starts the installed setup with --uninstall; it copies
// itself to the temporary folder and starts the copy with --uninstall-from and its folder, since only
// a copy can delete the installed program.
#pragma once

int RunUninstallRelaunch();
