#pragma once

#include <string>
#include <vector>

namespace engine {

/// What an interstitial is loaded with: the devices that are to get test adverts.
class AdRequest {
 public:
  class Builder {
   public:
    Builder& addTestDevice(std::string id);
    AdRequest build() const;

   private:
    std::vector<std::string> testDevices_;
  };

  const std::vector<std::string>& testDevices() const { return testDevices_; }

 private:
  std::vector<std::string> testDevices_;
};

}  // namespace engine
