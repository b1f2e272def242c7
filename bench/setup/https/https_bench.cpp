// The setup's HTTPS client under Wine on a 100 MB body from the loopback server (https_bench.sh starts
// it): HttpsGet with the body's length given and without it (the buffer doubling from 1 MiB), beside
// its peer, the same GET through WinHTTP read straight into a buffer made once, in alternating rounds
// of the same run; best and median seconds and MB/s of each.
// Usage: https_bench.exe HOST_URL_PREFIX BYTES [ROUNDS]   (e.g. https://localhost 104857600 5)
#include <stdio.h>
#include <windows.h>
// after windows.h
#include <winhttp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/https_get.h"
#include "win32/setup_lock.h"

namespace {

double Now() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return (double)counter.QuadPart / (double)frequency.QuadPart;
}

// The peer: one request, the body read in 64 KiB pieces into a buffer of its final size.
bool PlainGet(const wchar_t* path, std::vector<uint8_t>* body, uint64_t* got) {
  HINTERNET session = WinHttpOpen(
      L"KerbwickSetup/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  HINTERNET connection = session ? WinHttpConnect(session, L"localhost", INTERNET_DEFAULT_HTTPS_PORT, 0) : nullptr;
  HINTERNET request = connection ? WinHttpOpenRequest(connection,
                                                      L"GET",
                                                      path,
                                                      nullptr,
                                                      WINHTTP_NO_REFERER,
                                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                      WINHTTP_FLAG_SECURE)
                                 : nullptr;
  bool ok = request &&
            WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            WinHttpReceiveResponse(request, nullptr);
  *got = 0;
  while (ok) {
    DWORD read = 0;
    DWORD room = (DWORD)std::min<uint64_t>(65536, body->size() - *got);
    if (room == 0 || !WinHttpReadData(request, body->data() + *got, room, &read)) ok = room == 0;
    if (read == 0) break;
    *got += read;
  }
  if (request) WinHttpCloseHandle(request);
  if (connection) WinHttpCloseHandle(connection);
  if (session) WinHttpCloseHandle(session);
  return ok;
}

struct Figures {
  const char* name;
  std::vector<double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s URL_PREFIX BYTES [ROUNDS]\n", argv[0]);
    return 2;
  }
  InitSetupLock();
  std::string prefix = argv[1];
  uint64_t bytes = strtoull(argv[2], nullptr, 10);
  int rounds = argc > 3 ? atoi(argv[3]) : 5;
  std::vector<uint8_t> body(bytes + 1);
  Figures figures[] = {{"HttpsGet, length given", {}}, {"HttpsGet, no length", {}}, {"plain WinHTTP", {}}};
  for (int round = 0; round < rounds; round++) {
    for (int i = 0; i < 3; i++) {
      int which = (round + i) % 3;  // alternating order
      double start = Now();
      uint64_t got = 0;
      bool ok;
      if (which < 2) {
        DownloadBuffer buffer;
        std::string url = prefix + (which == 0 ? "/big.bin" : "/nolength/big.bin");
        ok = HttpsGet(url.c_str(), &buffer, false);
        got = buffer.length;
        FreeDownload(&buffer);
      } else {
        ok = PlainGet(L"/big.bin", &body, &got);
      }
      double seconds = Now() - start;
      if (!ok || got != bytes) {
        fprintf(stderr,
                "%s failed: %llu of %llu bytes\n",
                figures[which].name,
                (unsigned long long)got,
                (unsigned long long)bytes);
        return 1;
      }
      figures[which].seconds.push_back(seconds);
    }
  }
  double peerMedian = 0;
  for (int pass = 0; pass < 2; pass++) {
    for (Figures& f : figures) {
      std::vector<double> sorted = f.seconds;
      std::sort(sorted.begin(), sorted.end());
      double median = sorted[sorted.size() / 2];
      if (pass == 0) {
        if (&f == &figures[2]) peerMedian = median;
        continue;
      }
      printf("%-24s best %.3f s  median %.3f s  %.0f MB/s  (median / plain WinHTTP %.2f)\n",
             f.name,
             sorted[0],
             median,
             (double)bytes / 1e6 / median,
             median / peerMedian);
    }
  }
  return 0;
}
