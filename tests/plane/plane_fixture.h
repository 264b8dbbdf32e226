// Tiny plane-combat scenes for the tests, built as JSON so each test changes only the values it
// is about: a gun on its mount with a camera and a bullet pool, enemy planes of the four types
// with debris and rockets, an air-wave manager with spawn and hold points, and the interface.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "common/test_world.h"
#include "platform/collider.h"

namespace game::test {

using Json = nlohmann::json;

// Turning by one pixel of drag turns the gun's target rotation by one degree.
inline constexpr float kOneDegreePerPixel = 18.0f / 0.017453292f;

// A pooled bullet (layer 2, tag "bullet") with three looks.
Json BulletObject(const std::string& name);
// "Gun" (GunTurret, isLive, its camera "Gun/Cam" tagged "MainCamera", muzzle
// "Gun/Muzzle") at the origin looking along +z, with a pool "Pool/B0..B{bullets-1}".
Json GunObjects(int bullets = 3);
// An enemy plane object (inactive), health 2 for every type, four rockets and four big ones.
Json PlaneObject(const std::string& name);
// "Waves" (AirWaveManager) with planes "Planes/P0..", two spawn points, two hold positions a
// side (x < 0 and x > 0) and the demonstration point; the plans are scene assets.
Json WavesObject(int planes, const Json& plans);
// The interface with nothing linked, for the outcome.
Json UiObject();
// A scene document of these objects (and the scene's wave plans).
Json Scene(const Json& objects, const Json& plans = Json::object());

// Loads the scene and runs its first frame. Fails the test on a load error.
void LoadScene(sg::test::TestWorld& w, const Json& scene);
// A volume with the given tag, for calling contact handlers directly.
sg::Collider& TaggedVolume(sg::test::TestWorld& w, const std::string& tag, const std::string& name = "");

}  // namespace game::test
