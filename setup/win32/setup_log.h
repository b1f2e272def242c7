// KerbwickSetup.log in the working folder: the setup appends whole lines to it (its mode, the first
// page, each failure text). The temporary copy that removes the game writes none.
#pragma once

void OpenSetupLog(const wchar_t* folder);
void SetupLog(const char* text, const char* more = "");
