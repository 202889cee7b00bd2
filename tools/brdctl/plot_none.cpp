// plot_none.cpp - `plot` in a brdctl built without cairo: it answers 4.
#include "commands.h"
#include "session.h"

#include <memory>

namespace brdctl {

void add_plot(CLI::App &app, int &) {
  auto *cmd = app.add_subcommand("plot", "draw a CSV from acquire as a PNG (not in this build)");
  cmd->allow_extras();
  cmd->callback([] {
    throw Failure{BRDERR_NOT_SUPPORTED_BY_SOFTWARE, "brdctl was built without plot (no cairo)"};
  });
}

} // namespace brdctl
