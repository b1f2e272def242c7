#include "file_objects.h"

// No file handle is handed out yet, so there is nothing to close.
void CloseFileObject(FileObject* object) {}
