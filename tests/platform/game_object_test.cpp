/*
 * Checks the life cycle of objects and components in a test world: when hooks run, when
 * destruction takes effect, and what happens to links, poses and delayed calls. Probe components
 * write hook and method names to one log, and the tests compare that log after stepping frames.
 * Ref handles stand in for raw pointers wherever an object may be gone.
 */
#include "platform/game_object.h"

#include <gtest/gtest.h>

#include "common/test_components.h"
#include "common/test_world.h"

namespace sg::test {
namespace {

class GameObjectTest : public ::testing::Test {
 protected:
  // The log is static and outlives each test's world, so entries from an earlier test would break
  // the exact comparisons.
  void SetUp() override { Probe::Log().clear(); }
  TestWorld w;
};

TEST_F(GameObjectTest, HooksRunInOrderAndStartWaitsForTheFirstFrame) {
  GameObject* go = w->CreateGameObject("A");
  auto* p = go->AddComponent<Probe>();
  p->label = "a";
  // Awake and OnEnable run inside AddComponent, before the label is set, and so log the default
  // name. Start runs in the first frame and already sees "a".
  EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"probe:Awake", "probe:OnEnable"}));
  w.Frames(1);
  EXPECT_EQ(Probe::Log().back(), "a:Start");
  EXPECT_EQ(p->updates, 1);
  go->SetActive(false);
  EXPECT_EQ(Probe::Log().back(), "a:OnDisable");
  w.Frames(3);
  EXPECT_EQ(p->updates, 1);
  go->SetActive(true);
  EXPECT_EQ(Probe::Log().back(), "a:OnEnable");
}

TEST_F(GameObjectTest, AwakeWaitsUntilTheObjectIsFirstActive) {
  GameObject* parent = w->CreateGameObject("P");
  parent->SetActive(false);
  GameObject* child = w->CreateGameObject("C", &parent->transform());
  // Under an inactive parent AddComponent runs no hooks, so the label is in place before Awake and
  // shows up in the log.
  child->AddComponent<Probe>()->label = "c";
  EXPECT_TRUE(Probe::Log().empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
}

TEST_F(GameObjectTest, DestroyIsDeferredAndHandlesSeeItGo) {
  GameObject* go = w->CreateGameObject("Doomed");
  auto* p = go->AddComponent<Probe>();
  Ref<Probe> link(p);
  Ref<GameObject> goLink(go);
  w->Destroy(go);
  EXPECT_TRUE(link) << "still alive until the end of the frame";
  w.Frames(1);
  // After this frame go and p dangle. The handles are what can still be asked.
  EXPECT_FALSE(link);
  EXPECT_FALSE(goLink);
  EXPECT_EQ(link.get(), nullptr);
  EXPECT_EQ(Probe::Log().back(), "probe:OnDestroy");
  EXPECT_EQ(w->roots().size(), 0u);
}

TEST_F(GameObjectTest, DestroyingAParentTakesItsSubtree) {
  GameObject* a = w->CreateGameObject("A");
  GameObject* b = w->CreateGameObject("B", &a->transform());
  Ref<GameObject> bl(b);
  w->Destroy(a);
  w->Destroy(b);  // queued too: must not be freed twice
  w.Frames(1);
  EXPECT_FALSE(bl);
}

// At half speed a delay of 1 s takes 2 real seconds. After 1.5 s just 0.75 has passed and the
// object lives; after 2.1 s it is 1.05 and the object is gone.
TEST_F(GameObjectTest, DelayedDestroyCountsScaledTime) {
  GameObject* go = w->CreateGameObject("Later");
  Ref<GameObject> l(go);
  w->Destroy(go, 1.0f);
  w->time().timeScale = 0.5f;
  w.Seconds(1.5f);
  EXPECT_TRUE(l);
  w.Seconds(0.6f);
  EXPECT_FALSE(l);
}

TEST_F(GameObjectTest, InstantiateClonesFieldsAndMapsInnerLinks) {
  GameObject* src = w->CreateGameObject("Src");
  GameObject* inner = w->CreateGameObject("Inner", &src->transform());
  GameObject* outside = w->CreateGameObject("Outside");
  auto* probe = inner->AddComponent<Probe>();
  probe->count = 7;
  auto* link = src->AddComponent<Linker>();
  link->target = outside;
  link->node = &inner->transform();
  link->probe = probe;

  GameObject* copy = w->Instantiate(*src);
  auto* cl = copy->GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->target.get(), outside) << "links outside the tree stay";
  // The copy's first child is the cloned Inner, so a link left on the original's transform would
  // fail here.
  EXPECT_EQ(cl->node.get(), copy->transform().GetChild(0)) << "links inside point into the copy";
  // Reads the 7 through the copied link, which shows that the field values came along with the
  // clone.
  EXPECT_EQ(cl->probe->count, 7);
  EXPECT_NE(cl->probe.get(), probe);
}

TEST_F(GameObjectTest, ChildIndexOutsideTheRangeIsNull) {
  GameObject* a = w->CreateGameObject("A");
  w->CreateGameObject("B", &a->transform());
  EXPECT_NE(a->transform().GetChild(0), nullptr);
  EXPECT_EQ(a->transform().GetChild(1), nullptr);
  EXPECT_EQ(a->transform().GetChild(-1), nullptr);
}

TEST_F(GameObjectTest, ReparentingKeepsTheWorldPose) {
  GameObject* a = w->CreateGameObject("A");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalEulerAngles({0, 90, 0});
  GameObject* b = w->CreateGameObject("B");
  b->transform().SetPosition({1, 2, 3});
  // The local position has to be worked out anew from the parent's offset and turn. Keeping the
  // old numbers as local ones would move the object in the world.
  b->transform().SetParent(&a->transform());
  Vector3 p = b->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  // Confirms that the parent did change, so the kept position is not just the result of a call
  // that did nothing.
  EXPECT_EQ(w->Find("/A/B"), b);
}

TEST_F(GameObjectTest, InvokeCallsByNameInScaledTimeAndCanBeCancelled) {
  auto* p = w->CreateGameObject("A")->AddComponent<Probe>();
  p->Invoke("Ping", 0.5f);
  p->Invoke("Ping", 1.0f);
  // Fires the first call and leaves the one due at 1.0 s waiting, which is what CancelInvoke then
  // has to remove.
  w.Seconds(0.5f);
  EXPECT_EQ(std::count(Probe::Log().begin(), Probe::Log().end(), "probe:Ping"), 1);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  p->CancelInvoke("Ping");
  w.Seconds(1.0f);
  EXPECT_EQ(std::count(Probe::Log().begin(), Probe::Log().end(), "probe:Ping"), 1);
  // CallMethod runs at once, without a frame, and its result tells whether the name was found.
  EXPECT_TRUE(p->CallMethod("Add", MethodArg::Int(3)));
  EXPECT_EQ(p->count, 3);
  EXPECT_FALSE(p->CallMethod("Nope"));
}

}  // namespace
}  // namespace sg::test
