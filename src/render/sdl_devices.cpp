#include "render/sdl_devices.h"

#include "platform/log.h"
#include "platform/world.h"
#include "render/window_app.h"

namespace sg::render {

struct SdlDevices::Impl {
  World* world = nullptr;
};

SdlDevices::SdlDevices() : impl_(std::make_unique<Impl>()) {}
SdlDevices::~SdlDevices() { Close(); }

void SdlDevices::OpenAudio() {}
void SdlDevices::OpenControllers() {}
void SdlDevices::Attach(World& world, Window&) { impl_->world = &world; }
void SdlDevices::Handle(const SDL_Event&, Window&) {}
void SdlDevices::Close() {}

}  // namespace sg::render
