// One assert for programmer errors across the project. Overridable so tests can turn
// a failed assertion into an exception they can catch.
#pragma once

#include <source_location>

namespace sg {

using AssertHandler = void (*)(const char* expr, const char* message, std::source_location where);

// Installs a handler; returns the previous one. The default logs and aborts.
AssertHandler SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(const char* expr, const char* message,
                               std::source_location where = std::source_location::current());

}  // namespace sg

#define SG_ASSERT(expr, message)                          \
  do {                                                    \
    if (!(expr)) [[unlikely]] ::sg::AssertFailed(#expr, message); \
  } while (false)
