"""brdlib for Python: the PC/104 board library over ctypes, acquisitions into numpy.

    import brdlib
    brdlib.use_simulated_machine("board.machine", clock="virtual")
    with brdlib.Board("KORMAN", base=0x300, irq=5) as board:
        board.ad_settings()
        volts = board.ad_sample_volts(0)
        data = board.acquire(channels=(0, 3), rate=10000, scans=1000)  # numpy, (1000, 4)

Threads: the library calls a user interrupt function set with Board.set_callback, and
an acquisition's notifications, on its own event thread; the progress function of
set_progress_function runs there for acquisitions and on the calling thread for
calibrations. ctypes takes the GIL for each call, so a Python callback runs one at a
time beside the program's threads and must return quickly (the next block waits); it
may call the board's methods, but must not close the last board (that closes the
library, which the event thread cannot do).
"""

from .board import (Acquisition, Board, BrdError, Status, set_progress_function,
                    use_simulated_machine)

__all__ = ["Acquisition", "Board", "BrdError", "Status", "set_progress_function",
           "use_simulated_machine"]
