#!/usr/bin/env python3
"""The README's example: a colour gradient from numpy and a white line."""
import time

import numpy
import rgbmatrix

with rgbmatrix.Matrix(rgbmatrix.Options(rows=32, cols=64)) as matrix:
    y, x = numpy.mgrid[0:matrix.height, 0:matrix.width]
    matrix.set_image(numpy.dstack([x * 4, y * 8, 255 - x * 4]).astype(numpy.uint8))
    for i in range(40):
        matrix.set_pixel(12 + i, 8 + i // 3, 255, 255, 255)
    time.sleep(10)
