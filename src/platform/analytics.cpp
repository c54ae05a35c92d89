/*
 * Turns analytics events into JSON lines appended to a log file, unless other receivers have been
 * installed. A tracking call builds its line in the log's reused buffer: Header writes the common
 * fields, the call adds its own, End closes the object and Append writes it out. Analytics hands
 * out the installed publisher and service or, where the pointer is null, one shared default log,
 * so both kinds of event can land in the same file, told apart by their service field.
 */
#include "platform/analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/wallclock.h"

namespace platform {
namespace {

// A float as its shortest decimal text, read back as a double: 12.3456f is
// written 12.3456, not 12.345600128173828.
double Readable(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return double(value);
  double out = 0;
  std::from_chars(text, end, out);
  return out;
}

// One event's line, built in the log's own buffer (a level-up reports in a
// frame, and a frame takes nothing from the heap): a JSON object whose
// fields come in the order written.
class JsonLine {
 public:
  // Clearing keeps one event's text out of the next and also matters to Key, which takes an empty
  // buffer to mean that no field has been written yet.
  explicit JsonLine(KeptString& out) : out_(out) { out_.clear(); }
  JsonLine& Text(std::string_view key, std::string_view value) {
    Key(key);
    Quoted(value);
    return *this;
  }
  JsonLine& Number(std::string_view key, double value) {
    Key(key);
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    // JSON has no NaN or infinity, so such a value is written as null and the line stays
    // parseable.
    if (!std::isfinite(value) || ec != std::errc()) {
      out_ += "null";
      return *this;
    }
    const std::string_view digits(text, size_t(end - text));
    out_ += digits;
    // 5 comes out as 5.0, while 0.5 and 1e+20 already carry a mark of a real number and stay as
    // they are.
    if (digits.find_first_of(".e") == std::string_view::npos) out_ += ".0";  // still reads as a real number
    return *this;
  }
  JsonLine& Integer(std::string_view key, int value) {
    Key(key);
    char text[16];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out_.append(text, size_t(end - text));
    return *this;
  }
  const KeptString& End() {
    out_ += out_.empty() ? "{}\n" : "}\n";
    return out_;
  }

 private:
  void Key(std::string_view key) {
    // The first field opens the object and later ones are separated by a comma.
    out_ += out_.empty() ? '{' : ',';
    Quoted(key);
    out_ += ':';
  }
  // JSON's escapes; a byte that does not start a whole UTF-8 character
  // becomes U+FFFD.
  void Quoted(std::string_view s) {
    out_ += '"';
    for (size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        switch (c) {
          case '"':
            out_ += "\\\"";
            break;
          case '\\':
            out_ += "\\\\";
            break;
          case '\n':
            out_ += "\\n";
            break;
          case '\r':
            out_ += "\\r";
            break;
          case '\t':
            out_ += "\\t";
            break;
          default:
            if (c < 0x20) {
              char escaped[8];
              std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
              out_ += escaped;
            } else {
              out_ += char(c);
            }
        }
        ++i;
        continue;
      }
      const size_t length = Utf8Length(s.substr(i));
      if (length == 0) {
        // Only one byte is skipped, so decoding resumes at the very next one: E2 82 followed by
        // the letter A gives two replacement characters and then A.
        out_ += "\xEF\xBF\xBD";
        ++i;
      } else {
        out_.append(s.data() + i, length);
        i += length;
      }
    }
    out_ += '"';
  }
  // The bytes of the well-formed UTF-8 character `s` starts with; 0 if none.
  static size_t Utf8Length(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    size_t n = 0;
    uint32_t cp = 0;
    // C0 and C1 could only begin overlong two-byte forms, and leads above F4 only code points past
    // 10FFFF, so neither is accepted. This is why the overlong test below needs no two-byte case.
    if (lead >= 0xC2 && lead <= 0xDF)
      n = 2, cp = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
      n = 3, cp = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
      n = 4, cp = lead & 0x07u;
    else
      return 0;
    // A character cut off by the end of the text is refused before its missing bytes are read.
    if (s.size() < n) return 0;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[k]);
      if ((c & 0xC0) != 0x80) return 0;
      cp = cp << 6 | (c & 0x3Fu);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0 in three bytes, and ED A0
    // 80 to the surrogate D800.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    return overlong || surrogate || cp > 0x10FFFF ? 0 : n;
  }
  KeptString& out_;
};

// Starts a line with the fields that the events share and returns the same line, so that the
// caller can chain its own fields. Without a current scene the uptime is 0.
JsonLine& Header(JsonLine& line, std::string_view service, std::string_view event) {
  char time[40];
  const size_t length = WallClock::FormatUtc(WallClock::Current().Now(), time, sizeof time);
  Scene* scene = Scene::Current();
  return line.Text("time", std::string_view(time, length))
      .Number("uptime", scene ? Readable(float(scene->time().realtimeSinceStartup)) : 0.0)
      .Text("service", service)
      .Text("event", event);
}

AnalyticsLog& DefaultLog() {
  static AnalyticsLog log;
  return log;
}
PublisherAnalytics* g_publisher = nullptr;
AnalyticsService* g_service = nullptr;

}  // namespace

std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  // Reached only by a value that none of the cases above names.
  return "start";
}

void AnalyticsLog::TrackDesignEvent(std::string_view name, float value) {
  // With no file set the event is dropped before any text is built.
  if (file_.empty()) return;
  JsonLine line(line_);
  Header(line, "publisher", "design").Text("name", name).Number("value", Readable(value));
  Append(line.End());
}

void AnalyticsLog::TrackProgressionEvent(ProgressionStatus status, std::string_view name, int score) {
  if (file_.empty()) return;
  JsonLine line(line_);
  Header(line, "publisher", "progression")
      .Text("status", ProgressionStatusName(status))
      .Text("name", name)
      .Integer("score", score);
  Append(line.End());
}

void AnalyticsLog::NewDesignEvent(std::string_view name) {
  if (file_.empty()) return;
  JsonLine line(line_);
  Header(line, "analytics", "design").Text("name", name);
  Append(line.End());
}

// Opened, written and closed with the system's calls: no stream buffer is
// taken from the heap for a line.
void AnalyticsLog::Append(std::string_view line) {
  const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    size_t written = 0;
    while (ok && written < line.size()) {
      const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again. After a short write the loop goes on from the first unwritten byte.
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) written += size_t(n);
    }
    // The close stands first in the condition so that the descriptor is released even when a write
    // has failed; a failing close also counts as a failed append.
    ok = ::close(fd) == 0 && ok;
  }
  // Warns only on the first failure of a run, so a file that stays unwritable does not fill the
  // log. A successful append resets the flag, and a later failure warns again.
  if (!ok && !failing_) Log::Warning("[Analytics] cannot append to " + file_.string() + "; events are dropped");
  failing_ = !ok;
}

PublisherAnalytics& Analytics::Publisher() { return g_publisher ? *g_publisher : DefaultLog(); }
AnalyticsService& Analytics::Service() { return g_service ? *g_service : DefaultLog(); }

// Only the pointers are kept and nothing here deletes them, so both objects must outlive their
// use. Passing null for either brings back the default log for that one.
void Analytics::Use(PublisherAnalytics* publisher, AnalyticsService* service) {
  g_publisher = publisher;
  g_service = service;
}

// Affects the default log only, not receivers installed with Use.
void Analytics::SetLogFile(std::filesystem::path file) { DefaultLog().SetFile(std::move(file)); }

}  // namespace platform
