// The hostage helpers and the opponent panel.
#include "fight/hostage_scene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/test_world.h"
#include "fight/opponent_panel.h"
#include "fight/hostage_guards.h"
#include "fight/hostage.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "session/prefs_keys.h"

namespace game::test {
namespace {

using sg::test::TestWorld;

// Three hostages (two looks each, with a head marker), three help emojis, two fear emojis,
// and two guards facing their points.
const char* kHostages = R"({"objects": [
  {"name": "Group", "components": [
     {"type": "HostageScene", "maxCalling": 3, "hostages": ["H0", "H1", "H2"],
      "helpEmojis": ["E/Help0", "E/Help1", "E/Help2"], "fearEmojis": ["G0/Fear0", "G0/Fear1"]},
     {"type": "HostageGuards", "facePoints": ["P0", "P1"], "guards": ["G0", "G1"]}],
   "children": [
     {"name": "H0", "position": [-2, 0, 0], "components": [{"type": "Hostage", "variantLooks": "Looks",
        "headPoints": ["Looks/V0/Head", "Looks/V1/Head"], "avatars": ["a", "b"]}],
      "children": [{"name": "Looks", "children": [
        {"name": "V0", "active": false, "children": [{"name": "Head", "position": [0, 2, 0]}]},
        {"name": "V1", "active": false, "children": [{"name": "Head", "position": [0, 3, 0]}]}]}]},
     {"name": "H1", "components": [{"type": "Hostage", "variantLooks": "Looks",
        "headPoints": ["Looks/V0/Head", "Looks/V1/Head"]}],
      "children": [{"name": "Looks", "children": [
        {"name": "V0", "active": false, "children": [{"name": "Head", "position": [0, 2, 0]}]},
        {"name": "V1", "active": false, "children": [{"name": "Head", "position": [0, 3, 0]}]}]}]},
     {"name": "H2", "position": [2, 0, 0], "components": [{"type": "Hostage"}]},
     {"name": "E", "children": [{"name": "Help0", "active": false}, {"name": "Help1", "active": false},
                                {"name": "Help2", "active": false}]},
     {"name": "G0", "position": [0, 0, 5], "components": [{"type": "GroundPerson"}],
      "children": [{"name": "Fear0", "active": false, "position": [1, 1, 1]},
                   {"name": "Fear1", "active": false, "position": [1, 1, 1]}]},
     {"name": "G1", "position": [4, 0, 5], "components": [{"type": "GroundPerson"}]},
     {"name": "P0", "position": [10, 0, 5]},
     {"name": "P1", "position": [4, 0, -5]}]}]})";

// The number of callers is drawn at random, so several seeds are tried and the checks are written
// in terms of the drawn number. With three emojis in the scene, two callers leave one in the list
// and three leave none.
TEST(Hostages, HelpEmojisGoOverTheHeadsOfTheHostagesShownEachOnce) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    TestWorld w(seed);
    ASSERT_TRUE(w.Load(kHostages));
    w.Frames(1);
    HostageScene& m = *w.Find("/Group")->GetComponent<HostageScene>();
    const int shown = m.CallingCount();
    EXPECT_GE(shown, 2);
    EXPECT_LE(shown, 3);
    auto& h0 = *w.Find("/Group/H0")->GetComponent<Hostage>();
    auto& h1 = *w.Find("/Group/H1")->GetComponent<Hostage>();
    // The looks are chosen before the call for help because each look has its own head point. H0
    // in look 1 must get its emoji on the head of V1, not on that of V0.
    h0.Dress(1);
    h1.Dress(0);
    EXPECT_TRUE(w.Find("/Group/H0/Looks/V1")->activeSelf());
    EXPECT_FALSE(w.Find("/Group/H0/Looks/V0")->activeSelf());
    m.CallForHelp();
    EXPECT_EQ(m.helpEmojis.size(), static_cast<std::size_t>(3 - shown)) << "each emoji is used once";
    ASSERT_TRUE(h0.emojiEffect);
    EXPECT_EQ(h0.emojiEffect->transform().parent(), &w.Find("/Group/H0/Looks/V1/Head")->transform());
    // H0 stands at x -2 and the head of its look V1 is 3 up, which gives (-2, 3, 0). The head of
    // V0 would have given a height of 2.
    EXPECT_EQ(h0.emojiEffect->transform().position(), sg::Vector3(-2, 3, 0));
    EXPECT_TRUE(h0.emojiEffect->activeSelf());
    // Even the lowest draw of two callers covers both H0 and H1, so comparing these two works for
    // every seed.
    std::set<sg::GameObject*> used{h0.emojiEffect.get(), h1.emojiEffect.get()};
    EXPECT_EQ(used.size(), 2u) << "different emojis";
  }
}

// Uses H2, the hostage without looks or head points, so the emoji has to fall back on the
// hostage's own transform. ShowOverHead returns the transform it chose, which is what the test
// compares.
TEST(Hostages, ANewEmojiReplacesTheOneShown) {
  TestWorld w;
  ASSERT_TRUE(w.Load(kHostages));
  w.Frames(1);
  auto& h2 = *w.Find("/Group/H2")->GetComponent<Hostage>();
  // Both emojis are fetched while they still sit under E, because showing one moves it to another
  // parent and its old path no longer finds it.
  sg::GameObject* first = w.Find("/Group/E/Help0");
  sg::GameObject* second = w.Find("/Group/E/Help1");
  EXPECT_EQ(h2.ShowOverHead(first), &h2.transform()) << "without a head its own place";
  EXPECT_EQ(h2.ShowOverHead(second), &h2.transform());
  // The frame gives a removal that is put off to the end of the frame time to happen before the
  // look-up.
  w.Frames(1);
  EXPECT_EQ(w.Find("/Group/E/Help0"), nullptr) << "the emoji shown before is removed";
  EXPECT_EQ(h2.emojiEffect.get(), second);
}

// With no hostage given, the emojis stay under guard G0, so their old paths still find them. They
// start at local (1, 1, 1), and showing one must bring it to its parent's origin.
TEST(Hostages, FearEmojisShowWhereTheyAreAndGuardsFaceTheirPoints) {
  TestWorld w;
  ASSERT_TRUE(w.Load(kHostages));
  w.Frames(1);
  HostageScene& m = *w.Find("/Group")->GetComponent<HostageScene>();
  m.ShowFearEmoji(nullptr);
  m.ShowFearEmoji(nullptr);
  // There are only two fear emojis, so this third call meets an empty list and must pass without
  // doing anything.
  m.ShowFearEmoji(nullptr);
  for (const char* p : {"/Group/G0/Fear0", "/Group/G0/Fear1"}) {
    sg::GameObject* e = w.Find(p);
    EXPECT_TRUE(e->activeSelf()) << p;
    EXPECT_EQ(e->transform().localPosition(), sg::Vector3::zero()) << p;
  }
  EXPECT_TRUE(m.fearEmojis.empty());

  // The expected directions follow from the positions: P0 minus G0 is (10, 0, 0), which is +x, and
  // P1 minus G1 is (0, 0, -10), which is -z. The two differ, so a guard facing the wrong point
  // would show up.
  sg::Transform& g0 = w.Find("/Group/G0")->transform();
  sg::Transform& g1 = w.Find("/Group/G1")->transform();
  EXPECT_NEAR(g0.forward().x, 1, 1e-4f) << "G0 looks at P0, along +x";
  EXPECT_NEAR(g1.forward().z, -1, 1e-4f) << "G1 looks at P1, along -z";
}

TEST(OpponentPanel, ShowsTheOpponentOfTheNextFightAndTheLastOnesAfterThem) {
  // Names, ranks and sprites are parallel lists, so one index picks a whole opponent.
  const char* scene = R"({"objects": [{"name": "Panel", "components": [
      {"type": "OpponentPanel", "opponentNames": ["Ann", "Bob"], "opponentRanks": ["ROOKIE", "ACE"], "rankSprites": ["ring", "star"],
       "rankImage": "Img", "nameText": "Name", "rankText": "Rank"}],
    "children": [{"name": "Img", "components": [{"type": "Image"}]}, {"name": "Name", "components": [{"type": "Text"}]},
                 {"name": "Rank", "components": [{"type": "Text"}]}]}]})";
  struct Case {
    int won;
    const char *name, *rank, *sprite;
  };
  // The number of fights won serves as the index of the next opponent and is held at the last one:
  // with two opponents, 0 gives Ann, 1 gives Bob, and 5 gives Bob again.
  for (Case c : {Case{0, "Ann", "ROOKIE", "ring"}, Case{1, "Bob", "ACE", "star"}, Case{5, "Bob", "ACE", "star"}}) {
    // Each case needs a fresh world, because the saved number has to be there before the panel
    // starts.
    TestWorld w;
    w->prefs().SetInt(keys::fightBgNoPref.name, c.won);
    ASSERT_TRUE(w.Load(scene));
    w.Frames(1);
    EXPECT_EQ(w.Find("/Panel/Name")->GetComponent<sg::Text>()->text, c.name) << c.won;
    EXPECT_EQ(w.Find("/Panel/Rank")->GetComponent<sg::Text>()->text, c.rank) << c.won;
    EXPECT_EQ(w.Find("/Panel/Img")->GetComponent<sg::Image>()->sprite, c.sprite) << c.won;
  }
}

}  // namespace
}  // namespace game::test
