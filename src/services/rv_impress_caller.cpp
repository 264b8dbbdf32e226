/*
 * Sends one "rvImpression" event per report, carrying the placement and whether a rewarded ad is
 * ready at that moment. OnEnable and CallImpression both end in RvImpressionEvent, which does the
 * sending.
 */
#include "services/rv_impress_caller.h"

#include "platform/ads_service.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

void RvImpressCaller::Reflect(sg::TypeBuilder<RvImpressCaller>& r) {
  r.Field("EventName", &RvImpressCaller::EventName);
  r.Field("startcallOff", &RvImpressCaller::startcallOff);
  r.Method("CallImpression", &RvImpressCaller::CallImpression);
  r.Method("RvImpressionEvent", &RvImpressCaller::RvImpressionEvent);
}

void RvImpressCaller::OnEnable() {
  // With startcallOff set, showing the offer sends nothing by itself.
  if (!startcallOff) RvImpressionEvent(EventName);
}

void RvImpressCaller::CallImpression(const std::string& addVal) { RvImpressionEvent(EventName + addVal); }

void RvImpressCaller::RvImpressionEvent(const std::string& location) {
  auto* ads = world().TryGet<sg::AdsService>();
  // Without an ads service the event is dropped, not queued.
  if (!ads) return;
  ads->LogCustomEvent("rvImpression", {{"location", location}, {"adReady", ads->IsRewardedReady() ? 1 : 0}});
}

SG_REGISTER_COMPONENT(RvImpressCaller)

}  // namespace game
