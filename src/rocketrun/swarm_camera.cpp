/*
 * Pulls the cameras back as the swarm grows. Start records each camera's offset, and Update scales
 * those by a smoothed factor.
 */
#include "rocketrun/swarm_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/field_traits.h"
#include "platform/world.h"
#include "rocketrun/swarm_controller.h"

namespace game {

void SwarmCamera::Reflect(sg::TypeBuilder<SwarmCamera>& r) {
  r.Field("swarm", &SwarmCamera::swarm).Required();
  r.Field("cameras", &SwarmCamera::cameras).Required();
  r.Field("pullBack", &SwarmCamera::pullBack).Min(0);
  r.Field("fullCount", &SwarmCamera::fullCount).Min(2);
  r.Field("smoothTime", &SwarmCamera::smoothTime).Min(0);
}

float SwarmCamera::Factor(int count, int full, float pullBack) {
  // Keeps log away from counts below 1 and avoids dividing by log(1) = 0. With full 100 and
  // pullBack 0.5, a count of 10 gives t = 0.5 and factor 1.25.
  if (count <= 1 || full <= 1) return 1;
  float t = std::clamp(std::log(static_cast<float>(count)) / std::log(static_cast<float>(full)), 0.0f, 1.0f);
  return 1 + pullBack * t;
}

void SwarmCamera::Start() {
  base_.clear();
  // Empty entries get a placeholder so that indices match cameras.
  for (auto& c : cameras) base_.push_back(c ? c->followOffset : sg::Vector3::zero());
  factor_ = swarm ? Factor(swarm->rocketCount, fullCount, pullBack) : 1;
  Update();
}

void SwarmCamera::Update() {
  if (!swarm) return;
  const float target = Factor(swarm->rocketCount, fullCount, pullBack);
  const float dt = world().time().deltaTime;
  // Exponential easing keeps the speed independent of frame rate.
  factor_ = smoothTime <= 0 ? target : factor_ + (target - factor_) * (1 - std::exp(-dt / smoothTime));
  // Scales the recorded offset, so the factor does not compound.
  for (std::size_t i = 0; i < cameras.size() && i < base_.size(); ++i)
    if (sg::VirtualCamera* c = cameras[i].get()) c->followOffset = base_[i] * factor_;
}

SG_REGISTER_COMPONENT(SwarmCamera)

}  // namespace game
