#!/usr/bin/env python3
"""Writes hash_expected.h: the digests that the Hashes window must show for
the test data of hashes_test.cpp, computed by hashlib and zlib (CRC-32) and a
plain bitwise CRC-32C. Run it again whenever the data or the cases change:

    python3 tests/win/hash_expected.py > tests/win/hash_expected.h
"""
import hashlib
import struct
import zlib

SIZE = 5 << 20


def test_data():
    """The bytes of HashTestData(): xorshift64 from a fixed seed, each state
    written as 8 bytes, least significant first."""
    x = 0x9E3779B97F4A7C15
    out = bytearray()
    mask = (1 << 64) - 1
    for _ in range(SIZE // 8):
        x ^= (x << 13) & mask
        x ^= x >> 7
        x ^= (x << 17) & mask
        out += struct.pack('<Q', x)
    return bytes(out)


def crc32c(data):
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
        table.append(c)
    crc = 0xFFFFFFFF
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc ^ 0xFFFFFFFF


def digests(data):
    return [
        '%08x' % zlib.crc32(data),
        '%08x' % crc32c(data),
        hashlib.md5(data).hexdigest(),
        hashlib.sha1(data).hexdigest(),
        hashlib.sha256(data).hexdigest(),
        hashlib.sha384(data).hexdigest(),
        hashlib.sha512(data).hexdigest(),
    ]


def main():
    data = test_data()
    edited = bytearray(data)
    edited[3000000:3000004] = b'Kiv!'        # overwritten, not saved
    edited[5000000:5000000] = b'abc'         # inserted, not saved
    cases = [
        ('kDigestsWhole', data),
        ('kDigestsSelection', data[1234567:4444445]),  # 0x12D687 to 0x43D11C inclusive
        ('kDigestsEdited', bytes(edited)),
        ('kDigestsEmpty', b''),
    ]
    print('// Made by hash_expected.py (hashlib, zlib): the digests of the Hashes')
    print('// window\'s test data, CRC-32, CRC-32C, MD5, SHA-1, SHA-256, SHA-384, SHA-512.')
    print('#pragma once')
    print()
    print('constexpr const char* kExpectedTail8 = "%s";  // the last 8 bytes, a check of the data' % data[-8:].hex())
    for name, bytes_ in cases:
        print()
        print('constexpr const char* %s[7] = {' % name)
        for d in digests(bytes_):
            print('    "%s",' % d)
        print('};')


main()
