// The opponent panel shown before a troop fight: the opponent's name, rank and rank picture
// for the number of fights the player has won.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"

namespace sg {
class Image;
class Text;
}  // namespace sg

namespace game {

class OpponentPanel : public sg::Component {
 public:
  static void Reflect(sg::TypeBuilder<OpponentPanel>& r);

  std::vector<std::string> opponentNames;
  std::vector<std::string> opponentRanks;
  std::vector<std::string> rankSprites;
  sg::Ref<sg::Image> rankImage;
  sg::Ref<sg::Text> nameText;
  sg::Ref<sg::Text> rankText;

  void Start() override;
  // Fills the panel for the given number of fights won; past the designed entries the last
  // ones stand.
  void Show(int fightsWon);
};

}  // namespace game
