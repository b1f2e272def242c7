// The Python environment in the working folder's python folder: the embeddable interpreter and its
// three libraries, downloaded over HTTPS once, each checked against its digest before it is unpacked.
// BootstrapPython (declared with the hooks) runs on its own thread for the window and on the main
// thread in the HD-textures mode.
#pragma once

// Written last: a folder without it (a bootstrap cut short by a closed window or a crash) is not an
// interpreter, and the next bootstrap makes the folder anew.
constexpr const wchar_t kPythonReadyMarker[] = L"kerbwick_ready.txt";

// python.exe and the marker beside it.
bool PythonReady();
