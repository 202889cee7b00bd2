// typed_op.h - turns an operation written against a command's own record type into
// the untyped operation a board's command table holds, checked against the table of
// command records.
#pragma once

#include "board_info.h"
#include "command_records.h"

#include <concepts>
#include <cstdint>

namespace brd {

namespace detail {

// The record parameter of an operation; void for one that takes only the board.
template <typename F> struct OpRecordParam {
  static constexpr bool is_operation = false;
};
template <typename P> struct OpRecordParam<BRDERROR (*)(BoardInfo *, P)> {
  static constexpr bool is_operation = true;
  using type = P;
};
template <> struct OpRecordParam<BRDERROR (*)(BoardInfo *)> {
  static constexpr bool is_operation = true;
  using type = void;
};

template <typename R> struct ExpectedParam {
  using type = R *;
};
template <> struct ExpectedParam<CallerRecord> {
  using type = void *;
};
template <> struct ExpectedParam<NoRecord> {
  using type = void;
};

template <typename P, typename R>
constexpr bool param_fits = std::same_as<P, typename ExpectedParam<R>::type> ||
                            (!std::same_as<R, CallerRecord> && std::same_as<P, const R *>);

} // namespace detail

/// Fn can serve command `Code`: it takes the board and a pointer to the command's
/// record (const if it only reads it), void* for a caller's record, or only the
/// board for a command without one.
template <uint16_t Code, auto Fn>
concept operation_for = detail::OpRecordParam<decltype(Fn)>::is_operation &&
                        detail::param_fits<typename detail::OpRecordParam<decltype(Fn)>::type,
                                           record_of<Code>>;

/// The untyped operation of a command table, BRDERROR(BoardInfo *, void *), calling Fn
/// with the record cast to the command's record type.
template <uint16_t Code, auto Fn>
  requires operation_for<Code, Fn>
BRDERROR typed_op(BoardInfo *board, void *record) {
  using Param = typename detail::OpRecordParam<decltype(Fn)>::type;
  if constexpr (std::same_as<Param, void>)
    return Fn(board);
  else
    return Fn(board, static_cast<Param>(record));
}

} // namespace brd
