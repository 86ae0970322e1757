/*
 * Makes ray structures and ray scenes on a Vulkan device. make turns flat xyz floats and triangle
 * corner indices into a one-instance scene holding a single still mesh, then builds it in a frame
 * of its own and waits for the build. makeScene makes an empty scene sized for an effect's
 * instances. A failure is reported through the device's refuse where it happens, and the caller
 * gets null.
 */
#include <utility>
#include <vector>

#include "render/vulkan/Frame.h"
#include "render/vulkan/TracedScene.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan {
namespace {

std::vector<RayVertex> verticesOf(std::span<const float> points) {
  // Every three floats become one vertex's position; make rejects counts that are not multiples of
  // 3.
  std::vector<RayVertex> vertices(points.size() / 3);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    vertices[i].position = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
  }
  return vertices;
}

// Builds the structure's one instance in a frame of its own and waits for it; false when it did not finish.
bool buildOnce(RenderDevice& device, VulkanRayScene& scene, const std::string& name) {
  if (!scene.acquireFrame()) return false;
  const TracedInstance only{};
  if (!scene.placeInstances(std::span(&only, 1))) {
    // No frame will complete to give this slot back, so it is given back here.
    scene.endFrame();
    return false;
  }
  std::unique_ptr<Frame> frame = device.newFrame();
  if (!frame) {
    scene.endFrame();
    deviceHandles(device).state->refuse(name + " was not made: no frame could be begun to build it in.");
    return false;
  }
  // This is registered before encodeBuild so that the frame's completion returns the slot. The
  // captured shared state keeps the scene alive until then.
  frame->whenDone([state = scene.state()] { releaseSlot(*state); });
  const bool added = scene.encodeBuild(*frame);
  if (!added) scene.state()->inFrame.store(false);
  // Short-circuiting means the frame is submitted only if the step was added, and waited on only
  // if submission succeeded.
  const bool finished = added && frame->submit() && frame->wait();
  frame.reset();
  if (!finished) deviceHandles(device).state->refuse(name + " was not made: its build did not finish on the graphics.");
  return finished;
}

}  // namespace

std::shared_ptr<RayStructure> StructureMakerImpl::make(std::span<const float> points,
                                                       std::span<const std::uint32_t> corners) {
  detail::DeviceState* state = deviceHandles(device_).state;
  if (state == nullptr) return nullptr;
  // The counter goes up even when making fails, so the third call is named with 3.
  const std::string name = "the door's ray structure " + std::to_string(++structureCount_);
  // 9 floats and 3 corners make one triangle; 10 floats or 4 corners are refused.
  if (points.empty() || points.size() % 3 != 0 || corners.empty() || corners.size() % 3 != 0) {
    state->refuse(name + " was given " + std::to_string(points.size()) + " floats of points and " +
                  std::to_string(corners.size()) +
                  " corners: not whole points and whole triangles, so it was not made.  This is a fault in the "
                  "program.");
    return nullptr;
  }
  std::string why;
  std::unique_ptr<VulkanRayScene> scene = VulkanRayScene::make(device_, 1, why);
  if (!scene) {
    state->refuse(name + " was not made: " + why);
    return nullptr;
  }
  const std::vector<RayVertex> vertices = verticesOf(points);
  // addMesh reports its own refusals, so nothing more is reported here.
  if (scene->addMesh(vertices, corners, RayMeshKind::Still, name) < 0) return nullptr;
  if (!buildOnce(device_, *scene, name)) return nullptr;
  // The triangle count is the number of corners divided by 3.
  return std::make_shared<TriangleStructure>(std::move(scene), corners.size() / 3);
}

std::shared_ptr<TracedScene> StructureMakerImpl::makeScene(std::size_t instanceCapacity) {
  detail::DeviceState* state = deviceHandles(device_).state;
  if (state == nullptr) return nullptr;
  std::string why;
  std::unique_ptr<VulkanRayScene> scene = VulkanRayScene::make(device_, instanceCapacity, why);
  if (!scene) {
    state->refuse("A ray-traced scene for an effect was not made: " + why);
    return nullptr;
  }
  return std::make_shared<DoorTracedScene>(std::shared_ptr<VulkanRayScene>(std::move(scene)), *state);
}

std::unique_ptr<StructureMaker> makeStructureMaker(VulkanDevice& device) {
  return std::make_unique<StructureMakerImpl>(device);
}

}  // namespace lum::vulkan
