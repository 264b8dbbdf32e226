// The window's side of play: SDL's pointer events reach the game as one touch 0 in the game's
// screen pixels, ads screens keep presses from the game, and the windowed loop writes its
// screenshot and statistics.
#include "render/window_app.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/ads_service.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/render_data.h"
#include "render/ui_draw.h"
#include "render_fixture.h"

namespace sg::test {
namespace {

// Runs each test with the shared window attached to its own world, and feeds it SDL events in
// place of a real mouse or touch screen. Mouse and Finger put events in SDL's queue; nothing
// reaches the game until Frame pumps them.
class WindowInput : public RenderTest {
 protected:
  void SetUp() override {
    // The base creates the world, so it has to run before Attach. Flushing last empties the queue
    // of events from opening the window or from an earlier test, which would otherwise show up as
    // input in the first frame.
    RenderTest::SetUp();
    window()->Attach(**w);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // The window lives on after the test while the world goes with the fixture, so the link is cut
  // first.
  void TearDown() override { window()->Detach(); }

  Input& in() { return Input::Of(**w); }
  // SDL events as the window system would send them, then one game frame.
  void Frame() {
    // Events are pumped before the frame runs, so a press queued beforehand is seen as Began in
    // that same frame.
    window()->PumpEvents();
    w->Frames(1);
  }
  // Motion and button events use different members of SDL's event union, so the position goes into
  // the one that matches the type. SDL_PushEvent copies the event, so a local variable is enough.
  static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // Finger positions are fractions of the window from the top left, not pixels as for the mouse.
  static void Finger(Uint32 type, float x, float y, SDL_TouchID touch = 7, SDL_FingerID finger = 12345) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowInput, MousePressIsTouchZeroInScreenPixelsFromTheBottomLeft) {
  // The 90x160 window holds the picture without bars: window y 40 from the top is 120 up.
  Mouse(SDL_MOUSEBUTTONDOWN, 30, 40);
  Frame();
  ASSERT_EQ(in().touchCount(), 1);
  Touch t = in().GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_NEAR(t.position.x, 30, 1e-3f);
  EXPECT_NEAR(t.position.y, 120, 1e-3f);
  EXPECT_TRUE(in().primaryPointerDown());
  Mouse(SDL_MOUSEMOTION, 50, 40);
  Frame();
  // The delta is the move since the last frame: 50 - 30 = 20.
  EXPECT_NEAR(in().GetTouch(0).deltaPosition.x, 20, 1e-3f);
  Mouse(SDL_MOUSEBUTTONUP, 50, 40);
  Frame();
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in().primaryPointerUp());
}

TEST_F(WindowInput, SdlsCopiesOfTouchesAndOfTheMouseAreNotSeenTwice) {
  // A finger at a quarter across and a quarter down, with the mouse press SDL makes of it.
  Finger(SDL_FINGERDOWN, 0.25f, 0.25f);
  // The which value SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
  Mouse(SDL_MOUSEBUTTONDOWN, 22, 40, SDL_TOUCH_MOUSEID);
  Frame();
  ASSERT_EQ(in().touchCount(), 1);
  Touch t = in().GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  // A quarter of 90 is 22.5, while the mouse copy says 22, so this tolerance also proves that the
  // position came from the finger.
  EXPECT_NEAR(t.position.x, 0.25f * 90, 1e-3f);
  EXPECT_NEAR(t.position.y, 0.75f * 160, 1e-3f);
  Finger(SDL_FINGERUP, 0.25f, 0.25f);
  Mouse(SDL_MOUSEBUTTONUP, 22, 40, SDL_TOUCH_MOUSEID);
  Frame();
  // An ended touch is still listed in the frame of its release, as Ended; the second frame drops
  // it.
  Frame();
  EXPECT_EQ(in().touchCount(), 0);
  // A mouse press with the touch SDL makes of it: one touch again.
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  // The same in the other direction: SDL_MOUSE_TOUCHID marks a touch made from the mouse, here at
  // the same point given as fractions.
  Finger(SDL_FINGERDOWN, 10 / 90.0f, 10 / 160.0f, SDL_MOUSE_TOUCHID, 0);
  Frame();
  EXPECT_EQ(in().touchCount(), 1);
  EXPECT_TRUE(in().primaryPointerDown());
}

TEST_F(WindowInput, SecondFingerIsTouchOneAndItsSlotIsReused) {
  Finger(SDL_FINGERDOWN, 0.2f, 0.5f, 7, 1001);
  Finger(SDL_FINGERDOWN, 0.8f, 0.5f, 7, 2002);
  Frame();
  ASSERT_EQ(in().touchCount(), 2);
  // The game sees small slot numbers, not SDL's finger ids: 1001 takes slot 0 and 2002 slot 1.
  // Once 2002 has gone, 3003 gets slot 1, while the finger still held keeps 0.
  EXPECT_EQ(in().GetTouch(1).fingerId, 1);
  Finger(SDL_FINGERUP, 0.8f, 0.5f, 7, 2002);
  Frame();
  Frame();
  ASSERT_EQ(in().touchCount(), 1);
  Finger(SDL_FINGERDOWN, 0.6f, 0.5f, 7, 3003);
  Frame();
  ASSERT_EQ(in().touchCount(), 2);
  EXPECT_EQ(in().GetTouch(1).fingerId, 1);
}

TEST_F(WindowInput, PressesOnAnAdsScreenStayOffTheGame) {
  auto ads = InstallLocalAds(**w);
  ASSERT_TRUE(ads) << ads.error();
  (*ads)->ShowPrivacyPolicy();
  Draw();  // the window knows its picture once it has drawn
  Mouse(SDL_MOUSEBUTTONDOWN, 45, 80);
  Frame();
  EXPECT_EQ(in().touchCount(), 0);
  EXPECT_FALSE(in().primaryPointerHeld());
  Mouse(SDL_MOUSEBUTTONUP, 45, 80);
  Frame();
  EXPECT_FALSE(in().primaryPointerUp());
  // The close button, in window points (top-left origin).
  auto l = render::LayoutAdsOverlay(width(), height());
  // The layout counts y from the bottom and SDL from the top, so y is flipped: a button centre at
  // height 140 would be 20 from the top, sent as 20 / 160 = 0.125.
  int cx = static_cast<int>(l.closeX + l.closeSize / 2), cy = height() - static_cast<int>(l.closeY + l.closeSize / 2);
  Finger(SDL_FINGERDOWN, static_cast<float>(cx) / 90.0f, static_cast<float>(cy) / 160.0f);
  Frame();
  EXPECT_EQ((*ads)->currentScreen(), AdsScreen::None);
  EXPECT_EQ(in().touchCount(), 0);
  Finger(SDL_FINGERUP, static_cast<float>(cx) / 90.0f, static_cast<float>(cy) / 160.0f);
  Frame();
  EXPECT_EQ(in().touchCount(), 0) << "the release of a press the screen took is not the game's";
  // With the screen closed and the taken finger lifted, a press at the point refused before now
  // reaches the game.
  Mouse(SDL_MOUSEBUTTONDOWN, 45, 80);
  Frame();
  EXPECT_EQ(in().touchCount(), 1);
}

TEST_F(WindowInput, KeysAndPadsSteerAndPressLikeTheKeyboard) {
  auto key = [](Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  };
  auto button = [](Uint32 type, SDL_GameControllerButton b, SDL_JoystickID pad = 42) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    SDL_PushEvent(&e);
  };
  auto axis = [](SDL_GameControllerAxis a, Sint16 v, SDL_JoystickID pad = 42) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = v;
    SDL_PushEvent(&e);
  };
  // Each way of steering drags touch 0 the way it points.
  struct Case {
    const char* what;
    std::function<void()> press, release;
    float sign;
  } cases[] = {
      {"right arrow", [&] { key(SDL_KEYDOWN, SDLK_RIGHT); }, [&] { key(SDL_KEYUP, SDLK_RIGHT); }, 1},
      {"A", [&] { key(SDL_KEYDOWN, SDLK_a); }, [&] { key(SDL_KEYUP, SDLK_a); }, -1},
      {"d-pad right", [&] { button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); },
       [&] { button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT); }, 1},
      {"left stick left", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -32768); }, [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, -1},
      {"right stick right (the turret's)", [&] { axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767); },
       [&] { axis(SDL_CONTROLLER_AXIS_RIGHTX, 0); }, 1},
  };
  for (const Case& c : cases) {
    c.press();
    Frame();
    ASSERT_EQ(in().touchCount(), 1) << c.what;
    EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began) << c.what;
    Frame();
    EXPECT_GT(in().GetTouch(0).deltaPosition.x * c.sign, 0) << c.what;
    EXPECT_EQ(in().GetTouch(0).deltaPosition.y, 0) << c.what;
    c.release();
    Frame();
    EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended) << c.what;
    Frame();
  }
  // The pad's A is Enter and B is Escape.
  button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A);
  button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B);
  Frame();
  EXPECT_TRUE(in().GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(in().GetKeyDown(KeyCode::Escape));
  button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A);
  button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B);
  Frame();
  // A pad pulled out while it steers lets go.
  button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  Frame();
  Frame();
  EXPECT_TRUE(in().keyDragHeld());
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  gone.cdevice.which = 42;
  SDL_PushEvent(&gone);
  Frame();
  Frame();
  EXPECT_FALSE(in().keyDragHeld());
  EXPECT_FALSE(in().GetKey(KeyCode::LeftArrow));
  EXPECT_EQ(in().steerDirection(), Vector2());
}

TEST_F(WindowInput, APadPluggedInDuringPlayIsRead) {
  // The test's window is hidden, so never has the focus SDL wants before it reads pads.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks here: " << SDL_GetError();
  Frame();  // the window opens the pad as it is announced
  ASSERT_TRUE(SDL_IsGameController(index));
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickUpdate();
  Frame();
  EXPECT_TRUE(in().GetKeyDown(KeyCode::Return)) << "the hot-plugged pad's A is Enter";
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickUpdate();
  Frame();
  Frame();
  EXPECT_TRUE(in().keyDragHeld());
  EXPECT_GT(in().GetTouch(0).deltaPosition.x, 0);
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  Frame();
  Frame();
  EXPECT_FALSE(in().keyDragHeld()) << "a pad pulled out lets go";
}

TEST_F(WindowInput, DrawingSetsTheScreenToThePicture) {
  // A wrong width is set first, so the check can't pass on a value that was right already.
  Screen::Of(**w).width = 540;
  window()->Draw(**w);
  EXPECT_EQ(Screen::Of(**w).width, 90);
  EXPECT_EQ(Screen::Of(**w).height, 160);
}

TEST(RunStats, MeanPercentileAndReport) {
  render::RunStats s;
  // Without frames the results are 0 rather than a division by zero.
  EXPECT_EQ(s.MeanFrameMs(), 0);
  EXPECT_EQ(s.PercentileFrameMs(99), 0);
  for (int i = 1; i <= 100; ++i) {
    s.frameSeconds.push_back(static_cast<float>(i) / 1000.0f);
    s.drawCalls.push_back(i % 2 ? 10 : 12);
  }
  // Times go in as seconds and come out as milliseconds: 1 to 100 ms sum to 5050, a mean of 50.5.
  // Percentiles pick a recorded frame; interpolating between neighbours would give 99.01 for p99,
  // outside the tolerance. Percentile 0 is the shortest frame.
  EXPECT_NEAR(s.MeanFrameMs(), 50.5, 1e-3);
  EXPECT_NEAR(s.PercentileFrameMs(99), 99, 1e-3);
  EXPECT_NEAR(s.PercentileFrameMs(100), 100, 1e-3);
  EXPECT_NEAR(s.PercentileFrameMs(0), 1, 1e-3);
  EXPECT_NEAR(s.MeanDrawCalls(), 11, 1e-9);
  EXPECT_EQ(s.Report(), "frames 100, frame time mean 50.50 ms, p99 99.00 ms, draw calls per frame 11.0");
}

// With loads the report adds the frames whose load came within a tenth of the most: here
// frame i of 1 to 100 takes i ms and carries a load of i, so frames 90 to 100 are near the most.
TEST(RunStats, FramesNearTheMostLoadAreReportedApart) {
  render::RunStats s;
  s.loadName = "swarm rockets";
  for (int i = 1; i <= 100; ++i) {
    s.frameSeconds.push_back(static_cast<float>(i) / 1000.0f);
    s.drawCalls.push_back(10);
    s.loads.push_back(i);
  }
  render::RunStats near = s.NearMostLoad();
  ASSERT_EQ(near.frameSeconds.size(), 11u);
  EXPECT_EQ(near.loads.front(), 90);
  EXPECT_NEAR(near.MeanFrameMs(), 95, 1e-3);
  EXPECT_EQ(s.Report(),
            "frames 100, frame time mean 50.50 ms, p99 99.00 ms, draw calls per frame 10.0\n"
            "swarm rockets: most 100; 11 frames at 90 or more: frame time mean 95.00 ms, p99 100.00 ms");
  // A run that never had any load (a menu alone) has all its frames near the most, and no
  // second line.
  render::RunStats idle;
  idle.frameSeconds = {0.001f, 0.002f};
  idle.drawCalls = {3, 3};
  idle.loads = {0, 0};
  EXPECT_EQ(idle.NearMostLoad().frameSeconds.size(), 2u);
  EXPECT_EQ(idle.Report(), "frames 2, frame time mean 1.50 ms, p99 2.00 ms, draw calls per frame 3.0");
}

TEST(SoftwareGl, KnownCpuRasterisersAreRecognisedHardwareIsNot) {
  EXPECT_TRUE(render::IsSoftwareGl("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(render::IsSoftwareGl("softpipe"));
  EXPECT_TRUE(render::IsSoftwareGl("Mesa X11 swrast"));
  // A hardware driver's name can contain LLVM as well, and Mesa appears on both sides, so neither
  // word alone may decide. An empty name counts as hardware.
  EXPECT_FALSE(render::IsSoftwareGl("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"));
  EXPECT_FALSE(render::IsSoftwareGl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(render::IsSoftwareGl(""));
}

// A small hidden window with no sound that steps a fixed quarter second a frame, as fast as it can.
render::WindowOptions SmallHiddenWindow() {
  render::WindowOptions o;
  o.width = 60;
  o.height = 100;
  o.hidden = true;
  o.audio = false;
  o.vsync = false;
  o.maxFps = 0;
  o.fixedStep = 0.25f;
  return o;
}

TEST(RunWindowed, RunsTheFramesAskedThenWritesTheScreenshotAndStats) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  TestWorld w;
  InstallRenderData(*w);
  ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Camera", "components": [
      {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0.5, 0, 1]}]}]})"));
  auto shot = std::filesystem::temp_directory_path() / "sg_run_windowed.png";
  std::filesystem::remove(shot);
  render::WindowOptions o = SmallHiddenWindow();
  o.screenshot = shot.string();
  o.stats = true;
  long before = 0;
  o.frameLoad = [&] { return static_cast<int>(before); };
  o.loadName = "things";
  testing::internal::CaptureStdout();
  int code = render::RunWindowed(*w, o, [](long frames) { return frames >= 4; }, [&] { ++before; });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(before, 4);
  EXPECT_NEAR(w->time().time, 1.0, 1e-6);
  EXPECT_NE(out.find("frames 4, frame time mean"), std::string::npos) << out;
  // The load is asked after each frame: 1 to 4 here.
  EXPECT_NE(out.find("\nthings: most 4; 1 frames at 4 or more: frame time mean"), std::string::npos) << out;
  EXPECT_GT(std::filesystem::file_size(shot), 50u);
  std::filesystem::remove(shot);
  // A screenshot that cannot be written fails the run.
  o.screenshot = (std::filesystem::temp_directory_path() / "no-such-dir" / "x.png").string();
  o.stats = false;
  o.frameLoad = nullptr;
  EXPECT_EQ(render::RunWindowed(*w, o, [](long frames) { return frames >= 1; }), 1);
}

}  // namespace
}  // namespace sg::test

namespace sg::test {
namespace {

TEST(RunWindowed, TheWindowComesBackWithTheSizeAndPlaceItWasLeftWith) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  TestWorld w;
  InstallRenderData(*w);
  render::WindowOptions o = SmallHiddenWindow();
  o.rememberPlacement = true;
  Prefs& store = w->prefs();
  auto saved = [&] {
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = store.GetInt(render::kWindowPlacementKeys[i], -1);
    return render::Placement{v[0], v[1], v[2], v[3]};
  };
  auto put = [&](render::Placement p) {
    const int v[4] = {p.x, p.y, p.width, p.height};
    for (int i = 0; i < 4; ++i) store.SetInt(render::kWindowPlacementKeys[i], v[i]);
  };
  auto once = [&] { ASSERT_EQ(render::RunWindowed(*w, o, [](long frames) { return frames >= 1; }), 0); };

  once();
  EXPECT_EQ(saved().width, 60) << "the first run keeps the picture's size";
  EXPECT_EQ(saved().height, 100);

  // Made larger and moved by the player: the next run opens so, and the picture fills it.
  put({10, 20, 150, 250});
  once();
  EXPECT_EQ(saved(), (render::Placement{10, 20, 150, 250}));
  EXPECT_EQ(Screen::Of(*w).width, 150);
  EXPECT_EQ(Screen::Of(*w).height, 250);

  // A place on no display (a monitor since unplugged) gives way to a centred window.
  put({-20000, 20, 150, 250});
  once();
  EXPECT_NE(saved().x, -20000);
  EXPECT_EQ(saved().width, 150);

  // Without the option nothing is read or kept.
  put({10, 20, 150, 250});
  o.rememberPlacement = false;
  once();
  EXPECT_EQ(Screen::Of(*w).width, 60);
  EXPECT_EQ(saved(), (render::Placement{10, 20, 150, 250}));
}

}  // namespace
}  // namespace sg::test
