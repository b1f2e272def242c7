// Compiled into each program that links the Python environment, with the values header of its
// build (download_sites_values.cmake writes it from the build's settings).
#include "win32/download_sites.h"

#include "download_sites_values.h"

const DownloadSites kDownloadSites = {KERBWICK_PYTHON_HOST, KERBWICK_PACKAGE_HOST, {KERBWICK_PYTHON_SHA256}};
