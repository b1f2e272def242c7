/* The block at KW_TITLE_BLOCK through which the test title reports: its state and each check it made.
   Read by the tests from outside the host's process while the host runs or shows its fatal box. */
#ifndef KW_TITLE_BLOCK_H
#define KW_TITLE_BLOCK_H

#include <stdint.h>

#define KW_TITLE_BLOCK_MAGIC 0x4B575442u /* "BTWK" in memory */
#define KW_TITLE_MAX_CHECKS 400

/* What the title does after its checks; chosen when the XBE is made (the word gTitleScenario). */
enum {
  KW_SCENARIO_CHECKS = 0,         /* the checks, then the entry point returns */
  KW_SCENARIO_MISSING_IMPORT = 1, /* the checks, then a call of the import no kernel export answers */
  KW_SCENARIO_D3D_TRAP = 2,       /* the checks, then a call of a trapped Direct3D function */
  KW_SCENARIO_OUT_OF_HANDLES = 3, /* the checks, then events made until the host's handle table is full */
};

enum {
  KW_TITLE_NOT_STARTED = 0,
  KW_TITLE_RUNNING = 1,
  KW_TITLE_CHECKED = 2,   /* every check made; the entry point returns next */
  KW_TITLE_LAST_CALL = 3, /* every check made; now making the call that should stop the run */
};

typedef struct TitleCheck {
  uint32_t name; /* guest address of its NUL-terminated text */
  uint32_t passed;
  uint32_t got;
  uint32_t expected;
} TitleCheck;

typedef struct TitleBlock {
  uint32_t magic;
  uint32_t state;
  uint32_t scenario;
  uint32_t checkCount;
  uint32_t failedCount;
  uint32_t controlBlock; /* the calling thread's control block, as its fs: reads show it */
  uint32_t methods[5];   /* thiscall methods with 0, 1, 2, 3 and 6 arguments, for the host's guest calls */
  uint32_t lastCall;     /* guest address of what the last call is */
  uint32_t reserved[4];
  TitleCheck checks[KW_TITLE_MAX_CHECKS];
} TitleBlock;

/* What the methods write into the object they are called on. */
typedef struct TitleMethodRecord {
  uint32_t self;
  uint32_t argumentCount;
  uint32_t arguments[6];
  uint32_t calls;
} TitleMethodRecord;

#endif
