/*
 * Looks up the advertising and attribution settings, taking the environment first and the built-in
 * value otherwise. Test device ids and the attribution key are also checked for form; a malformed
 * one is logged in masked form and left out or replaced by an empty string. The ad unit is
 * returned unchecked.
 */
#include "engine/platform/services/ServiceKeys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/Log.h"

// The build system passes the cache variables to this file only.
#ifndef CUBESWARM_AD_UNIT
#define CUBESWARM_AD_UNIT ""
#endif
#ifndef CUBESWARM_AD_TEST_DEVICES
#define CUBESWARM_AD_TEST_DEVICES ""
#endif
#ifndef CUBESWARM_ATTRIBUTION_API_KEY
#define CUBESWARM_ATTRIBUTION_API_KEY ""
#endif

namespace engine {

namespace {
std::string setting(const char* variable, const char* built) {
  // A variable that is set but empty counts as unset, so it cannot blank out a built-in value.
  if (const char* env = std::getenv(variable); env && *env) return env;
  return built;
}

bool allOf(std::string_view s, std::size_t length, int (*accept)(int)) {
  // The cast matters: the <cctype> functions are undefined for negative values, which a plain char
  // may hold.
  return s.size() == length &&
         std::all_of(s.begin(), s.end(), [&](char c) { return accept(static_cast<unsigned char>(c)) != 0; });
}

int upperOrDigit(int c) {
  return std::isupper(c) || std::isdigit(c);
}
}  // namespace

std::string ServiceKeys::adUnit() {
  return setting("CUBESWARM_AD_UNIT", CUBESWARM_AD_UNIT);
}

std::vector<std::string> ServiceKeys::adTestDevices() {
  std::string list = setting("CUBESWARM_AD_TEST_DEVICES", CUBESWARM_AD_TEST_DEVICES);
  std::vector<std::string> out;
  std::size_t from = 0;
  // Each round takes the text up to the next separator. For "a,b" from goes 0, 2, 4 and the loop
  // ends, as 4 is past the size of 3.
  while (from <= list.size()) {
    std::size_t to = list.find_first_of(",; ", from);
    if (to == std::string::npos) to = list.size();
    std::string id = list.substr(from, to - from);
    // Neighbouring separators, as in "a, b", give an empty piece, which is skipped without an
    // error.
    if (!id.empty()) {
      if (isTestDeviceId(id))
        out.push_back(id);
      else
        Log::error("adverts: test device " + mask(id) + " is not 32 hexadecimal digits, left out");
    }
    from = to + 1;
  }
  return out;
}

std::string ServiceKeys::attributionApiKey() {
  std::string key = setting("CUBESWARM_ATTRIBUTION_API_KEY", CUBESWARM_ATTRIBUTION_API_KEY);
  if (isAttributionApiKey(key)) return key;
  Log::error("attribution: API key " + mask(key) + " is not 32 upper-case letters and digits");
  return {};
}

std::string ServiceKeys::mask(std::string_view secret) {
  // Showing four characters of so short a string would reveal all of it.
  if (secret.size() <= 4) return "****";
  return std::string(secret.substr(0, 4)) + "****";
}

bool ServiceKeys::isTestDeviceId(std::string_view id) {
  // Hexadecimal digits pass in either case, unlike the attribution key's letters.
  return allOf(id, 32, [](int c) { return std::isxdigit(c); });
}

bool ServiceKeys::isAttributionApiKey(std::string_view key) {
  return allOf(key, 32, upperOrDigit);
}

}  // namespace engine
