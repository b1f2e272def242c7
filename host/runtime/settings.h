// The host's settings: one process-wide variable per key of Kerbwick.ini, filled once at start-up by
// LoadSettings and read directly by every subsystem; and the two calls that read or rewrite one key
// of the file later on.
#pragma once

#include <stdint.h>

#include "host_paths.h"
#include "platform.h"

enum RendererChoice : int32_t { kRendererGraphicsCard = 0, kRendererSoftware = 1 };

enum ButtonPrompts : int32_t {
  kPromptsAuto = 0,
  kPromptsXbox = 1,
  kPromptsPlayStation = 2,
  kPromptsOriginal = 3,
  kPromptsKeyboard = 4,
  kPromptsNintendo = 5,
};

// Which pad plays which player. The settings file and the controllers both use these names, so a
// value means the same thing wherever it is read.
enum ControllersMode : int32_t {
  kControllersShared = 0,    // every pad (and the keyboard) plays player 1
  kControllersSeparate = 1,  // each pad gets its own player
  kControllersAuto = 2,      // shared until the game starts Head to Head, then separate
};

enum LogosChoice : int32_t { kLogosOriginal = 0, kLogosSkippable = 1, kLogosSkip = 2, kLogosNone = 3 };
enum ControllerLayout : int32_t { kLayoutModern = 0, kLayoutClassic = 1, kLayoutSwitch = 2 };

// Sound groups that play on the controller's speaker.
enum : uint32_t { kSpeakerEffects = 1, kSpeakerMusic = 2, kSpeakerDialogue = 4, kSpeakerEverything = 7 };

enum AntialiasingChoice : int32_t { kAntialiasingOff = 0, kAntialiasingFxaa = 1, kAntialiasingSupersample = 2 };
enum ColourChoice : int32_t { kColourNormal = 0, kColourVivid = 1, kColourExtra = 2 };
enum VrMode : int32_t { kVrOff = 0, kVrScreen = 1, kVrLook = 2 };

enum : uint32_t { kSaveFolderMaxChars = kHostPathChars - 1 };

struct HostSettings {
  RendererChoice renderer;
  float renderScale;  // resolution: height / 480; 0 draws at the monitor's height
  int32_t fullscreen;
  int32_t vsync;
  int32_t showFps;
  uint32_t fpsLimit;  // 0: no pacing
  int32_t fpsLimitAuto;
  float aspect;  // -1 auto, 0 4:3, else width / height
  float volume;  // 0 .. 1
  int32_t rumble;
  int32_t adaptiveTriggers;  // 0 .. 3
  int32_t lightbar[3];       // red, green, blue, 0 .. 255
  ButtonPrompts buttonPrompts;
  ControllersMode controllers;
  int32_t hudWide;  // hud: 1 wide, 0 centred
  char saveFolder[kSaveFolderMaxChars + 1];
  LogosChoice logos;
  ControllerLayout controllerLayout;
  int32_t difficultyPrompt;
  int32_t controllerSpeaker;
  float controllerSpeakerVolume;  // 0 .. 2
  int32_t saveLocations;
  uint32_t controllerSpeakerAudio;      // kSpeaker* groups
  int32_t controllerSpeakerEverything;  // every sound goes to the controller
  int32_t mainMenuNew;                  // main_menu: 1 new, 0 original
  int32_t hdTextures;
  int32_t soundtrackHurlsby;
  int32_t lightbarTimer;
  int32_t hudStyleModern;  // hud_style: 1 modern, 0 classic
  int32_t hdMovies;
  int32_t textureFiltering;  // 1, 2, 4, 8 or 16
  AntialiasingChoice antialiasing;
  int32_t sharpening;  // 0 .. 3
  int32_t brightness;  // -2 .. 2
  ColourChoice colour;
  VrMode vr;
  float vrScreenSize;
  float vrScreenDistance;
  int32_t vrBrightness;  // 0 .. 4
  float vrSupersample;
  float vrMargin;
  float vrUiShift;
  float driverViewBack;
  float driverViewUp;
  float driverViewSide;
  float trafficWeight;
  int32_t trafficWeightWhole;  // (the weight, at least 1) * 5, rounded
  int32_t mouseLook;
  float mouseLookSpeed;
  int32_t profiles;
  float nearClip;  // 0: the game's own
  int32_t stickLook;
  int32_t driverViewAuto;    // driver_view: 1 auto, 0 fixed
  int32_t bumperViewBonnet;  // bumper_view: 1 bonnet, 0 original
  float windscreenTint;
  float drawDistance;
  int32_t vrMenusFollow;  // vr_menus: 1 follow, 0 fixed
  int32_t welcomeMessage;
  int32_t fog;
  int32_t vrGpuShare;
};

// The values before the file is read. They equal the default text's except fullscreen (a window)
// and controllers (shared): the run that creates the file keeps these.
inline constexpr HostSettings kSettingsStart = {
    .renderer = kRendererGraphicsCard,
    .renderScale = 0.0f,
    .fullscreen = 0,
    .vsync = 1,
    .showFps = 1,
    .fpsLimit = 60,
    .fpsLimitAuto = 1,
    .aspect = -1.0f,
    .volume = 1.0f,
    .rumble = 1,
    .adaptiveTriggers = 2,
    .lightbar = {255, 170, 0},
    .buttonPrompts = kPromptsAuto,
    .controllers = kControllersShared,
    .hudWide = 1,
    .saveFolder = {},
    .logos = kLogosSkippable,
    .controllerLayout = kLayoutModern,
    .difficultyPrompt = 1,
    .controllerSpeaker = 1,
    .controllerSpeakerVolume = 1.5f,
    .saveLocations = 1,
    .controllerSpeakerAudio = kSpeakerDialogue,
    .controllerSpeakerEverything = 0,
    .mainMenuNew = 1,
    .hdTextures = 1,
    .soundtrackHurlsby = 0,
    .lightbarTimer = 1,
    .hudStyleModern = 1,
    .hdMovies = 1,
    .textureFiltering = 16,
    .antialiasing = kAntialiasingOff,
    .sharpening = 0,
    .brightness = 0,
    .colour = kColourNormal,
    .vr = kVrOff,
    .vrScreenSize = 3.0f,
    .vrScreenDistance = 2.5f,
    .vrBrightness = 2,
    .vrSupersample = 1.5f,
    .vrMargin = 1.12f,
    .vrUiShift = 60.0f,
    .driverViewBack = 2.8f,
    .driverViewUp = 0.5f,
    .driverViewSide = -0.6f,
    .trafficWeight = 3.0f,
    .trafficWeightWhole = 15,
    .mouseLook = 1,
    .mouseLookSpeed = 1.0f,
    .profiles = 1,
    .nearClip = 0.1f,
    .stickLook = 1,
    .driverViewAuto = 1,
    .bumperViewBonnet = 1,
    .windscreenTint = 0.4f,
    .drawDistance = 1.5f,
    .vrMenusFollow = 1,
    .welcomeMessage = 1,
    .fog = 1,
    .vrGpuShare = 0,
};

extern HostSettings gHostSettings;

// Creates Kerbwick.ini from the default text when it is missing (and parses nothing), else brings
// it up to date and parses it into gHostSettings. Returns the failure when the file could neither
// be read nor created; the start values then stay.
FileResult LoadSettings();

// The raw value of the first line whose key is key (case included), or "" when there is none.
FileResult SettingsReadKey(const char* key, char* buffer, uint32_t size);
// Sets key's first line to "key = value", or appends that line when the key has none.
FileResult SettingsWriteKey(const char* key, const char* value);
