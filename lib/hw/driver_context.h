// driver_context.h - the per-board block of the driver layer, made by registration
// and released by release; it holds the board lock.
#pragma once

#include "board_resources.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace brd {

/// The driver layer's record for enabling a board's interrupt.
struct IntEnableState {
  uint32_t IntHandle;
  uint32_t Options; // always 0
  uint32_t PluginHandle;
  uint32_t PluginContext; // the board number
  uint8_t Enabled;        // set and cleared by the driver layer
};

struct DriverContext {
  ~DriverContext();                     // frees State
  std::recursive_mutex *Lock = nullptr; // the board lock, counted ownership
  uint32_t CardHandle = 0;
  uint32_t IntHandle = 0; // 0 when the board registered no interrupt
  IntEnableState IntEnable{};
  uint8_t IntInfo[88]{};                     // BRDPLUG_INT_INFO of the last IntStart
  BoardResources Resources{};                // what the board was registered with
  const BoardStateType *StateType = nullptr; // the kind of State, chosen by the descriptor
  void *State = nullptr;                     // the board driver's private state

  // Lifetime (board_lock.cpp): threads that reach the context through the board record
  // pin it; a released context and its lock are deleted when the last pin goes.
  // The pin count, and kRetired once no board record points here any more: one word,
  // so that exactly one change finds it retired with no pin left.
  static constexpr uint32_t kRetired = 0x80000000u;
  std::atomic<uint32_t> Pins{0};
};

} // namespace brd
