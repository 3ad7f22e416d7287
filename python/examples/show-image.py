#!/usr/bin/env python3
"""Shows an image file (anything PIL reads), scaled to fit the panel,
until Ctrl-C.

usage: show-image.py [--led-...] IMAGE
"""

import sys
import time

from PIL import Image

from panel import open_matrix

with open_matrix() as matrix:
    if len(matrix.remaining_args) != 2:
        sys.exit(__doc__)
    image = Image.open(matrix.remaining_args[1])
    image.thumbnail((matrix.width, matrix.height))
    matrix.set_image(image, (matrix.width - image.width) // 2,
                     (matrix.height - image.height) // 2)
    try:
        while True:
            time.sleep(1)
    except KeyboardInterrupt:
        pass
