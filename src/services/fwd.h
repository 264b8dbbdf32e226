// Forward declarations of the platform-service components.
#pragma once

namespace game {

class AdManager;
class AdOfferReporter;
class AnalyticsReporter;
class AudioManager;
struct Sound;
class VibrationManager;
class SettingsPanel;

}  // namespace game
