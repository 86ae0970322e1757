// The passes a place behind a door encodes through: the targets it names for its screen pass are kept, each
// once, instead of reaching the host's screen pass; objects it keeps live in the host's frame; everything else
// reaches the host's passes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "effect/ComposeReadsKept.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "testing/RefusingPasses.h"

namespace lum {
namespace {

// Host passes that note what reaches them.
class HostPasses final : public testing::RefusingPasses {
 public:
  std::unique_ptr<PassScope> renderPass(const PassDescription& description) override {
    labels.push_back(description.label);
    return nullptr;
  }
  std::unique_ptr<KernelScope> kernelPass(const KernelPassDescription& description) override {
    labels.push_back(description.label);
    return nullptr;
  }
  void whenDone(std::function<void()> handler) override { handlers.push_back(std::move(handler)); }
  void composeReads(const RenderTarget* target) override { composed.push_back(target); }
  void keepAlive(std::shared_ptr<const void> object, const RenderTarget* sampled) override {
    kept.push_back(std::move(object));
    if (sampled != nullptr) composed.push_back(sampled);
  }
  bool hasKernels() override { return true; }
  bool beginTracedScene(TracedScene&) override { return true; }
  bool buildTracedScene(TracedScene&) override { return true; }

  std::vector<std::string> labels;
  std::vector<std::function<void()>> handlers;
  std::vector<const RenderTarget*> composed;
  std::vector<std::shared_ptr<const void>> kept;
};

// A target that is only an address.
class BareTarget final : public RenderTarget {
 public:
  const TextureDescription& description() const override { return description_; }
  const TextureReadView& readView() const override { throw std::logic_error("not read"); }
  const TextureTargetView& targetView() const override { throw std::logic_error("not drawn into"); }

 private:
  TextureDescription description_;
};

TEST(ComposeReadsKept, KeepsEachNamedTargetOnceInTheOrderFirstNamed) {
  HostPasses host;
  ComposeReadsKept wrapper(host);
  // Only the targets' addresses matter here; nothing reads them.
  const std::array<int, 2> places{};
  const auto* a = reinterpret_cast<const RenderTarget*>(&places[0]);
  const auto* b = reinterpret_cast<const RenderTarget*>(&places[1]);
  for (const RenderTarget* target : {a, b, a, b, b}) wrapper.composeReads(target);
  EXPECT_EQ(wrapper.kept(), (std::vector<const RenderTarget*>{a, b}));
  EXPECT_TRUE(host.composed.empty()) << "the host's screen pass does not read them";
}

TEST(ComposeReadsKept, AKeptTargetLivesInTheHostsFrameAndIsReadByTheDoorsPass) {
  HostPasses host;
  ComposeReadsKept wrapper(host);
  auto target = std::make_shared<BareTarget>();
  auto other = std::make_shared<int>(7);
  wrapper.keep(target);
  wrapper.keep(other);
  EXPECT_EQ(wrapper.kept(), (std::vector<const RenderTarget*>{target.get()}));
  EXPECT_TRUE(host.composed.empty()) << "the host's screen pass does not read it";
  ASSERT_EQ(host.kept.size(), 2u);
  EXPECT_EQ(host.kept[0].get(), target.get());
  EXPECT_EQ(host.kept[1].get(), other.get());
}

TEST(ComposeReadsKept, HandsEverythingElseToTheHostsPasses) {
  HostPasses host;
  ComposeReadsKept wrapper(host);
  PassDescription pass;
  pass.label = "a pass";
  KernelPassDescription kernel;
  kernel.label = "a kernel";
  wrapper.renderPass(pass);
  wrapper.kernelPass(kernel);
  int called = 0;
  wrapper.whenDone([&] { ++called; });
  EXPECT_EQ(host.labels, (std::vector<std::string>{"a pass", "a kernel"}));
  ASSERT_EQ(host.handlers.size(), 1u);
  host.handlers.front()();
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(wrapper.hasKernels());
}

}  // namespace
}  // namespace lum
