/*
 * Writes a session as lines of text and reads it back into a Recording. Open puts down a header
 * ending in "start"; after it, input and pause lines come before the "f" line that closes their
 * frame, and a state line follows the frame it describes. The reader mirrors this with one pending
 * frame that an "f" line completes. Frame time and screen size are written only when they change,
 * so both sides carry the last values along. The two halves must agree on every line's form, and
 * kRecordingFormat guards that agreement.
 */
#include "app/Recording.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/PrintedNumber.h"

namespace oreworks::app {

namespace {

constexpr const char* kMagic = "oreworks-recording";

// Keys and texts are kept on one line: bytes outside printable ASCII, spaces,
// '%' and '=' become %XX. `out` has room for three bytes per byte of `text`.
// Runs of bytes kept as they are (nearly all of them) are copied whole.
char* EncodeTo(char* out, std::string_view text) {
  // Built at compile time, one entry per byte value. A space (32) and everything from 127 up fall
  // outside the loop, so "a b=1" becomes "a%20b%3D1", and a UTF-8 letter turns into one %XX per
  // byte.
  static constexpr auto kKept = [] {
    std::array<bool, 256> kept{};
    for (int c = 33; c < 127; ++c) kept[size_t(c)] = c != '%' && c != '=';
    return kept;
  }();
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* run = at;
    while (at < end && kKept[static_cast<unsigned char>(*at)]) ++at;
    out = std::copy(run, at, out);
    if (at == end) break;
    // Unsigned, or a byte above 127 would give a negative index into kHex.
    const auto c = static_cast<unsigned char>(*at++);
    *out++ = '%';
    *out++ = kHex[c >> 4];
    *out++ = kHex[c & 15];
  }
  return out;
}

void EncodeInto(std::string& out, std::string_view text) {
  // Grows to the worst case of three bytes per input byte, lets EncodeTo write in place, then cuts
  // back to what was used.
  const size_t was = out.size();
  out.resize(was + 3 * text.size());
  out.resize(size_t(EncodeTo(out.data() + was, text) - out.data()));
}

template <class Int>
char* PutInt(char* at, char* end, Int value) {
  return std::to_chars(at, end, value).ptr;
}

std::string Encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  EncodeInto(out, text);
  return out;
}

// Undoes Encode. It returns false for a '%' without two characters after it or with anything but a
// hex number there; `out` then holds only the part decoded so far.
bool Decode(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const std::string hex(text.substr(i + 1, 2));
    char* end = nullptr;
    // strtol stops at the first character that isn't a hex digit, so for "%4G" `end` falls short
    // of the second one and the text is refused.
    const long v = std::strtol(hex.c_str(), &end, 16);
    if (hex.size() != 2 || end != hex.c_str() + 2) return false;
    out += char(v);
    i += 2;
  }
  return true;
}

// Splits at spaces and never yields an empty word, so an empty value at the end of a line simply
// disappears; the "pref" branch of the reader allows for that. The views point into the caller's
// text, which has to outlive them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The whole word must be a number: an empty word, trailing characters, infinity and NaN all fail.
// A value too large for a float becomes infinity and fails with them.
bool ParseFloat(std::string_view word, float& out) {
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}
bool ParseDouble(std::string_view word, double& out) {
  const std::string text(word);
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}
// errno is cleared first because strtoll reports overflow only through it, and a leftover error
// would condemn a good number.
bool ParseLong(std::string_view word, long long& out, int base = 10) {
  const std::string text(word);
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text.c_str(), &end, base);
  return !text.empty() && end == text.c_str() + text.size() && errno == 0;
}

// "<tag> <frame> <hash> name=value ...\n" into `line`, reusing its storage.
void StateLine(std::string& line, char tag, long frame, const StateDigest& digest) {
  // An upper bound, so the loop below can write without checking: 64 bytes cover the tag, frame,
  // 16 hash digits and the newline, and each value needs a space, a '=' and at most three bytes
  // per character.
  size_t room = 64;  // the head
  for (const auto& [name, value] : digest.values) room += 2 + 3 * (name.size() + value.size());
  // Room for the values to grow (more digits, a worker carrying ore) without
  // allocating again in a later second.
  if (line.capacity() < room) line.reserve(2 * room);
  line.resize(room);
  char* at = line.data();
  at += std::snprintf(at, 64, "%c %ld %016" PRIx64, tag, frame, digest.hash);
  for (const auto& [name, value] : digest.values) {
    *at++ = ' ';
    at = EncodeTo(at, name);
    *at++ = '=';
    at = EncodeTo(at, value);
  }
  *at++ = '\n';
  // Cuts the line to the bytes written; the capacity stays for the next state.
  line.resize(size_t(at - line.data()));
}

}  // namespace

// Mixes the file in byte by byte, so content and order both count, and returns 16 hex digits
// padded with zeros. An empty file still has a hash; an empty string means the file couldn't be
// opened or read to its end.
std::string HashWorldFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint64_t h = 1469598103934665603ull;
  char c;
  while (in.get(c)) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, h);
  return in.eof() ? std::string(hex) : std::string();
}

// ------------------------------------------------------------------ writer --

bool RecordingWriter::Open(const std::filesystem::path& file, const RecordingHeader& header, std::string* error) {
  std::string reason;
  if (!file_.Open(file.string(), &reason)) {
    if (error) *error = "cannot write the recording " + file.string() + ": " + reason;
    return false;
  }
  // Frame compares against these, so a "w" line appears only once the screen differs from the
  // header's.
  realtimeFollowsFrames_ = header.realtimeFollowsFrames;
  width_ = header.screenWidth;
  height_ = header.screenHeight;
  dpi_ = header.screenDpi;
  std::string text = std::string(kMagic) + " " + std::to_string(kRecordingFormat) + "\n";
  text += "version " + Encode(header.version) + "\n";
  text += "world " + header.worldHash + "\n";
  text += "seed " + (header.seed ? std::to_string(*header.seed) : std::string("none")) + "\n";
  text += std::string("clock ") + (header.realtimeFollowsFrames ? "frames" : "wall") + "\n";
  char screen[96];
  std::snprintf(screen, sizeof screen, "screen %d %d %.9g\n", header.screenWidth, header.screenHeight,
                double(header.screenDpi));
  text += screen;
  for (const auto& [key, v] : header.prefs) {
    switch (v.type) {
      case platform::Prefs::Value::Type::Int:
        text += "pref i " + Encode(key) + " " + std::to_string(v.i) + "\n";
        break;
      case platform::Prefs::Value::Type::Float: {
        // Floats go out as their bit pattern, so they come back exactly, whatever they hold: 1.0
        // is written as 3f800000.
        uint32_t bits;
        std::memcpy(&bits, &v.f, sizeof bits);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08" PRIx32, bits);
        text += "pref f " + Encode(key) + " " + hex + "\n";
        break;
      }
      case platform::Prefs::Value::Type::String:
        text += "pref s " + Encode(key) + " " + Encode(v.s) + "\n";
        break;
    }
  }
  text += "start\n";
  Line(text.data(), text.size());
  // The header is flushed at once, and Open succeeds only if that does.
  return file_.Flush();
}

void RecordingWriter::Line(const char* text, size_t length) { file_.Append(text, length); }

// Writes one line per event into the shared line_ buffer. The lines belong to the frame whose
// Frame call comes next, so events must be passed on before it.
void RecordingWriter::Events(std::span<const platform::InputEvent> events) {
  // Each line is at most a tag and two floats of 9 digits (with sign and
  // exponent, 16 characters each): far within line_.
  char* const end = line_ + sizeof line_;
  for (const platform::InputEvent& e : events) {
    char* at = line_;
    using Kind = platform::InputEvent::Kind;
    switch (e.kind) {
      case Kind::Press:
      case Kind::Move:
      case Kind::Release:
        *at++ = e.kind == Kind::Press ? 'p' : e.kind == Kind::Move ? 'm' : 'r';
        *at++ = ' ';
        // Nine significant digits are enough for any float to be read back as the same float.
        at = PutNumber(at, end, double(e.pos.x), 9);
        *at++ = ' ';
        at = PutNumber(at, end, double(e.pos.y), 9);
        break;
      case Kind::KeyDown:
      case Kind::KeyUp:
        *at++ = 'k';
        *at++ = ' ';
        at = PutInt(at, end, int(e.key));
        *at++ = ' ';
        *at++ = e.kind == Kind::KeyDown ? '1' : '0';
        break;
      case Kind::Text:
        *at++ = 't';
        *at++ = ' ';
        at = PutInt(at, end, e.codepoint);
        break;
    }
    // A kind that the switch doesn't handle leaves the buffer untouched and gets no line.
    if (at == line_) continue;
    *at++ = '\n';
    Line(line_, size_t(at - line_));
  }
}

void RecordingWriter::Pause(bool paused) { Line(paused ? "b\n" : "g\n", 2); }

void RecordingWriter::Frame(float dt, double realtime, int width, int height, float dpi, const StateDigest* digest,
                            bool flush) {
  // Closes a frame in the file. The order matters to the reader: a changed screen size goes before
  // the "f" line it applies to, and the state goes after it.
  if (!file_.IsOpen()) return;
  if (width != width_ || height != height_ || dpi != dpi_) {
    const int n = std::snprintf(line_, sizeof line_, "w %d %d %.9g\n", width, height, double(dpi));
    Line(line_, size_t(n));
    width_ = width;
    height_ = height;
    dpi_ = dpi;
  }
  char* const end = line_ + sizeof line_;
  char* at = line_;
  *at++ = 'f';
  // Only a changed frame time is written, so at a steady rate most frames are a bare "f". The
  // comparison is exact because the smallest difference would alter a replay.
  if (dt != lastDt_) {
    at = std::copy_n(" d=", 3, at);
    at = PutNumber(at, end, double(dt), 9);
    lastDt_ = dt;
  }
  // Needed only when real time follows the wall clock; 17 digits bring a double back exactly.
  if (!realtimeFollowsFrames_) {
    at = std::copy_n(" t=", 3, at);
    at = PutNumber(at, end, realtime, 17);
  }
  *at++ = '\n';
  Line(line_, size_t(at - line_));
  // Counted before the state is written, so the first frame's state carries the number 1.
  ++frames_;
  if (digest) {
    StateLine(stateLine_, 's', frames_, *digest);
    Line(stateLine_.data(), stateLine_.size());
  }
  if (flush) file_.Flush();  // the file reaches as far as what the store wrote
}

// Writes the closing "e" state under the number of the last frame, then closes the file; with no
// file open it does nothing.
void RecordingWriter::End(const StateDigest& digest) {
  if (!file_.IsOpen()) return;
  StateLine(stateLine_, 'e', frames_, digest);
  Line(stateLine_.data(), stateLine_.size());
  file_.Close();
}

// ------------------------------------------------------------------ reader --

std::optional<Recording> ReadRecording(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  const auto fail = [&](long line, const std::string& reason) -> std::optional<Recording> {
    if (error) *error = file.string() + (line > 0 ? ": line " + std::to_string(line) : std::string()) + ": " + reason;
    return std::nullopt;
  };
  if (!in) return fail(0, std::string("cannot be read: ") + std::strerror(errno));
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  Recording rec;
  // Collects input and pause marks until an "f" line completes the frame. Whatever follows the
  // last "f" line belongs to no finished frame and is dropped.
  RecordedFrame pending;
  bool started = false;
  long number = 0;
  int width = 0, height = 0;
  // Frames last 1/60 s until a "d=" says otherwise.
  float dpi = 0, dt = 1.f / 60.f;
  size_t at = 0;
  while (at < text.size()) {
    const size_t newline = text.find('\n', at);
    if (newline == std::string::npos) break;  // cut mid-line by a killed run: dropped
    const std::string_view line(text.data() + at, newline - at);
    at = newline + 1;
    ++number;
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    const std::string_view tag = w[0];
    if (number == 1) {
      if (tag != kMagic || w.size() != 2) return fail(number, "not an oreworks recording");
      // Compared as text, so "02" isn't taken for format 2.
      if (w[1] != std::to_string(kRecordingFormat))
        return fail(number, "recording format " + std::string(w[1]) +
                                (w[1] == "1" ? " (its state lines hold no storages and no workers)" : "") +
                                "; this program reads format " + std::to_string(kRecordingFormat) +
                                " only, so it cannot replay it");
      continue;
    }
    // Header lines may come in any order, and one that is absent leaves its field at the default;
    // "start" ends the header and is required.
    if (!started) {
      std::string decoded;
      if (tag == "version" && w.size() == 2 && Decode(w[1], decoded)) {
        rec.header.version = decoded;
      } else if (tag == "world" && w.size() == 2) {
        rec.header.worldHash = std::string(w[1]);
      } else if (tag == "seed" && w.size() == 2) {
        long long seed = 0;
        if (w[1] != "none") {
          if (!ParseLong(w[1], seed)) return fail(number, "bad seed");
          rec.header.seed = uint64_t(seed);
        }
      } else if (tag == "clock" && w.size() == 2 && (w[1] == "frames" || w[1] == "wall")) {
        rec.header.realtimeFollowsFrames = w[1] == "frames";
      } else if (tag == "screen" && w.size() == 4) {
        long long sw = 0, sh = 0;
        if (!ParseLong(w[1], sw) || !ParseLong(w[2], sh) || !ParseFloat(w[3], rec.header.screenDpi))
          return fail(number, "bad screen");
        rec.header.screenWidth = int(sw);
        rec.header.screenHeight = int(sh);
      } else if (tag == "pref" && w.size() >= 3 && w.size() <= 4) {
        std::string key;
        if (!Decode(w[2], key)) return fail(number, "bad preference key");
        platform::Prefs::Value v;
        // An empty string value leaves only three words on its line. It is valid for "s", while
        // "i" and "f" fail on it because an empty word is no number.
        const std::string_view value = w.size() == 4 ? w[3] : std::string_view();
        long long n = 0;
        if (w[1] == "i" && ParseLong(value, n)) {
          v.type = platform::Prefs::Value::Type::Int;
          v.i = int32_t(n);
        } else if (w[1] == "f" && ParseLong(value, n, 16)) {
          v.type = platform::Prefs::Value::Type::Float;
          const uint32_t bits = uint32_t(n);
          std::memcpy(&v.f, &bits, sizeof bits);
        } else if (w[1] == "s" && Decode(value, v.s)) {
          v.type = platform::Prefs::Value::Type::String;
        } else {
          return fail(number, "bad preference value");
        }
        rec.header.prefs.emplace_back(std::move(key), std::move(v));
      } else if (tag == "start" && w.size() == 1) {
        started = true;
        // The header's screen holds for the frames up to the first "w" line.
        width = rec.header.screenWidth;
        height = rec.header.screenHeight;
        dpi = rec.header.screenDpi;
      } else {
        return fail(number, "unknown header line \"" + std::string(tag) + "\"");
      }
      continue;
    }

    using Kind = platform::InputEvent::Kind;
    if ((tag == "p" || tag == "m" || tag == "r") && w.size() == 3) {
      platform::InputEvent e;
      e.kind = tag == "p" ? Kind::Press : tag == "m" ? Kind::Move : Kind::Release;
      if (!ParseFloat(w[1], e.pos.x) || !ParseFloat(w[2], e.pos.y)) return fail(number, "bad pointer position");
      pending.events.push_back(e);
    } else if (tag == "k" && w.size() == 3) {
      long long key = 0, down = 0;
      // The range is checked before the cast to Key, so a damaged file can't produce a key outside
      // the enum.
      if (!ParseLong(w[1], key) || !ParseLong(w[2], down) || key < 0 || key >= int(platform::Key::Count) ||
          (down != 0 && down != 1))
        return fail(number, "bad key event");
      platform::InputEvent e;
      e.kind = down ? Kind::KeyDown : Kind::KeyUp;
      e.key = platform::Key(key);
      pending.events.push_back(e);
    } else if (tag == "t" && w.size() == 2) {
      long long cp = 0;
      // 0x10FFFF is the last Unicode code point.
      if (!ParseLong(w[1], cp) || cp < 0 || cp > 0x10FFFF) return fail(number, "bad text event");
      platform::InputEvent e;
      e.kind = Kind::Text;
      e.codepoint = unsigned(cp);
      pending.events.push_back(e);
    } else if (tag == "b" && w.size() == 1) {
      // Pause and resume are separate flags, so a frame can carry both when the game was paused
      // and resumed between two frames.
      pending.paused = true;
    } else if (tag == "g" && w.size() == 1) {
      pending.resumed = true;
    } else if (tag == "w" && w.size() == 4) {
      long long sw = 0, sh = 0;
      if (!ParseLong(w[1], sw) || !ParseLong(w[2], sh) || !ParseFloat(w[3], dpi) || sw < 1 || sh < 1)
        return fail(number, "bad screen size");
      width = int(sw);
      height = int(sh);
    } else if (tag == "f") {
      // Both fields are optional. A missing "d=" keeps the last frame time, as the writer intends,
      // but a missing "t=" leaves the new frame's default, since real time isn't carried over. A
      // frame time of 0 is accepted and a negative one refused.
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i].starts_with("d=")) {
          if (!ParseFloat(w[i].substr(2), dt) || dt < 0) return fail(number, "bad frame time");
        } else if (w[i].starts_with("t=")) {
          if (!ParseDouble(w[i].substr(2), pending.realtime)) return fail(number, "bad real time");
        } else {
          return fail(number, "bad frame line");
        }
      }
      pending.dt = dt;
      pending.screenWidth = width;
      pending.screenHeight = height;
      pending.screenDpi = dpi;
      rec.frames.push_back(std::move(pending));
      // A fresh frame, so events and pause flags don't leak into the next one; frame time and
      // screen size live on in the locals.
      pending = RecordedFrame{};
    } else if ((tag == "s" || tag == "e") && w.size() >= 3) {
      RecordedState state;
      long long frame = 0;
      if (!ParseLong(w[1], frame)) return fail(number, "bad state frame");
      state.frame = long(frame);
      std::vector<std::pair<std::string, std::string>> values;
      for (size_t i = 3; i < w.size(); ++i) {
        // The first '=' is the separator, because Encode turns any '=' inside a name or value into
        // %3D.
        const size_t eq = w[i].find('=');
        std::string name, value;
        if (eq == std::string_view::npos || !Decode(w[i].substr(0, eq), name) || !Decode(w[i].substr(eq + 1), value))
          return fail(number, "bad state value");
        values.emplace_back(std::move(name), std::move(value));
      }
      // The hash is computed anew from the decoded values and compared with the one on the line,
      // so a state altered in either place is refused. It must be printed as StateLine prints it,
      // in lower case with leading zeros, since the comparison is by text.
      state.digest = DigestFrom(std::move(values));
      char hex[24];
      std::snprintf(hex, sizeof hex, "%016" PRIx64, state.digest.hash);
      if (w[2] != hex) return fail(number, "the state's hash does not match its values");
      if (tag == "s")
        rec.states.push_back(std::move(state));
      else
        rec.end = std::move(state);
    } else {
      return fail(number, "unknown line \"" + std::string(tag) + "\"");
    }
  }
  // Also reached for an empty file. A missing "e" line is no error: the recording of a run that
  // was cut short still reads, with `end` left as it was constructed.
  if (!started) return fail(0, "the recording ends before its first frame");
  return rec;
}

}  // namespace oreworks::app
