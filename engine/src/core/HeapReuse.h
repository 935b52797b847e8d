#pragma once

namespace engine::detail {

/// Keeps memory the process frees for its next allocations instead of handing it back to the system.
/// A match start builds thousands of objects at once; memory the last match gave back would come
/// again one zeroed page at a time, each a fault inside that one frame. Called by every engine;
/// the first call sets it for the process.
void keepFreedHeap();

}  // namespace engine::detail
