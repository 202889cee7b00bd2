// board_state.h - a board driver's private state: a typed struct that the board type's
// descriptor chooses, made with the board's context at registration and freed with it.
#pragma once

#include "core/board_info.h"
#include "driver_context.h"

#include <cstddef>
#include <new>

namespace brd {

/// How to make and end one kind of board state; one per state type.
struct BoardStateType {
  std::size_t size;
  std::size_t align;
  void (*construct)(void *where); // value-initialises
  void (*destroy)(void *where);
};

template <typename T>
inline constexpr BoardStateType kBoardState{sizeof(T), alignof(T),
                                            [](void *where) { new (where) T{}; },
                                            [](void *where) { static_cast<T *>(where)->~T(); }};

/// The board's state of type T; null when the board has none of that type (its
/// descriptor chose another, or it has no context).
template <typename T> T *board_state(const BoardInfo *board) {
  const DriverContext *context = board->DriverContext;
  if (!context || context->StateType != &kBoardState<T>) return nullptr;
  return static_cast<T *>(context->State);
}

} // namespace brd
