/*
 * Downloads one https address into a growing block on the process heap. Fetch opens the
 * connection, sizes the buffer from the response and reads piece by piece, looking at the task's
 * stop flag before each piece; HttpsGet wraps it so that a failure leaves no partial data behind.
 * After a success the caller owns the block and gives it back through FreeDownload. Progress goes
 * into the shared setup state under its lock.
 */
#include "win32/https_get.h"

#include <windows.h>
// after windows.h
#include <winhttp.h>

#include "pages/setup_state.h"
#include "python/download_rules.h"
#include "setup_strings.h"
#include "win32/setup_lock.h"
#include "win32/setup_window.h"

namespace {

constexpr uint64_t kUnknownLengthStart = 1ull << 20;
constexpr DWORD kReadPiece = 64 * 1024;

// Closes whatever was opened on every way out of Fetch, children before their parents. It has to
// start zeroed, because null marks a handle that was never opened.
struct Handles {
  HINTERNET session, connection, request;
  ~Handles() {
    if (request != nullptr) WinHttpCloseHandle(request);
    if (connection != nullptr) WinHttpCloseHandle(connection);
    if (session != nullptr) WinHttpCloseHandle(session);
  }
};

bool Grow(DownloadBuffer* buffer, uint64_t capacity) {
  // Where SIZE_T has 32 bits, a capacity of 2^32 would otherwise be cast to 0.
  if (capacity > (SIZE_T)-1) return false;
  void* grown = buffer->data == nullptr ? HeapAlloc(GetProcessHeap(), 0, (SIZE_T)capacity)
                                        : HeapReAlloc(GetProcessHeap(), 0, buffer->data, (SIZE_T)capacity);
  // A failed HeapReAlloc leaves the old block valid, so data and capacity keep describing it and
  // it can still be freed.
  if (grown == nullptr) return false;
  buffer->data = (uint8_t*)grown;
  buffer->capacity = capacity;
  return true;
}

// The response's Content-Length, when it gives one that reads as a number.
bool ContentLength(HINTERNET request, uint64_t* length) {
  // Room for 31 characters and the ending zero; a longer header makes the query fail, and the
  // length then counts as unknown.
  wchar_t text[32];
  DWORD size = sizeof(text);
  if (!WinHttpQueryHeaders(
          request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX)) {
    return false;
  }
  uint64_t value = 0;
  size_t i = 0;
  for (; text[i] >= L'0' && text[i] <= L'9'; i++) {
    // Tested before multiplying: the largest value let through, 1844674407370955160, gives at most
    // 18446744073709551609 with a last digit of 9, which still fits 64 bits.
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + (uint64_t)(text[i] - L'0');
  }
  if (i == 0 || text[i] != 0) return false;
  *length = value;
  return true;
}

// The repaint is posted after unlocking and not waited for, so the download never holds the lock
// while the window draws.
void ReportFraction(uint64_t received, uint64_t length) {
  LockSetup();
  gSetupState.task.fraction = length != 0 ? (float)((double)received / (double)length) : 1.0f;
  UnlockSetup();
  if (gSetupWindow.handle != nullptr) PostMessageW(gSetupWindow.handle, kMsgRepaint, 0, 0);
}

bool Fetch(const char* url, DownloadBuffer* buffer, bool reportProgress) {
  char host[kUrlHostChars + 1], path[kUrlPathChars + 1];
  if (!SplitHttpsUrl(url, host, path)) return false;
  wchar_t wideHost[kUrlHostChars + 1], widePath[kUrlPathChars + 1];
  Utf8ToWide(wideHost, kUrlHostChars + 1, host);
  Utf8ToWide(widePath, kUrlPathChars + 1, path);

  Handles handles = {};
  handles.session = WinHttpOpen(
      L"KerbwickSetup/1.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  // A system that does not know automatic proxy access refuses the first session; this one uses
  // the default proxy setting.
  if (handles.session == nullptr) {
    handles.session = WinHttpOpen(
        L"KerbwickSetup/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (handles.session == nullptr) return false;
  handles.connection = WinHttpConnect(handles.session, wideHost, INTERNET_DEFAULT_HTTPS_PORT, 0);
  if (handles.connection == nullptr) return false;
  handles.request = WinHttpOpenRequest(handles.connection,
                                       L"GET",
                                       widePath,
                                       nullptr,
                                       WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES,
                                       WINHTTP_FLAG_SECURE);
  if (handles.request == nullptr) return false;
  if (!WinHttpSendRequest(handles.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(handles.request, nullptr)) {
    return false;
  }
  DWORD status = 0, statusSize = sizeof(status);
  if (!WinHttpQueryHeaders(handles.request,
                           WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX,
                           &status,
                           &statusSize,
                           WINHTTP_NO_HEADER_INDEX) ||
      status != 200) {
    return false;
  }
  uint64_t length = 0;
  bool lengthGiven = ContentLength(handles.request, &length);
  if (lengthGiven && length > UINT64_MAX - 1) return false;
  // One byte more than the body, for the ending zero.
  if (!Grow(buffer, lengthGiven ? length + 1 : kUnknownLengthStart)) return false;

  for (;;) {
    // A stop takes effect between pieces: a read already under way finishes first.
    if (LoadWord(gSetupState.task.stopped) != 0) return false;
    // Keeps room for a whole piece and the ending zero, even when the length is known. A body of
    // 100 bytes starts at 101 and doubles ten times to 103424, the first size with 65537 bytes
    // free.
    while (buffer->capacity - buffer->length < kReadPiece + 1) {
      if (buffer->capacity > UINT64_MAX / 2 || !Grow(buffer, buffer->capacity * 2)) return false;
    }
    DWORD read = 0;
    if (!WinHttpReadData(handles.request, buffer->data + buffer->length, kReadPiece, &read)) return false;
    if (read == 0) break;
    buffer->length += read;
    if (reportProgress && lengthGiven) ReportFraction(buffer->length, length);
  }
  // A connection that ends early can look like a normal end of the body; the given length tells
  // them apart.
  if (lengthGiven && buffer->length != length) return false;
  // The zero is not counted in length; the loop above left room for it.
  buffer->data[buffer->length] = 0;
  return true;
}

}  // namespace

// The buffer is overwritten unread, so a block it still holds has to be freed beforehand.
bool HttpsGet(const char* url, DownloadBuffer* buffer, bool reportProgress) {
  *buffer = {};
  if (Fetch(url, buffer, reportProgress)) return true;
  FreeDownload(buffer);
  return false;
}

// Leaves the buffer empty, so a second call does nothing.
void FreeDownload(DownloadBuffer* buffer) {
  if (buffer->data != nullptr) HeapFree(GetProcessHeap(), 0, buffer->data);
  *buffer = {};
}
