// The program copy's Windows side: action 12 makes the install folder and starts CopyProgramThread,
// which extracts the payload into it, writes installed_files.txt and the uninstall key; the window's
// handler of MsgProgramCopied then moves the setup's work into that folder. What the window shows of
// it reaches the window through the report, whose calls keep SetupState's task record (under the
// setup lock) and post the window its messages.
#pragma once

#include <windows.h>

#include "program_copy.h"

struct ProgramCopyReport {
  void* context;
  // The copy is under way: task kind 3 (program copy), fraction 0, plan 0, an empty title, the running
  // flag, page 2. Called by BeginProgramCopy, before the thread starts.
  void (*began)(void* context);
  // A file was written: the fraction of the payload's bytes done, and the entry's name (at most 255
  // bytes) as the step title; then MsgRepaint.
  void (*progressed)(void* context, float fraction, const char* title);
  // Every file, the list and the key are written: the running flag cleared, then MsgProgramCopied.
  void (*finished)(void* context);
  // The copy stopped or could not start: the running flag cleared, the error text (empty when the
  // payload did not open: page 4 says "Something went wrong."), page 4, then MsgRepaint.
  void (*stopped)(void* context, const char* errorText);
};

struct ProgramCopyRequest {
  const char* installFolderText;  // UTF-8, as SetupState holds it
  const char* versionText;        // SetupState's, for the uninstall entry
  const uint8_t* payload;         // the installer's own file (gInstallerPayload)
  uint64_t payloadSize;
  ProgramCopyReport report;
};

// Action 12's body (the window's StartProgramCopy fills the request from SetupState): the folder
// without its trailing separators, every level of it made; when it is a folder, began and
// CopyProgramThread started (true); else stopped with the folder's text (false). While another copy
// still runs it does nothing and returns false.
bool BeginProgramCopy(const ProgramCopyRequest& request);
DWORD WINAPI CopyProgramThread(void* unused);

// MsgProgramCopied's work, in the window: the working folder becomes the folder copied into, with the
// Python and script paths below it and the install folder text again; the result says which task the
// window starts next (the Repair, or StartInstallFromSource). sourceValidity is SetupState's.
TaskAfterCopy AdoptProgramCopy(int sourceValidity);

// Every level of the folder, then the folder (a trailing separator is allowed).
void MakeFolderLevels(const wchar_t* path);
// Created anew and written in pieces of at most 1 GiB.
bool WriteNewFile(const wchar_t* path, const uint8_t* data, uint64_t size);
