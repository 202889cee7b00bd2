// priority.h - brdSetSystemPriority's work: the service thread and the event thread
// under SCHED_FIFO, where the platform meets deadlines of the wall clock.
#pragma once

namespace brd {

/// SCHED_FIFO priorities: the service thread above the event thread it feeds.
inline constexpr int kServicePriority = 80;
inline constexpr int kEventPriority = 79;

/// Raises the platform's service thread and the connection's event thread; where the
/// process may not, says so on standard error once per process (BRDLIB_QUIET=1: not).
void RaiseSystemPriority();

} // namespace brd
