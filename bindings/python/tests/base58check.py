"""Base58Check, as Bitcoin addresses are written: the payload, then the
first four bytes of its double SHA-256, in Bitcoin's Base58 alphabet, a
"1" for each leading zero byte. The tests build values with it; an oracle
they did not write (python3-stdnum) judges them.
"""

import hashlib

ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def checksum(data):
    return hashlib.sha256(hashlib.sha256(data).digest()).digest()[:4]


def encode(data):
    value = int.from_bytes(data, "big")
    out = ""
    while value:
        value, r = divmod(value, 58)
        out = ALPHABET[r] + out
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + out


def base58check(payload):
    return encode(payload + checksum(payload))
