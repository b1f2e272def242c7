// d3d9_reference SCENE PICTURE: draws a scene file and writes what the target held as a PAM file,
// for tests that compare another renderer's picture with Direct3D 9's. Exit 0 on success, 1 on a
// bad scene, 2 when Direct3D 9 failed (the step is printed).
#include <stdio.h>

#include "d3d9_reference.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: d3d9_reference SCENE PICTURE\n");
    return 1;
  }
  std::vector<uint8_t> bytes;
  ReferenceScene scene;
  if (!ReadFileBytes(argv[1], &bytes) || !ReadReferenceScene(bytes.data(), bytes.size(), &scene)) {
    fprintf(stderr, "d3d9_reference: %s is not a whole scene file\n", argv[1]);
    return 1;
  }
  ReferencePicture picture;
  std::string error;
  if (!DrawReferenceScene(scene, &picture, &error)) {
    fprintf(stderr, "d3d9_reference: %s\n", error.c_str());
    return 2;
  }
  if (!WriteFileBytes(argv[2], WriteReferencePicture(picture))) {
    fprintf(stderr, "d3d9_reference: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
