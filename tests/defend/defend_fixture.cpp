/*
 * Builds a small defend level as JSON text from the tables a test supplies, loads it into a fresh
 * world and looks up its main components. DefendScene writes the enemy pool first, gathering a
 * matching list of paths, and then splices both into the scene around the manager's settings.
 * DefendWorld::Load puts saved progress, input and render settings in place before the scene,
 * because components may read them as they wake. The accessors search the world on each call and
 * dereference the result, so they need a successful Load first.
 */
#include "defend/defend_fixture.h"

#include "platform/prefs.h"
#include "platform/render_data.h"
#include "platform/world.h"

namespace game::test {

// The level's table strings are pasted in unchanged, so each must be a valid JSON array. Links
// that start with a slash are written from the scene root, while plain names such as Reach name a
// child of the enemy.
std::string DefendScene(const DefendLevel& level) {
  // Both strings grow in step, one entry per enemy, so entry i of the manager's enemies list is
  // the object named Enemy i.
  std::string pool, poolLinks;
  for (int i = 0; i < level.pool; ++i) {
    std::string name = "Enemy" + std::to_string(i);
    // A bare enemy has no body, collider or position, and its health and damage are fixed at 1, so
    // enemyHealth and enemyDamages have no effect on it. This branch must add its own link, since
    // continue skips the one at the end of the loop.
    if (level.bareEnemies) {
      pool += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "active": false, "components": [
        {"type": "GroundPerson", "isDefendEnemy": true, "wasDeactivated": true, "reachPoint": "Reach", "defendLevel": "/DefendManager",
         "variantHealths": [1], "punchDamages": [1]}], "children": [{"name": "Reach"}]})";
      poolLinks += std::string(i ? "," : "") + "\"/Pool/" + name + "\"";
      continue;
    }
    // The comma goes before every entry but the first, because JSON allows no trailing comma.
    // Enemies stand 3 units apart along x, so Enemy2 starts at (6, 0, 40).
    pool += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "active": false, "position": [)" +
            std::to_string(i * 3) + R"(, 0, 40], "components": [
        {"type": "GroundPerson", "isDefendEnemy": true, "wasDeactivated": true, "reachPoint": "Reach", "defendLevel": "/DefendManager",
         "mesh": "Body", "ragdollBodies": ["Body"], "variantHealths": )" + level.enemyHealth + R"(, "punchDamages": )" + level.enemyDamages + R"(},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "CapsuleCollider", "isTrigger": true, "center": [0, 1, 0]}],
      "children": [{"name": "Reach"},
                   {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Cube"},
                      {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]})";
    poolLinks += std::string(i ? "," : "") + "\"/Pool/" + name + "\"";
  }
  // The tests depend on several starting states here: the win and fail panels are off, and the
  // gate pieces are off and kinematic, so a change shows that the level made it. There are two
  // skies, two fog colours and two backgrounds, which makes a stored count of 2 the first one past
  // the designed settings. The string managerExtra lands after the manager's last member, so it
  // has to begin with its own comma.
  return R"({"assets": {"materials": {"SkyDay": {"shader": "sky"}, "SkyDusk": {"shader": "sky", "color": "#5b4a9e"}}},
 "objects": [
  {"name": "Services", "components": [{"type": "AdManager"}, {"type": "AudioManager", "sounds": [{"name": "cash"}]}]},
  {"name": "Haptics", "components": [{"type": "VibrationManager"}]},
  {"name": "GameManager", "components": [{"type": "LevelSession", "isDefendLevel": true, "interface": "/UI",
     "gameplayPanel": "/UI/Play", "gun": "/Gun"}]},
  {"name": "Gun"},
  {"name": "UI", "components": [{"type": "LevelInterface", "session": "/GameManager", "winPanel": "/UI/Win", "failPanel": "/UI/Fail",
     "loadingPanel": "/UI/Loading", "commonPanel": "/UI/Common", "defendLevel": "/DefendManager"}],
   "children": [{"name": "Win", "active": false}, {"name": "Fail", "active": false}, {"name": "Loading", "active": false},
                {"name": "Common"}, {"name": "Play"}]},
  {"name": "Menus", "children": [{"name": "Normal"}, {"name": "Rv", "active": false, "children": [
     {"name": "Unlock", "children": [{"name": "Name", "components": [{"type": "Text"}]},
                                     {"name": "Gun", "components": [{"type": "Image"}]}]}]}]},
  {"name": "Banner", "components": [{"type": "Text"}]},
  {"name": "Bar", "children": [{"name": "Back", "components": [{"type": "Image"}]},
                               {"name": "Fill", "components": [{"type": "Image", "imageType": "Filled"}]}]},
  {"name": "Gate", "tag": "wall", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 4, 2]}]},
  {"name": "GatePieces", "children": [
     {"name": "P0", "active": false, "position": [-2, 1, 0], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
     {"name": "P1", "active": false, "position": [2, 1, 0], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]},
  {"name": "Start", "children": [{"name": "S0", "position": [-5, 0, 50]}, {"name": "S1", "position": [5, 0, 50]}]},
  {"name": "BgLib", "active": false, "children": [{"name": "Bg0"}, {"name": "Bg1"}]},
  {"name": "Backdrop"},
  {"name": "Hud", "children": [{"name": "Kills", "components": [{"type": "Text"}]}, {"name": "KillsToo", "components": [{"type": "Text"}]},
                               {"name": "ComboParent", "children": [{"name": "Combo", "components": [{"type": "Text"}]}]}]},
  {"name": "Pool", "children": [)" + pool + R"(]},
  {"name": "DefendManager", "components": [{"type": "DefendLevelManager",
     "enemies": [)" + poolLinks + R"(], "startPoints": ["/Start/S0", "/Start/S1"],
     "minBatchSize": )" + std::to_string(level.minBatchSize) + R"(, "maxBatchSize": )" + std::to_string(level.maxBatchSize) + R"(,
     "minBatchDelay": 1, "maxBatchDelay": 2,
     "killCountText": "/Hud/Kills", "killCountCanvasText": "/Hud/KillsToo", "comboText": "/Hud/ComboParent/Combo",
     "comboLabel": "/Hud/ComboParent", "comboColors": [[1, 1, 1, 1], [1, 1, 0, 1], [1, 0.5, 0, 1], [1, 0, 0, 1]],
     "healthFill": "/Bar/Fill", "healthFillBackground": "/Bar/Back", "dangerColor": [1, 0, 0, 1], "dangerBackgroundColor": [0.4, 0, 0, 1],
     "enemyCounts": )" + level.enemyCounts + R"(, "enemyVariants": )" + level.enemyVariants + R"(, "gateHealths": )" + level.gateHealths + R"(,
     "skies": ["SkyDay", "SkyDusk"], "fogColors": [[1, 1, 1, 1], [1, 0.5, 0.5, 1]],
     "backgrounds": ["/BgLib/Bg0", "/BgLib/Bg1"], "backgroundParent": "/Backdrop",
     "gate": "/Gate", "gatePieces": "/GatePieces", "session": "/GameManager",
     "gunNames": ["ONE", "TWO"], "gunSprites": ["gem", "star"],
     "normalMenuPanel": "/Menus/Normal", "adMenuPanel": "/Menus/Rv", "unlockPanel": "/Menus/Rv/Unlock",
     "gunNameText": "/Banner", "startGunNameText": "/Menus/Rv/Unlock/Name", "gunUnlockImage": "/Menus/Rv/Unlock/Gun")" + level.managerExtra + R"(}]}
]})";
}

void DefendWorld::Load(const DefendLevel& level, int levelsWon) {
  // Zero is stored as a real value, whereas a negative count leaves the pref missing. It has to be
  // written before the scene loads, as the manager picks its setting from it by the end of the
  // first frame.
  if (levelsWon >= 0) tw->prefs().SetInt("defendLevelNoPref", levelsWon);
  sg::Input::Of(*tw).Add<sg::ManualInput>();
  // The program installs the render settings; the level's sky and fog land there.
  sg::InstallRenderData(*tw);
  auto r = tw.Load(DefendScene(level));
  ASSERT_TRUE(r) << r.error();
  tw.Frames(1);
}

// The true argument includes inactive objects; without it the manager could not be found once it
// has switched itself off after the first frame.
DefendLevelManager& DefendWorld::Manager() { return *tw->FindObjectOfType<DefendLevelManager>(true); }
// Looking up by path also reaches enemies still waiting inactive in the pool. The index must be
// below the pool size and the enemy not yet destroyed, as the result is dereferenced unchecked.
GroundPerson& DefendWorld::Enemy(int i) {
  return *tw.Find("/Pool/Enemy" + std::to_string(i))->GetComponent<GroundPerson>();
}
LevelInterface& DefendWorld::Interface() { return *tw->FindObjectOfType<LevelInterface>(true); }
LevelSession& DefendWorld::Session() { return *tw->FindObjectOfType<LevelSession>(true); }

}  // namespace game::test
