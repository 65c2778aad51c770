#pragma once

#include <memory>

#include "driver/switches.hpp"
#include "driver/viewer.hpp"
#include "output/export.hpp"
#include "output/snapshot.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/front_end.hpp"

namespace zelv::driver {

// One run from its allocation on: the image buffer, the display in its mode and the viewing
// loop over it. The binary, the golden tests, the benchmarks and the fuzz target all start and
// show a run this way.
class Run {
 public:
  // nullptr when the image buffer cannot be had; the memory message is printed then.
  static std::unique_ptr<Run> start(const RunOptions& options, screen::Console& console,
                                    screen::FrontEnd& front_end, output::SnapshotWriter* snapshots,
                                    output::ExportWriter* exports = nullptr);

  // Shows every path argument and lets the front end keep the last picture; the exit code. A
  // break is passed on (BreakRequested) once the front end has shown what was drawn.
  int show_all();

  screen::Display& display() { return display_; }

 private:
  Run(const RunOptions& options, screen::Console& console, screen::FrontEnd& front_end,
      output::SnapshotWriter* snapshots, output::ExportWriter* exports,
      std::unique_ptr<ImageBuffer> buffer);

  const RunOptions& options_;
  screen::Console& console_;
  screen::Display display_;
  Viewer viewer_;
};

}  // namespace zelv::driver
