#!/usr/bin/env python3
"""A square that jumps to a random place and takes the next of nine
colours every two seconds, until Ctrl-C."""

import itertools
import random
import time

from panel import open_matrix

COLORS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255),
          (255, 0, 255), (255, 255, 255), (255, 127, 0), (127, 0, 255)]
SIZE = 8


def draw_square(matrix, x, y, color):
    for i in range(x, x + SIZE):
        for j in range(y, y + SIZE):
            matrix.set_pixel(i, j, *color)


with open_matrix() as matrix:
    x, y = 10, 10
    try:
        for color in itertools.cycle(COLORS):
            draw_square(matrix, x, y, color)
            time.sleep(2)
            draw_square(matrix, x, y, (0, 0, 0))
            x = random.randrange(max(matrix.width - SIZE, 1))
            y = random.randrange(max(matrix.height - SIZE, 1))
    except KeyboardInterrupt:
        pass
