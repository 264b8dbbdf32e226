/*
 * Logs an "rvImpression" event with the ads service, on enable or on request, and does nothing
 * when no such service exists.
 */
#include "services/ad_offer_reporter.h"

#include "platform/ads_service.h"
#include "platform/field_traits.h"
#include "platform/world.h"

namespace game {

void AdOfferReporter::Reflect(sg::TypeBuilder<AdOfferReporter>& r) {
  r.Field("adPlacement", &AdOfferReporter::adPlacement);
  r.Field("reportedByOwner", &AdOfferReporter::reportedByOwner);
  r.Method("ReportWithSuffix", &AdOfferReporter::ReportWithSuffix);
  r.Method("ReportImpression", &AdOfferReporter::ReportImpression);
}

void AdOfferReporter::OnEnable() {
  if (!reportedByOwner) ReportImpression(adPlacement);
}

void AdOfferReporter::ReportWithSuffix(const std::string& suffix) { ReportImpression(adPlacement + suffix); }

void AdOfferReporter::ReportImpression(const std::string& location) {
  auto* ads = world().TryGet<sg::AdsService>();
  if (!ads) return;
  // Readiness is read at the moment of the report, so an offer shown while no ad is ready is still
  // logged, with adReady 0.
  ads->LogCustomEvent("rvImpression", {{"location", location}, {"adReady", ads->IsRewardedReady() ? 1 : 0}});
}

SG_REGISTER_COMPONENT(AdOfferReporter)

}  // namespace game
