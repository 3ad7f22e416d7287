#!/usr/bin/env python3
"""Text scrolling across the panel from right to left, drawn off-screen and
swapped in on frame boundaries, until Ctrl-C.

usage: scrolling-text.py [--led-...] [TEXT...]
"""

import time

import rgbmatrix
from panel import open_matrix

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # fonts-dejavu-core

with open_matrix() as matrix:
    text = " ".join(matrix.remaining_args[1:]) or "Hello from Python"
    font = rgbmatrix.Font(FONT, matrix.height // 2)
    baseline = (matrix.height - font.height) // 2 + font.baseline
    canvas = matrix.create_frame_canvas()
    x = matrix.width
    try:
        while True:
            canvas.clear()
            advance = rgbmatrix.draw_text(canvas, font, x, baseline,
                                          (255, 200, 0), text)
            x = x - 1 if x + advance > 0 else matrix.width
            canvas = matrix.swap_on_vsync(canvas)
            time.sleep(0.02)
    except KeyboardInterrupt:
        pass
