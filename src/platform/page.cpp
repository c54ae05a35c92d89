/*
 * Keeps one callback and runs it afresh each time the page's state is read.
 */
#include "platform/page.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <utility>

namespace platform {

namespace {
std::function<std::string()>& Source() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

void SetPageState(std::function<std::string()> source) { Source() = std::move(source); }

const std::string& PageStateNow() {
  // Static because oreworks_state_json returns a pointer into it, which must outlive the call; the
  // next call overwrites the text.
  static std::string text;
  text = Source() ? Source()() : "{}";
  return text;
}

}  // namespace platform

#if defined(__EMSCRIPTEN__)
// Module._oreworks_state_json, called by the page (web/pre.js).
extern "C" EMSCRIPTEN_KEEPALIVE const char* oreworks_state_json() { return platform::PageStateNow().c_str(); }
#endif
