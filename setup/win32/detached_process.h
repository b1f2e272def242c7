// Starting a program that nothing waits for.
#pragma once

// Command line: the program in double quotes, then a blank and the arguments when given. No handles
// are inherited; the environment is the setup's. True when it started.
bool StartDetachedProcess(const wchar_t* program, const wchar_t* arguments, const wchar_t* currentFolder);
