#!/usr/bin/python3
"""Writes 1,000,000-line dumps of each instrument format into a folder, for
bench/whole-command.sh: made up here, the kinds of record a crew's dump holds.

    /usr/bin/python3 bench/format-dumps.py /tmp/qv-dumps
"""
import os
import sys

LINES = 1_000_000


def field(text):
    return text.ljust(16)


def sdr_coordinates():
    yield "00NMSDR33 V04-04.02     15-Dec-26 09:12 211121\r\n"
    for i in range(LINES - 1):
        yield ("08TP" + field(f"P{i}") + field(f"{1000 + i * 0.001:.3f}") +
               field(f"{2000 + (i % 1000) * 0.01:.3f}") + field("100.000") + "FENCE\r\n")


def sdr_observations():
    yield "00NMSDR33 V04-04.02 000015-Dec-26 10:40 111121\r\n"
    n = 1
    i = 0
    while n < LINES:
        if i % 1000 == 0:
            yield ("02TP" + field(f"S{i}") + field(f"{1000 + i / 10:.3f}") + field("2000.000") +
                   field("100.000") + field("1.550") + "STN\r\n")
            yield "07TP" + field(f"S{i}") + field("B") + field("45.00000000") + "0.00000000\r\n"
            yield "03NM1.600\r\n"
            n += 3
        yield ("09F1" + field(f"S{i}") + field(f"P{i}") + field(f"{10 + i % 90}.123") +
               field("89.50000000") + field(f"{(i * 7) % 360}.25000000") + "KERB\r\n")
        n += 1
        i += 1


def topcon_text():
    yield "JOB     BENCH\r\nUNITS   M,D\r\n"
    n = 2
    i = 0
    while n < LINES:
        if i % 1000 == 0:
            yield f"STN     S{i},1.500,STN\r\nXYZ     {2000 + i / 10:.3f},1000.000,100.000\r\n"
            yield "BKB     B1,0.0000,0.0000\r\n"
            n += 3
        yield f"SS      P{i},1.600,KERB\r\nSD      {(i * 7) % 360}.1500,89.3000,{10 + i % 90}.123\r\n"
        n += 2
        i += 1


def geodimeter():
    yield "23=3111\r\n"
    n = 1
    i = 0
    while n < LINES:
        if i % 1000 == 0:
            yield f"2=S{i}\r\n3=1.500\r\n37={1000 + i / 10:.3f}\r\n38=2000.000\r\n39=100.000\r\n"
            n += 5
        yield (f"5=P{i}\r\n4=KERB\r\n6=1.600\r\n7={(i * 7) % 360}.1500\r\n8=89.3000\r\n"
               f"9={10 + i % 90}.123\r\n")
        n += 6
        i += 1
    yield ">\r\n"


def m5_block(kind="", value="", unit=""):
    return f"{kind:<2} {value:>14} {unit:<4}" if kind else " " * 22


def m5_line(number, kind, info, *blocks):
    blocks = list(blocks) + [()] * (3 - len(blocks))
    return (f"For M5|Adr {number % 100000:05d}|{kind:<3} {info:<27}|" +
            "|".join(m5_block(*b) for b in blocks) + "| \r\n")


def trimble_m5():
    n = 0
    i = 0
    while n < LINES:
        if i % 1000 == 0:
            yield m5_line(n, "TI", "KN STAT")
            yield m5_line(n + 1, "PI1", f"{'S':<13}{f'S{i}':>14}", ("Y", f"{2000 + i / 10:.3f}", "m"),
                          ("X", "1000.000", "m"), ("Z", "100.000", "m"))
            yield m5_line(n + 2, "TI", "INPUT", ("th", "1.600", "m"), ("ih", "1.500", "m"))
            n += 3
        yield m5_line(n, "PI1", f"{'':<13}{f'P{i}':>14}", ("SD", f"{10 + i % 90}.123", "m"),
                      ("Hz", f"{(i * 7) % 360}.1500", "DMS"), ("V1", "89.3000", "DMS"))
        n += 1
        i += 1


DUMPS = {
    "sdr-08tp.txt": sdr_coordinates,
    "sdr-09f1.txt": sdr_observations,
    "topcon-text.txt": topcon_text,
    "geodimeter.txt": geodimeter,
    "trimble-m5.txt": trimble_m5,
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp/qv-dumps"
    os.makedirs(folder, exist_ok=True)
    for name, make in DUMPS.items():
        with open(os.path.join(folder, name), "w", newline="") as out:
            out.writelines(make())
