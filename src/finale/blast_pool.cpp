/*
 * Plays blasts by moving a fixed set of effects and decals to each new position instead of
 * creating objects. PlayBlast takes the next entry, hands the position on to PlayDecal and closes
 * a sound gate that a delayed OpenSoundGate lifts again. Entries and decals have separate cursors,
 * so the two lists may differ in length.
 */
#include "finale/blast_pool.h"

#include "finale/blast_entry.h"
#include "platform/field_traits.h"
#include "platform/log.h"

namespace game {

void BlastPool::Reflect(sg::TypeBuilder<BlastPool>& r) {
  r.Field("entries", &BlastPool::entries).Required();
  r.Field("decals", &BlastPool::decals);
  r.Field("ground", &BlastPool::ground);
  r.Field("addSmoke", &BlastPool::addSmoke);
  r.Field("smoke", &BlastPool::smoke);
  r.Field("bonusEffect", &BlastPool::bonusEffect);
  r.Field("bonusSound", &BlastPool::bonusSound);
  r.Method("OpenSoundGate", &BlastPool::OpenSoundGate);
  r.Validate([](BlastPool& p, sg::Validator& v) {
    if (p.entries.empty()) v.Error("entries", "a blast pool needs at least one explosion entry");
    for (auto& e : p.entries)
      if (!e) {
        v.Error("entries", "every entry must name an explosion");
        break;
      }
    for (auto& d : p.decals)
      if (!d) {
        v.Error("decals", "every entry must name a decal");
        break;
      }
    if (p.addSmoke && !p.smoke) v.Error("smoke", "addSmoke is set but there is no smoke object");
  });
}

void BlastPool::PlayBlast(sg::Vector3 pos, int model, bool offDecal) {
  if (entries.empty()) return;
  if (BlastEntry* e = entries[nextEntry_].get()) {
    // The model indexes effects directly, so a number outside the array plays nothing; the warning
    // is given once per pool.
    const bool known = model >= 0 && model < static_cast<int>(e->effects.size());
    if (!known && !warnedVariant_) {
      warnedVariant_ = true;
      sg::log::Warn("{}: no blast for rocket model {} (the pool has {})", gameObject().path(), model, e->effects.size());
    }
    if (known) {
      if (sg::ParticleSystem* fx = e->effects[model].get()) {
        sg::GameObject& go = fx->gameObject();
        // The effect may still be running from an earlier turn, so it is switched off while it is
        // moved and then started afresh.
        go.SetActive(false);
        go.transform().SetPosition(pos);
        go.SetActive(true);
        fx->Play();
      }
      if (!soundGateClosed_ && e->audioSource && model < static_cast<int>(e->clips.size())) {
        e->audioSource->clip = e->clips[model];
        e->audioSource->Play();
      }
    }
  }
  if (!offDecal) PlayDecal(pos, model);
  // The cursor moves on even when the slot was empty or the model unknown, so one bad entry cannot
  // hold up the pool.
  nextEntry_ = (nextEntry_ + 1) % static_cast<int>(entries.size());
  if (addSmoke && smoke) smoke->SetActive(true);
  // Only a blast that finds the gate open starts the timer; blasts during the gate do not lengthen
  // the silence.
  if (!soundGateClosed_) {
    soundGateClosed_ = true;
    Invoke("OpenSoundGate", kSoundGate);
  }
}

void BlastPool::PlayDecal(sg::Vector3 pos, int) {
  if (decals.empty()) return;
  if (sg::Transform* d = decals[nextDecal_].get()) {
    sg::GameObject& go = d->gameObject();
    go.SetActive(false);
    if (ground) pos.y = ground->position().y;
    d->SetPosition(pos);
    go.SetActive(true);
  }
  // With 3 decals the fourth call moves the first one again.
  nextDecal_ = (nextDecal_ + 1) % static_cast<int>(decals.size());
}

void BlastPool::OpenSoundGate() { soundGateClosed_ = false; }

void BlastPool::PlayBonusBlast(sg::Vector3 pos) {
  if (bonusEffect) {
    bonusEffect->transform().SetPosition(pos);
    bonusEffect->Play();
  }
  if (bonusSound) bonusSound->Play();
}

SG_REGISTER_COMPONENT(BlastPool)

}  // namespace game
