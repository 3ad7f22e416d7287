"""Types of the compiled part of rgbmatrix."""

from typing import Any, List, Optional, Sequence, Tuple, Union

# A PIL Image, or an object with the buffer protocol shaped
# (height, width, 3) of uint8, such as a numpy array.
Image = Any

class Options:
    hardware_mapping: str
    rows: int
    cols: int
    chain_length: int
    parallel: int
    pwm_bits: int
    pwm_lsb_nanoseconds: int
    pwm_dither_bits: int
    brightness: int
    scan_mode: int
    row_address_type: int
    multiplexing: int
    disable_hardware_pulsing: bool
    show_refresh_rate: bool
    inverse_colors: bool
    led_rgb_sequence: str
    pixel_mapper_config: Optional[str]
    panel_type: Optional[str]
    limit_refresh_rate_hz: int
    gpio_slowdown: int
    daemon: int
    drop_privileges: int
    do_gpio_init: bool
    drop_priv_user: str
    drop_priv_group: str
    def __init__(
        self,
        *,
        hardware_mapping: str = ...,
        rows: int = ...,
        cols: int = ...,
        chain_length: int = ...,
        parallel: int = ...,
        pwm_bits: int = ...,
        pwm_lsb_nanoseconds: int = ...,
        pwm_dither_bits: int = ...,
        brightness: int = ...,
        scan_mode: int = ...,
        row_address_type: int = ...,
        multiplexing: int = ...,
        disable_hardware_pulsing: bool = ...,
        show_refresh_rate: bool = ...,
        inverse_colors: bool = ...,
        led_rgb_sequence: str = ...,
        pixel_mapper_config: Optional[str] = ...,
        panel_type: Optional[str] = ...,
        limit_refresh_rate_hz: int = ...,
        gpio_slowdown: int = ...,
        daemon: int = ...,
        drop_privileges: int = ...,
        do_gpio_init: bool = ...,
        drop_priv_user: str = ...,
        drop_priv_group: str = ...,
    ) -> None: ...

class _Drawable:
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    brightness: int
    pwm_bits: int
    def set_pixel(self, x: int, y: int, r: int, g: int, b: int) -> None: ...
    def fill(self, r: int, g: int, b: int) -> None: ...
    def clear(self) -> None: ...
    def set_image(self, image: Image, x: int = 0, y: int = 0) -> None: ...

class FrameCanvas(_Drawable): ...

class Matrix(_Drawable):
    def __init__(self, options: Options = ...) -> None: ...
    @staticmethod
    def from_args(argv: Optional[Sequence[str]] = None,
                  defaults: Optional[Options] = None) -> "Matrix": ...
    @property
    def remaining_args(self) -> List[str]: ...
    @property
    def options(self) -> Options: ...
    @property
    def closed(self) -> bool: ...
    def close(self) -> None: ...
    def __enter__(self) -> "Matrix": ...
    def __exit__(self, *args: Any) -> None: ...
    def create_frame_canvas(self) -> FrameCanvas: ...
    def swap_on_vsync(self, canvas: FrameCanvas,
                      frame_fraction: int = 1) -> Optional[FrameCanvas]: ...
    def request_inputs(self, mask: int) -> int: ...
    def await_input_change(self, timeout_ms: int) -> int: ...
    def request_outputs(self, mask: int) -> int: ...
    def output_gpio(self, bits: int) -> None: ...

Color = Tuple[int, int, int]
Drawable = Union[Matrix, FrameCanvas]

class Font:
    def __init__(self, path: str, size: Optional[int] = None) -> None: ...
    @property
    def height(self) -> int: ...
    @property
    def baseline(self) -> int: ...
    def character_width(self, character: Union[str, int]) -> int: ...
    def outline(self) -> "Font": ...

def draw_text(canvas: Drawable, font: Font, x: int, y: int, color: Color,
              text: str, background: Optional[Color] = None,
              spacing: int = 0) -> int: ...
def draw_line(canvas: Drawable, x0: int, y0: int, x1: int, y1: int,
              color: Color) -> None: ...
def draw_circle(canvas: Drawable, x: int, y: int, radius: int,
                color: Color) -> None: ...
def fill_rect(canvas: Drawable, x: int, y: int, width: int, height: int,
              color: Color) -> None: ...

class emulator:
    @staticmethod
    def panel_picture(frames: int = 1,
                      timeout_ms: int = 5000) -> Tuple[int, int, bytes]: ...
    @staticmethod
    def panel_dark() -> bool: ...
    @staticmethod
    def frame_count() -> int: ...
    @staticmethod
    def drive_input(line: int, high: bool) -> bool: ...
    @staticmethod
    def line_levels() -> int: ...
