// Pipelines made at once: answers in the order asked, the caller's shader-making context lent to every task
// and taken back from it, a maker's exception handed to the caller.
#include <gtest/gtest.h>

#include <stdexcept>

#include "render/PipelinesAtOnce.h"
#include "render/ShaderMaking.h"

namespace lum {
namespace {

class NumberedPipeline : public Pipeline {
 public:
  explicit NumberedPipeline(int number) : number(number) {}
  const int number;
};

TEST(PipelinesAtOnce, AnswersInOrderWithTheCallersContext) {
  render::ShaderMaking context(render::steadyNanoseconds());
  render::ShaderMaking::install(&context);
  std::vector<PipelineMaker> makers;
  for (int i = 0; i < 6; ++i) {
    makers.push_back([i, &context]() -> std::shared_ptr<Pipeline> {
      if (render::ShaderMaking::current() != &context) return nullptr;
      context.timeMake(0, 1000);
      return i == 3 ? nullptr : std::make_shared<NumberedPipeline>(i);
    });
  }
  const auto made = madeAtOnce(makers);
  render::ShaderMaking::install(nullptr);
  ASSERT_EQ(made.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    if (i == 3) {
      EXPECT_EQ(made[i], nullptr);
    } else {
      ASSERT_NE(made[i], nullptr) << i;
      EXPECT_EQ(std::static_pointer_cast<NumberedPipeline>(made[i])->number, i);
    }
  }
  EXPECT_EQ(context.makes(), 6u);
  // Every task's make is booked to the caller: the six durations, not the longest one.
  EXPECT_EQ(context.totalNanoseconds(), 6000);
  EXPECT_EQ(context.longestNanoseconds(), 1000);
  EXPECT_GE(context.firstDelayNanoseconds(), 0);
  EXPECT_TRUE(madeAtOnce({}).empty());
}

TEST(PipelinesAtOnce, WithoutAContextTheTasksHaveNone) {
  std::vector<PipelineMaker> makers(3, []() -> std::shared_ptr<Pipeline> {
    return render::ShaderMaking::current() == nullptr ? std::make_shared<NumberedPipeline>(0) : nullptr;
  });
  for (const auto& pipeline : madeAtOnce(makers)) EXPECT_NE(pipeline, nullptr);
}

TEST(PipelinesAtOnce, HandsAMakersExceptionToTheCaller) {
  render::ShaderMaking context(render::steadyNanoseconds());
  render::ShaderMaking::install(&context);
  std::vector<PipelineMaker> makers = {
      [] { return std::make_shared<NumberedPipeline>(0); },
      []() -> std::shared_ptr<Pipeline> { throw std::runtime_error("driver gone"); },
  };
  EXPECT_THROW(madeAtOnce(makers), std::runtime_error);
  render::ShaderMaking::install(nullptr);
}

TEST(ShaderMaking, ClaimsSlotsUntilAllAreTaken) {
  render::ShaderMaking context(0);
  for (int slot = 0; slot < render::ShaderMaking::kSlots; ++slot) EXPECT_EQ(context.claimSlot(0), slot);
  EXPECT_EQ(context.claimSlot(5), -1);
  context.clearSlot(7);
  EXPECT_EQ(context.claimSlot(5), 7);
}

}  // namespace
}  // namespace lum
