/*
 * Checks how raw events become the touches, mouse buttons, keys and axes that a game polls once a
 * frame. Events come from a scripted timeline in JSON or from a source driven by hand; the world
 * takes them in when it steps a frame, and the tests then read the state of that frame. Touches,
 * mouse and key drags all feed one primary pointer, so several tests check that they don't count
 * twice and which one wins. The last tests cover the messages for faulty timelines.
 */
#include "platform/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "platform/scripted_input.h"

namespace sg::test {
namespace {

using ::testing::HasSubstr;

class InputTest : public ::testing::Test {
 protected:
  // Input belongs to the world, so a test with its own world has its own pointer and keys as well.
  Input& in() { return Input::Of(*w); }
  // Parses the timeline under the name "input.json", which the error messages repeat, and hands
  // the source over to the input. The reference returned points into what the input now holds.
  ScriptedInput& Script(const char* json) {
    auto r = ScriptedInput::Parse(json, "input.json");
    EXPECT_TRUE(r) << r.error();
    return static_cast<ScriptedInput&>(in().AddSource(std::move(r).value()));
  }
  // Steps one frame and records touch 0.
  Touch Frame() {
    w.Frames(1);
    return in().GetTouch(0);
  }
  TestWorld w;
};

TEST_F(InputTest, ScriptedDragGivesBeganMovedEndedWithDeltasSummingToTheDistance) {
  ScriptedInput& s = Script(R"({"events": [
    {"t": 0.1, "drag": {"from": [270, 480], "to": [400, 420], "duration": 0.5}}]})");
  std::vector<TouchPhase> phases;
  Vector2 sum;
  // The drag ends at 0.6 s, frame 36 at 60 Hz. The limit of 60 frames keeps the loop from running
  // on if the script never finishes.
  for (int i = 0; i < 60 && !s.finished(); ++i) {
    w.Frames(1);
    // Frames before the drag starts at 0.1 s have no touch and are skipped, so the first phase
    // recorded is the press.
    if (in().touchCount() == 0) continue;
    ASSERT_EQ(in().touchCount(), 1);
    Touch t = in().GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    phases.push_back(t.phase);
    sum += t.deltaPosition;
  }
  // A touch is still listed in the frame it ends and is gone in the next.
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 0);
  // Half a second at 60 Hz is about 30 frames, so a drag that jumped to its end in a few frames
  // would fail here.
  ASSERT_GE(phases.size(), 30u);
  EXPECT_EQ(phases.front(), TouchPhase::Began);
  EXPECT_EQ(phases.back(), TouchPhase::Ended);
  for (std::size_t i = 1; i + 1 < phases.size(); ++i) EXPECT_EQ(phases[i], TouchPhase::Moved) << i;
  // The deltas add up to the whole way: 400 - 270 = 130 and 420 - 480 = -60.
  EXPECT_NEAR(sum.x, 130, 1e-3f);
  EXPECT_NEAR(sum.y, -60, 1e-3f);
}

TEST_F(InputTest, DownMoveUpTimelineFramesAndPixelDeltas) {
  Script(R"({"events": [{"t": 0.05, "down": [100, 200]}, {"t": 0.1, "move": [130, 190]},
                        {"t": 0.15, "up": [130, 190]}]})");
  // One row per frame to look at; 0.1 s is frame 6 and 0.15 s is frame 9. The frames after an
  // event show that a phase lasts one frame and the touch then rests with a zero delta.
  struct Expect {
    int frame;  // at 60 Hz: 0.05 s is frame 3
    TouchPhase phase;
    Vector2 position, delta;
  } expected[] = {
      {3, TouchPhase::Began, {100, 200}, {0, 0}},
      {4, TouchPhase::Stationary, {100, 200}, {0, 0}},
      {6, TouchPhase::Moved, {130, 190}, {30, -10}},
      {7, TouchPhase::Stationary, {130, 190}, {0, 0}},
      {9, TouchPhase::Ended, {130, 190}, {0, 0}},
  };
  int frame = 0;
  for (const Expect& e : expected) {
    // Steps up to the row's frame without ever going back, so the rows have to be in ascending
    // order.
    while (frame < e.frame) {
      w.Frames(1);
      ++frame;
    }
    Touch t = in().GetTouch(0);
    EXPECT_EQ(t.phase, e.phase) << "frame " << e.frame << ": " << TouchPhaseName(t.phase);
    EXPECT_EQ(t.position, e.position) << "frame " << e.frame;
    EXPECT_EQ(t.deltaPosition, e.delta) << "frame " << e.frame;
  }
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 0);
  EXPECT_EQ(in().GetTouch(0).fingerId, -1);  // index-checked, not a crash
  EXPECT_EQ(in().GetTouch(-3).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, TapsAndKeysAreSeenOnceEvenWhenPressAndReleaseArriveTogether) {
  auto& bot = in().Add<ManualInput>();
  // Press and release are both queued before the next frame. The input spreads them over two
  // frames, so a game that polls once a frame sees the press and then the release.
  bot.Tap({50, 60});
  bot.PressKey(KeyCode::N);
  w.Frames(1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  // A key is "down" in its first frame only, and "held" in that same frame too, so code may ask
  // either question then.
  EXPECT_TRUE(in().GetKeyDown(KeyCode::N));
  EXPECT_TRUE(in().GetKey(KeyCode::N));
  w.Frames(1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  EXPECT_FALSE(in().GetKeyDown(KeyCode::N));
  EXPECT_TRUE(in().GetKeyUp(KeyCode::N));
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 0);
  EXPECT_FALSE(in().GetKey(KeyCode::N));
  EXPECT_FALSE(in().GetKeyUp(KeyCode::N));
}

TEST_F(InputTest, MouseActsAsTouchZeroAndPrimaryPointer) {
  auto& bot = in().Add<ManualInput>();
  // A move without a button starts no touch: the touch begins at the press position (20, 30), not
  // here at (10, 10).
  bot.MouseMove({10, 10});
  bot.MouseDown({20, 30});
  w.Frames(1);
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).fingerId, 0);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in().GetTouch(0).position, Vector2(20, 30));
  EXPECT_TRUE(in().primaryPointerDown());
  bot.MouseMove({26, 30});
  w.Frames(1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in().GetTouch(0).deltaPosition, Vector2(6, 0));
  EXPECT_FALSE(in().primaryPointerDown());
  EXPECT_TRUE(in().primaryPointerHeld());
  // The mouse axis is a tenth of the pixels moved in the frame: 6 px give 0.6.
  EXPECT_FLOAT_EQ(in().GetAxis("Mouse X"), 0.6f);
  w.Frames(1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Stationary);
  bot.MouseUp({26, 30});
  w.Frames(1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in().primaryPointerUp());
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 0);
  // The right button is only a mouse button.
  bot.MouseDown({5, 5}, 1);
  w.Frames(1);
  EXPECT_TRUE(in().GetMouseButtonDown(1));
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(InputTest, TouchDrivesTheMouseWithoutDoubleEvents) {
  auto& bot = in().Add<ManualInput>();
  // A touch screen reports the finger and also a mouse made from it, as SDL does.
  bot.Down({100, 100});
  // The two reports of one press must merge into one touch and one button press.
  bot.MouseDown({100, 100});
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 1);
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  EXPECT_EQ(in().mousePosition(), Vector2(100, 100));
  bot.Move({140, 100});
  bot.MouseMove({140, 100});
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 1);
  // Counting both moves would give a delta of 80 instead of 40.
  EXPECT_EQ(in().GetTouch(0).deltaPosition, Vector2(40, 0));
  EXPECT_FALSE(in().GetMouseButtonDown(0));
  EXPECT_EQ(in().mousePosition(), Vector2(140, 100));
  // The release comes twice as well; it must show as one Ended touch and one button-up, with no
  // new press in the frame after.
  bot.Up({140, 100});
  bot.MouseUp({140, 100});
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 0);
  EXPECT_FALSE(in().GetMouseButtonUp(0));
  EXPECT_FALSE(in().GetMouseButtonDown(0));
}

TEST_F(InputTest, SecondFingerKeepsItsOwnIdAndTheFirstDrivesThePointer) {
  Script(R"({"events": [{"t": 0, "down": [10, 10]}, {"t": 0.03, "down": [300, 300], "finger": 1},
                        {"t": 0.06, "up": [10, 10]}, {"t": 0.1, "cancel": [300, 300], "finger": 1}]})");
  w.Frames(2);  // 60 Hz: finger 0 went down on frame 1, finger 1 on frame 2
  ASSERT_EQ(in().touchCount(), 2);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in().GetTouch(1).fingerId, 1);
  EXPECT_EQ(in().GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(in().mousePosition(), Vector2(10, 10));
  // Frame 4 is at 0.067 s, just past finger 0's release at 0.06 s.
  w.Frames(2);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  w.Frames(1);
  EXPECT_EQ(in().touchCount(), 1);
  // With finger 0 gone, the other finger moves up to index 0 but keeps its id 1. Code that follows
  // a finger across frames must go by fingerId, not by index.
  EXPECT_EQ(in().GetTouch(0).fingerId, 1);
  // Frame 6 is at 0.1 s, when the script cancels the touch; that is reported as Canceled and not
  // as Ended.
  w.Frames(1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, KeyNamesAndHeldKeys) {
  // Names are matched without regard to case ("n" and "N"), and some keys have a second name, such
  // as "enter" for Return.
  struct Case {
    const char* name;
    KeyCode key;
  } cases[] = {{"n", KeyCode::N}, {"N", KeyCode::N}, {"7", KeyCode::Alpha7}, {"space", KeyCode::Space},
               {"Escape", KeyCode::Escape}, {"enter", KeyCode::Return}, {"left", KeyCode::LeftArrow},
               {"UpArrow", KeyCode::UpArrow}};
  for (const Case& c : cases) {
    KeyCode k = KeyCode::None;
    EXPECT_TRUE(ParseKey(c.name, k)) << c.name;
    EXPECT_EQ(k, c.key) << c.name;
  }
  KeyCode k;
  EXPECT_FALSE(ParseKey("f13", k));

  Script(R"({"events": [{"t": 0, "keyDown": "right"}, {"t": 0.1, "keyUp": "right"}, {"t": 0.2, "key": "n"}]})");
  w.Frames(1);
  EXPECT_FLOAT_EQ(in().GetAxis("Horizontal"), 1);
  // Frame 4, at 0.067 s: the key went down in frame 1 and is still held, but no longer newly
  // pressed.
  w.Frames(3);
  EXPECT_TRUE(in().GetKey(KeyCode::RightArrow));
  EXPECT_FALSE(in().GetKeyDown(KeyCode::RightArrow));
  // Frame 8, at 0.133 s, lies past the release at 0.1 s.
  w.Frames(4);
  EXPECT_FALSE(in().GetKey(KeyCode::RightArrow));
  bool sawN = false;
  // The press of N at 0.2 s falls near frame 12. The loop looks at frames 9 to 18 and collects the
  // one-frame signal, whichever frame it comes in.
  for (int i = 0; i < 10; ++i) {
    w.Frames(1);
    sawN = sawN || in().GetKeyDown(KeyCode::N);
  }
  EXPECT_TRUE(sawN);
}

// Keys and sticks steer by dragging the primary pointer: pressed where the pointer is, then
// moved at 0.75 screen widths a second (6.75 px a frame at 540 px and 60 Hz) along where they
// point, and let go when they are.
TEST_F(InputTest, KeysAndSticksDragThePrimaryPointer) {
  constexpr float kStep = 0.75f * 540 / 60;
  // The half-way stick fits a dead zone of 0.25 with the rest stretched to the full range: (0.625
  // - 0.25) / 0.75 = 0.5. A case with a zero step expects no touch at all, be it from opposite
  // keys that cancel out or from a resting stick.
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    Vector2 stick;
    Vector2 step;  // per frame; zero: no drag at all
  } cases[] = {
      {"right arrow", {KeyCode::RightArrow}, {}, {kStep, 0}},
      {"A", {KeyCode::A}, {}, {-kStep, 0}},
      {"D", {KeyCode::D}, {}, {kStep, 0}},
      {"up arrow (the turret aims up)", {KeyCode::UpArrow}, {}, {0, kStep}},
      {"S", {KeyCode::S}, {}, {0, -kStep}},
      {"left and right together", {KeyCode::LeftArrow, KeyCode::RightArrow}, {}, {}},
      {"stick fully left", {}, {-1, 0}, {-kStep, 0}},
      {"stick half way right, past the dead zone", {}, {0.625f, 0}, {kStep * 0.5f, 0}},
      {"stick resting in the dead zone", {}, {0.2f, -0.1f}, {}},
      {"stick and key add up to full speed", {KeyCode::RightArrow}, {1, 0}, {kStep, 0}},
  };
  for (const Case& c : cases) {
    // A new world per case keeps held keys and the pointer position of one case out of the next.
    TestWorld fresh;
    Input& input = Input::Of(*fresh);
    auto& bot = input.Add<ManualInput>();
    // Puts the pointer at a known place without pressing, since a drag starts wherever the pointer
    // is.
    bot.MouseMove({200, 300});
    fresh.Frames(1);
    for (KeyCode k : c.keys) bot.KeyDown(k);
    if (!(c.stick == Vector2())) input.Push(InputEvent::StickAt(1, c.stick));
    fresh.Frames(1);
    if (c.step == Vector2()) {
      EXPECT_EQ(input.touchCount(), 0) << c.what;
      EXPECT_FALSE(input.primaryPointerHeld()) << c.what;
      continue;
    }
    ASSERT_EQ(input.touchCount(), 1) << c.what;
    // The first frame only presses; movement starts in the next one, so the ten frames below each
    // carry a full step.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began) << c.what;
    EXPECT_EQ(input.GetTouch(0).position, Vector2(200, 300)) << c.what << ": pressed where the pointer was";
    EXPECT_TRUE(input.primaryPointerDown() && input.keyDragHeld()) << c.what;
    Vector2 sum;
    for (int i = 0; i < 10; ++i) {
      fresh.Frames(1);
      Touch t = input.GetTouch(0);
      EXPECT_EQ(t.phase, TouchPhase::Moved) << c.what << " frame " << i;
      EXPECT_NEAR(t.deltaPosition.x, c.step.x, 1e-3f) << c.what;
      EXPECT_NEAR(t.deltaPosition.y, c.step.y, 1e-3f) << c.what;
      // The sum of the reported deltas is later compared with the pointer's final place, so no
      // step may get lost or be applied twice.
      sum += t.deltaPosition;
    }
    EXPECT_NEAR(input.GetAxis("Mouse X"), c.step.x * 0.1f, 1e-4f) << c.what << ": the mouse moves with the drag";
    for (KeyCode k : c.keys) bot.KeyUp(k);
    // A stick has no release event; sending it back to the centre ends the drag as letting go of a
    // key does.
    if (!(c.stick == Vector2())) input.Push(InputEvent::StickAt(1, {}));
    fresh.Frames(1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended) << c.what;
    EXPECT_TRUE(input.primaryPointerUp()) << c.what;
    fresh.Frames(1);
    EXPECT_EQ(input.touchCount(), 0) << c.what;
    EXPECT_EQ(input.mousePosition(), Vector2(200, 300) + sum) << c.what << ": the pointer stays where the drag left it";
  }
}

TEST_F(InputTest, AFingerOrTheMouseOutranksAKeyDragAndHoldKeysWaitAFrame) {
  auto& bot = in().Add<ManualInput>();
  bot.MouseDown({100, 100});
  bot.KeyDown(KeyCode::RightArrow);
  // Two frames, because a key drag moves from its second frame on: had the key won, the touch
  // would have left (100, 100).
  w.Frames(2);
  EXPECT_FALSE(in().keyDragHeld());
  EXPECT_EQ(in().GetTouch(0).position, Vector2(100, 100)) << "the mouse press is touch 0, unmoved by the key";
  bot.MouseUp({100, 100});
  bot.KeyUp(KeyCode::RightArrow);
  w.Frames(2);
  EXPECT_EQ(in().touchCount(), 0);

  // Space held holds the pointer still, from the frame after its press (the interface may take
  // the press first); a claimed press holds nothing until the key comes up again.
  bot.KeyDown(KeyCode::Space);
  w.Frames(1);
  // The first frame after the press is left free for a claim, so no touch may show yet.
  EXPECT_EQ(in().touchCount(), 0);
  w.Frames(1);
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began);
  // A hold has no direction, so its touch rests where it began instead of moving.
  w.Frames(1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Stationary);
  bot.KeyUp(KeyCode::Space);
  w.Frames(2);
  bot.KeyDown(KeyCode::Return);
  w.Frames(1);
  // The claim comes in the frame of the press, before the hold would start, and so keeps it from
  // starting in the three frames that follow.
  in().ClaimKey(KeyCode::Return);
  w.Frames(3);
  EXPECT_EQ(in().touchCount(), 0);
  bot.KeyUp(KeyCode::Return);
  w.Frames(1);
  // A new press after the release counts again; by its second frame it holds the pointer.
  bot.KeyDown(KeyCode::Return);
  w.Frames(2);
  EXPECT_TRUE(in().primaryPointerHeld()) << "the claim ends with the key's release";
}

TEST_F(InputTest, BadTimelinesNameFileLineAndEvent) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"{\"events\": [\n {\"t\": 1, \"tap\": [1, 2]},\n {\"t\": 0.5, \"tap\": [1, 2]}]}",
       "input.json:3: events[1]: t 0.5 is earlier than the event before (1)"},
      {"{\"events\": [\n {\"t\": 1, \"move\": [1, 2]}]}", "input.json:2: events[0]: finger 0 is not down"},
      {"{\"events\": [\n {\"t\": 1, \"down\": [1, 2]},\n {\"t\": 2, \"down\": [1, 2]}]}",
       "input.json:3: events[1]: finger 0 is already down"},
      {"{\"events\": [\n {\"t\": 1, \"drag\": {\"from\": [0, 0], \"to\": [9, 9], \"duration\": 1}},\n"
       " {\"t\": 1.5, \"tap\": [1, 2]}]}",
       "input.json:3: events[1]: finger 0 is dragging until t=2"},
      {"{\"events\": [\n {\"t\": 1,\n  \"tap\": [1]}]}", "input.json:3: events[0]: expected a screen position"},
      {"{\"events\": [\n {\"t\": 1, \"key\": \"f13\"}]}", "input.json:2: events[0]: unknown key \"f13\""},
      {"{\"events\": [\n {\"t\": 1, \"keyUp\": \"n\"}]}", "input.json:2: events[0]: key N is not down"},
      {"{\"events\": [\n {\"t\": 1, \"tap\": [1, 2], \"up\": [1, 2]}]}", "events[0]: one action per event"},
      {"{\"events\": [\n {\"t\": 1, \"jump\": [1, 2]}]}", "input.json:2: events[0]: unknown key \"jump\""},
      {"{\"events\": [\n {\"tap\": [1, 2]}]}", "input.json:2: events[0]: needs a time"},
      {"{\"events\": [\n {\"t\": 1, \"drag\": {\"from\": [0, 0], \"to\": [1, 1], \"duration\": 0}}]}",
       "events[0]: duration must be a number of seconds above 0"},
      {"{\"events\": [\n {\"t\": 1, \"tap\": [1, 2], \"finger\": 12}]}", "events[0]: finger must be an integer"},
      {"{\"taps\": []}", "input.json:1: expected {\"events\""},
      {"{\"events\": [\n {\"t\": 1,, \"tap\": [1, 2]}]}", "input.json:2: syntax error"},
  };
  for (const Case& c : cases) {
    auto r = ScriptedInput::Parse(c.text, "input.json");
    ASSERT_FALSE(r) << c.text;
    // Substrings are compared, so a row may leave out the file and line where they are not its
    // point.
    EXPECT_THAT(r.error(), HasSubstr(c.expect)) << c.text;
  }
}

TEST_F(InputTest, TimelineFileOnDisk) {
  auto dir = std::filesystem::temp_directory_path() / "sg_input_test";
  std::filesystem::create_directories(dir);
  auto path = (dir / "bad.json").string();
  {
    // The inner block closes the stream and so writes the text out before LoadFile reads it.
    std::ofstream out(path);
    out << "{\"events\": [\n  {\"t\": 0, \"tap\": [1, 1]},\n  {\"t\": 1, \"up\": [1, 1]}\n]}\n";
  }
  auto r = ScriptedInput::LoadFile(path);
  ASSERT_FALSE(r);
  // For a file on disk the message starts with the full path as it was given, so the place can be
  // found from the message alone.
  EXPECT_THAT(r.error(), HasSubstr(path + ":3: events[1]: finger 0 is not down"));
  // A file that isn't there comes back as an error result like a faulty one does, not as an
  // exception.
  auto missing = ScriptedInput::LoadFile((dir / "none.json").string());
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error(), HasSubstr("cannot read"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sg::test
