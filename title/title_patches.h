/* The title's runs of the game's patched sites: what each recorder (a game function the host's stubs
   continue at) saw, and the harness that runs one site with known registers and flags. Included by
   the title's C and assembly sources and by the tests that read the records. */
#ifndef KW_TITLE_PATCHES_H
#define KW_TITLE_PATCHES_H

#define KW_PATCH_RECORDER_COUNT 13
#define KW_PATCH_RECORD_SIZE 64
#define KW_PATCH_RECORD_RESULT 4 /* offset of the value a recorder returns in eax */

/* SiteRun offsets, for the harness. */
#define KW_SITE_RUN_ENTRY 0
#define KW_SITE_RUN_COUNT 4
#define KW_SITE_RUN_ARGUMENTS 8
#define KW_SITE_RUN_BEFORE 24
#define KW_SITE_RUN_AFTER 60
#define KW_SITE_RUN_ESP_AT_SITE 96
#define KW_SITE_RUN_HOST_ESP 100

#ifndef __ASSEMBLER__
#include <stdint.h>

#ifdef __cplusplus
#define KW_PATCH_LAYOUT static_assert
extern "C" {
#else
#define KW_PATCH_LAYOUT _Static_assert
#endif

/* Registers in x86 order, then the flags. */
enum { kRegEax, kRegEcx, kRegEdx, kRegEbx, kRegEsp, kRegEbp, kRegEsi, kRegEdi, kRegFlags, kRegCount };

typedef struct GameCallRecord {
  uint32_t calls;
  uint32_t result;           /* what the recorder returns in eax; set by the title */
  uint32_t entry[kRegCount]; /* at the function's first instruction; esp points at the return address */
  uint32_t returnAddress;
  uint32_t arguments[4];
} GameCallRecord;
KW_PATCH_LAYOUT(sizeof(GameCallRecord) == KW_PATCH_RECORD_SIZE, "GameCallRecord layout");
KW_PATCH_LAYOUT(__builtin_offsetof(GameCallRecord, result) == KW_PATCH_RECORD_RESULT, "GameCallRecord layout");

/* One run of a site: the arguments are pushed (the first lowest), the registers and flags loaded from
   before, and the site entered by a jump; the site's piece jumps back, and after gets what it left. */
typedef struct SiteRun {
  uint32_t entry;
  uint32_t argumentCount; /* at most 4 */
  uint32_t arguments[4];
  uint32_t before[kRegCount]; /* esp is not loaded */
  uint32_t after[kRegCount];
  uint32_t espAtSite;
  uint32_t hostEsp;
} SiteRun;
KW_PATCH_LAYOUT(__builtin_offsetof(SiteRun, arguments) == KW_SITE_RUN_ARGUMENTS, "SiteRun layout");
KW_PATCH_LAYOUT(__builtin_offsetof(SiteRun, before) == KW_SITE_RUN_BEFORE, "SiteRun layout");
KW_PATCH_LAYOUT(__builtin_offsetof(SiteRun, after) == KW_SITE_RUN_AFTER, "SiteRun layout");
KW_PATCH_LAYOUT(__builtin_offsetof(SiteRun, espAtSite) == KW_SITE_RUN_ESP_AT_SITE, "SiteRun layout");
KW_PATCH_LAYOUT(__builtin_offsetof(SiteRun, hostEsp) == KW_SITE_RUN_HOST_ESP, "SiteRun layout");

void RunPatchedSite(SiteRun* run);

/* The original instructions of the sites that move into stubs, run from the title's own code. */
void ReferenceGreyBar(void);
void ReferenceSavePage(void);
void ReferenceRoundEnd(void);
void ReferenceTrafficCall(void);
void ReferenceCarCheck(void);

/* Called by every recorder with the frame it pushed (pushal order, then flags, return address and
   arguments). */
void RecordGameCall(uint32_t index, const uint32_t* frame);

void CheckGamePatches(void);

#ifdef __cplusplus
}
#endif
#endif

#endif
