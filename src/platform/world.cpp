/*
 * Owns the object tree and drives it frame by frame: Step moves the clock, then runs starts, fixed
 * steps, updates, timed calls and destroys in a fixed order. Objects enter bare through
 * CreateGameObject or as clones that MakeLive activates, and leave through queues emptied near the
 * end of the frame or through a scene switch. The update lists, start queue and invokes hold raw
 * component pointers, so CompactLists must drop a component from them before its memory is freed.
 * Hooks may change these containers during a walk, hence the index loops and swapped-out batches.
 */
#include "platform/world.h"

#include <algorithm>
#include <cstdlib>

#include "platform/assets.h"
#include "platform/field_traits.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace sg {
namespace {
// Slack for rounding: sixty steps of 1/60 s may add up to just under 1 s, and a call due at 1 s
// should still run in that frame.
constexpr double kTimeEpsilon = 1e-5;
}

// ServiceSlot asks once per service type and keeps the answer, so a type has the same index in
// every world while the pointers stay per world.
std::size_t detail::NextServiceSlot() {
  static std::size_t next = 0;
  return next++;
}

// The scheduler is handed addresses inside time_, so time_ must be declared before sequences_.
World::World(WorldOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      sequences_(&time_.time, &time_.unscaledTime, &time_.frameCount) {
  dataDir_ = options_.dataDir;
  if (dataDir_.empty()) {
    const char* env = std::getenv("SG_DATA_DIR");
    // A variable that is set but blank counts as unset.
    dataDir_ = env && *env ? env : "data";
  }
  scenes_ = std::make_unique<SceneManager>(*this);
  assets_ = std::make_unique<AssetStore>(*this);
}

World::~World() {
  // Timed work is dropped first, so nothing scheduled is left to refer to the objects freed below.
  sequences_.StopEverything();
  invokes_.clear();
  delayed_.clear();
  for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnWorldDestroy(*this);
  // Components may reach services in OnDestroy; objects go before services.
  std::vector<GameObject*> all;
  // Copied out because DestroyNow removes each root from roots_.
  for (auto& r : roots_) all.push_back(r.get());
  for (GameObject* g : all) DestroyNow(g);
  roots_.clear();
  assets_.reset();
  // These are raw pointers to services, so the list is emptied before the owned ones are deleted.
  systems_.clear();
  // Services in reverse install order.
  while (!owned_.empty()) owned_.pop_back();
}

void World::SetSlot(std::size_t slot, void* p) {
  // Slot numbers are shared by all worlds, so this one may fill slot 7 before slot 3. The gap
  // holds null, which TryGet reports as absent.
  if (services_.size() <= slot) services_.resize(slot + 1);
  services_[slot].ptr = p;
}

Prefs& World::prefs() const {
  // A store given through SetPrefs beforehand is used as it is. Otherwise the first call builds
  // one, and the const_cast lets this const getter keep it.
  if (!prefs_) {
    auto* self = const_cast<World*>(this);
    self->ownedPrefs_ = Prefs::InMemory();
    self->prefs_ = self->ownedPrefs_.get();
  }
  return *prefs_;
}

// Objects ---------------------------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = go.get();
  // Live at once, without MakeLive: a new object has no components to wake.
  raw->live_ = true;
  if (parent) {
    raw->transform_.parent_ = parent;
    raw->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    parent->children_.push_back(std::move(go));
  } else {
    roots_.push_back(std::move(go));
  }
  return raw;
}

void World::AdoptRoot(std::unique_ptr<GameObject> go) { roots_.push_back(std::move(go)); }

// Hands ownership to the caller. An object that is not a root gives null and stays where it is.
std::unique_ptr<GameObject> World::ReleaseRoot(GameObject* go) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == go; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  roots_.erase(it);
  return out;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  return InstantiateImpl(original, parent, &position, &rotation);
}

std::unique_ptr<GameObject> World::CloneDetached(const GameObject& original) {
  CloneMap map;
  // Structure first, so that links anywhere in the tree can be mapped when fields are copied.
  struct Builder {
    World& w;
    CloneMap& map;
    std::unique_ptr<GameObject> Build(const GameObject& src) {
      auto go = std::make_unique<GameObject>(w, src.name());
      go->SetTag(src.tag());
      go->layer = src.layer;
      // The second pass walks these pairs, and the field copiers use the map to turn links to
      // source parts into links to the clone's parts.
      map.objects[&src] = go.get();
      // Written straight to the field so that no hook runs on a half-built clone;
      // activeInHierarchy_ is worked out later by RefreshActiveFlags.
      go->activeSelf_ = src.activeSelf();
      const Transform& st = src.transform();
      go->transform_.localPosition_ = st.localPosition();
      go->transform_.localRotation_ = st.localRotation();
      go->transform_.localScale_ = st.localScale();
      for (auto& c : src.components()) {
        if (c->destroyed_) continue;
        std::unique_ptr<Component> nc = c->type().create();
        nc->owner_ = go.get();
        nc->type_ = &c->type();
        nc->enabled_ = c->enabled();
        go->components_.push_back(std::move(nc));
      }
      for (int i = 0; i < st.childCount(); ++i) {
        auto child = Build(st.GetChild(i)->gameObject());
        child->transform_.parent_ = &go->transform_;
        go->transform_.children_.push_back(std::move(child));
      }
      return go;
    }
  };
  std::unique_ptr<GameObject> root = Builder{*this, map}.Build(original);
  for (auto& [from, to] : map.objects) {
    const auto& fc = from->components();
    auto& tc = to->components_;
    // Counts only the components that were cloned. With sources A, destroyed B and C, i runs 0, 1,
    // 2 but C's fields go to the clone's component 1. Both passes must skip the same components or
    // fields would land in the wrong type.
    std::size_t j = 0;
    for (std::size_t i = 0; i < fc.size(); ++i) {
      if (fc[i]->destroyed_) continue;
      const TypeInfo& t = fc[i]->type();
      void* dst = t.fromComponent(tc[j].get());
      void* src = t.fromComponent(fc[i].get());
      for (const FieldInfo& f : t.fields) f.copy(dst, src, map);
      ++j;
    }
  }
  return root;
}

// An object is active only if its own flag and its parent's result are both true, so the walk goes
// from the top down.
void World::RefreshActiveFlags(GameObject& g, bool parentActive) {
  g.activeInHierarchy_ = parentActive && g.activeSelf_;
  for (auto& c : g.transform_.children_) RefreshActiveFlags(*c, g.activeInHierarchy_);
}

// Attaches the clone, settles its flags and pose, and only then makes it live, so activation hooks
// already see the final parent and position.
GameObject* World::InstantiateImpl(const GameObject& original, Transform* parent, const Vector3* position,
                                   const Quaternion* rotation) {
  std::unique_ptr<GameObject> root = CloneDetached(original);
  // Ownership moves to the parent or to roots_ below; the object itself does not move, so this
  // pointer stays valid.
  GameObject* raw = root.get();
  bool parentActive = parent ? parent->gameObject().activeInHierarchy() : true;
  if (parent) {
    root->transform_.parent_ = parent;
    parent->children_.push_back(std::move(root));
  } else {
    roots_.push_back(std::move(root));
  }
  RefreshActiveFlags(*raw, parentActive);
  raw->transform_.dirty_ = false;
  raw->transform_.MarkDirty();
  // An explicit pose is in world space.
  if (position) raw->transform_.SetPosition(*position);
  if (rotation) raw->transform_.SetRotation(*rotation);
  MakeLive(*raw);
  return raw;
}

void World::MakeLive(GameObject& go) {
  go.live_ = true;
  // Inactive objects and asset templates are marked live but get no activation here.
  if (go.activeInHierarchy_ && !go.isAsset_) go.RunActivation(true);
  // The size is read again on each pass because an activation hook may add children.
  for (std::size_t i = 0; i < go.transform_.children_.size(); ++i) MakeLive(*go.transform_.children_[i]);
}

// Files the component under each hook its type has; list order is call order. CompactLists later
// removes the entries but leaves the count alone, so awakenings only grows.
void World::RegisterComponent(Component& c) {
  const TypeInfo& t = c.type();
  ++awakenings_[&t];
  if (t.hasUpdate) updaters_.push_back(&c);
  if (t.hasLateUpdate) lateUpdaters_.push_back(&c);
  if (t.hasFixedUpdate) fixedUpdaters_.push_back(&c);
}

void World::Destroy(GameObject* go, float delay) {
  if (!go || go->isAsset_) return;
  if (delay > 0) {
    // The object is not marked yet, so it can still be destroyed sooner; the Ref then reads as
    // gone when this entry falls due.
    delayedDestroys_.push_back({Ref<GameObject>(go), nullptr, nullptr, time_.time + delay});
    return;
  }
  // Keeps a second request from queueing the same object again.
  if (go->destroyPending_) return;
  go->destroyPending_ = true;
  destroyQueue_.push_back(Ref<GameObject>(go));
}

void World::Destroy(Component* c, float delay) {
  if (!c) return;
  if (delay > 0) {
    // The bare pointer travels with the lifetime token, which must be checked before the pointer
    // is used.
    delayedDestroys_.push_back({Ref<GameObject>(), c, c->lifetime(), time_.time + delay});
    return;
  }
  if (c->destroyed_) return;
  // If a component is queued twice, the first entry destroys it and the second Ref reads as gone.
  componentDestroyQueue_.push_back(Ref<Component>(c));
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // The mark goes on the root because DestroySceneObjects looks only at roots, so the call keeps
  // the whole tree.
  Transform* r = go->transform().root();
  r->gameObject().dontDestroyOnLoad_ = true;
}

GameObject* World::Find(std::string_view p) const {
  if (p.empty()) return nullptr;
  bool hasSlash = p.find('/') != std::string_view::npos;
  if (hasSlash) {
    // One leading slash is dropped: "/A/B/C" gives first "A" and tail "B/C". Roots sharing the
    // first name are tried in turn, whether active or not.
    std::string_view rest = p[0] == '/' ? p.substr(1) : p;
    auto slash = rest.find('/');
    std::string_view first = rest.substr(0, slash);
    std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (auto& r : roots_)
      if (r->name() == first) {
        if (Transform* t = r->transform().Find(tail)) return &t->gameObject();
      }
    return nullptr;
  }
  // A plain name: the first active object of that name, depth first.
  struct Search {
    static GameObject* In(GameObject& g, std::string_view n) {
      // An inactive object hides its whole subtree from this search.
      if (!g.activeInHierarchy()) return nullptr;
      if (g.name() == n) return &g;
      for (int i = 0; i < g.transform().childCount(); ++i)
        if (GameObject* f = In(g.transform().GetChild(i)->gameObject(), n)) return f;
      return nullptr;
    }
  };
  for (auto& r : roots_)
    if (GameObject* f = Search::In(*r, p)) return f;
  return nullptr;
}

std::uint64_t World::awakenings(const TypeInfo& type) const {
  auto it = awakenings_.find(&type);
  return it == awakenings_.end() ? 0 : it->second;
}

// Includes inactive objects and those still waiting in the destroy queue, since they stay in the
// tree until it is processed.
std::size_t World::objectCount() const {
  struct Count {
    static std::size_t Of(const GameObject& g) {
      std::size_t n = 1;
      for (int i = 0; i < g.transform().childCount(); ++i) n += Of(g.transform().GetChild(i)->gameObject());
      return n;
    }
  };
  std::size_t n = 0;
  for (auto& r : roots_) n += Count::Of(*r);
  return n;
}

// Frame -----------------------------------------------------------------------------------------

void World::Step(float dt) {
  if (dt < 0) dt = 0;
  time_.unscaledDeltaTime = dt;
  // Capped first, then scaled: with dt 0.5, a maximum of 0.1 and a timeScale of 2, deltaTime is
  // 0.2 while unscaledTime moves by 0.5.
  time_.deltaTime = std::min(dt, time_.maximumDeltaTime) * time_.timeScale;
  // RunFixedSteps overwrites deltaTime during each fixed step and restores it from this copy.
  time_.frameDeltaTime = time_.deltaTime;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;
  ++time_.frameCount;

  // Walked by index: a service installed on first use from inside a hook joins the list.
  for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->PreUpdate(*this);
  // Must come before the update loops, which skip components whose started_ is not yet set.
  RunStarts();
  RunFixedSteps();

  // The count is taken once, so a component registered during an Update is first considered in the
  // next frame.
  const std::size_t n = updaters_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (!c->destroyed_ && c->started_ && c->isActiveAndEnabled()) c->Update();
  }
  for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->Update(*this);
  sequences_.Tick();
  RunInvokes();
  RunDelayed();

  const std::size_t ln = lateUpdaters_.size();
  for (std::size_t i = 0; i < ln; ++i) {
    Component* c = lateUpdaters_[i];
    if (!c->destroyed_ && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
  }
  for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->LateUpdate(*this);

  // Placed after the late hooks, so an object passed to Destroy earlier in the frame stays in
  // memory until here.
  ProcessDestroys();
  for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->EndFrame(*this);
  // Last, so that a scene switch frees no objects while a component hook or list walk is under
  // way.
  scenes_->ProcessPending();
}

void World::Advance(float seconds, float dt) {
  // Rounds to the nearest whole frame: at 1/60 s, 1 s gives 60 frames and 0.02 s gives 1. A
  // failure ends the run early.
  int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int i = 0; i < frames && !failed(); ++i) Step(dt);
}

void World::Fail(std::string message) {
  // The first message wins; later ones are neither kept nor logged.
  if (failure_.empty()) {
    log::Error("{}", message);
    failure_ = std::move(message);
  }
}

void World::RunStarts() {
  // Starts may activate more objects; those start in this same pass.
  for (int guard = 0; guard < 16 && !startQueue_.empty(); ++guard) {
    // Swapped out so that a Start can queue more without disturbing this loop. What is left after
    // 16 passes waits for the next frame.
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    for (Component* c : batch) {
      // A component that is inactive by now leaves the queue unstarted and needs another
      // QueueStart.
      if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

void World::RunFixedSteps() {
  // Leftover time carries over: with a step of 0.02 and frames of 0.05, the first frame runs 2
  // steps and keeps 0.01, and the next runs 3.
  fixedAccumulator_ += time_.deltaTime;
  const float step = time_.fixedDeltaTime;
  if (step <= 0) return;
  int guard = 0;
  // At most 64 steps run in a frame; time beyond that stays in the accumulator for later frames.
  while (fixedAccumulator_ + kTimeEpsilon >= step && guard++ < 64) {
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    time_.deltaTime = step;
    const std::size_t n = fixedUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = fixedUpdaters_[i];
      if (!c->destroyed_ && c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
    }
    for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->FixedStep(*this);
    time_.inFixedStep = false;
    time_.deltaTime = time_.frameDeltaTime;
  }
  // The epsilon can let a step run slightly early and leave a tiny negative remainder.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void World::ScheduleInvoke(Component& owner, std::string method, float delay, float repeat) {
  // Checked now so that a wrong name is reported; RunInvokes silently skips names it cannot find.
  if (!owner.type().FindMethod(method)) {
    log::Warn("{}: {} has no method \"{}\" to call later", owner.gameObject().path(), owner.type().name, method);
    return;
  }
  // A negative delay counts as zero, making the call due at the next RunInvokes.
  invokes_.push_back({&owner, owner.lifetime(), std::move(method), time_.time + std::max(0.0f, delay), repeat,
                      invokeOrder_++, false});
}

// Entries are only marked here. IsInvoking ignores them at once, and RunInvokes erases them at its
// end.
void World::CancelInvoke(const Component& owner, std::string_view method) {
  for (auto& inv : invokes_)
    if (inv.owner == &owner && (method.empty() || inv.method == method)) inv.cancelled = true;
}

bool World::IsInvoking(const Component& owner, std::string_view method) const {
  for (auto& inv : invokes_)
    if (!inv.cancelled && inv.owner == &owner && inv.life->alive && (method.empty() || inv.method == method))
      return true;
  return false;
}

void World::RunInvokes() {
  if (invokes_.empty()) return;
  // Due calls in order of due time, then of scheduling; calls scheduled now wait for later.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < invokes_.size(); ++i) {
    auto& inv = invokes_[i];
    if (!inv.cancelled && inv.life->alive && time_.time + kTimeEpsilon >= inv.due) due.push_back(i);
  }
  std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    if (invokes_[a].due != invokes_[b].due) return invokes_[a].due < invokes_[b].due;
    return invokes_[a].order < invokes_[b].order;
  });
  std::vector<std::pair<Component*, std::string>> calls;
  for (std::size_t i : due) {
    auto& inv = invokes_[i];
    // Copied out because a running call may append to invokes_ and move its entries in memory.
    calls.emplace_back(inv.owner, inv.method);
    // Counted from the due time, not from now, so the rhythm does not drift: due at 1.0 with
    // repeat 0.5 and run at 1.013, the next is due at 1.5. A late entry still runs only once per
    // frame.
    if (inv.repeat > 0) inv.due += inv.repeat;
    else inv.cancelled = true;
  }
  // Run after bookkeeping: a call may schedule or cancel others.
  std::vector<std::shared_ptr<Lifetime>> lives;
  for (std::size_t i : due) lives.push_back(invokes_[i].life);
  for (std::size_t k = 0; k < calls.size(); ++k) {
    // An earlier call in this batch may have ended this owner's life; the shared token can still
    // be read then.
    if (!lives[k]->alive) continue;
    Component* c = calls[k].first;
    if (c->destroyed_) continue;
    if (const MethodInfo* m = c->type().FindMethod(calls[k].second)) m->call(c->type().fromComponent(c), {});
  }
  std::erase_if(invokes_, [](const Invocation& i) { return i.cancelled || !i.life->alive; });
}

// Holds the owner's lifetime token rather than its pointer, so the owner may be gone when the call
// falls due. Without an owner, fn runs regardless.
void World::After(float delay, std::function<void()> fn, const Object* owner) {
  delayed_.push_back({std::move(fn), owner ? owner->lifetime() : nullptr, owner != nullptr, time_.time + delay});
}

void World::RunDelayed() {
  if (delayed_.empty()) return;
  // Due entries are moved out before any runs, so fn may call After freely; what it adds waits for
  // a later frame even with no delay. They run in the order they were added, not by due time.
  std::vector<Delayed> ready;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    if (time_.time + kTimeEpsilon >= it->due) {
      ready.push_back(std::move(*it));
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& d : ready)
    if (!d.hasOwner || (d.life && d.life->alive)) d.fn();
}

void World::ProcessDestroys() {
  for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
    if (time_.time + kTimeEpsilon >= it->due) {
      // With no delay, Destroy touches only the immediate queues, so the iterator stays valid and
      // the object goes in this same frame.
      if (it->go) Destroy(it->go.get());
      else if (it->comp && it->compLife && it->compLife->alive) Destroy(it->comp);
      it = delayedDestroys_.erase(it);
    } else {
      ++it;
    }
  }
  if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;
  // OnDestroy may destroy more; keep going until the queues are empty.
  for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++guard) {
    // Swapped out because hooks may queue more destroys and CompactLists erases from the member
    // queue while this batch runs.
    std::vector<Ref<Component>> comps;
    comps.swap(componentDestroyQueue_);
    for (auto& c : comps)
      if (c) DestroyComponentNow(c.get());
    std::vector<Ref<GameObject>> gos;
    gos.swap(destroyQueue_);
    // An object freed with an ancestor earlier in the batch reads as gone here.
    for (auto& g : gos)
      if (g) DestroyNow(g.get());
  }
}

namespace {

// Parents come before their children, so the hooks in DestroyNow run from the top down.
void CollectSubtree(GameObject& g, std::vector<GameObject*>& out) {
  out.push_back(&g);
  for (int i = 0; i < g.transform().childCount(); ++i) CollectSubtree(g.transform().GetChild(i)->gameObject(), out);
}

}  // namespace

void World::DestroyNow(GameObject* go) {
  std::vector<GameObject*> sub;
  CollectSubtree(*go, sub);
  // Set on the whole subtree first, so a hook calling Destroy on one of these objects does not
  // queue it again.
  for (GameObject* g : sub) g->destroyPending_ = true;
  // Disable, then destroy hooks, for the whole subtree before anything is freed.
  for (GameObject* g : sub) {
    if (!g->live_ || g->isAsset_) continue;
    for (auto& c : g->components_)
      if (c->enableCalled_) {
        // Cleared before the hook, so one enable is matched by at most one OnDisable.
        c->enableCalled_ = false;
        c->OnDisable();
      }
  }
  for (GameObject* g : sub) {
    // Walked by index because OnDestroy may add components to this object.
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (c->destroyed_) continue;
      // Set before the hook, so a Destroy of this component from inside it does nothing.
      c->destroyed_ = true;
      sequences_.StopAll(c);
      // A component that never woke gets no OnDestroy.
      if (c->awakened_) c->OnDestroy();
    }
  }
  // Collected again because hooks may have added children or components. These are marked without
  // running hooks, so that CompactLists drops them too.
  std::vector<GameObject*> subAfter;
  CollectSubtree(*go, subAfter);
  for (GameObject* g : subAfter)
    for (auto& c : g->components_) c->destroyed_ = true;
  // Must run before the memory is freed, since its test reads destroyed_ through the raw pointers.
  CompactLists();
  std::unique_ptr<GameObject> owned;
  if (Transform* p = go->transform().parent()) owned = p->DetachChild(go);
  else owned = ReleaseRoot(go);
  owned.reset();
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
  c->destroyed_ = true;
  sequences_.StopAll(c);
  if (c->awakened_) c->OnDestroy();
  CompactLists();
  auto& v = c->owner_->components_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
  // This frees the component, so c must not be used afterwards.
  if (it != v.end()) v.erase(it);
}

void World::CompactLists() {
  auto dead = [](Component* c) { return c->destroyed_; };
  std::erase_if(updaters_, dead);
  std::erase_if(lateUpdaters_, dead);
  std::erase_if(fixedUpdaters_, dead);
  std::erase_if(startQueue_, dead);
  std::erase_if(componentDestroyQueue_, [](const Ref<Component>& c) { return !c || c->destroyed_; });
  // The token is tested first because the owner may already be freed.
  std::erase_if(invokes_, [](const Invocation& i) { return !i.life->alive || i.owner->destroyed_; });
}

void World::DestroySceneObjects() {
  for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnSceneUnload(*this);
  // Listed first because DestroyNow takes each one out of roots_.
  std::vector<GameObject*> doomed;
  for (auto& r : roots_)
    if (!r->dontDestroyOnLoad_) doomed.push_back(r.get());
  for (GameObject* g : doomed) DestroyNow(g);
  // Requests for objects that went with the scene are dropped; those for surviving objects stay
  // queued.
  std::erase_if(destroyQueue_, [](const Ref<GameObject>& g) { return !g; });
  // An entry names either an object or a component, and is kept while that one still lives.
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.go && !(d.compLife && d.compLife->alive); });
}

}  // namespace sg
