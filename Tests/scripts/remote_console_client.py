#!/usr/bin/env python3
"""A desktop console tool in miniature: connects to the device's console port,
waits for a log line with the expected text, answers with a command line, an
ignored packet and a disconnect, and prints every packet it received:
  line <severity> <channel> <text> size <size>
  notice <type> size <size>
Packets: u16 little-endian total size, u8 type, data."""
import socket
import struct
import sys


def read_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError("connection closed")
        data += chunk
    return data


def main():
    port, expected, command = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    seen = False
    while not seen:
        size, kind = struct.unpack("<HB", read_exact(sock, 3))
        body = read_exact(sock, size - 3)
        if kind == 1:
            severity, channel = body[0], body[1]
            if body[-1] != 0:
                print("unterminated line")
            text = body[2:-1].decode("latin-1")
            print("line %d %d %s size %d" % (severity, channel, text, size))
            seen = text == expected
        else:
            print("notice %d size %d" % (kind, size))
    payload = command.encode("latin-1")
    sock.sendall(struct.pack("<HB", len(payload) + 3, 1) + payload)
    sock.sendall(struct.pack("<HB", 7, 13) + b"\x00" * 4)
    sock.sendall(struct.pack("<HB", 3, 2))
    sock.close()
    sys.stdout.flush()


if __name__ == "__main__":
    main()
