/*
 * Checks the life of scene objects and their components: when hooks run, when destruction takes
 * effect, how copies and reparenting treat links and poses, and how lookups and named calls find
 * their target. The tests build small trees in a fresh world, step it by frames or seconds, and
 * read the results from the objects or from the log that Probe writes. That log is shared by all
 * probes, so it is emptied before each test. Where destruction is tested, a frame must pass before
 * its effect can be seen.
 */
#include "platform/game_object.h"

#include <gtest/gtest.h>

#include "common/test_components.h"
#include "common/test_world.h"

namespace sg::test {
namespace {

class GameObjectTest : public ::testing::Test {
 protected:
  // The log is reached through a static call and would otherwise carry lines over from the test
  // before.
  void SetUp() override { Probe::Log().clear(); }
  TestWorld w;
};

TEST_F(GameObjectTest, HooksRunInOrderAndStartWaitsForTheFirstFrame) {
  GameObject* go = w->CreateGameObject("A");
  auto* p = go->AddComponent<Probe>();
  p->label = "a";
  // AddComponent runs both hooks before it returns, so they are logged under the default label
  // "probe"; the label "a" set afterwards shows from Start on.
  EXPECT_EQ(Probe::Log(), (std::vector<std::string>{"probe:Awake", "probe:OnEnable"}));
  w.Frames(1);
  EXPECT_EQ(Probe::Log().back(), "a:Start");
  EXPECT_EQ(p->updates, 1);
  go->SetActive(false);
  EXPECT_EQ(Probe::Log().back(), "a:OnDisable");
  // Updates stop while the object is inactive: the count stays at the 1 reached before, whatever
  // the number of frames.
  w.Frames(3);
  EXPECT_EQ(p->updates, 1);
  go->SetActive(true);
  EXPECT_EQ(Probe::Log().back(), "a:OnEnable");
}

TEST_F(GameObjectTest, AwakeWaitsUntilTheObjectIsFirstActive) {
  GameObject* parent = w->CreateGameObject("P");
  parent->SetActive(false);
  GameObject* child = w->CreateGameObject("C", &parent->transform());
  // With an inactive parent nothing runs on adding, so the label is already "c" when Awake comes
  // at last.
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
  // Destroy only marks the object. Both links stay valid until the frame ends and then read as
  // null, though the raw pointers go and p dangle from there on.
  w->Destroy(go);
  EXPECT_TRUE(link) << "still alive until the end of the frame";
  w.Frames(1);
  EXPECT_FALSE(link);
  EXPECT_FALSE(goLink);
  EXPECT_EQ(link.get(), nullptr);
  EXPECT_EQ(Probe::Log().back(), "probe:OnDestroy");
  EXPECT_EQ(w->roots().size(), 0u);
}

TEST_F(GameObjectTest, DestroyingAParentTakesItsSubtree) {
  // The child is never destroyed through its own call alone; it is queued twice, once with its
  // parent's tree and once by itself.
  GameObject* a = w->CreateGameObject("A");
  GameObject* b = w->CreateGameObject("B", &a->transform());
  Ref<GameObject> bl(b);
  w->Destroy(a);
  w->Destroy(b);  // queued too: must not be freed twice
  w.Frames(1);
  EXPECT_FALSE(bl);
}

TEST_F(GameObjectTest, DelayedDestroyCountsScaledTime) {
  GameObject* go = w->CreateGameObject("Later");
  Ref<GameObject> l(go);
  w->Destroy(go, 1.0f);
  // The delay is 1 s of game time at half speed. After 1.5 s, 0.75 has passed and the object
  // lives; after 2.1 s it is 1.05 and the object is gone.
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
  // Three kinds of link are set: to an object outside the copied tree, to a transform inside it
  // and to a component inside it. Only the outer one may still point at the original after the
  // copy.
  link->target = outside;
  link->node = &inner->transform();
  link->probe = probe;

  GameObject* copy = w->Instantiate(*src);
  auto* cl = copy->GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->target.get(), outside) << "links outside the tree stay";
  EXPECT_EQ(cl->node.get(), copy->transform().GetChild(0)) << "links inside point into the copy";
  EXPECT_EQ(cl->probe->count, 7);
  EXPECT_NE(cl->probe.get(), probe);
}

TEST_F(GameObjectTest, ChildIndexOutsideTheRangeIsNull) {
  GameObject* a = w->CreateGameObject("A");
  w->CreateGameObject("B", &a->transform());
  EXPECT_NE(a->transform().GetChild(0), nullptr);
  EXPECT_EQ(a->transform().GetChild(1), nullptr);
  // Range checks cover negative indices too, so callers can test the result for null instead of
  // comparing with a count first.
  EXPECT_EQ(a->transform().GetChild(-1), nullptr);
}

TEST_F(GameObjectTest, ReparentingKeepsTheWorldPose) {
  GameObject* a = w->CreateGameObject("A");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalEulerAngles({0, 90, 0});
  GameObject* b = w->CreateGameObject("B");
  b->transform().SetPosition({1, 2, 3});
  // The parent is moved and turned, so keeping the world pose means that the child's local
  // position and rotation have to be recomputed here.
  b->transform().SetParent(&a->transform());
  Vector3 p = b->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_EQ(w->Find("/A/B"), b);
}

TEST_F(GameObjectTest, InvokeCallsByNameInScaledTimeAndCanBeCancelled) {
  auto* p = w->CreateGameObject("A")->AddComponent<Probe>();
  p->Invoke("Ping", 0.5f);
  // Two calls of the same name are pending at once. The first fires at 0.5 s, IsInvoking still
  // sees the second, and the cancel removes it before its time at 1.0 s.
  p->Invoke("Ping", 1.0f);
  w.Seconds(0.5f);
  EXPECT_EQ(std::count(Probe::Log().begin(), Probe::Log().end(), "probe:Ping"), 1);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  p->CancelInvoke("Ping");
  w.Seconds(1.0f);
  EXPECT_EQ(std::count(Probe::Log().begin(), Probe::Log().end(), "probe:Ping"), 1);
  // CallMethod runs the method at once, without a timer, and its result tells whether the name was
  // known.
  EXPECT_TRUE(p->CallMethod("Add", MethodArg::Int(3)));
  EXPECT_EQ(p->count, 3);
  EXPECT_FALSE(p->CallMethod("Nope"));
}

// Lookups keep, per pair of types, whether a component is one of the asked type; the answer
// must be the class tree's, first time and every time after, on every object.
struct Hittable {
  virtual ~Hittable() = default;
};
struct ShapeBase : Component {};
struct RoundShape : ShapeBase {};
// The second base is not a Component, so a lookup by Hittable has to cross from one base to the
// other, and the resulting address may differ from the component's own.
struct FlatShape : ShapeBase, Hittable {};
struct Loner : Component {};

TEST_F(GameObjectTest, LookupsByTypeFollowTheClassTreeEveryTime) {
  GameObject* round = w->CreateGameObject("Round");
  GameObject* flat = w->CreateGameObject("Flat");
  GameObject* lone = w->CreateGameObject("Lone");
  auto* r = round->AddComponent<RoundShape>();
  flat->AddComponent<Loner>();
  auto* f = flat->AddComponent<FlatShape>();
  auto* l = lone->AddComponent<Loner>();
  // The first pass asks each question afresh; the later ones must get the same answers when these
  // are already kept, the null ones included.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(round->GetComponent<ShapeBase>(), r);
    EXPECT_EQ(round->GetComponent<RoundShape>(), r);
    EXPECT_EQ(round->GetComponent<FlatShape>(), nullptr);
    EXPECT_EQ(round->GetComponent<Loner>(), nullptr);
    EXPECT_EQ(round->GetComponent<Hittable>(), nullptr);
    EXPECT_EQ(flat->GetComponent<ShapeBase>(), f) << "the first component is not one";
    // The cast shifts the pointer to the Hittable part, which is the address the lookup has to
    // return.
    EXPECT_EQ(flat->GetComponent<Hittable>(), static_cast<Hittable*>(f));
    EXPECT_EQ(flat->GetComponent<RoundShape>(), nullptr);
    EXPECT_EQ(lone->GetComponent<Loner>(), l);
    EXPECT_EQ(lone->GetComponent<ShapeBase>(), nullptr);
    EXPECT_EQ(flat->GetComponents<Component>().size(), 2u);
    EXPECT_EQ(lone->GetComponentInChildren<ShapeBase>(), nullptr);
  }
  // A second object of a type already asked about answers the same.
  GameObject* round2 = w->CreateGameObject("Round2");
  auto* r2 = round2->AddComponent<RoundShape>();
  EXPECT_EQ(round2->GetComponent<ShapeBase>(), r2);
  EXPECT_EQ(round2->GetComponent<FlatShape>(), nullptr);
  // And a destroyed component is passed over whatever its type.
  w->Destroy(r2);
  // Destruction is deferred, so the lookup is asked after the frame that carries it out.
  w.Frames(1);
  EXPECT_EQ(round2->GetComponent<ShapeBase>(), nullptr);
}

}  // namespace
}  // namespace sg::test
