// The text a new Kerbwick.ini starts with, and where in it each group of newer settings begins.
#include "settings_text.h"

// One note (one to four lines) before each key line; blank lines only before the Controllers
// heading, the picture group and the vr group. The upgrade steps search for some of these lines
// and write others: keep those word for word.
extern constexpr char kDefaultSettingsText[] =
    "; Kerbwick PC host settings. Lines starting with ; are comments.\r\n"
    "\r\n"
    "; renderer: auto = the graphics card (Direct3D 9), falling back to the software renderer when the\r\n"
    "; card cannot be used; software = always draw with the processor.\r\n"
    "renderer = auto\r\n"
    "; resolution: the height the game is drawn at, e.g. 720, 1080, 1440, 2160 (4K), 4320 (8K; graphics card only).\r\n"
    "; auto = the height of your monitor; anything below 240 counts as auto.\r\n"
    "resolution = auto\r\n"
    "; fullscreen: 1 = fullscreen, 0 = a window. Alt+Enter or F11 switches while playing.\r\n"
    "fullscreen = 1\r\n"
    "; vsync: 1 = wait for the display between frames (no tearing), 0 = do not wait.\r\n"
    "vsync = 1\r\n"
    "; show_fps: 1 = show the frame rate, 0 = hide it (F2 switches while playing).\r\n"
    "show_fps = 1\r\n"
    "; fps_limit: auto = the display's refresh rate (120 on a 120 Hz display, at least 60), or a number\r\n"
    "; such as 60 (the Xbox's rate), 120 or 144; below 30 counts as 60. F3 switches 60 and 120.\r\n"
    "fps_limit = auto\r\n"
    "; aspect: auto = the shape of your window or monitor; 4:3 = the Xbox picture; or a shape such as\r\n"
    "; 16:9 or 21:9 (F4 switches between widescreen and 4:3 while playing).\r\n"
    "aspect = auto\r\n"
    "; volume: the game's sound, 0 (silent) to 100.\r\n"
    "volume = 100\r\n"
    "\r\n"
    "; Controllers: Xbox pads (XInput) and PlayStation 5 DualSense pads (USB or Bluetooth) both work.\r\n"
    "; The keyboard and mouse play too: see the Controls page in the game's menus.\r\n"
    "; rumble: 1 = the pads rumble, 0 = never.\r\n"
    "rumble = 1\r\n"
    "; adaptive_triggers: the DualSense triggers' resistance, 0 (off) to 3 (strongest).\r\n"
    "adaptive_triggers = 2\r\n"
    "; dualsense_lightbar: the DualSense light bar's colour as red, green, blue (each 0 to 255).\r\n"
    "dualsense_lightbar = 255, 170, 0\r\n"
    "; button_prompts: the buttons shown on screen: auto (the pad you use), xbox, playstation,\r\n"
    "; original (the Xbox's own pictures), keyboard or nintendo.\r\n"
    "button_prompts = auto\r\n"
    "; controllers: auto = every pad plays player 1 until Head to Head, then each pad its own player;\r\n"
    "; shared = every pad (and the keyboard) is player 1; separate = each pad is its own player.\r\n"
    "controllers = auto\r\n"
    "; hud: wide = the race display stretches to the sides of a wide screen; centred = kept in the middle.\r\n"
    "hud = wide\r\n"
    "; save_folder: where saved games are kept, e.g. D:\\Saves; empty = the Save Data folder next to the\r\n"
    "; program. To move them, copy everything in Save Data (a folder for each save, and High Scores) first.\r\n"
    "save_folder = \r\n"
    "; logos: the company logos at the start: skippable (a button skips them), original (they play to\r\n"
    "; the end), skip (the first is skipped) or none.\r\n"
    "logos = skippable\r\n"
    "; controller_layout: modern (triggers drive and brake), classic (the Xbox game's own buttons) or\r\n"
    "; switch (A and B swapped).\r\n"
    "controller_layout = modern\r\n"
    "; difficulty_prompt: 1 = ask for the difficulty when a new game starts, 0 = do not ask.\r\n"
    "difficulty_prompt = 1\r\n"
    "; controller_speaker: 1 = the DualSense's own speaker plays the sounds chosen below, 0 = never.\r\n"
    "controller_speaker = 1\r\n"
    "; controller_speaker_volume: the DualSense speaker's volume, 0 to 200.\r\n"
    "controller_speaker_volume = 150\r\n"
    "; save_locations: 1 = offer cloud folders (OneDrive and others) as memory units for saves, 0 = no.\r\n"
    "save_locations = 1\r\n"
    "; controller_speaker_audio: what the DualSense speaker plays: voices, all, or a list of dialogue,\r\n"
    "; music and effects, e.g. dialogue, effects. The rest plays on the PC.\r\n"
    "controller_speaker_audio = voices\r\n"
    "; main_menu: new = the PC edition's main menu, original = the Xbox game's menu.\r\n"
    "main_menu = new\r\n"
    "; hd_textures: 1 = use HD textures where they have been made, 0 = the game's own textures.\r\n"
    "hd_textures = 1\r\n"
    "; soundtrack: kerbwick = the game's own music; hurlsby = the Hurlsby songs put in the music folder.\r\n"
    "soundtrack = kerbwick\r\n"
    "; dualsense_lightbar_timer: 1 = the light bar shows the time left in a race, 0 = one colour.\r\n"
    "dualsense_lightbar_timer = 1\r\n"
    "; hud_style: modern = the PC edition's race display; classic = the Xbox game's own.\r\n"
    "hud_style = modern\r\n"
    "; hd_movies: 1 = play the HD copies of the game's movies when they exist, 0 = the originals.\r\n"
    "hd_movies = 1\r\n"
    "\r\n"
    "; The picture (graphics card renderer; Video Settings' last rows):\r\n"
    "; texture_filtering: 1, 2, 4, 8 or 16 (sharper textures at a distance).\r\n"
    "texture_filtering = 16\r\n"
    "; antialiasing: off, fxaa (smooths edges) or supersample (draws larger, sharpest and slowest).\r\n"
    "antialiasing = off\r\n"
    "; sharpening: 0 (off) to 3; brightness: -2 to 2; colour: normal, vivid or extra\r\n"
    "sharpening = 0\r\n"
    "brightness = 0\r\n"
    "colour = normal\r\n"
    "\r\n"
    "; vr: off, screen (the game on a big screen in the headset) or look (the headset steers the view);\r\n"
    "; needs the graphics card renderer and the KerbwickVR companion. vr_screen_size is the screen's\r\n"
    "; width and vr_screen_distance its distance, both in metres.\r\n"
    "vr = off\r\n"
    "vr_screen_size = 3.0\r\n"
    "vr_screen_distance = 2.5\r\n"
    "; vr_brightness: 0 to 4; vr_supersample: 1 to 2 (how much larger the headset's picture is drawn).\r\n"
    "vr_brightness = 2\r\n"
    "vr_supersample = 1.5\r\n"
    "; vr_margin: 1 to 1.5 (room around the picture in look mode); vr_ui_shift: -200 to 200 (moves the\r\n"
    "; race display in look mode).\r\n"
    "vr_margin = 1.12\r\n"
    "vr_ui_shift = 60\r\n"
    "; driver_view_back, driver_view_up, driver_view_side: where the driver's camera sits, each -5 to 5.\r\n"
    "driver_view_back = 2.8\r\n"
    "driver_view_up = 0.5\r\n"
    "driver_view_side = -0.6\r\n"
    "; traffic_weight: how heavy the town's cars are, 0.5 to 20; 1 = the game's own (keys 1 to 9 while\r\n"
    "; racing).\r\n"
    "traffic_weight = 3\r\n"
    "; mouse_look: on = the mouse turns the camera while racing, off = it does not; mouse_look_speed:\r\n"
    "; 0.1 to 10.\r\n"
    "mouse_look = on\r\n"
    "mouse_look_speed = 1.0\r\n"
    "; profiles: on = a player profile for each player (progress, layout and cheats), off = none.\r\n"
    "profiles = on\r\n"
    "; near_clip: how close to the camera things are still drawn, 0.02 to 1; 0 = the game's own.\r\n"
    "near_clip = 0.1\r\n"
    "; stick_look: on = the right stick looks around while racing, off = it does not.\r\n"
    "stick_look = on\r\n"
    "; driver_view: auto = the inside camera follows the car's turns, fixed = it stays still.\r\n"
    "driver_view = auto\r\n"
    "; bumper_view: bonnet = the low camera sits on the bonnet, original = the game's bumper camera.\r\n"
    "bumper_view = bonnet\r\n"
    "; windscreen_tint: how dark the windscreen is from the inside camera, 0.05 to 1.\r\n"
    "windscreen_tint = 0.4\r\n"
    "; draw_distance: how far the town is drawn, 1 (the game's own) to 3.\r\n"
    "draw_distance = 1.5\r\n"
    "; vr_menus: follow = menus stay in front of the headset, fixed = they stay where they appeared.\r\n"
    "vr_menus = follow\r\n"
    "; welcome_message: 1 = show the welcome page at the start, 0 = do not.\r\n"
    "welcome_message = 1\r\n"
    "; fog: 1 = the game's fog, 0 = clear air.\r\n"
    "fog = 1\r\n"
    "; vr_gpu_share: 1 = hand the headset its pictures on the graphics card (faster on some systems), 0 = no.\r\n"
    "vr_gpu_share = 0\r\n"
    "; update_repo: where the program looks for its updates (owner/name of the release page).\r\n"
    "update_repo = Zephrane/The-Quimbles-Kerbwick-Orlavine-PC-Edition\r\n"
    "; hd_make: 1 while HD textures are being made; hd_when: menus (only while you are in the menus),\r\n"
    "; always, or closed (also after the game has closed). The HD Textures page sets both.\r\n"
    "hd_make = 0\r\n"
    "hd_when = menus\r\n";

// The array's size counts the closing NUL, which must not reach the file: a NUL byte there makes
// later reads stop at it and leave the file alone for good. LoadSettings writes exactly this many
// bytes. The text must also stay within kSettingsFileMaxBytes, or the next start would treat the
// fresh file as too long. The run that writes the text does not parse it, so a default changed
// here needs the same change in kSettingsStart, apart from the two differences noted there.
uint32_t DefaultSettingsTextLength() { return sizeof(kDefaultSettingsText) - 1; }

// The largest 32-bit value can't be a real offset into a text of this size, while 0 could be one,
// for a marker that opens the text. It also compares greater than every real offset, so a missing
// marker looks like a row in rising order and has to be tested for by name.
enum : uint32_t { kMarkerMissing = 0xFFFFFFFF };

// Where a group of settings begins: the offset of marker's first occurrence in the default text.
constexpr uint32_t DefaultTextOffset(const char* marker) {
  // Tries every position from the front, so a marker has to be exact enough not to match earlier.
  // Case counts: "; controllers:" passes over the "; Controllers:" heading. The colon counts too:
  // "; hud:" can't match the "; hud_style:" note. A marker that opens with a line break matches at
  // the blank line: "\r\n; Controllers:" starts just after the line break that ends "volume =
  // 100", so the group keeps its blank line.
  for (uint32_t i = 0; kDefaultSettingsText[i] != 0; i++) {
    // j counts the characters matched from position i. The text's closing NUL differs from any
    // marker character still to be compared, so a match that runs into the end stops there and i +
    // j never goes beyond it. For "; controller_speaker_audio:" the "; controller_speaker:" note
    // matches 20 characters and then fails on ':' against '_'; the search goes on from i + 1, not
    // from where the match broke off.
    uint32_t j = 0;
    while (marker[j] != 0 && kDefaultSettingsText[i + j] == marker[j]) j++;
    // Reaching the marker's own NUL means that all of it matched. The offset returned is that of
    // the marker's first character, so a group begins with its note and not with its key line. An
    // empty marker would match at once and give 0.
    if (marker[j] == 0) return i;
  }
  // A marker that was misspelt, or whose note has been reworded, ends up here. The table is
  // constexpr, so this happens while compiling, where EveryRowStartsInOrder can turn it into a
  // build error.
  return kMarkerMissing;
}

// A file without a row's search text is older than that row's settings; the rows follow the
// order the settings were added in, which is also their order in the default text.
constexpr SettingsUpgradeRow kSettingsUpgradeRows[kSettingsUpgradeRowCount] = {
    {"adaptive_triggers", DefaultTextOffset("\r\n; Controllers:")},  // the blank line before the heading
    {"button_prompts", DefaultTextOffset("; button_prompts:")},
    {"controllers =", DefaultTextOffset("; controllers:")},
    {"hud =", DefaultTextOffset("; hud:")},
    {"save_folder", DefaultTextOffset("; save_folder:")},
    {"logos =", DefaultTextOffset("; logos:")},
    {"controller_layout", DefaultTextOffset("; controller_layout:")},
    {"difficulty_prompt", DefaultTextOffset("; difficulty_prompt:")},
    {"controller_speaker", DefaultTextOffset("; controller_speaker:")},
    {"save_locations", DefaultTextOffset("; save_locations:")},
    {"controller_speaker_audio", DefaultTextOffset("; controller_speaker_audio:")},
    {"main_menu", DefaultTextOffset("; main_menu:")},
    {"hd_textures", DefaultTextOffset("; hd_textures:")},
    {"soundtrack =", DefaultTextOffset("; soundtrack:")},
    {"dualsense_lightbar_timer", DefaultTextOffset("; dualsense_lightbar_timer:")},
    {"hud_style", DefaultTextOffset("; hud_style:")},
    {"hd_movies", DefaultTextOffset("; hd_movies:")},
    {"texture_filtering", DefaultTextOffset("\r\n; The picture")},  // the blank line before the heading
    {"vr_screen_size", DefaultTextOffset("\r\n; vr:")},             // the blank line before the vr note
    {"vr_brightness", DefaultTextOffset("; vr_brightness:")},
    {"vr_margin", DefaultTextOffset("; vr_margin:")},
    {"driver_view_back", DefaultTextOffset("; driver_view_back,")},
    {"traffic_weight", DefaultTextOffset("; traffic_weight:")},
    {"profiles =", DefaultTextOffset("; profiles:")},
    {"near_clip", DefaultTextOffset("; near_clip:")},
    {"stick_look", DefaultTextOffset("; stick_look:")},
    {"driver_view =", DefaultTextOffset("; driver_view:")},
    {"bumper_view", DefaultTextOffset("; bumper_view:")},
    {"draw_distance", DefaultTextOffset("; draw_distance:")},
    {"vr_menus", DefaultTextOffset("; vr_menus:")},
    {"welcome_message", DefaultTextOffset("; welcome_message:")},
    {"fog =", DefaultTextOffset("; fog:")},
    {"vr_gpu_share", DefaultTextOffset("; vr_gpu_share:")},
    {"update_repo", DefaultTextOffset("; update_repo:")},
    {"hd_when", DefaultTextOffset("; hd_make:")},  // the note hd_make and hd_when share
};

// Checks the upgrade table against the default text: each marker must be found, and each row must
// begin later than the one before. With that order, the text from a row's start to the end holds
// its own group and those of all later rows. From the "fog =" row's start, for example, it holds
// fog, vr_gpu_share, update_repo, hd_make and hd_when.
constexpr bool EveryRowStartsInOrder() {
  // The loop runs over the declared count, not over the rows written out. If the count is raised
  // without adding a row, the table's last entry is zero-filled; its start of 0 is not above the
  // previous one, and the order test below fails.
  for (uint32_t i = 0; i < kSettingsUpgradeRowCount; i++) {
    // The order test alone would miss a lost marker in the last row: kMarkerMissing is greater
    // than any start before it and no row follows to expose it.
    if (kSettingsUpgradeRows[i].start == kMarkerMissing) return false;
    // The first row has no predecessor, so i > 0 keeps the index from wrapping below zero. Equal
    // starts fail as well, which catches a marker pasted into two rows. If the "controllers =" and
    // "hud =" rows changed places, the check would fail at i = 3, where the start of controllers
    // is lower than that of hud.
    if (i > 0 && kSettingsUpgradeRows[i].start <= kSettingsUpgradeRows[i - 1].start) return false;
  }
  return true;
}
// Rewording the opening of a note, or moving a group within the text, stops the build here until
// the table agrees again. A new group at the end of the text needs its row last and the count
// raised by one. The search texts are not checked: they have to be told apart by hand, as
// "driver_view =" is by its " =", which keeps a driver_view_back line from passing for it.
static_assert(EveryRowStartsInOrder());
