#include "setup_options.h"

#include "command_words.h"

SetupOptions gSetupOptions;

void ReadSetupOptions(const WideChar* commandLine, SetupOptions* options) {
  *options = {};
  const WideChar* cursor = commandLine;
  WideChar word[kSourceWordChars + 1];
  if (!NextCommandWord(&cursor, word, sizeof(word) / sizeof(word[0]))) return;
  while (NextCommandWord(&cursor, word, sizeof(word) / sizeof(word[0]))) {
    if (WideEquals(word, WIDE("--uninstall"))) {
      options->removeFlag = true;
    } else if (WideEquals(word, WIDE("--uninstall-from"))) {
      NextCommandWord(&cursor, options->removalFolder, kOptionFolderChars + 1);
    } else if (WideEquals(word, WIDE("--no-desktop"))) {
    } else if (WideEquals(word, WIDE("--target"))) {
      NextCommandWord(&cursor, options->installTarget, kOptionFolderChars + 1);
    } else if (WideEquals(word, WIDE("--hd-textures"))) {
      options->hdJob = true;
    } else if (WideEquals(word, WIDE("--first-run"))) {
      // The host's hand-over when the game's files are missing: the first page says the rest.
    } else if (word[0] == '-') {
      // --after-install and whatever a later version passes.
    } else {
      WideCopy(options->sourceWord, kSourceWordChars + 1, word);
    }
  }
}
