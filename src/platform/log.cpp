#include "platform/log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_printLevel = LogLevel::Info;
std::mutex g_mutex;  // lines may come from the save thread
std::FILE* g_file = nullptr;
bool g_fileEverOpened = false;  // once a file was opened (or closed), early lines are no longer kept
// The lines kept before the file opens, oldest at g_earlyFirst; each string
// is written over in its turn, so a full list takes a line without allocating.
std::vector<std::string> g_early;
size_t g_earlyFirst = 0;
std::string g_line;  // the line being written to the file (its buffer serves the next)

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
void Log::Info(std::initializer_list<std::string_view> pieces) {
  thread_local std::string joined;
  joined.clear();
  for (std::string_view piece : pieces) joined += piece;
  Write(LogLevel::Info, joined);
}
void Log::SetPrintLevel(LogLevel level) {
  std::lock_guard lock(g_mutex);
  g_printLevel = level;
}

LogLevel Log::PrintLevel() {
  std::lock_guard lock(g_mutex);
  return g_printLevel;
}

namespace {
// "2024-05-01 11:42:07.123 [info] text" (UTC), into `line`.
void FileLine(std::string& line, LogLevel level, std::string_view text) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[40];
  const size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03d ", millis);
  line.assign(stamp);
  line += Prefix(level);
  line += text;
  line += '\n';
}

void ForgetEarly() {
  g_early.clear();
  g_earlyFirst = 0;
}
}  // namespace

bool Log::OpenFile(const std::filesystem::path& file, std::string* error) {
  std::lock_guard lock(g_mutex);
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_fileEverOpened = true;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::filesystem::path previous = file;
    previous += ".1";
    std::filesystem::rename(file, previous, ec);  // replaces the older one
  }
  g_file = std::fopen(file.c_str(), "w");
  if (!g_file) {
    if (error) *error = "cannot write the log file " + file.string() + ": " + std::strerror(errno);
    ForgetEarly();
    return false;
  }
  for (size_t i = 0; i < g_early.size(); ++i) std::fputs(g_early[(g_earlyFirst + i) % g_early.size()].c_str(), g_file);
  ForgetEarly();
  std::fflush(g_file);
  return true;
}

void Log::CloseFile() {
  std::lock_guard lock(g_mutex);
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
  g_fileEverOpened = true;
  ForgetEarly();
}

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(g_mutex);
  bool print = level >= g_printLevel;
  if (g_capture) {
    g_capture->lines_.push_back({level, std::string(text)});
    print = print && g_capture->echo_;
  }
  if (print) std::fprintf(stderr, "%s%.*s\n", Prefix(level), int(text.size()), text.data());
  if (g_file) {
    // Flushed per line: the last lines before a crash are the ones that matter.
    FileLine(g_line, level, text);
    std::fputs(g_line.c_str(), g_file);
    std::fflush(g_file);
  } else if (!g_fileEverOpened) {
    if (g_early.size() < kEarlyLines) {
      FileLine(g_early.emplace_back(), level, text);
    } else {
      FileLine(g_early[g_earlyFirst], level, text);  // over the oldest
      g_earlyFirst = (g_earlyFirst + 1) % g_early.size();
    }
  }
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
