#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_printLevel = LogLevel::Info;
std::mutex g_mutex;  // lines may come from the save thread

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "[info] ";
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
  }
  return "";
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::SetPrintLevel(LogLevel level) { g_printLevel = level; }

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(g_mutex);
  bool print = level >= g_printLevel;
  if (g_capture) {
    g_capture->lines_.push_back({level, std::string(text)});
    print = print && g_capture->echo_;
  }
  if (print) std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
}

LogCapture::LogCapture(bool echo) : previous_(g_capture), echo_(echo) {
  std::lock_guard lock(g_mutex);
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_mutex);
  g_capture = previous_;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace platform
