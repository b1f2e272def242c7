// The start-up's reading of the host's pictures (LoadHostPictures: about 450 TGA files, the font and
// the HD texture index of four packs and loose files, made by make_picture_set.py) beside its plain
// peer in the same run: listing the same folders and reading the same files' bytes with CreateFile
// and ReadFile. The loader fills process-wide tables once, so each round is a process of its own
// (this program started again with --round), as each start of the game is; the two are measured in
// alternating order. Nothing is asserted, but a round whose tables are not what the set holds stops
// the program: a load that found less would otherwise show as a quicker one.
//   picture_load_bench FOLDER      FOLDER as Windows sees it (bench.sh gives Z:...)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/overlay/host_picture_loader.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/textures/hd_texture_index.h"
#include "menus/pages/host_page_state.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"

static const uint32_t kRounds = 9;
static const double kGoalSeconds = 0.5;

namespace {

struct FileRead {
  std::string path;
  uint32_t bytes;
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return (double)(to.QuadPart - from.QuadPart) / (double)frequency.QuadPart;
}

std::string ReadText(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, got);
  fclose(file);
  return text;
}

uint32_t Expected(const std::string& expect, const char* word) {
  size_t at = expect.find(std::string(word) + " ");
  return at == std::string::npos ? 0 : (uint32_t)strtoul(expect.c_str() + at + strlen(word) + 1, nullptr, 10);
}

// The plain peer: the three folders the loader lists, then every file it reads, its bytes whole.
void PlainReads(const std::string& pc, const std::vector<FileRead>& reads, std::vector<char>* buffer) {
  for (const char* folder : {"/prompts/hires/*", "/prompts/replace/*", "/textures/*"}) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((pc + folder).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) continue;
    while (FindNextFileA(find, &found)) {}
    FindClose(find);
  }
  for (const FileRead& read : reads) {
    HANDLE file = CreateFileA(read.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD got = 0;
    if (buffer->size() < read.bytes) buffer->resize(read.bytes);
    if (file == INVALID_HANDLE_VALUE || !ReadFile(file, buffer->data(), read.bytes, &got, nullptr) ||
        got != read.bytes) {
      printf("plain read of %s failed (%lu of %u bytes)\n", read.path.c_str(), (unsigned long)got, read.bytes);
      exit(1);
    }
    CloseHandle(file);
  }
}

// One round: both measured, in the order the round number gives; figures to round.txt.
int Round(uint32_t round, const std::string& folder) {
  GlobalLockInit();
  std::string pc = folder + "/Game data/PC";
  std::string expect = ReadText(folder + "/expect.txt");
  std::vector<FileRead> reads;
  std::string list = ReadText(folder + "/files.txt");
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(at, end - at);
    size_t space = line.rfind(' ');
    if (space != std::string::npos)
      reads.push_back({pc + "/" + line.substr(0, space), (uint32_t)atoi(&line[space + 1])});
    at = end + 1;
  }
  if (reads.empty() || expect.empty()) {
    printf("no picture set in %s (make_picture_set.py makes it)\n", folder.c_str());
    return 1;
  }
  OpenLog((folder + "/round.log").c_str());
  gHostSettings.hdTextures = 1;
  std::vector<char> buffer;
  double loader = 0, plain = 0;
  for (uint32_t step = 0; step < 2; step++) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    bool loaderNow = (step == 0) == (round % 2 == 0);
    if (loaderNow) {
      LoadHostPictures(pc.c_str());
    } else {
      PlainReads(pc, reads, &buffer);
    }
    QueryPerformanceCounter(&end);
    (loaderNow ? loader : plain) = Seconds(start, end);
  }
  const HostPageState& pages = gHostPageState;
  uint32_t prompts = 0;
  for (const HostPicture& picture : gPromptPictureSet) prompts += picture.pixels != nullptr;
  if (prompts != Expected(expect, "prompts") || gSharperPictureCount != Expected(expect, "sharper") ||
      gSubstitutePictureCount != Expected(expect, "substitutes") || gHdTextureIndex.count != Expected(expect, "hd") ||
      pages.hostFontReady.load() != Expected(expect, "font") || pages.hostPagesReady.load() != 1 ||
      pages.controlsPicturesReady.load() != 1 || pages.saveLocationSignsReady.load() != 1) {
    printf("round %u loaded %u prompts, %u sharper, %u substitutes, %u HD entries, font %u: not the set (%s)\n",
           round,
           prompts,
           gSharperPictureCount,
           gSubstitutePictureCount,
           gHdTextureIndex.count,
           pages.hostFontReady.load(),
           (folder + "/round.log").c_str());
    return 1;
  }
  FILE* out = fopen((folder + "/round.txt").c_str(), "wb");
  if (out == nullptr) return 1;
  fprintf(out, "%.9f %.9f %u\n", loader, plain, Expected(expect, "files"));
  fclose(out);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int count, char** words) {
  if (count == 4 && strcmp(words[1], "--round") == 0) return Round((uint32_t)atoi(words[2]), words[3]);
  if (count != 2) {
    printf("usage: picture_load_bench FOLDER (made by bench/graphics/overlay/make_picture_set.py)\n");
    return 1;
  }
  std::string folder = words[1];
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof(self));
  std::vector<double> loader, plain;
  uint32_t files = 0;
  for (uint32_t round = 0; round < kRounds; round++) {
    std::string result = folder + "/round.txt";
    DeleteFileA(result.c_str());
    DeleteFileA((folder + "/round.log").c_str());
    std::string command = "\"" + std::string(self) + "\" --round " + std::to_string(round) + " \"" + folder + "\"";
    // The round's own output (the log's lines, and what went wrong) goes to round.out.
    std::string outPath = folder + "/round.out";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE output = CreateFileA(
        outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    if (output == INVALID_HANDLE_VALUE ||
        !CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
      printf("could not start round %u\n", round);
      return 1;
    }
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(output);
    double a = 0, b = 0;
    std::string text = ReadText(result);
    if (code != 0 || sscanf(text.c_str(), "%lf %lf %u", &a, &b, &files) != 3) {
      printf("round %u failed (exit code %lu):\n%s", round, (unsigned long)code, ReadText(outPath).c_str());
      return 1;
    }
    loader.push_back(a);
    plain.push_back(b);
  }
  printf("start-up pictures: %u files, %u rounds each a process of its own, alternating (seconds)\n", files, kRounds);
  printf("  %-44s %9s %9s %9s\n", "", "best", "median", "/peer");
  double peer = Median(plain);
  printf("  %-44s %9.4f %9.4f %9.2f\n",
         "LoadHostPictures",
         *std::min_element(loader.begin(), loader.end()),
         Median(loader),
         Median(loader) / peer);
  printf("  %-44s %9.4f %9.4f %9.2f\n",
         "peer: the same files' bytes, plain ReadFile",
         *std::min_element(plain.begin(), plain.end()),
         peer,
         1.0);
  printf("  goal: the set under %.1f s: %s (median %.3f s)\n",
         kGoalSeconds,
         Median(loader) < kGoalSeconds ? "met" : "NOT met",
         Median(loader));
  return 0;
}
