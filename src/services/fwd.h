// Forward declarations of the platform-service components.
#pragma once

namespace game {

class admanager;
class RvImpressCaller;
class pluginScript;
class AudioManager;
struct Sound;
class VibrationManager;
class Settingspanel;

}  // namespace game
