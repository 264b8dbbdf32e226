// Sits on a reward offer (a button or panel) and reports "rvImpression" for its placement
// each time the offer is shown, unless its owner reports it instead.
#pragma once

#include <string>

#include "platform/component.h"

namespace game {

class AdOfferReporter : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<AdOfferReporter>& r);

  std::string adPlacement;
  bool reportedByOwner = false;

  void OnEnable() override;

  // Reports the offer's placement followed directly by suffix (shop entries add their own).
  void ReportWithSuffix(const std::string& suffix);
  void ReportImpression(const std::string& location);
};

}  // namespace game
