#include "platform/transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/test_world.h"

namespace sg::test {
namespace {

// Names the transforms it is told about.
struct Told : TransformWatcher {
  std::vector<std::string> names;
  void TransformChanged(Transform& t) override { names.push_back(t.gameObject().name()); }
};

// Marking stops at dirty nodes and skips the children of a node that marked them all and has
// had none of them read since. Each step below moves or reads part of a small tree; a read
// must see every move made above it, and a watcher hears once per read.
TEST(TransformCache, ReadsSeeEveryMoveAboveAndWatchersHearOncePerRead) {
  TestWorld w;
  Transform& r = w->CreateGameObject("R")->transform();
  Transform& a = w->CreateGameObject("A", &r)->transform();
  Transform& b = w->CreateGameObject("B", &r)->transform();
  Transform& a1 = w->CreateGameObject("A1", &a)->transform();
  a.SetLocalPosition({1, 0, 0});
  b.SetLocalPosition({0, 1, 0});
  a1.SetLocalPosition({0, 0, 1});
  Told told;
  a1.SetWatcher(&told);
  b.SetWatcher(&told);
  auto readAll = [&] {
    (void)a1.position();
    (void)b.position();
  };
  auto moveRoot = [&](float x) { r.SetPosition({x, 0, 0}); };

  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> told;
  };
  // Reads inside a step are checks too: each must see the moves of the steps before it.
  const Step steps[] = {
      {"everything read, then the root moves", [&] { readAll(); moveRoot(10); }, {"A1", "B"}},
      {"the root moves again unread", [&] { moveRoot(20); }, {}},
      {"one child read, then the root moves",
       [&] {
         EXPECT_EQ(a.position(), Vector3(21, 0, 0));
         moveRoot(30);
       },
       {}},
      {"the grandchild read, then the root moves",
       [&] {
         EXPECT_EQ(a1.position(), Vector3(31, 0, 1));
         moveRoot(40);
       },
       {"A1"}},
      {"the grandchild read, then its parent moves",
       [&] {
         EXPECT_EQ(a1.position(), Vector3(41, 0, 1));
         a.SetLocalPosition({2, 0, 0});
       },
       {"A1"}},
      {"the sibling read, then the root moves",
       [&] {
         EXPECT_EQ(b.position(), Vector3(40, 1, 0));
         moveRoot(50);
       },
       {"B"}},
      {"everything read, then the grandchild itself moves",
       [&] {
         EXPECT_EQ(a1.position(), Vector3(52, 0, 1));
         EXPECT_EQ(b.position(), Vector3(50, 1, 0));
         a1.SetLocalPosition({0, 0, 3});
       },
       {"A1"}},
  };
  for (const Step& s : steps) {
    told.names.clear();
    s.act();
    EXPECT_EQ(told.names, s.told) << s.what;
  }
  EXPECT_EQ(a1.position(), Vector3(52, 0, 3));
  a1.SetWatcher(nullptr);
  b.SetWatcher(nullptr);
}

// A child read under a parent that had marked all its children must be marked again when a
// node above moves, also when the child was moved under the parent after the marking.
TEST(TransformCache, AChildAddedOrReparentedAfterAMarkingStillFollows) {
  TestWorld w;
  Transform& r = w->CreateGameObject("R")->transform();
  Transform& p = w->CreateGameObject("P", &r)->transform();
  (void)w->CreateGameObject("Old", &p);
  Transform& other = w->CreateGameObject("Other")->transform();
  Transform& moved = w->CreateGameObject("Moved", &other)->transform();
  moved.SetLocalPosition({0, 5, 0});
  (void)p.position();
  r.SetPosition({1, 0, 0});  // P marks its children
  (void)p.position();
  (void)moved.position();
  moved.SetParent(&p, false);
  Transform& fresh = w->CreateGameObject("Fresh", &p)->transform();
  EXPECT_EQ(moved.position(), Vector3(1, 5, 0));
  EXPECT_EQ(fresh.position(), Vector3(1, 0, 0));
  r.SetPosition({7, 0, 0});
  EXPECT_EQ(moved.position(), Vector3(7, 5, 0));
  EXPECT_EQ(fresh.position(), Vector3(7, 0, 0));
}

}  // namespace
}  // namespace sg::test
