// sim_platform.cpp - the simulated machine behind the driver platform.
#include "sim_platform.h"

#include <cinttypes>

namespace brd {

SimPlatform::SimPlatform(std::unique_ptr<sim::Machine> machine)
    : owned_(std::move(machine)), machine_(owned_.get()), io_(machine_->io()) {}

SimPlatform::SimPlatform(sim::Machine &machine) : machine_(&machine), io_(machine.io()) {}

void SimPlatform::enable_trace(std::FILE *out) {
  io_.set_observer([out](const sim::IoSpace::Access &a) {
    const char *dir = a.write ? (a.run ? "outs" : "out") : (a.run ? "ins" : "in");
    std::fprintf(out, "sim: %s%d 0x%" PRIx32 " 0x%" PRIx32 "\n", dir, static_cast<int>(a.width),
                 a.port, a.value);
  });
}

} // namespace brd
