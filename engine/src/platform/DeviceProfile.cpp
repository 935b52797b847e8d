#include "engine/platform/DeviceProfile.h"

namespace engine {

namespace {
const std::vector<DeviceProfile>& profiles() {
  // phone-tall: a notch of 132 px at the top and a gesture bar of 102 px at the bottom. Turned on its
  // side, the system keeps the content centred: 132 px off both sides, and a thinner bar of 63 px.
  static const std::vector<DeviceProfile> all = {
      {"phone", 1080, 1920, {0, 0, 1080, 1920}},
      {"phone-tall", 1080, 2340, {0, 102, 1080, 2340 - 132 - 102}},
      {"tablet", 1536, 2048, {0, 0, 1536, 2048}},
      {"phone-landscape", 2340, 1080, {132, 63, 2340 - 2 * 132, 1080 - 63}},
      {"tablet-landscape", 2048, 1536, {0, 0, 2048, 1536}},
  };
  return all;
}
}  // namespace

const DeviceProfile* DeviceProfile::find(std::string_view name) {
  for (const DeviceProfile& p : profiles())
    if (p.name == name) return &p;
  return nullptr;
}

const DeviceProfile& DeviceProfile::defaultProfile() {
  return profiles().front();
}

std::vector<std::string> DeviceProfile::names() {
  std::vector<std::string> out;
  for (const DeviceProfile& p : profiles()) out.push_back(p.name);
  return out;
}

void DeviceProfile::applyTo(Screen& screen) const {
  screen.setSize(width, height, safeArea);
  screen.setDevice(name);
}

}  // namespace engine
