/*
 * Builds the shared logger on first use: it writes level and message to stderr and starts out
 * dropping anything below info.
 */
#include "platform/log.h"

#include <spdlog/sinks/stdout_sinks.h>

namespace sg::log {

std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = std::make_shared<spdlog::logger>("swarmgate", std::make_shared<spdlog::sinks::stderr_sink_st>());
    l->set_pattern("[%l] %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return logger;
}

}  // namespace sg::log
