#!/usr/bin/env python3
"""Writes flipped-stretchblt.emf: a y-up anisotropic mapping (negative window height) and two stretch blits
of the same 2 x 2 bitmap (red, green / blue, yellow), one with a negative destination height (drawn upright)
and one with a positive height (drawn upside down). Frame 40 x 30 mm, reference device 10 pixels per mm."""
import struct
import sys


def record(kind, payload):
    body = struct.pack('<II', kind, 8 + len(payload)) + payload
    return body + b'\0' * (-len(body) % 4)


def ints(*values):
    return struct.pack('<%di' % len(values), *values)


def bitmap():
    # BITMAPINFOHEADER, 2 x 2, 24 bits, bottom-up: the bottom row (blue, yellow) comes first.
    info = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0)
    bgr = {'red': b'\x00\x00\xff', 'green': b'\x00\xff\x00', 'blue': b'\xff\x00\x00', 'yellow': b'\x00\xff\xff'}
    rows = bgr['blue'] + bgr['yellow'] + b'\0\0' + bgr['red'] + bgr['green'] + b'\0\0'
    return info, rows


def stretchblt(x, y, cx, cy):
    info, bits = bitmap()
    fixed = 108
    payload = ints(0, 0, 399, 299, x, y, cx, cy)
    payload += struct.pack('<I', 0x00CC0020)  # SRCCOPY
    payload += ints(0, 0) + struct.pack('<6f', 1, 0, 0, 1, 0, 0)
    payload += struct.pack('<II', 0xFFFFFF, 0)  # background colour, DIB_RGB_COLORS
    payload += struct.pack('<IIII', fixed, len(info), fixed + len(info), len(bits))
    payload += ints(2, 2)
    return record(77, payload + info + bits)


def main(path):
    body = b''
    body += record(17, ints(8))  # EMR_SETMAPMODE MM_ANISOTROPIC
    body += record(9, ints(4000, -3000))  # EMR_SETWINDOWEXTEX: y grows upwards
    body += record(10, ints(0, 3000))  # EMR_SETWINDOWORGEX
    body += record(11, ints(400, 300))  # EMR_SETVIEWPORTEXTEX
    body += record(12, ints(0, 0))  # EMR_SETVIEWPORTORGEX
    body += stretchblt(400, 2500, 1600, -1200)  # device (40, 50)-(200, 170), upright
    body += stretchblt(2400, 1300, 1200, 1000)  # device (240, 70)-(360, 170), upside down
    eof = record(14, ints(0, 16, 20))
    count = 1 + 7 + 1  # header, seven records, EOF
    size = 108 + len(body) + len(eof)
    header = ints(0, 0, 399, 299, 0, 0, 4000, 3000)
    header += struct.pack('<IIIIHHIII', 0x464D4520, 0x10000, size, count, 1, 0, 0, 0, 0)
    header += ints(400, 300, 40, 30) + ints(0, 0, 0) + ints(40000, 30000)
    data = record(1, header) + body + eof
    assert len(data) == size, (len(data), size)
    with open(path, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'flipped-stretchblt.emf')
