#!/usr/bin/env python3
"""Independent check of tarvo2-sim: starts the program with the demo line
(a P350 at address 0, a KR610 at address 1), sends HART requests on its pty
and decodes the replies with struct alone. Exit status 0 when all holds."""
import os, select, signal, struct, subprocess, sys, termios, time, tty

MAKER, P350, KR610 = 0x61, 0xA1, 0xB1


def frame(addr, cmd, data=b""):
    delim = 0x02 if len(addr) == 1 else 0x82
    body = bytes([delim, addr[0] | 0x80]) + bytes(addr[1:]) + bytes([cmd, len(data)]) + data
    chk = 0
    for b in body:
        chk ^= b
    return b"\xff" * 5 + body + bytes([chk])


def parse(raw):
    i = raw.find(b"\xff\xff")
    while i >= 0 and i + 2 < len(raw) and raw[i + 2] == 0xFF:
        i += 1
    if i < 0 or i + 2 >= len(raw):
        return None
    s = i + 2
    alen = 5 if raw[s] == 0x86 else 1
    if len(raw) < s + alen + 3:
        return None
    cmd, count = raw[s + 1 + alen], raw[s + 2 + alen]
    end = s + 3 + alen + count
    if len(raw) < end + 1:
        return None
    chk = 0
    for b in raw[s:end + 1]:
        chk ^= b
    assert chk == 0, "check byte"
    body = raw[s + 3 + alen:end]
    return cmd, body[0], body[1], body[2:]


def xfer(fd, req):
    os.write(fd, req)
    raw, deadline = b"", time.time() + 2
    while time.time() < deadline:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            raw += os.read(fd, 512)
            got = parse(raw)
            if got:
                return got
    raise AssertionError("no reply to %s" % req.hex())


def main(exe):
    p = subprocess.Popen([exe, "--device", "p350@0", "--device", "kr610@1"], stdout=subprocess.PIPE, text=True)
    try:
        fd = os.open(p.stdout.readline().strip(), os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        for poll, dtype, ext_len in ((0, P350, 95), (1, KR610, 62)):
            cmd, rc, _, d = xfer(fd, frame([poll], 0))
            assert (cmd, rc, d[0], d[4]) == (0, 0, 254, 7)
            exp_type, dev_id = struct.unpack(">H", d[1:3])[0], d[9:12]
            assert exp_type == dtype and struct.unpack(">H", d[17:19])[0] == MAKER
            addr = [(exp_type >> 8) & 0x3F, exp_type & 0xFF] + list(dev_id)
            _, rc, _, d = xfer(fd, frame(addr, 141))
            assert rc == 0 and len(d) == ext_len, (rc, len(d))
            pv_unit, pv = d[6], struct.unpack(">f", d[7:11])[0]
            level, dist = struct.unpack(">ff", d[17:25])
            assert pv_unit == 45 and abs(pv - level) < 1e-5 and abs(level + dist - 10.0) < 1e-3
            _, rc, _, d = xfer(fd, frame(addr, 144, bytes([12, 0])))
            assert rc == 0 and len(d) == 101 and d[6] == 45
            assert abs(struct.unpack("<f", d[6 + 15:6 + 19])[0] - 2.111) < 1e-6
        os.close(fd)
    finally:
        p.send_signal(signal.SIGTERM)
        p.wait(5)
    assert p.returncode == 0
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1])
