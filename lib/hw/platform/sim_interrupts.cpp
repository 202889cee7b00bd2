// sim_interrupts.cpp - level-triggered delivery: an asserted line is serviced again
// and again while the service claims it; a line the service does not claim is masked
// until its next rising edge, so that an interrupt nobody clears cannot spin.
#include "sim_interrupts.h"

namespace brd {

SimInterrupts::SimInterrupts(sim::IrqController &irq, service::Service &service, bool threaded)
    : irq_(irq), service_(service) {
  connections_.reserve(sim::IrqController::kLines);
  irq_.set_listener(&SimInterrupts::on_edge, this);
  if (threaded) thread_ = std::thread([this] { run(); });
}

SimInterrupts::~SimInterrupts() {
  irq_.set_listener(nullptr, nullptr);
  stopping_.store(true, std::memory_order_release);
  {
    std::lock_guard lock(wake_mutex_);
    stop_ = true;
  }
  wake_cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SimInterrupts::on_edge(void *self, int) {
  static_cast<SimInterrupts *>(self)->wake();
}

void SimInterrupts::wake() {
  {
    std::lock_guard lock(wake_mutex_);
    wake_ = true;
  }
  wake_cv_.notify_all();
}

void SimInterrupts::connect(uint32_t int_handle, sim::IrqLine &line, uint8_t board) {
  {
    std::lock_guard lock(connections_mutex_);
    connections_.push_back({int_handle, &line, board, false, 0});
  }
  wake(); // the line may be asserted already
}

void SimInterrupts::disconnect(uint32_t int_handle) {
  std::lock_guard lock(connections_mutex_);
  std::erase_if(connections_, [&](const Connection &c) { return c.handle == int_handle; });
}

void SimInterrupts::unmask(uint8_t board) {
  {
    std::lock_guard lock(connections_mutex_);
    for (Connection &c : connections_)
      if (c.board == board) c.masked = false;
  }
  wake();
}

uint32_t SimInterrupts::deliver() {
  struct Pending {
    uint32_t handle;
    uint8_t board;
    uint32_t edges;
  };
  uint32_t serviced = 0;
  while (!stopping_.load(std::memory_order_acquire)) {
    Pending pending[sim::IrqController::kLines];
    uint32_t count = 0;
    {
      std::lock_guard lock(connections_mutex_);
      for (const Connection &c : connections_) {
        if (count == sim::IrqController::kLines) break;
        sim::IrqLine::Snapshot line = c.line->snapshot();
        if (line.asserted && (!c.masked || line.edges != c.masked_edges))
          pending[count++] = {c.handle, c.board, line.edges};
      }
    }
    if (count == 0) return serviced;
    for (uint32_t i = 0; i < count; ++i) {
      bool claimed = service_.interrupt(pending[i].board);
      if (claimed) ++serviced;
      std::lock_guard lock(connections_mutex_);
      for (Connection &c : connections_) {
        if (c.handle != pending[i].handle) continue;
        c.masked = !claimed;
        c.masked_edges = pending[i].edges;
      }
    }
  }
  return serviced;
}

void SimInterrupts::run() {
  for (;;) {
    {
      std::unique_lock lock(wake_mutex_);
      wake_cv_.wait(lock, [this] { return wake_ || stop_; });
      if (stop_) return;
      wake_ = false;
    }
    deliver();
  }
}

} // namespace brd
