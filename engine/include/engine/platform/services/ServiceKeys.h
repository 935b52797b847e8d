#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The outside services' identifiers: build settings, each overridable at run time by its environment
/// variable (CUBESWARM_AD_UNIT, CUBESWARM_AD_TEST_DEVICES, CUBESWARM_ATTRIBUTION_API_KEY). They are
/// credentials of a kind, so nothing prints or records them except through mask().
class ServiceKeys {
 public:
  /// The ad unit every interstitial is requested for.
  static std::string adUnit();
  /// The test devices registered with every advert request: 32 hexadecimal digits each. Entries of
  /// another shape are dropped with an error line.
  static std::vector<std::string> adTestDevices();
  /// The attribution service's key: 32 upper-case letters and digits, or empty (with an error line)
  /// when the one set has another shape.
  static std::string attributionApiKey();

  /// The first four characters and a fixed mask, so a line tells which key was used without giving it
  /// away; only the mask for four characters or fewer.
  static std::string mask(std::string_view secret);
  static bool isTestDeviceId(std::string_view id);
  static bool isAttributionApiKey(std::string_view key);
};

}  // namespace engine
