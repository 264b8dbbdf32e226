/*
 * Plays blasts from a fixed ring of entries, moving existing effect objects to each new position
 * instead of creating any. PlayFx advances the effect ring and, unless decals are off, calls
 * PlayDecal, which advances a ring of its own, so the two indices can drift apart. The first blast
 * outside the sound gate raises a flag that mutes later ones until the delayed ResetDelay clears
 * it.
 */
#include "finale/explosion_parent.h"

#include "finale/explosion.h"
#include "platform/field_traits.h"
#include "platform/log.h"

namespace game {

void explosionParent::Reflect(sg::TypeBuilder<explosionParent>& r) {
  r.Field("Effect", &explosionParent::Effect).Required();
  r.Field("DecalEffect", &explosionParent::DecalEffect);
  r.Field("groundPos", &explosionParent::groundPos);
  r.Field("addSmoke", &explosionParent::addSmoke);
  r.Field("smokePartcile", &explosionParent::smokePartcile);
  r.Field("bonusParticle", &explosionParent::bonusParticle);
  r.Field("bonusSound", &explosionParent::bonusSound);
  // PlayFx schedules this method by its name string, so the two spellings must match.
  r.Method("ResetDelay", &explosionParent::ResetDelay);
  r.Validate([](explosionParent& p, sg::Validator& v) {
    if (p.Effect.empty()) v.Error("Effect", "a blast pool needs at least one explosion entry");
    for (auto& e : p.Effect)
      if (!e) {
        v.Error("Effect", "every entry must name an explosion");
        break;
      }
    for (auto& d : p.DecalEffect)
      if (!d) {
        v.Error("DecalEffect", "every entry must name a decal");
        break;
      }
    if (p.addSmoke && !p.smokePartcile) v.Error("smokePartcile", "addSmoke is set but there is no smoke object");
  });
}

void explosionParent::PlayFx(sg::Vector3 pos, int partNo, bool offDecal) {
  if (Effect.empty()) return;
  if (explosion* e = Effect[effectNo].get()) {
    const bool known = partNo >= 0 && partNo < static_cast<int>(e->fx.size());
    if (!known && !warnedVariant_) {
      warnedVariant_ = true;
      sg::log::Warn("{}: no blast for rocket model {} (the pool has {})", gameObject().path(), partNo, e->fx.size());
    }
    if (known) {
      if (sg::ParticleSystem* fx = e->fx[partNo].get()) {
        sg::GameObject& go = fx->gameObject();
        // The object is moved while switched off, since the effect may still be running at its old
        // place from the previous round.
        go.SetActive(false);
        go.transform().SetPosition(pos);
        go.SetActive(true);
        fx->Play();
      }
      if (!IsDelay && e->myaudio && partNo < static_cast<int>(e->myclips.size())) {
        e->myaudio->clip = e->myclips[partNo];
        e->myaudio->Play();
      }
    }
  }
  if (!offDecal) PlayDecal(pos, partNo);
  // The turn passes on even when the variant was unknown; with 3 entries the index runs 0, 1, 2,
  // 0.
  effectNo = (effectNo + 1) % static_cast<int>(Effect.size());
  if (addSmoke && smokePartcile) smokePartcile->SetActive(true);
  // Muted blasts do not prolong the gate: of blasts at 0, 0.02 and 0.05 seconds, the second is
  // silent and the third can sound again.
  if (!IsDelay) {
    IsDelay = true;
    Invoke("ResetDelay", kSoundGate);
  }
}

void explosionParent::PlayDecal(sg::Vector3 pos, int) {
  if (DecalEffect.empty()) return;
  if (sg::Transform* d = DecalEffect[decalNo].get()) {
    sg::GameObject& go = d->gameObject();
    go.SetActive(false);
    if (groundPos) pos.y = groundPos->position().y;
    d->SetPosition(pos);
    go.SetActive(true);
  }
  decalNo = (decalNo + 1) % static_cast<int>(DecalEffect.size());
}

void explosionParent::ResetDelay() { IsDelay = false; }

void explosionParent::BonusExplode(sg::Vector3 Pos) {
  if (bonusParticle) {
    bonusParticle->transform().SetPosition(Pos);
    bonusParticle->Play();
  }
  if (bonusSound) bonusSound->Play();
}

SG_REGISTER_COMPONENT(explosionParent)

}  // namespace game
