"""The home-screen icons of the browser build, drawn from code: a black house
with a spired tower against a full moon, one window lit, a bare tree.

Python's standard library only. Shapes are filled span by span (painter's
order) into channel buffers 4x the icon's size, which are then averaged in 4x4
blocks: 16 samples a pixel. Flat fills and gradients are ordered-dithered at
that resolution, so the dark sky shows no bands. The averaging treats each row
as one big integer with a 16-bit lane per sample (so it runs at C speed).

Coordinates are units of the icon's side, (0, 0) top left, y down.
"""

import math
import struct
import zlib

SUPERSAMPLE = 4  # per axis; the block average below is written for 4

# 4x4 ordered-dither thresholds, in sixteenths
_BAYER = ((0, 8, 2, 10), (12, 4, 14, 6), (3, 11, 1, 9), (15, 7, 13, 5))

SKY_TOP = (4, 6, 15)
SKY_LOW = (24, 33, 58)
MOON = (233, 228, 206)
MOON_HALO = (120, 132, 160)
BLACK = (3, 4, 7)
DARK_PANE = (14, 18, 28)
LAMP = (255, 199, 102)
LAMP_HALO = (255, 150, 50)
MULLION = (40, 22, 8)


def _mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Polygon:
    """Even-odd filled polygon; points in units."""

    def __init__(self, points):
        self.points = points

    def prepare(self, view):
        pts = [view(p) for p in self.points]
        self.edges = []
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if y0 != y1:
                self.edges.append((x0, y0, x1, y1, (x1 - x0) / (y1 - y0)))
        ys = [y for _, y in pts]
        return min(ys), max(ys)

    def spans(self, yc):
        xs = sorted(x0 + (yc - y0) * slope
                    for x0, y0, x1, y1, slope in self.edges
                    if min(y0, y1) <= yc < max(y0, y1))
        return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]


class Circle:
    def __init__(self, cx, cy, r):
        self.c, self.r = (cx, cy), r

    def prepare(self, view):
        (self.cx, self.cy), self.rp = view(self.c), view.scale(self.r)
        return self.cy - self.rp, self.cy + self.rp

    def spans(self, yc):
        dy = yc - self.cy
        if abs(dy) >= self.rp:
            return []
        hw = math.sqrt(self.rp * self.rp - dy * dy)
        return [(self.cx - hw, self.cx + hw)]


class RoundedSquare:
    """The whole icon with its corners rounded by `radius` units."""

    def __init__(self, radius):
        self.radius = radius

    def prepare(self, view):
        self.n, self.rp = view.size, view.scale(self.radius)
        return 0, self.n

    def spans(self, yc):
        r, n = self.rp, self.n
        d = max(r - yc, yc - (n - r), 0.0)
        inset = r - math.sqrt(max(r * r - d * d, 0.0)) if d else 0.0
        return [(inset, n - inset)]


class Clipped:
    """The part of `shape` inside `clip`."""

    def __init__(self, shape, clip):
        self.shape, self.clip = shape, clip

    def prepare(self, view):
        a0, a1 = self.shape.prepare(view)
        b0, b1 = self.clip.prepare(view)
        return max(a0, b0), min(a1, b1)

    def spans(self, yc):
        out = []
        for a0, a1 in self.shape.spans(yc):
            for b0, b1 in self.clip.spans(yc):
                lo, hi = max(a0, b0), min(a1, b1)
                if lo < hi:
                    out.append((lo, hi))
        return out


class View:
    """Units to sample coordinates; `zoom` < 1 shrinks the picture about the
    centre (for the maskable icon's safe zone)."""

    def __init__(self, size, zoom=1.0):
        self.size, self.zoom = size, zoom

    def __call__(self, p):
        return ((0.5 + (p[0] - 0.5) * self.zoom) * self.size,
                (0.5 + (p[1] - 0.5) * self.zoom) * self.size)

    def scale(self, d):
        return d * self.zoom * self.size

    def unit_y(self, y):
        return ((y / self.size) - 0.5) / self.zoom + 0.5


class Canvas:
    def __init__(self, pixels, zoom=1.0):
        self.pixels = pixels
        self.n = pixels * SUPERSAMPLE
        self.view = View(self.n, zoom)
        self.rgb = bytearray(3 * self.n * self.n)  # interleaved, row after row
        self.alpha = None
        self._patterns = {}

    def _pattern(self, color, row):
        """Row `row`'s dither pattern for `color` (channels in [0, 255]): 4
        samples of RGB. Colours are kept to sixteenths, all the dither shows."""
        r, g, b = (min(max(int(v * 16 + 0.5), 0), 4080) for v in color)
        key = (r, g, b, row & 3)
        pattern = self._patterns.get(key)
        if pattern is None:
            pattern = bytes((q >> 4) + ((q & 15) > t) for t in _BAYER[row & 3] for q in (r, g, b))
            self._patterns[key] = pattern
        return pattern

    def _put(self, buf, width, row, x0, x1, pattern):
        """Fills the samples of `row` whose centres lie in [x0, x1) with the
        repeating `pattern` of 4 samples of `width` bytes each."""
        a = max(0, math.ceil(x0 - 0.5))
        b = min(self.n, math.ceil(x1 - 0.5))
        if a < b:
            start = (row * self.n + a) * width
            phase = (a & 3) * width
            buf[start:start + (b - a) * width] = (pattern * ((b - a) // 4 + 2))[phase:phase + (b - a) * width]

    def fill(self, shape, color):
        """`color` is a colour or a function of the unit y of the row."""
        y0, y1 = shape.prepare(self.view)
        for row in range(max(0, math.floor(y0)), min(self.n, math.ceil(y1) + 1)):
            yc = row + 0.5
            spans = shape.spans(yc)
            if spans:
                pattern = self._pattern(color(self.view.unit_y(yc)) if callable(color) else color, row)
                for x0, x1 in spans:
                    self._put(self.rgb, 3, row, x0, x1, pattern)

    def glow(self, cx, cy, radius, base, color, strength, clip=None, rings=32):
        """A soft light around (cx, cy) fading to nothing at `radius`, over
        `base` (a colour or a function of unit y)."""
        for k in range(rings):
            t = k / rings  # 0 at the rim
            ring = Circle(cx, cy, radius * (1 - t))
            amount = strength * t * t
            self.fill(Clipped(ring, clip) if clip else ring,
                      lambda y, amount=amount: _mix(base(y) if callable(base) else base, color, amount))

    def mask(self, shape):
        """Alpha: opaque inside `shape`, clear outside (the colours stay, so
        the anti-aliased rim keeps the picture's colours)."""
        self.alpha = bytearray(self.n * self.n)
        y0, y1 = shape.prepare(self.view)
        for row in range(max(0, math.floor(y0)), min(self.n, math.ceil(y1) + 1)):
            for x0, x1 in shape.spans(row + 0.5):
                self._put(self.alpha, 1, row, x0, x1, b"\xff" * 4)

    def pixels_rows(self):
        """The icon's rows, averaged 4x4, as bytes: RGB, or RGBA with a mask."""
        n, out_n = self.n, self.pixels
        planes = [(self.rgb, 3, c) for c in range(3)] + ([(self.alpha, 1, 0)] if self.alpha is not None else [])
        rounding = int.from_bytes(b"\x08\x00" * n, "little")
        wide = bytearray(2 * n)
        rows = []
        for j in range(out_n):
            row = bytearray(out_n * len(planes))
            for i, (buf, width, offset) in enumerate(planes):
                total = 0
                for r in range(4 * j, 4 * j + 4):
                    wide[0::2] = buf[r * n * width + offset:(r + 1) * n * width:width]
                    total += int.from_bytes(wide, "little")
                # Each 16-bit lane now holds a column's 4 samples; add the next
                # three lanes, round and divide by 16: every 4th lane's low byte
                # is then one pixel.
                total += (total >> 16) + (total >> 32) + (total >> 48) + rounding
                row[i::len(planes)] = (total >> 4).to_bytes(2 * n + 2, "little")[0:2 * n:8]
            rows.append(bytes(row))
        return rows


def _sky(y):
    t = min(max(y / 0.85, 0.0), 1.0)
    return _mix(SKY_TOP, SKY_LOW, t * t)


def _rect(x0, y0, x1, y1):
    return Polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def _branch(canvas, x, y, angle, length, width, depth, index=1):
    """A tapering limb and, `depth` times over, two smaller ones from its end."""
    ex, ey = x + length * math.sin(angle), y - length * math.cos(angle)
    nx, ny = math.cos(angle), math.sin(angle)
    tip = width * 0.62
    canvas.fill(Polygon([(x - nx * width / 2, y - ny * width / 2), (x + nx * width / 2, y + ny * width / 2),
                         (ex + nx * tip / 2, ey + ny * tip / 2), (ex - nx * tip / 2, ey - ny * tip / 2)]), BLACK)
    canvas.fill(Circle(ex, ey, tip / 2), BLACK)
    if depth == 0:
        return
    # A fixed, uneven spread, so the tree looks grown rather than mirrored.
    wobble = ((index * 37) % 11) / 11 - 0.5
    for side, share in ((-1, 0.72), (1, 0.6)):
        _branch(canvas, ex, ey, angle + side * (0.42 + 0.2 * wobble) + 0.08 * wobble,
                length * (share + 0.1 * side * wobble), tip, depth - 1, index * 2 + (side > 0))


def draw(pixels, zoom=1.0, rounded=None):
    """The icon at `pixels` x `pixels`: a list of rows of bytes (RGB, or RGBA
    when `rounded` gives a corner radius in units)."""
    c = Canvas(pixels, zoom)
    c.fill(_rect(-1, -1, 2, 2), _sky)
    for sx, sy, sr in ((0.14, 0.13, 0.006), (0.27, 0.07, 0.004), (0.08, 0.33, 0.004), (0.33, 0.19, 0.005),
                       (0.9, 0.08, 0.005), (0.21, 0.27, 0.003), (0.95, 0.62, 0.004), (0.45, 0.06, 0.003)):
        c.fill(Circle(sx, sy, sr), lambda y: _mix(_sky(y), MOON, 0.7))
    moon = (0.6, 0.37, 0.22)
    c.glow(moon[0], moon[1], moon[2] * 1.7, _sky, MOON_HALO, 0.55)
    c.fill(Circle(*moon), lambda y: _mix(MOON, (205, 200, 180), max(0.0, (y - 0.2) / 0.4)))
    # Two faint maria keep the disc from reading as a lamp.
    c.fill(Circle(0.66, 0.3, 0.055), (214, 209, 189))
    c.fill(Circle(0.55, 0.44, 0.04), (214, 209, 189))

    # The tree, right of the house, its limbs across the moon's edge.
    _branch(c, 0.87, 0.86, 0.05, 0.2, 0.035, 4)

    # The house: a steep gabled block and a tower with a spire.
    c.fill(_rect(0.19, 0.5, 0.58, 0.87), BLACK)
    c.fill(Polygon([(0.155, 0.515), (0.385, 0.275), (0.615, 0.515)]), BLACK)
    c.fill(_rect(0.235, 0.29, 0.285, 0.45), BLACK)
    c.fill(_rect(0.225, 0.28, 0.295, 0.305), BLACK)
    tower = _rect(0.555, 0.4, 0.725, 0.87)
    c.fill(tower, BLACK)
    c.fill(Polygon([(0.535, 0.415), (0.64, 0.14), (0.745, 0.415)]), BLACK)
    c.fill(_rect(0.636, 0.1, 0.644, 0.15), BLACK)
    c.fill(_rect(0.12, 0.66, 0.2, 0.87), BLACK)  # porch
    c.fill(Polygon([(0.1, 0.675), (0.2, 0.62), (0.2, 0.675)]), BLACK)

    # Unlit windows and the door, barely there.
    for x0, y0, x1, y1 in ((0.245, 0.57, 0.305, 0.66), (0.46, 0.57, 0.52, 0.66),
                           (0.245, 0.72, 0.305, 0.81), (0.36, 0.72, 0.42, 0.87), (0.46, 0.72, 0.52, 0.81)):
        c.fill(_rect(x0, y0, x1, y1), DARK_PANE)
        c.fill(_rect(x0, y0 + (y1 - y0) * 0.45, x1, y0 + (y1 - y0) * 0.5), BLACK)
    c.fill(Circle(0.385, 0.43, 0.028), DARK_PANE)

    # The one lit window, high in the tower.
    win = (0.605, 0.465, 0.675, 0.575)
    c.glow((win[0] + win[2]) / 2, (win[1] + win[3]) / 2, 0.15, BLACK, LAMP_HALO, 0.5, clip=tower)
    c.fill(_rect(*win), lambda y: _mix(LAMP, (230, 140, 50), (y - win[1]) / (win[3] - win[1])))
    mx, my = (win[0] + win[2]) / 2, win[1] + (win[3] - win[1]) * 0.42
    c.fill(_rect(mx - 0.005, win[1], mx + 0.005, win[3]), MULLION)
    c.fill(_rect(win[0], my - 0.005, win[2], my + 0.005), MULLION)

    # Ground: a low rise the house stands on.
    ground = [(-0.6, 0.9)] + [(x / 20, 0.865 + 0.018 * math.sin(x / 20 * 5.2 + 0.7)) for x in range(-12, 33)]
    c.fill(Polygon(ground + [(1.6, 0.9), (1.6, 1.6), (-0.6, 1.6)]), BLACK)

    if rounded is not None:
        c.mask(RoundedSquare(rounded))
    return c.pixels_rows()


def png(rows, text=None):
    """PNG bytes of rows of RGB or RGBA bytes (8 bits a channel). `text` goes
    in a tEXt chunk under the keyword Comment."""
    height = width = len(rows)
    channels = len(rows[0]) // width
    if channels not in (3, 4) or any(len(row) != channels * width for row in rows):
        raise ValueError("icons are square RGB or RGBA")

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if channels == 4 else 2, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    if text:
        out += chunk(b"tEXt", b"Comment\x00" + text.encode("latin-1"))
    return out + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# name: (pixels, zoom, corner radius or None for a full square)
ICONS = {
    "icon-192.png": (192, 1.0, 0.18),
    "icon-512.png": (512, 1.0, 0.18),
    "icon-maskable-512.png": (512, 0.8, None),  # the picture inside the central 80% circle
    "apple-touch-icon.png": (180, 1.0, None),  # iOS rounds the corners itself and shows no transparency
}
