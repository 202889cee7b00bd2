"""The Python package on a simulated KORMAN, on virtual time: a sample, a scan and an
interrupt acquisition into numpy arrays equal to the model's inputs, errors with the
library's code and text, and the board released on leaving the `with` block."""

import gc
import threading

import numpy as np
import pytest

import brdlib

# Channel inputs of the machine, and their +-10 V codes (volts / 10 x 32768).
INPUTS = [1.25, -2.5, 5.0, -0.625]
CODES = np.array([0x1000, 0xE000, 0x4000, 0xF800], dtype=np.uint16)


@pytest.fixture
def machine(tmp_path):
    path = tmp_path / "board.machine"
    path.write_text("KORMAN 0x300 irq=5 rev=96 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625 din1=0x5A\n")
    brdlib.use_simulated_machine(str(path), clock="virtual")
    return path


def test_sample_scan_and_digital(machine):
    with brdlib.Board("KORMAN", base=0x300, irq=5) as board:
        board.ad_settings()
        assert board.ad_sample(2) == 16384
        assert board.ad_sample_volts(0) == pytest.approx(1.25)
        scan = board.ad_scan(0, 3)
        assert scan.dtype == np.int16
        np.testing.assert_array_equal(scan.view(np.uint16), CODES)
        np.testing.assert_allclose(board.code_to_volts(scan), INPUTS)
        assert board.dio_read(1) == 0x5A
        assert board.fpga_revision() == 96


def test_acquisition_fills_the_callers_numpy_buffer(machine):
    calls = []
    threads = set()

    def notified():
        calls.append(1)
        threads.add(threading.get_ident())

    with brdlib.Board("BRD_KORMAN", base=0x300, irq=5) as board:
        board.ad_settings()
        buffer = np.zeros(2048 + 16, dtype=np.uint16)  # 512 scans of 4, and a guard
        buffer[2048:] = 0xDEAD
        acquisition = board.start_scan((0, 3), rate=10000, scans=512, buffer=buffer,
                                       dump_threshold=512, callback=notified)
        assert acquisition.actual_rate == pytest.approx(10000)
        scans = acquisition.wait()
        assert scans.shape == (512, 4)
        assert np.shares_memory(scans, buffer)  # the library wrote the caller's array
        np.testing.assert_array_equal(scans, np.tile(CODES, (512, 1)))
        assert (buffer[2048:] == 0xDEAD).all()
        assert len(calls) == 4  # 2048 samples, one notification per 512
        assert threading.get_ident() not in threads  # the library's event thread
        status = board.status()
        assert status.op_types == 0 and status.total_transfers == 2048 and status.overflows == 0

        data = board.acquire((0, 1), rate=5000, scans=256)
        np.testing.assert_array_equal(data, np.tile(CODES[:2], (256, 1)))
        # 2000 samples: no multiple of the FIFO's 256, so a depth that divides them.
        data = board.acquire((0, 1), rate=10000, scans=1000)
        np.testing.assert_array_equal(data, np.tile(CODES[:2], (1000, 1)))
        np.testing.assert_allclose(board.code_to_volts(data[:2]), [INPUTS[:2]] * 2)


def test_progress_of_an_acquisition(machine):
    heard = []
    brdlib.set_progress_function(lambda op, step, steps: heard.append((op, step, steps)))
    try:
        with brdlib.Board("KORMAN", base=0x300, irq=5) as board:
            board.ad_settings()
            board.acquire((0, 1), rate=10000, scans=256)
    finally:
        brdlib.set_progress_function(None)
    assert heard == [(5, 256, 512), (5, 512, 512)]


@pytest.mark.parametrize("call, code, text", [
    (lambda: brdlib.Board("NOSUCH", base=0x300, irq=5), 5, "INVALID BOARD MACRO"),
    (lambda: brdlib.Board("KORMAN", base=0x300, irq=0), 5, "INVALID IRQ LEVEL SPECIFIED"),
])
def test_errors_carry_the_librarys_code_and_text(machine, call, code, text):
    with pytest.raises(brdlib.BrdError) as error:
        call()
    assert error.value.code == code
    assert error.value.text == text


def test_error_of_a_call_on_an_open_board(machine):
    with brdlib.Board("KORMAN", base=0x300, irq=5) as board:
        with pytest.raises(brdlib.BrdError) as error:
            board.ad_settings(gain=7)
        assert (error.value.code, error.value.text) == (5, "INVALID GAIN SPECIFIED")
        assert "INVALID GAIN SPECIFIED (error 5)" in str(error.value)


def test_release_on_leaving_the_with_block(machine):
    with brdlib.Board("KORMAN", base=0x300, irq=5) as board:
        board.ad_settings()
        board.start_scan((0, 3), rate=1000, scans=4096, cycle=True)
        assert board.status().op_types & 1
    assert board.handle is None
    with pytest.raises(brdlib.BrdError):
        board.ad_sample(0)
    # The library was closed with the last board: the same board initialises again.
    with brdlib.Board("KORMAN", base=0x300, irq=5) as again:
        again.ad_settings()
        assert again.ad_sample(0) == 0x1000


def test_a_board_dropped_unclosed_is_released(machine):
    board = brdlib.Board("KORMAN", base=0x300, irq=5)
    board.ad_settings()
    board.start_scan((0, 3), rate=1000, scans=4096, cycle=True)
    del board
    gc.collect()
    with brdlib.Board("KORMAN", base=0x300, irq=5) as again:  # the slot and port are free
        assert again.status().op_types == 0
