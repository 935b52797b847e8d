/*
 * Collects test device ids through chainable builder calls; build copies the list, so the builder
 * can be reused.
 */
#include "engine/platform/services/AdRequest.h"

#include <utility>

namespace engine {

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string id) {
  testDevices_.push_back(std::move(id));
  return *this;
}

AdRequest AdRequest::Builder::build() const {
  AdRequest request;
  request.testDevices_ = testDevices_;
  return request;
}

}  // namespace engine
