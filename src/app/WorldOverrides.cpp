/*
 * Replaces values inside an already loaded JSON document from PATH=VALUE strings. Each string is
 * cut into path parts and a raw value, the parts are followed down from the document's root to an
 * existing node, and that node is overwritten. Nothing is inserted, so a misspelt path ends in an
 * error and not in a new member. Cutting and walking report failure through one reason string,
 * which the entry point prefixes with the override it came from.
 */
#include "app/WorldOverrides.h"

#include <charconv>

namespace oreworks::app {

using platform::Json;

namespace {

constexpr size_t kMembersListed = 12;  // a longer list of members is cut short in the reason

struct Override {
  std::vector<std::string> path;
  std::string value;
};

// Splits "a.b[c.d].3=value" into its path parts and the value. False with the
// reason when it is not an override.
bool Split(const std::string& text, Override& out, std::string* reason) {
  auto fail = [&](const char* why) {
    *reason = why;
    return false;
  };
  // For a.b[c.d].3=value the parts are a, b, c.d and 3. The first '=' outside brackets ends the
  // path, so the value may itself contain '='.
  size_t i = 0;
  while (i < text.size() && text[i] != '=') {
    if (text[i] == '[') {
      const size_t close = text.find(']', i + 1);
      if (close == std::string::npos) return fail("a '[' without its ']'");
      if (close == i + 1) return fail("an empty '[]' in the path");
      out.path.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      const size_t end = text.find_first_of(".[=", i);
      const size_t stop = end == std::string::npos ? text.size() : end;
      // Only a dot at the very start gets here, since later separator dots are checked as they are
      // consumed below.
      if (stop == i) return fail("an empty part in the path (two dots, or a dot at an end)");
      out.path.push_back(text.substr(i, stop - i));
      i = stop;
    }
    if (i < text.size() && text[i] == '.') {
      ++i;
      if (i == text.size() || text[i] == '=' || text[i] == '.')
        return fail("an empty part in the path (two dots, or a dot at an end)");
    } else if (i < text.size() && text[i] != '[' && text[i] != '=') {
      return fail("a ']' must be followed by '.', '[' or '='");
    }
  }
  if (i == text.size()) return fail("expected PATH=VALUE, for instance upgrades.walkingSpeed.basePrice=40");
  if (out.path.empty()) return fail("nothing before '=': expected PATH=VALUE");
  out.value = text.substr(i + 1);
  return true;
}

// Joins the first `count` parts with dots: upgrades, walkingSpeed, basePrice with count 2 gives
// upgrades.walkingSpeed. Find passes the index of the part it is looking up, so its messages name
// the parent.
std::string Joined(const std::vector<std::string>& path, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += (i ? "." : "") + path[i];
  return s.empty() ? "the top of the file" : s;
}

std::string KindOf(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "a list";
  if (j.is_string()) return "a text";
  if (j.is_boolean()) return "true or false";
  if (j.is_number()) return "a number";
  return "null";
}

// The value the path names, or null with the reason.
Json* Find(Json& document, const std::vector<std::string>& path, std::string* reason) {
  Json* at = &document;
  for (size_t i = 0; i < path.size(); ++i) {
    const std::string& part = path[i];
    const std::string where = Joined(path, i);
    if (at->is_object()) {
      auto it = at->find(part);
      if (it == at->end()) {
        std::string members;
        size_t n = 0;
        for (auto m = at->begin(); m != at->end(); ++m, ++n) {
          if (n == kMembersListed) {
            members += ", ...";
            break;
          }
          members += (n ? ", " : "") + m.key();
        }
        *reason = "world.json has no \"" + part + "\" in " + where +
                  (members.empty() ? " (it is empty)" : " (there: " + members + ")");
        return nullptr;
      }
      at = &*it;
    } else if (at->is_array()) {
      size_t index = 0;
      auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
      // The whole part must be digits: 3x stops early, -1 does not parse as unsigned, and a number
      // too large for size_t sets ec.
      if (ec != std::errc() || end != part.data() + part.size()) {
        *reason = where + " is a list: \"" + part + "\" is not an index in it (0, 1, ...)";
        return nullptr;
      }
      if (index >= at->size()) {
        *reason = where + " is a list of " + std::to_string(at->size()) + ": index " + part + " is past its end";
        return nullptr;
      }
      at = &(*at)[index];
    } else {
      *reason = where + " is " + KindOf(*at) + ": it has no \"" + part + "\"";
      return nullptr;
    }
  }
  return at;
}

}  // namespace

bool ApplyWorldOverrides(Json& document, const std::vector<std::string>& overrides, std::string* error) {
  for (const std::string& text : overrides) {
    Override o;
    std::string reason;
    Json* target = Split(text, o, &reason) ? Find(document, o.path, &reason) : nullptr;
    if (!target) {
      if (error) *error = "--set " + text + ": " + reason;
      return false;
    }
    // Parsing without exceptions yields a discarded value for text such as Percent, which is then
    // stored as a string. 40 becomes a number; to store it as text it needs its own JSON quotes.
    // An object or list at the target is replaced whole, not merged.
    Json value = Json::parse(o.value, nullptr, false);
    *target = value.is_discarded() ? Json(o.value) : std::move(value);
  }
  return true;
}

}  // namespace oreworks::app
