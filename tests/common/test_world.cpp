#include "common/test_world.h"

#include <cstdlib>
#include <cstdio>

#include "platform/assert.h"

namespace sg::test {
namespace {

// In tests a failed assertion throws (AssertFailed throws once the handler returns), so a
// test can expect it instead of the whole run aborting.
void ThrowingHandler(const char* expr, const char* message, std::source_location where) {
  std::fprintf(stderr, "%s:%u: assertion failed: %s (%s)\n", where.file_name(), static_cast<unsigned>(where.line()),
               expr, message);
}
const bool kHandlerInstalled = (SetAssertHandler(&ThrowingHandler), true);

}  // namespace

std::string DataDir() {
  const char* env = std::getenv("SG_DATA_DIR");
  return env && *env ? env : "data";
}

TestWorld::TestWorld(std::uint64_t seed) : world(WorldOptions{seed, DataDir()}) { (void)kHandlerInstalled; }

Result<void> TestWorld::Load(std::string_view json, const std::string& file) {
  return world.scenes().LoadText(json, file, file, -1);
}

void TestWorld::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Step(dt);
}

void TestWorld::Seconds(float s, float dt) { world.Advance(s, dt); }

}  // namespace sg::test
