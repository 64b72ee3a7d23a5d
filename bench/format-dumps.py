#!/usr/bin/python3
"""Writes 1,000,000-line dumps of each instrument format into a folder, for
bench/whole-command.py: made up here, the kinds of record a crew's dump holds.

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


def pentax_csv():
    for i in range(LINES):
        yield f"P{i},{1000 + i * 0.001:.3f},{2000 + (i % 1000) * 0.01:.3f},100.000,FENCE,\r\n"


def zeiss_r4():
    for i in range(LINES):
        yield (f"For R4|KR {f'{i % 10000000}':>7} X {1000 + i * 0.001:>12.3f} m    Y "
               f"{-2000 - (i % 1000) * 0.01:>12.3f} m    Z {100.25:>12.3f} m   |\r\n")


def gsi_word(index, info, value, wide):
    sign = "-" if value.startswith("-") else "+"
    digits = value.lstrip("-")
    return f"{index}{info}{sign}{digits.rjust(16 if wide else 8, '0')} "


def leica_gsi16():
    for i in range(LINES):
        yield ("*" + gsi_word("11", f"{(i + 1) % 10000:04d}", f"P{i}", True) +
               gsi_word("81", "..10", f"{1000000 + i}", True) +
               gsi_word("82", "..10", f"{2000000 + (i % 1000) * 10}", True) +
               gsi_word("83", "..10", "100000", True) + "\r\n")


def nikon_sideshots():
    yield "CO,Nikon RAW data format V2.00\r\nCO,Angle Units: DDDMMSS\r\nCO,Dist Units: Metres\r\n"
    n = 3
    i = 0
    while n < LINES:
        if i % 1000 == 0:
            yield (f"UP,S{i},,{1000 + i / 10:.3f},2000.000,100.000,STN\r\n"
                   f"ST,S{i},,,,1.500,0.0000,0.0000\r\n")
            n += 2
        yield (f"SS,P{i},1.600,{10 + i % 90}.123,{(i * 7) % 360}.1500,89.3000,8:30:00,KERB\r\n")
        n += 1
        i += 1


def gts_records():
    i = 0
    while True:
        if i % 1000 == 0:
            yield f"_'S{i}_(STN_)1.500"
        sd = 10000 + (i % 90000)
        yield (f"_+P{i}_ ?+{sd:08d}m0900000+{(i * 7) % 360:03d}1500d+{sd:08d}t**+00+00100"
               f"_*KERB_,1.600")
        i += 1


def gts_block(number, part):
    digit = str(number % 10)
    check = ord(digit)
    for c in part:
        check ^= ord(c)
    return "\x02" + part + digit + f"{check:03d}" + "\x03\n"


def topcon_gts():
    data = ""
    records = gts_records()
    for block in range(LINES - 2):
        while len(data) < 128:
            data += next(records)
        part, data = data[:128], data[128:]
        yield gts_block(block, part)
    # The last block ends with a whole record, padded with blanks.
    end = data.find("_+")
    yield gts_block(LINES - 2, data[:end if end >= 0 else len(data)].ljust(128))
    yield "\x04"

DUMPS = {
    "sdr-08tp.txt": sdr_coordinates,
    "sdr-09f1.txt": sdr_observations,
    "topcon-text.txt": topcon_text,
    "geodimeter.txt": geodimeter,
    "trimble-m5.txt": trimble_m5,
    "pentax-csv.txt": pentax_csv,
    "zeiss-r4.txt": zeiss_r4,
    "leica-gsi16.txt": leica_gsi16,
    "nikon-sideshots.txt": nikon_sideshots,
    "topcon-gts.txt": topcon_gts,
}

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp/qv-dumps"
    os.makedirs(folder, exist_ok=True)
    for name, make in DUMPS.items():
        with open(os.path.join(folder, name), "w", newline="") as out:
            out.writelines(make())
