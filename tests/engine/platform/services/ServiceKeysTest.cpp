/*
 * Checks how service identifiers are masked, tested for shape and read from the environment. The
 * first two tests call the pure functions with tables of values. The last two set variables
 * through EnvVar, which restores them at the end of the test, and then read the settings back; the
 * final one also searches the log for the raw values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/services/ServiceKeys.h"

namespace {

using engine::ServiceKeys;

/// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer getenv returned. old_ stays empty if
    // the variable was not set, and the destructor then removes it.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvVar() {
    if (old_.empty())
      unsetenv(name_);
    else
      setenv(name_, old_.c_str(), 1);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::string old_;
};

// Four characters are shown only when there are more than four: "abcde" gives "abcd****", but
// "abcd" would be shown whole and so gives "****". The number of stars is fixed and does not
// reveal the length.
TEST(ServiceKeys, MaskKeepsTheFirstFourCharacters) {
  struct Case {
    const char* secret;
    const char* masked;
  };
  for (const Case& c : {Case{"ABCD1234EFGH5678IJKL9012MNOP3456", "ABCD****"}, Case{"abcde", "abcd****"},
                        Case{"abcd", "****"}, Case{"", "****"}}) {
    SCOPED_TRACE(c.secret);
    EXPECT_EQ(ServiceKeys::mask(c.secret), c.masked);
  }
}

// Both shapes need exactly 32 characters. A device takes hexadecimal digits in either case, a key
// takes digits and upper-case letters, so upper-case hexadecimal fits both. The rows with 31 and
// 33 characters test the length from both sides.
TEST(ServiceKeys, ShapesOfTestDevicesAndApiKeys) {
  struct Case {
    const char* value;
    bool device;
    bool apiKey;
  };
  for (const Case& c : {Case{"0123456789abcdef0123456789abcdef", true, false},
                        Case{"0123456789ABCDEF0123456789ABCDEF", true, true},
                        Case{"ZZZZ456789ABCDEF0123456789ABCDEF", false, true},
                        Case{"0123456789ABCDEF0123456789ABCDE", false, false},
                        Case{"0123456789ABCDEF0123456789ABCDEF0", false, false},
                        Case{"0123456789abcdef0123456789ABCDE-", false, false}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ServiceKeys::isTestDeviceId(c.value), c.device);
    EXPECT_EQ(ServiceKeys::isAttributionApiKey(c.value), c.apiKey);
  }
}

TEST(ServiceKeys, EnvironmentOverridesTheBuildSettings) {
  EnvVar unit("CUBESWARM_AD_UNIT", "from-the-environment");
  // The list is split at commas, and the blank after the comma must not become part of the second
  // entry.
  EnvVar devices("CUBESWARM_AD_TEST_DEVICES",
                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa, BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
  EnvVar key("CUBESWARM_ATTRIBUTION_API_KEY", "KEY0KEY0KEY0KEY0KEY0KEY0KEY0KEY0");
  EXPECT_EQ(ServiceKeys::adUnit(), "from-the-environment");
  EXPECT_EQ(ServiceKeys::adTestDevices(), (std::vector<std::string>{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                                                    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"}));
  EXPECT_EQ(ServiceKeys::attributionApiKey(), "KEY0KEY0KEY0KEY0KEY0KEY0KEY0KEY0");
}

TEST(ServiceKeys, MisshapenSettingsAreDroppedAndOnlyTheirMaskIsLogged) {
  // The first entry is too short and is dropped alone; the valid one behind it is kept.
  EnvVar devices("CUBESWARM_AD_TEST_DEVICES", "secretdevice0001,cccccccccccccccccccccccccccccccc");
  // Has the right 32 characters in number, so it fails by its lower-case letters and dashes alone.
  EnvVar key("CUBESWARM_ATTRIBUTION_API_KEY", "secret-lower-case-key-0000000000");
  engine::LogCapture log;
  EXPECT_EQ(ServiceKeys::adTestDevices(), (std::vector<std::string>{"cccccccccccccccccccccccccccccccc"}));
  EXPECT_EQ(ServiceKeys::attributionApiKey(), "");
  EXPECT_TRUE(log.contains("test device secr**** is not 32 hexadecimal digits"));
  EXPECT_TRUE(log.contains("API key secr**** is not 32 upper-case letters and digits"));
  // The masked form shows only "secr", so any line holding these longer pieces would have logged
  // the value itself.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.text.find("secretdevice0001"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("secret-lower"), std::string::npos) << line.text;
  }
}

}  // namespace
