// The kernel's file objects: the object behind a file handle.
#pragma once

struct FileObject;

// Closes the host file and frees the object; called by NtClose.
void CloseFileObject(FileObject* object);
