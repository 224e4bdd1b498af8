#!/usr/bin/env python3
"""Writes regtweak.ico: one 32 x 32 image in the 16 colours of the standard VGA palette.

The picture is a small window with two settings in it, one checked (green) and one crossed out (red).
Run it again after changing the drawing; the .ico it writes is committed beside it.
"""
import pathlib
import struct

SIZE = 32
PALETTE = [  # (R, G, B): the 16 colours of the standard VGA palette, in their usual order
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREEN, NAVY, SILVER, GREY, RED, BLUE, WHITE = 0, 2, 4, 7, 8, 9, 12, 15
TRANSPARENT = None


def draw():
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def box(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                pixels[y][x] = colour

    def line(points, colour, width=2):
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            steps = max(abs(xb - xa), abs(yb - ya))
            for i in range(steps + 1):
                x = xa + (xb - xa) * i // steps
                y = ya + (yb - ya) * i // steps
                box(x, y, x + width - 1, y, colour)

    box(1, 3, 30, 28, BLACK)          # frame
    box(2, 4, 29, 7, NAVY)            # title bar
    box(26, 5, 28, 6, SILVER)         # its close button
    box(2, 8, 29, 27, SILVER)         # window face
    for top, mark in ((10, "check"), (19, "cross")):
        box(4, top, 11, top + 7, GREY)                # check square, sunken edge
        box(5, top + 1, 11, top + 7, WHITE)
        if mark == "check":
            line([(5, top + 3), (7, top + 5), (10, top + 2)], DARK_GREEN)
        else:
            line([(5, top + 1), (10, top + 6)], RED)
            line([(10, top + 1), (5, top + 6)], RED)
        box(14, top + 2, 27, top + 2, BLUE if mark == "check" else GREY)  # the setting's caption
        box(14, top + 5, 23, top + 5, BLUE if mark == "check" else GREY)
    return pixels


def ico_bytes(pixels):
    rows_xor = []
    rows_and = []
    for row in reversed(pixels):  # a DIB is stored bottom-up
        nibbles = [0 if p is TRANSPARENT else p for p in row]
        rows_xor.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, SIZE, 2)))
        mask = 0
        for p in row:
            mask = (mask << 1) | (1 if p is TRANSPARENT else 0)
        rows_and.append(mask.to_bytes(SIZE // 8, "big"))
    xor_bits = b"".join(rows_xor)
    and_bits = b"".join(rows_and)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor_bits) + len(and_bits), 0, 0, 16, 0)
    image = header + palette + xor_bits + and_bits
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == "__main__":
    out = pathlib.Path(__file__).with_name("regtweak.ico")
    out.write_bytes(ico_bytes(draw()))
