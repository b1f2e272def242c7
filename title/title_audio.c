/* The title's sound, as the game makes it: every row of the DirectSound part of the sound and input
   table called at its guest address (each call checks the convention), buffers made from the game's
   descriptions and filled from sound files in the game folder, the dialogue stop at the game's own
   call site, and buffers called again after their release. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"

/* Drives the host's sound the way game code would and judges it both by what the calls answer and
   by the words they leave in the voice record. Row is the shared path for the sound table,
   ReadSoundFile the one for files, and both go through Call. CheckAudio depends on its order:
   memory is attached to a buffer before a file is read into it, because the read is what marks the
   voice as effect or dialogue, and the dialogue stop then relies on that mark. RunSoundPlan is a
   second entry that plays timed steps from a file and reports through debug prints. */
#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

/* kMagic is the first word of a voice record, and kFailure is what a refused Lock answers.
   kSentinel is planted in output words before a call, so a call that wrote nothing can be told
   from one that wrote 0. */
enum { kFailure = 0x80004005u, kMagic = 0x564F4943u, kSentinel = 0x5E5E5E5Eu };
/* Values put into the game state word by CheckDialogueStop, since the dialogue stop acts
   differently in a race and on a menu. */
enum { kRacing = 0x20, kOnAMenu = 8 };

/* Where the host's voice record keeps what the title looks at. */
enum {
  /* Byte offsets from the buffer's address, as the address handed out for a buffer is that of the
     record itself. They must follow the host's layout, and the list is not in offset order. */
  kVoiceFlags = 8,
  kVoiceVolume = 68,
  kVoiceFrequency = 64,
  kVoiceMask = 72,
  /* The first of a run of 32-bit volumes, one for each bin, so the second lies at 76 + 4 = 80. */
  kVoiceBinVolumes = 76,
  /* Also the anchor for its neighbours: the maximum distance follows at 224 and the position's z
     comes just before at 216. */
  kVoiceMinimumDistance = 220,
  /* The checks compare just the low byte: 0 for an effect, 2 for dialogue. */
  kVoiceClass = 492,
  kVoiceFilled = 512,
};

#define ROW_BYTES(index, address, bytes) [index] = bytes,
/* Both tables expand the same row list with designated initializers, so one index fits both, and
   an index above 34 would not compile. The bytes are what the row's convention removes from the
   stack. */
static const uint32_t kRowBytes[35] = {KW_DSOUND_ROWS(ROW_BYTES)};
#define ROW_ADDRESS(index, address, bytes) [index] = address,
static const uint32_t kRowAddress[35] = {KW_DSOUND_ROWS(ROW_ADDRESS)};

/* Takes eight values whatever the row needs; count tells Call how many of them are arguments, and
   the rest are zero fillers. ecx is passed as 0. */
static uint32_t Row(uint32_t row, uint32_t count, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                    uint32_t f, uint32_t g, uint32_t h) {
  return Call("audio: a row keeps the convention", kRowAddress[row], kRowBytes[row], 0, count, a, b, c, d, e, f, g, h);
}
#define ROW0(row) Row(row, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define ROW1(row, a) Row(row, 1, a, 0, 0, 0, 0, 0, 0, 0)
#define ROW2(row, a, b) Row(row, 2, a, b, 0, 0, 0, 0, 0, 0)
#define ROW3(row, a, b, c) Row(row, 3, a, b, c, 0, 0, 0, 0, 0)
#define ROW4(row, a, b, c, d) Row(row, 4, a, b, c, d, 0, 0, 0, 0)
#define ROW5(row, a, b, c, d, e) Row(row, 5, a, b, c, d, e, 0, 0, 0)
#define ROW8(row, a, b, c, d, e, f, g, h) Row(row, 8, a, b, c, d, e, f, g, h)

/* The read is volatile because the host changes the record outside the compiler's view; a
   remembered value could hide the effect of the call just made. */
static uint32_t Field(uint32_t voice, uint32_t offset) {
  return *(const volatile uint32_t*)(uintptr_t)(voice + offset);
}

/* ---- The sound files, read as the game reads them ---- */

typedef struct AnsiString {
  /* The length leaves out the closing zero and the maximum counts it: "D:\x.pcm" gives 8 and 9. */
  uint16_t length;
  uint16_t maximumLength;
  const char* buffer;
} AnsiString;

typedef struct ObjectAttributes {
  uint32_t rootDirectory;
  const AnsiString* objectName;
  uint32_t attributes;
} ObjectAttributes;

/* Opens, reads from the start and closes. A failed open is recorded as a failed check and gives 0,
   and a file shorter than the buffer gives its own smaller size, which callers compare with the
   size they wanted. */
uint32_t ReadSoundFile(const char* name, uint8_t* buffer, uint32_t bytes) {
  uint32_t length = 0;
  while (name[length] != 0) length++;
  AnsiString text = {(uint16_t)length, (uint16_t)(length + 1), name};
  ObjectAttributes attributes = {0, &text, 0};
  /* The I/O status block: a status word, then a word of information, which after the read is the
     number of bytes transferred. */
  uint32_t handle = 0, io[2] = {0, 0};
  /* Six arguments make the 24 bytes the callee pops. 0x80000000 asks for generic read, and 7
     shares the file for reading, writing and deletion. */
  uint32_t status = Call("audio: NtOpenFile keeps the convention",
                         KernelThunkTable[kImportNtOpenFile],
                         24,
                         0,
                         6,
                         ADDRESS(&handle),
                         0x80000000u,
                         ADDRESS(&attributes),
                         ADDRESS(io),
                         7,
                         0);
  /* The path doubles as the check's name, so a failure tells which file would not open. */
  CheckEqual(name, status, 0);
  if (status != 0) return 0;
  int64_t start = 0;
  /* The three zeros after the handle mean no event and no completion routine or context. The
     offset is 64 bits wide and therefore goes by address. */
  Call("audio: NtReadFile keeps the convention",
       KernelThunkTable[kImportNtReadFile],
       32,
       0,
       8,
       handle,
       0,
       0,
       0,
       ADDRESS(io),
       ADDRESS(buffer),
       bytes,
       ADDRESS(&start));
  Call("audio: NtClose keeps the convention", KernelThunkTable[kImportNtClose], 4, 0, 1, handle);
  return io[1];
}

/* ---- The rows ---- */

typedef struct BufferDescription {
  /* Decides how much of the description counts. At 16 it ends before mixBinMask, so a mask given
     there is ignored; 17 already reaches into the mask, and 20 covers the whole structure. */
  uint32_t size;
  uint32_t flags;
  uint32_t bufferBytes;
  uint32_t format;
  uint32_t mixBinMask;
} BufferDescription;

typedef struct WaveFormat {
  uint16_t tag;
  uint16_t channels;
  uint32_t samplesPerSecond;
  uint32_t averageBytesPerSecond;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
} WaveFormat;

/* The fields depend on one another: 1 channel of 16 bits makes a 2-byte frame, and 48000 frames of
   2 bytes make 96000 bytes a second. The cursor checks in CheckPlayback count on these numbers. */
static const WaveFormat kMono16 = {1, 1, 48000, 96000, 2, 16};
/* Attached to the effect buffer before the file is read into it. It is static so that it outlives
   the voice, and Lock is expected to hand out this very address. */
static uint8_t gEffectData[KW_AUDIO_FILE_BYTES];
static uint8_t gDialogueData[KW_AUDIO_FILE_BYTES];

/* The size is a parameter rather than sizeof, so that CheckAudio can pass shorter descriptions.
   The result is 0 when the call writes no buffer. */
static uint32_t CreateBuffer(uint32_t directSound, uint32_t size, uint32_t flags, uint32_t bytes, uint32_t mask) {
  BufferDescription description = {size, flags, bytes, ADDRESS(&kMono16), mask};
  uint32_t buffer = 0;
  CheckEqual("audio: IDirectSound_CreateSoundBuffer answers 0",
             ROW4(12, directSound, ADDRESS(&description), ADDRESS(&buffer), 0),
             0);
  return buffer;
}

static void CheckAnswers(uint32_t directSound) {
  static const struct {
    const char* name;
    uint32_t row;
    uint32_t answer;
  } kConstant[] = {
      {"audio: row 2 answers 1", 2, 1},
      {"audio: row 4 answers 2", 4, 2},
      {"audio: row 6 answers 0", 6, 0},
      {"audio: row 10 answers 0", 10, 0},
      {"audio: row 11 answers 0", 11, 0},
      {"audio: row 15 answers 0", 15, 0},
      {"audio: row 18 answers 0", 18, 0},
      {"audio: row 19 answers 0", 19, 0},
      {"audio: row 20 answers 0", 20, 0},
      {"audio: row 24 answers 0", 24, 0},
      {"audio: row 28 answers 0", 28, 0},
  };
  for (uint32_t i = 0; i < sizeof(kConstant) / sizeof(kConstant[0]); i++) {
    /* The count comes from the row's own stack bytes: a row that pops 12 gets 12 / 4 = 3
       arguments, here 1, 2 and 3. The values are arbitrary, as these rows are expected to answer
       the same whatever they get. */
    CheckEqual(kConstant[i].name,
               Row(kConstant[i].row, kRowBytes[kConstant[i].row] / 4, 1, 2, 3, 4, 5, 6, 7, 8),
               kConstant[i].answer);
  }
  /* The comparison is the value checked, so this fails for that one answer and passes for any
     other. */
  CheckEqual("audio: row 1 does nothing", ROW0(1) == 0xBAD0B2F9u, 0);
  uint32_t object = 0;
  CheckEqual("audio: DSoundGetHostObject answers 0", ROW5(3, 1, 2, 3, 4, ADDRESS(&object)), 0);
  CheckEqual("audio: DSoundGetHostObject hands out another object", object != 0 && object != directSound, 1);
  CheckEqual("audio: DSoundGetHostObject without a place answers 0", ROW5(3, 1, 2, 3, 4, 0), 0);
  CheckEqual("audio: DSoundSetListenerFactor answers 0", ROW3(5, directSound, FloatBits(2.0f), 0), 0);
  CheckEqual("audio: IDirectSound_SetRolloffFactor answers 0", ROW3(7, directSound, FloatBits(0.5f), 0), 0);
  /* The front vector is (0, 0, 1) and the top vector (0, 1, 0), passed as float bits; the last
     argument is the apply flag. */
  CheckEqual("audio: IDirectSound_SetOrientation answers 0",
             ROW8(8, directSound, 0, 0, FloatBits(1.0f), 0, FloatBits(1.0f), 0, 0),
             0);
  CheckEqual("audio: IDirectSound_SetPosition answers 0", ROW5(9, directSound, FloatBits(1.0f), 0, 0, 0), 0);
}

/* Each setter is checked twice, by its answer and by the word it leaves in the record. The
   settings stay on the buffer, so CheckPlayback runs with them. */
static void CheckSetters(uint32_t buffer) {
  static const int32_t kVolumes[2] = {-100, -200};
  CheckEqual("audio: SetVolume answers 0", ROW2(14, buffer, (uint32_t)-600), 0);
  CheckEqual("audio: SetVolume stores the volume", Field(buffer, kVoiceVolume), (uint32_t)-600);
  CheckEqual("audio: SetFrequency answers 0", ROW2(29, buffer, 22050), 0);
  CheckEqual("audio: SetFrequency stores the rate", Field(buffer, kVoiceFrequency), 22050);
  /* Mask 3 names two bins, which is why the array holds two volumes. Checking the second shows
     that the array was walked past its first entry. */
  CheckEqual("audio: SetMixBinVolumes answers 0", ROW3(16, buffer, 3, ADDRESS(kVolumes)), 0);
  CheckEqual("audio: SetMixBinVolumes stores the second bin's", Field(buffer, kVoiceBinVolumes + 4), (uint32_t)-200);
  CheckEqual("audio: SetMixBins answers 0", ROW2(17, buffer, 5), 0);
  CheckEqual("audio: SetMixBins stores the mask", Field(buffer, kVoiceMask), 5);
  CheckEqual("audio: SetMinDistance answers 0", ROW3(22, buffer, FloatBits(4.0f), 0), 0);
  CheckEqual("audio: SetMinDistance stores it", Field(buffer, kVoiceMinimumDistance), FloatBits(4.0f));
  CheckEqual("audio: SetMaxDistance answers 0", ROW3(21, buffer, FloatBits(40.0f), 0), 0);
  CheckEqual("audio: SetMaxDistance stores it", Field(buffer, kVoiceMinimumDistance + 4), FloatBits(40.0f));
  CheckEqual("audio: SetPosition answers 0", ROW5(23, buffer, FloatBits(1.0f), FloatBits(2.0f), FloatBits(3.0f), 0), 0);
  CheckEqual("audio: SetPosition stores z", Field(buffer, kVoiceMinimumDistance - 4), FloatBits(3.0f));
}

/* Returns kSentinel when the row writes nothing, which no expected status equals. */
static uint32_t Status(uint32_t buffer) {
  uint32_t status = kSentinel;
  ROW2(25, buffer, ADDRESS(&status));
  return status;
}

/* Needs a buffer whose memory is attached and filled. The cursors are read straight after Play,
   since the play cursor is expected to be still at 0. */
static void CheckPlayback(uint32_t buffer) {
  CheckEqual("audio: Play answers 0", ROW4(30, buffer, 0, 0, 1), 0);
  /* 5 is the playing bit 1 with the looping bit 4; the same buffer played without looping would
     show 1. */
  CheckEqual("audio: a looping buffer's status", Status(buffer), 5);
  uint32_t play = kSentinel, write = kSentinel;
  CheckEqual("audio: GetCurrentPosition answers 0", ROW3(26, buffer, ADDRESS(&play), ADDRESS(&write)), 0);
  CheckEqual("audio: the play cursor starts at 0", play, 0);
  /* 20 ms at 48000 is 960 frames; with 64 more that is 1024 frames, or 2048 bytes, wrapped at the
     buffer's end. The format's rate counts here, not the 22050 that CheckSetters has set. */
  CheckEqual(
      "audio: the write cursor leads by 20 ms and 64 frames", write, (2 * (48000 / 50 + 64)) % KW_AUDIO_FILE_BYTES);
  /* 1001 falls inside a 2-byte frame, so the cursor read back is rounded down to 1000. The read
     after it passes no place for the write cursor. */
  CheckEqual("audio: SetCurrentPosition answers 0", ROW2(27, buffer, 1001), 0);
  ROW3(26, buffer, ADDRESS(&play), 0);
  CheckEqual("audio: the play cursor of a whole frame", play, 1000);
  uint32_t part1 = kSentinel, bytes1 = kSentinel, part2 = kSentinel, bytes2 = kSentinel;
  /* The last argument, 2, asks for the entire buffer, which is why a length of 0 still yields the
     full size. */
  CheckEqual("audio: Lock answers 0",
             ROW8(33, buffer, 0, 0, ADDRESS(&part1), ADDRESS(&bytes1), ADDRESS(&part2), ADDRESS(&bytes2), 2),
             0);
  CheckEqual("audio: Lock of the whole buffer hands out the data", part1, ADDRESS(gEffectData));
  CheckEqual("audio: and its size", bytes1, KW_AUDIO_FILE_BYTES);
  CheckEqual("audio: and no second part", part2 | bytes2, 0);
  CheckEqual("audio: Unlock answers 0", ROW5(34, buffer, part1, bytes1, 0, 0), 0);
  CheckEqual("audio: Stop answers 0", ROW1(31, buffer), 0);
  CheckEqual("audio: a stopped buffer's status", Status(buffer), 0);
}

/* Enters at the game's own call instruction instead of the row's address, because the host tells a
   dialogue stop by where it is made. Stopping through row 31 takes effect at once. */
static uint32_t StopAtTheDialogueSite(uint32_t buffer) {
  return Call("audio: the dialogue stop keeps the convention", KW_DSOUND_DIALOGUE_STOP_CALL, 0, 0, 1, buffer);
}

/* Varies one condition at a time: the sound's class, the place of the stop and the game state. A
   line plays on just when dialogue is stopped at the site during a race. Each case starts with a
   fresh Play, so the result cannot be left over from the case before. */
static void CheckDialogueStop(uint32_t effect, uint32_t dialogue) {
  volatile uint32_t* state = (volatile uint32_t*)KW_GAME_STATE_WORD;
  /* The word belongs to the game, so it is put back at the end. */
  uint32_t kept = *state;
  *state = kRacing;
  ROW4(30, dialogue, 0, 0, 0);
  StopAtTheDialogueSite(dialogue);
  CheckEqual("audio: a dialogue line stopped at its call site in a race plays on", Status(dialogue), 1);
  ROW4(30, effect, 0, 0, 0);
  StopAtTheDialogueSite(effect);
  CheckEqual("audio: an effect stopped at that site stops at once", Status(effect), 0);
  ROW4(30, dialogue, 0, 0, 0);
  ROW1(31, dialogue);
  CheckEqual("audio: a dialogue line stopped elsewhere stops at once", Status(dialogue), 0);
  *state = kOnAMenu;
  ROW4(30, dialogue, 0, 0, 0);
  StopAtTheDialogueSite(dialogue);
  CheckEqual("audio: a dialogue line stopped at its call site on a menu stops at once", Status(dialogue), 0);
  *state = kept;
}

/* Answers are combined with OR, so a single nonzero one shows in the total. The sentinel must also
   survive, which proves that the status and cursor rows wrote nothing. */
static void CheckRefused(const char* what, uint32_t buffer) {
  uint32_t status = kSentinel, part1 = kSentinel, bytes1 = kSentinel;
  uint32_t answers = ROW2(25, buffer, ADDRESS(&status));
  answers |= ROW3(26, buffer, ADDRESS(&status), ADDRESS(&status));
  answers |= ROW2(14, buffer, 0) | ROW2(27, buffer, 0) | ROW4(30, buffer, 0, 0, 1) | ROW1(31, buffer);
  answers |= ROW3(32, buffer, 0, 0) | ROW5(34, buffer, 0, 0, 0, 0) | ROW1(13, buffer);
  RecordCheck(what, answers == 0 && status == kSentinel, answers, 0);
  /* Lock stands apart because a refusal there is a failure code, not 0, and must leave both output
     words as they were. */
  uint32_t lock = ROW8(33, buffer, 0, 16, ADDRESS(&part1), ADDRESS(&bytes1), 0, 0, 0);
  RecordCheck(what, lock == kFailure && part1 == kSentinel && bytes1 == kSentinel, lock, kFailure);
}

void CheckAudio(void) {
  uint32_t directSound = 0, again = 0;
  CheckEqual("audio: DirectSoundCreate answers 0", ROW3(0, 0, ADDRESS(&directSound), 0), 0);
  /* A second create must give the same object, not a new one. */
  ROW3(0, 0, ADDRESS(&again), 0);
  CheckEqual("audio: DirectSoundCreate hands out one object", directSound != 0 && again == directSound, 1);
  CheckAnswers(directSound);

  /* The mask 7 is passed on purpose with a size that excludes it; the stored mask must come out as
     0. */
  uint32_t plain = CreateBuffer(directSound, 16, 0x10, 0, 7);
  CheckEqual("audio: a buffer is a voice", Field(plain, 0), kMagic);
  CheckEqual("audio: with the game's flags", Field(plain, kVoiceFlags), 0x10);
  CheckEqual("audio: a 16-byte description has no mix-bin mask", Field(plain, kVoiceMask), 0);
  uint32_t masked = CreateBuffer(directSound, 17, 0, 0, 7);
  CheckEqual("audio: a 17-byte description gives its mask", Field(masked, kVoiceMask), 7);

  uint32_t effect = CreateBuffer(directSound, 20, 0, 0, 0);
  uint32_t dialogue = CreateBuffer(directSound, 20, 0, 0, 0);
  /* The memory is attached before the files are read, for the read finds the voice through it.
     Read first, the data would arrive with no voice to mark. */
  CheckEqual("audio: SetBufferData answers 0", ROW3(32, effect, ADDRESS(gEffectData), KW_AUDIO_FILE_BYTES), 0);
  ROW3(32, dialogue, ADDRESS(gDialogueData), KW_AUDIO_FILE_BYTES);
  uint32_t effectBytes = ReadSoundFile("D:\\" KW_AUDIO_EFFECT_FILE, gEffectData, KW_AUDIO_FILE_BYTES);
  uint32_t dialogueBytes = ReadSoundFile("D:\\" KW_AUDIO_DIALOGUE_FILE, gDialogueData, KW_AUDIO_FILE_BYTES);
  CheckEqual("audio: the effect file is read whole", effectBytes, KW_AUDIO_FILE_BYTES);
  CheckEqual("audio: the dialogue file is read whole", dialogueBytes, KW_AUDIO_FILE_BYTES);
  CheckEqual("audio: the effect's read marks it an effect", Field(effect, kVoiceClass) & 0xFF, 0);
  CheckEqual("audio: the dialogue's read marks it dialogue", Field(dialogue, kVoiceClass) & 0xFF, 2);
  CheckEqual("audio: up to what was read", Field(dialogue, kVoiceFilled), dialogueBytes);

  CheckSetters(effect);
  CheckPlayback(effect);
  CheckDialogueStop(effect, dialogue);

  /* The one reference came from its creation, so 0 are left. The address is used again below to
     show that a stale buffer is refused. */
  CheckEqual("audio: Release answers the references left", ROW1(13, plain), 0);
  CheckRefused("audio: a released buffer does nothing and answers 0", plain);
  /* Begins with the magic word and still must be refused, so that word alone is no proof of a
     voice. */
  static const uint32_t kLookalike[4] = {kMagic, 1, 0, 0};
  CheckRefused("audio: a record that is no voice does nothing", ADDRESS(kLookalike));
  CheckRefused("audio: a null buffer does nothing", 0);
  ROW1(13, masked);
  ROW1(13, effect);
  ROW1(13, dialogue);
}

/* ---- The sound plan: voices played on a schedule, for the tests that listen from outside ---- */

typedef struct PlanStep {
  /* One step as it lies in the plan file, which is read straight into an array of these; a changed
     field changes the file format. atMs counts from the plan's start. */
  uint32_t atMs, action, slot;
  uint32_t tag, channels, rate, blockAlign, bits;
  uint32_t flags, mixBins;
  int32_t volume;
  uint32_t looping, frequency;
  uint32_t position[3]; /* f32 bits */
  /* bytes sizes the voice and its memory, while readBytes is how much of the file is read into it.
     value is used by the game state action alone. */
  uint32_t dialogue, bytes, readBytes, value;
} PlanStep;
_Static_assert(sizeof(PlanStep) == 80, "20 words a step");

/* Action 0 has no name here: it ends the plan after its own time has come. */
enum { kPlanPlay = 1, kPlanStop = 2, kPlanDialogueStop = 3, kPlanGameState = 4 };

static PlanStep gPlan[KW_AUDIO_PLAN_STEPS];
/* The voice last played in each slot, for the later stop steps. A slot that has not played holds
   0, a null buffer, which row 31 answers with 0. */
static uint32_t gPlanBuffers[KW_AUDIO_PLAN_SLOTS];

/* Interrupt time counts units of 100 ns, so 10000 of them make a millisecond. */
static uint32_t PlanNowMs(void) {
  return Call("audio: KeQueryInterruptTime keeps the convention",
              KernelThunkTable[kImportKeQueryInterruptTime],
              0,
              0,
              0) /
         10000;
}

/* A negative interval is relative to now, in units of 100 ns: 5 ms becomes -50000. */
static void PlanDelay(uint32_t milliseconds) {
  int64_t interval = -(int64_t)milliseconds * 10000;
  Call("audio: KeDelayExecutionThread keeps the convention",
       KernelThunkTable[kImportKeDelayExecutionThread],
       12,
       0,
       3,
       1,
       0,
       ADDRESS(&interval));
}

/* DbgPrint takes a variable number of arguments and leaves the stack to its caller, hence 0 bytes
   popped. Both values are always passed; a format with one conversion ignores the second. */
static void PlanPrint(const char* format, uint32_t a, uint32_t b) {
  Call("audio: DbgPrint keeps the convention", KernelThunkTable[kImportDbgPrint], 0, 0, 3, ADDRESS(format), a, b);
}

/* 0 when the voice could not be made or its file not read whole. */
static uint32_t PlanPlay(uint32_t directSound, const PlanStep* step) {
  /* The slot is wrapped to stay within gPlanBuffers, and the wrapped number also picks the file's
     digit below. */
  uint32_t slot = step->slot % KW_AUDIO_PLAN_SLOTS;
  WaveFormat format = {(uint16_t)step->tag,
                       (uint16_t)step->channels,
                       step->rate,
                       step->rate * step->blockAlign,
                       (uint16_t)step->blockAlign,
                       (uint16_t)step->bits};
  BufferDescription description = {20, step->flags, step->bytes, ADDRESS(&format), step->mixBins};
  uint32_t buffer = 0;
  ROW4(12, directSound, ADDRESS(&description), ADDRESS(&buffer), 0);
  uint32_t data =
      Call("audio: ExAllocatePool keeps the convention", KernelThunkTable[kImportExAllocatePool], 4, 0, 1, step->bytes);
  /* Leaves before the slot is written, so a failed step keeps the slot's earlier voice. */
  if (buffer == 0 || data == 0) return 0;
  gPlanBuffers[slot] = buffer;
  ROW3(32, buffer, data, step->bytes);
  /* The read marks the voice's sound class by its folder, as the game's reads do. */
  char name[64] = "D:\\";
  const char* file = step->dialogue ? KW_AUDIO_PLAN_DIALOGUE : KW_AUDIO_PLAN_EFFECT;
  uint32_t length = 3;
  /* Stops at 63 characters to leave room for the closing zero. */
  for (uint32_t i = 0; file[i] != 0 && length < sizeof(name) - 1; i++) name[length++] = file[i];
  name[length] = 0;
  /* ".pcm" takes the last four places, so the digit is the fifth from the end: "D:\snd0.pcm" has
     11 characters and its digit at index 6. A single character fits slots 0 to 9. */
  name[length - 5] = (char)('0' + slot); /* the digit before ".pcm" */
  uint32_t read = ReadSoundFile(name, (uint8_t*)(uintptr_t)data, step->readBytes);
  /* The settings come before Play, so the voice is heard with them from its first frame. */
  ROW2(14, buffer, (uint32_t)step->volume);
  /* 0 keeps the rate of the format. */
  if (step->frequency != 0) ROW2(29, buffer, step->frequency);
  /* Flag 0x10 is DirectSound's 3D control; a voice without it gets no position. */
  if (step->flags & 0x10) ROW5(23, buffer, step->position[0], step->position[1], step->position[2], 0);
  ROW4(30, buffer, 0, 0, step->looping ? 1 : 0);
  return read == step->readBytes;
}

/* Works through the steps in file order on the calling thread, so their times should not decrease:
   a step whose time has passed runs at once. A step that fails to play is printed and the plan
   goes on. */
void RunSoundPlan(void) {
  uint32_t bytes = ReadSoundFile("D:\\" KW_AUDIO_PLAN_FILE, (uint8_t*)gPlan, sizeof(gPlan));
  /* The division drops an incomplete last step. A file that cannot be opened gives no steps, and
     just the closing line is printed. */
  uint32_t steps = bytes / sizeof(PlanStep);
  uint32_t directSound = 0;
  ROW3(0, 0, ADDRESS(&directSound), 0);
  /* Taken after the file is read and the object made, so that preparation does not use up the
     first step's time. */
  uint32_t start = PlanNowMs();
  volatile uint32_t* state = (volatile uint32_t*)KW_GAME_STATE_WORD;
  for (uint32_t i = 0; i < steps; i++) {
    const PlanStep* step = &gPlan[i];
    /* Short waits: the guest clock counts a longer gap between two readings as a stall. */
    while (PlanNowMs() - start < step->atMs) PlanDelay(5);
    /* Fetched before the action, so a stop reaches the voice an earlier step left in the slot; a
       play step puts its new voice there itself. */
    uint32_t buffer = gPlanBuffers[step->slot % KW_AUDIO_PLAN_SLOTS];
    if (step->action == kPlanPlay && !PlanPlay(directSound, step)) PlanPrint("sound plan: step %u failed\n", i, 0);
    if (step->action == kPlanStop) ROW1(31, buffer);
    if (step->action == kPlanDialogueStop) StopAtTheDialogueSite(buffer);
    if (step->action == kPlanGameState) *state = step->value;
    /* Prints the time measured after the action, not the planned one, so a listener can line up
       what it hears. */
    PlanPrint("sound plan: step %u at %u ms\n", i, PlanNowMs() - start);
    /* Tested after the wait and the print, so an ending step can hold the plan open while the last
       sounds are still playing. */
    if (step->action == 0) break;
  }
  PlanPrint("sound plan: done\n", 0, 0);
}
