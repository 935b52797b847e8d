/*
 * Turns angles in degrees into one quaternion that rotates about z first, then x, then y.
 */
#include "engine/core/Math.h"

namespace engine {

Quat eulerDegrees(Vec3 degrees) {
  Vec3 r = glm::radians(degrees);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

}  // namespace engine
