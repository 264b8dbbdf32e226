#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace sg {
namespace {

void DefaultHandler(const char* expr, const char* message, std::source_location where) {
  std::fprintf(stderr, "%s:%u: assertion failed: %s (%s)\n", where.file_name(),
               static_cast<unsigned>(where.line()), expr, message);
  std::abort();
}

AssertHandler g_handler = &DefaultHandler;

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  AssertHandler old = g_handler;
  g_handler = handler ? handler : &DefaultHandler;
  return old;
}

void AssertFailed(const char* expr, const char* message, std::source_location where) {
  g_handler(expr, message, where);
  // A handler that returns would let the caller run on with broken state.
  throw std::logic_error(message);
}

}  // namespace sg
