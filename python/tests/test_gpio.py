import os
import signal
import threading
import time

import pytest

from rgbmatrix import emulator

IN, OUT = 1 << 2, 1 << 5  # lines the regular wiring leaves free


def test_outputs_reach_the_header_and_inputs_wake_a_waiter(matrix):
    assert matrix.request_inputs(IN) == IN
    assert matrix.request_outputs(OUT) == OUT
    assert matrix.request_outputs(IN) == 0  # taken already
    matrix.output_gpio(OUT | IN)
    assert emulator.line_levels() & (OUT | IN) == OUT
    matrix.output_gpio(0)
    assert emulator.line_levels() & OUT == 0
    assert not emulator.drive_input(5, True)  # an output: the board drives it

    emulator.drive_input(2, False)
    matrix.await_input_change(100)
    press = threading.Timer(0.2, emulator.drive_input, (2, True))
    press.start()
    start = time.monotonic()
    levels = matrix.await_input_change(5000)
    waited = time.monotonic() - start
    press.join()
    assert levels & IN and 0.15 < waited < 2
    assert matrix.await_input_change(150) & IN  # nothing changed: timeout


def test_ctrl_c_interrupts_a_wait_for_ever(matrix):
    matrix.request_inputs(IN)
    matrix.await_input_change(100)  # the levels the refresh thread starts with
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        matrix.await_input_change(-1)
    timer.join()
    assert time.monotonic() - start < 2
