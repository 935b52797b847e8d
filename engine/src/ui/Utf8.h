#pragma once

#include <string>
#include <string_view>

namespace engine {

/// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on after it.
class Utf8 {
 public:
  static std::u32string decode(std::string_view text);
};

}  // namespace engine
