/*
 * Fills the opponent panel from three lists indexed by the number of fights won. Start reads the
 * saved number once and hands it to Show.
 */
#include "fight/fight_panel_data.h"

#include <algorithm>

#include "platform/field_traits.h"
#include "platform/prefs.h"
#include "platform/ui_widgets.h"
#include "platform/world.h"
#include "session/prefs_keys.h"

namespace game {

void FightPanelData::Reflect(sg::TypeBuilder<FightPanelData>& r) {
  r.Field("OppName", &FightPanelData::OppName);
  r.Field("OppRank", &FightPanelData::OppRank);
  r.Field("rankSprites", &FightPanelData::rankSprites);
  r.Field("rankImg", &FightPanelData::rankImg);
  r.Field("nameText", &FightPanelData::nameText);
  r.Field("rankText", &FightPanelData::rankText);
}

void FightPanelData::Start() {
  Show(world().prefs().GetInt(keys::fightBgNoPref.name, keys::fightBgNoPref.def));
}

void FightPanelData::Show(int fightsWon) {
  // With 3 entries, 5 wins give index 2 and a negative count gives 0. Each list is clamped by its
  // own length, so they may differ in size. An empty list yields null, and its widget keeps what
  // it already shows.
  auto pick = [fightsWon](const std::vector<std::string>& v) -> const std::string* {
    if (v.empty()) return nullptr;
    return &v[static_cast<std::size_t>(std::clamp(fightsWon, 0, static_cast<int>(v.size()) - 1))];
  };
  if (rankImg)
    if (const std::string* s = pick(rankSprites)) rankImg->SetSprite(*s);
  if (nameText)
    if (const std::string* s = pick(OppName)) nameText->SetText(*s);
  if (rankText)
    if (const std::string* s = pick(OppRank)) rankText->SetText(*s);
}

SG_REGISTER_COMPONENT(FightPanelData)

}  // namespace game
