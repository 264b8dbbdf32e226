/*
 * Reads a saved count at start and uses it as an index into three lists that fill the picture and
 * the texts. Each list is clamped on its own, so their lengths may differ; an empty list or an
 * unset widget leaves its part as it was.
 */
#include "fight/opponent_panel.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/prefs_keys.h"

namespace game {

void OpponentPanel::Reflect(sg::TypeBuilder<OpponentPanel>& r) {
  r.Field("opponentNames", &OpponentPanel::opponentNames);
  r.Field("opponentRanks", &OpponentPanel::opponentRanks);
  r.Field("rankSprites", &OpponentPanel::rankSprites);
  r.Field("rankImage", &OpponentPanel::rankImage);
  r.Field("nameText", &OpponentPanel::nameText);
  r.Field("rankText", &OpponentPanel::rankText);
}

void OpponentPanel::Start() {
  Show(world().prefs().GetInt(keys::fightBgNoPref.name, keys::fightBgNoPref.def));
}

void OpponentPanel::Show(int fightsWon) {
  auto pick = [fightsWon](const std::vector<std::string>& v) -> const std::string* {
    if (v.empty()) return nullptr;
    // With 3 entries, 5 picks index 2 and -1 picks index 0. The empty test keeps the upper bound
    // from falling below 0.
    return &v[static_cast<std::size_t>(std::clamp(fightsWon, 0, static_cast<int>(v.size()) - 1))];
  };
  if (rankImage)
    if (const std::string* s = pick(rankSprites)) rankImage->SetSprite(*s);
  if (nameText)
    if (const std::string* s = pick(opponentNames)) nameText->SetText(*s);
  if (rankText)
    if (const std::string* s = pick(opponentRanks)) rankText->SetText(*s);
}

SG_REGISTER_COMPONENT(OpponentPanel)

}  // namespace game
