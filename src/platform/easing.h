// Easing curves for tweens: how a tween's progress in [0, 1] maps onto the share of the way
// from its start value to its end value. Back and Elastic overshoot (values outside [0, 1]);
// every curve maps 0 to 0 and 1 to 1.
#pragma once

#include <string_view>

#include "platform/field_traits.h"

namespace sg {

// Scene data names these as written here ("OutBack", "InOutBounce", ...).
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The overshoot of the Back curves.
inline constexpr float kBackOvershoot = 1.70158f;

float Evaluate(Ease ease, float t);

// "OutBack"; also accepts any letter case and "-"/"_" separators ("out-back", "in_out_bounce").
bool ParseEase(std::string_view name, Ease& out);
const char* EaseName(Ease ease);

}  // namespace sg

SG_ENUM_NAMES(sg::Ease, {"Linear", sg::Ease::Linear}, {"InSine", sg::Ease::InSine}, {"OutSine", sg::Ease::OutSine},
              {"InOutSine", sg::Ease::InOutSine}, {"InQuad", sg::Ease::InQuad}, {"OutQuad", sg::Ease::OutQuad},
              {"InOutQuad", sg::Ease::InOutQuad}, {"InCubic", sg::Ease::InCubic}, {"OutCubic", sg::Ease::OutCubic},
              {"InOutCubic", sg::Ease::InOutCubic}, {"InQuart", sg::Ease::InQuart}, {"OutQuart", sg::Ease::OutQuart},
              {"InOutQuart", sg::Ease::InOutQuart}, {"InQuint", sg::Ease::InQuint}, {"OutQuint", sg::Ease::OutQuint},
              {"InOutQuint", sg::Ease::InOutQuint}, {"InExpo", sg::Ease::InExpo}, {"OutExpo", sg::Ease::OutExpo},
              {"InOutExpo", sg::Ease::InOutExpo}, {"InCirc", sg::Ease::InCirc}, {"OutCirc", sg::Ease::OutCirc},
              {"InOutCirc", sg::Ease::InOutCirc}, {"InBack", sg::Ease::InBack}, {"OutBack", sg::Ease::OutBack},
              {"InOutBack", sg::Ease::InOutBack}, {"InElastic", sg::Ease::InElastic},
              {"OutElastic", sg::Ease::OutElastic}, {"InOutElastic", sg::Ease::InOutElastic},
              {"InBounce", sg::Ease::InBounce}, {"OutBounce", sg::Ease::OutBounce},
              {"InOutBounce", sg::Ease::InOutBounce})
