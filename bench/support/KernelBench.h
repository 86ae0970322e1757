#pragma once
// The frame cost of work recorded into a frame's passes (kernel steps, a cloth, a gas box) against an empty frame
// with only the output pass onto a screen of 1280 by 720. Rows are timed in alternating blocks, two frames in
// flight, in wall and CPU time, each as a ratio to the empty frame.
#include <functional>
#include <memory>
#include <string>

#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum::bench {

// One frame's work; false when it could not be recorded.
using PassWork = std::function<bool(FramePasses&)>;

// Makes the work once the device can run kernels; an empty answer refuses, with the reason in `why`.
using MakePassWork = std::function<PassWork(RenderDevice&, std::string& why)>;

struct KernelBench {
  const char* tool = "";   // names the benchmark in its messages
  const char* what = "";   // the timed row's label
  int frames = 10;         // frames a block, unless the first argument says otherwise
  int blocks = 3;          // blocks a row, unless the second argument says otherwise
};

// Reads "[frames a block] [blocks]", times the empty frame and the work, prints the table, and answers the
// process's exit status.
int runKernelBench(const KernelBench& bench, int argc, char** argv, const MakePassWork& make);

}  // namespace lum::bench
