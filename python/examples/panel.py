"""The panel the examples are made for, as the C++ demonstrations: one
64 x 128 panel. Any "--led-" flag on the command line overrides it."""

import rgbmatrix


def open_matrix(**changes):
    defaults = rgbmatrix.Options(**dict(dict(rows=64, cols=128), **changes))
    return rgbmatrix.Matrix.from_args(defaults=defaults)
