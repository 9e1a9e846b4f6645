#!/usr/bin/python3
"""Writes the filter's PiPL and terminology resources from their tables, independently of the module's builder:
make_filter_resources.py OUTDIR gives OUTDIR/PiPL.bin and OUTDIR/AETE.bin."""
import struct
import sys


def code(c):
    # A code is stored as its little-endian number, its first character most significant: reversed bytes.
    assert len(c) == 4
    return c.encode('ascii')[::-1]


def counted(text):
    return bytes([len(text)]) + text.encode('ascii')


def pad(data, length):
    assert len(data) <= length
    return data + bytes(length - len(data))


def pipl():
    fici = bytes.fromhex('04040700 04040F00 04040F00 04040700 04040F00 04040700 04040F00')
    props = [
        ('kind', code('8BFM')),
        ('name', pad(counted('Vexora...') + b'\0', 12)),
        ('catg', pad(counted('Orvane') + b'\0', 8)),
        ('vers', struct.pack('<I', 0x00040000)),
        ('cmpt', pad(struct.pack('<I', 0x00160002) + b'Vexora\0', 12)),
        ('8664', pad(b'PluginMain\0', 12)),
        ('hstm', pad(struct.pack('<I', 0) + code('ovps') + code('ovps') + struct.pack('<H', 16000) +
                     b'1EEFE31F-7D1D-45CF-B7FE-C1714737DD39\0', 56)),
        ('mode', bytes([0x10, 0, 0, 0])),
        ('enbl', pad(b'in (PSHOP_ImageMode, RGBMode, RGB48Mode) ||PSHOP_ImageDepth == 16\0', 68)),
        ('flly', struct.pack('<I', 0x80)),
        ('wnsc', struct.pack('<I', 1)),
        ('fici', fici),
    ]
    out = struct.pack('<hII', 1, 0, len(props))
    for key, data in props:
        out += code('8BIM') + code(key) + struct.pack('<II', 0, len(data)) + data
    return out


POINT_KEYS = [
    ('Q577', 'MID6', '8VE3', 'VMLR', 'K03S', 'E1BE'),
    ('Q1G8', 'MNUL', '8QQG', 'VD9F', 'K4NF', 'E5NP'),
    ('RQE0', 'MP4C', '87L9', 'UHSQ', 'LRP6', 'EE25'),
    ('RURJ', 'MUPR', '831U', 'ULG5', 'LSC9', 'EAEM'),
    ('QKQJ', 'M4OR', 'BH0O', 'UO3G', 'LIM0', '9MT3'),
    ('QJ64', 'M0C8', 'BLDB', 'USN3', 'LN5J', '9J8C'),
]
POINT_PARAMS = [('Enabled', 'bool', 0), ('Source Color', 'Clr ', 0), ('Target Color', 'Clr ', 0),
                ('Auto Radius', 'bool', 0), ('Radius', 'doub', 0), ('Fall Off', None, 0x2000)]
GLOBALS = [('Protect Skin Tones', 'E62K', 'doub'), ('Boost Skin Tones', 'TCAG', 'doub'),
           ('Global Contrast', '0VNH', 'doub'), ('Global Contrast x8', 'H63E', 'bool'),
           ('Global Chroma', 'U2LT', 'doub'), ('Global Chroma x8', '4N9U', 'bool'),
           ('Global Luminance', '14FQ', 'doub'), ('Global Luminance x8', 'PSHO', 'bool'),
           ('Skin Tone Hue', 'R5Q3', 'doub')]


def aete():
    out = struct.pack('<hBBhhh', 1, 1, 0, 0, 0, 1)
    out += counted('Orvane') + counted('Orvane plug-ins') + code('ovps') + struct.pack('<hhh', 1, 1, 1)
    out += counted('Vexora') + counted('Vexora Plugin - Photoshop') + code('ovps') + code('ovps')
    out += code('null') + counted('') + struct.pack('<H', 0)
    out += code('#ImR') + counted('') + struct.pack('<H', 0xB000)
    out += struct.pack('<H', 45)
    for n, keys in enumerate(POINT_KEYS):
        for (name, kind, flags), key in zip(POINT_PARAMS, keys):
            out += counted(f'{name} {n}') + code(key) + code(kind or key) + counted('') + struct.pack('<H', flags)
    for name, key, kind in GLOBALS:
        out += counted(name) + code(key) + code(kind) + counted('') + struct.pack('<H', 0)
    out += struct.pack('<HHH', 0, 0, 6)
    for keys in POINT_KEYS:
        out += code(keys[5]) + struct.pack('<H', 3)
        for name, value in (('Smooth', 'PRV0'), ('Steep', 'PRV1'), ('Strong', 'PRV2')):
            out += counted(name) + code(value) + counted('')
    return out


if __name__ == '__main__':
    folder = sys.argv[1]
    with open(f'{folder}/PiPL.bin', 'wb') as f:
        f.write(pipl())
    with open(f'{folder}/AETE.bin', 'wb') as f:
        f.write(aete())
    print(len(pipl()), len(aete()))
