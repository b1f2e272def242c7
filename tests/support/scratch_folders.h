// Scratch folders of the tests, each made fresh in kerbwick-tests under the temporary folder (Wine's
// in the Windows build; the path is in that system's form). A folder made while a test runs goes
// when that test passes; one made outside any test, or asked for with ScratchFolderForProgram, when
// the whole program passes. After a failure they stay, and the output names them.
#pragma once

#include <string>

std::string ScratchFolder(const std::string& name);
// For what the whole program shares, such as the log a fixture opens once.
std::string ScratchFolderForProgram(const std::string& name);

#if defined(_WIN32)
// UTF-8 and the system's UTF-16, for the helpers that talk to Windows.
std::wstring Wide(const std::string& text);
std::string Narrow(const wchar_t* text);
#endif
