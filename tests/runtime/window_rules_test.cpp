// The window's size, the picture's place, the cursor's place in the menus, the function keys' steps
// and the power line.
#include <gtest/gtest.h>

#include <string>

#include "runtime/window_rules.h"

TEST(WindowRules, ClientSizeIsTheLargestWholeMultipleWithinNinetyPercent) {
  struct Case {
    float aspectSetting;
    int32_t workWidth, workHeight;
    int32_t expectWidth, expectHeight;
  };
  const Case cases[] = {
      {0.0f, 1920, 1080, 1280, 960},               // 4:3, k = 2
      {kAspectWidescreen, 1920, 1080, 1706, 960},  // base 853
      {0.0f, 1920, 1040, 640, 480},                // 936 high is not enough for 960
      {kAspectWidescreen, 1920, 1040, 853, 480},
      {0.0f, 3840, 2160, 2560, 1920},  // k = 4: 1944 allows 1920
      {0.0f, 2560, 1400, 1280, 960},   // 90 % of 1400 is 1260: k = 2
      {0.0f, 800, 600, 640, 480},      // at least once, even when it does not fit
      {0.0f, 300, 200, 640, 480},
      {kAspectWidescreen, 1711, 1200, 853, 480},  // 1706 > 1539.9: the width limits
      {0.0f, 1422, 1067, 640, 480},               // 90 % of 1422 is 1279.8: 1280 does not fit
  };
  for (const Case& c : cases) {
    float aspect = WindowPictureAspect(c.aspectSetting, c.workWidth, c.workHeight);
    WindowSize size = WindowClientSize(aspect, c.workWidth, c.workHeight);
    EXPECT_EQ(size.width, c.expectWidth) << c.workWidth << "x" << c.workHeight << " aspect " << c.aspectSetting;
    EXPECT_EQ(size.height, c.expectHeight) << c.workWidth << "x" << c.workHeight << " aspect " << c.aspectSetting;
  }
  // 90 % exactly still fits: 1280 in 1422.3 (1280 / 0.9).
  EXPECT_EQ(WindowClientSize(kAspectFourByThree, 1423, 1067).width, 1280);
  EXPECT_EQ(WindowClientSize(kAspectFourByThree, 1423, 1066).width, 640);  // 959.4 < 960
  // A nonsensical ratio from the file cannot make the window wider than a display can be.
  EXPECT_LE(WindowClientSize(1.0e9f, 1920, 1080).width, 16384);
}

TEST(WindowRules, PictureAspectFromTheSettingOrTheMonitor) {
  struct Case {
    float setting;
    int32_t monitorWidth, monitorHeight;
    float expect;
  };
  const Case cases[] = {
      {0.0f, 1920, 1080, kAspectFourByThree},             // 4:3 chosen
      {kAspectWidescreen, 1024, 768, kAspectWidescreen},  // a wide setting wins over the monitor
      {2.3333333f, 1920, 1080, 2.3333333f},
      {-1.0f, 1920, 1080, 1920.0f / 1080.0f},   // auto: the monitor's own ratio
      {-1.0f, 1280, 1024, kAspectFourByThree},  // auto on a 5:4 monitor
      {-1.0f, 1024, 768, kAspectFourByThree},   // 1.3333 is not above 1.34
      {-1.0f, 0, 0, kAspectFourByThree},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(WindowPictureAspect(c.setting, c.monitorWidth, c.monitorHeight), c.expect) << c.setting;
  }
  EXPECT_EQ(WindowClientSize(WindowPictureAspect(-1.0f, 1920, 1080), 1920, 1080).width, 1706);
}

TEST(WindowRules, PictureFitsTheLargestFourByThreeRectangle) {
  struct Case {
    int32_t clientWidth, clientHeight;
    PaintLayout expect;
  };
  const Case cases[] = {
      {1920, 1080, {240, 0, 1440, 1080, 1, 0}},  // black bars of 240 pixels
      {1280, 960, {0, 0, 1280, 960, 0, 0}},
      {640, 480, {0, 0, 640, 480, 0, 0}},
      {1280, 1024, {0, 32, 1280, 960, 0, 1}},  // taller than 4:3: bars above and below
      {1706, 960, {213, 0, 1280, 960, 1, 0}},
      {641, 480, {0, 0, 641, 480, 0, 0}},  // 641 x 3 / 4 rounds down to 480: the width stays
      {642, 480, {1, 0, 640, 480, 1, 0}},  // 481.5 is too high: 640 wide, 2 pixels of bars
      {641, 479, {1, 0, 638, 479, 1, 0}},  // 638.67 rounds down
      {640, 481, {0, 0, 640, 480, 0, 0}},  // one pixel in all is not a bar
      {1, 1, {0, 0, 1, 0, 0, 0}},
      {0, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PaintLayout got = FitFourByThree(c.clientWidth, c.clientHeight);
    EXPECT_EQ(got.x, c.expect.x) << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(got.y, c.expect.y) << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(got.width, c.expect.width) << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(got.height, c.expect.height) << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(got.sideBars, c.expect.sideBars) << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(got.topBars, c.expect.topBars) << c.clientWidth << "x" << c.clientHeight;
  }
  EXPECT_TRUE(PaintSmoothed(1440, 640));   // 2.25 times
  EXPECT_FALSE(PaintSmoothed(1280, 640));  // twice: plain
  EXPECT_FALSE(PaintSmoothed(640, 640));
  EXPECT_FALSE(PaintSmoothed(100, 0));
}

TEST(WindowRules, CursorInTheMenuSpace) {
  struct Case {
    int32_t x, y, clientWidth, clientHeight;
    float aspect;
    float expectX, expectY;
    uint32_t inside;
  };
  const Case cases[] = {
      {0, 0, 1280, 960, kAspectFourByThree, 0, 0, 1},
      {640, 480, 1280, 960, kAspectFourByThree, 320, 240, 1},
      {1279, 959, 1280, 960, kAspectFourByThree, 639.5f, 479.5f, 1},
      {240, 0, 1920, 1080, kAspectFourByThree, 0, 0, 1},  // the bars lie outside
      {239, 540, 1920, 1080, kAspectFourByThree, -0.444444f, 240, 0},
      {1680, 540, 1920, 1080, kAspectFourByThree, 640, 240, 0},
      {960, 540, 1920, 1080, kAspectWidescreen, 320, 240, 1},
      // A 16:9 picture in a 4:3 client: the picture is 1280 x 720 at y 120, the menus 960 x 720 in it.
      {160, 120, 1280, 960, kAspectWidescreen, 0, 0, 1},
      {1120, 840, 1280, 960, kAspectWidescreen, 640, 480, 0},
      {640, 60, 1280, 960, kAspectWidescreen, 320, -40, 0},
      {-1, 100, 1280, 960, kAspectFourByThree, -1, -1, 0},  // no cursor seen yet
      {10, 10, 0, 960, kAspectFourByThree, -1, -1, 0},      // no client area
  };
  for (const Case& c : cases) {
    MenuPoint got = MenuSpacePoint(c.x, c.y, c.clientWidth, c.clientHeight, c.aspect);
    EXPECT_NEAR(got.x, c.expectX, 0.01f) << c.x << "," << c.y << " in " << c.clientWidth << "x" << c.clientHeight;
    EXPECT_NEAR(got.y, c.expectY, 0.01f) << c.x << "," << c.y << " in " << c.clientWidth << "x" << c.clientHeight;
    EXPECT_EQ(got.inside, c.inside) << c.x << "," << c.y << " in " << c.clientWidth << "x" << c.clientHeight;
  }
}

TEST(WindowRules, FrameRateLimitSteps) {
  struct Case {
    uint32_t refresh;
    uint32_t steps[5];  // from 60
  };
  const Case cases[] = {
      {144, {120, 144, 60, 120, 144}},
      {60, {120, 60, 120, 60, 120}},
      {120, {120, 60, 120, 60, 120}},
      {240, {120, 240, 60, 120, 240}},
      {600, {120, 480, 60, 120, 480}},  // at most 480, and 480 then goes back to 60
      {0, {120, 60, 120, 60, 120}},
  };
  for (const Case& c : cases) {
    uint32_t limit = 60;
    for (uint32_t expect : c.steps) {
      limit = NextFrameRateLimit(limit, c.refresh);
      EXPECT_EQ(limit, expect) << c.refresh << " Hz";
    }
  }
  EXPECT_EQ(NextFrameRateLimit(0, 144), 120u);  // unlimited counts as below 120
  EXPECT_EQ(NextFrameRateLimit(30, 144), 120u);
  EXPECT_EQ(NextFrameRateLimit(200, 144), 60u);  // the display is not above the limit
}

TEST(WindowRules, AspectSwitchSavesAndRestores) {
  float saved = kAspectWidescreen;
  float aspect = -1.0f;  // auto: not wide, so the saved 16:9 comes back
  EXPECT_EQ(SwitchAspect(&aspect, &saved), 1u);
  EXPECT_FLOAT_EQ(aspect, kAspectWidescreen);
  EXPECT_EQ(SwitchAspect(&aspect, &saved), 0u);
  EXPECT_FLOAT_EQ(aspect, 0.0f);
  aspect = 2.3333333f;  // a 21:9 setting is kept for the way back
  EXPECT_EQ(SwitchAspect(&aspect, &saved), 0u);
  EXPECT_EQ(SwitchAspect(&aspect, &saved), 1u);
  EXPECT_FLOAT_EQ(aspect, 2.3333333f);
}

TEST(WindowRules, TextEntryAndFunctionKeys) {
  for (uint32_t key = 0; key < 256; key++) {
    bool text = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == 8 || key == 13 || key == 32;
    EXPECT_EQ(IsTextEntryKey(key), text ? 1u : 0u) << key;
    EXPECT_EQ(TextEntryKeyRepeats(key), key == 8 ? 1u : 0u) << key;
    EXPECT_EQ(IsHostFunctionKey(key), key >= 0x71 && key <= 0x7B ? 1u : 0u) << key;  // F2 .. F12
  }
}

TEST(WindowRules, PowerLines) {
  struct Case {
    PowerReading reading;
    const char* line;
  };
  const Case cases[] = {
      {{1, 128, 255, 0}, "power: no battery information (desktop PC)"},
      {{255, 1, 80, 0}, "power: no battery information (desktop PC)"},
      {{1, 255, 255, 0}, "power: no battery information (desktop PC)"},
      {{1, 8, 97, 0}, "power: plugged in, battery 97%"},
      {{0, 1, 64, 0}, "power: on battery, battery 64%"},
      {{0, 2, 15, 1}, "power: on battery, battery 15%, battery saver on"},
      {{0, 1, 255, 0}, "power: on battery, battery 0%"},
  };
  for (const Case& c : cases) {
    char line[128];
    uint32_t length = FormatPowerLine(line, sizeof(line), c.reading);
    EXPECT_EQ(std::string(line), c.line);
    EXPECT_EQ(length, std::string(c.line).size());
  }
  // A changed percentage is no new state; plugging in, the saver and losing the information are.
  PowerReading base{0, 1, 64, 0};
  PowerReading fewer{0, 1, 40, 0};
  PowerReading plugged{1, 8, 64, 0};
  PowerReading saver{0, 1, 64, 1};
  PowerReading unknown{255, 255, 255, 0};
  EXPECT_EQ(PowerStateKey(base), PowerStateKey(fewer));
  EXPECT_NE(PowerStateKey(base), PowerStateKey(plugged));
  EXPECT_NE(PowerStateKey(base), PowerStateKey(saver));
  EXPECT_NE(PowerStateKey(base), PowerStateKey(unknown));
  EXPECT_NE(PowerStateKey(plugged), PowerStateKey(unknown));
}
