#pragma once
// PrefKey: builds a preference key `prefix` + suffix in a buffer it keeps,
// so storing a value on every change allocates only the first time (or when
// a longer prefix appears), never in steady play.
#include <string>
#include <string_view>

namespace IdleFramework {

class PrefKey {
 public:
  // The key; valid until the next call on this PrefKey.
  std::string_view Of(std::string_view prefix, std::string_view suffix) {
    buffer_.assign(prefix);
    buffer_.append(suffix);
    return buffer_;
  }

 private:
  std::string buffer_;
};

}  // namespace IdleFramework
