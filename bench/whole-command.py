#!/usr/bin/python3
"""The whole command on a 1,000,000-line dump of each reader, against the
floors of the same I/O, in one run; prints a Markdown table.

    /usr/bin/python3 bench/format-dumps.py /tmp/qv-dumps
    /usr/bin/python3 bench/whole-command.py /tmp/qv-dumps [ROUNDS] [DUMP ...]

Each round runs, one after another, for every dump: cp of the dump, a synced
copy of it (dd conv=fsync), `quorvane-cli coord`, the DXF's floor (the dump
read, then a synced copy of a DXF of the same size), `quorvane-cli dxf`. The
commands alternate, so every one sees the same disk and cache; the figures
are medians over the rounds. Outputs are removed and the disk synced between
runs, outside the time, so that no run pays for another's pages.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = os.path.join(ROOT, "build", "cli", "quorvane-cli")

# dump file, --instrument word, what it holds
READERS = [
    ("sdr-08tp.txt", "sokkia", "Sokkia SDR \"08TP\" coordinates"),
    ("sdr-09f1.txt", "sokkia", "Sokkia SDR33 \"09F1\" observations"),
    ("pentax-csv.txt", "pentax", "Pentax CSV coordinates"),
    ("zeiss-r4.txt", "zeiss", "Zeiss R4 coordinates"),
    ("leica-gsi16.txt", "leica", "Leica GSI16 coordinates"),
    ("nikon-sideshots.txt", "nikon", "Nikon RAW sideshots"),
    ("topcon-text.txt", "topcon", "Topcon text raw observations"),
    ("geodimeter.txt", "geodimeter", "Geodimeter label=value observations"),
    ("topcon-gts.txt", "topcon-gts", "Topcon GTS-200 block dump"),
    ("trimble-m5.txt", "trimble-m5", "Trimble M5 observations"),
]


def timed(argv, stdout=subprocess.DEVNULL):
    """Wall seconds and peak memory (KB) of one run of argv."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=stdout, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"failed ({child.returncode}): {' '.join(argv)}")
    return seconds, usage.ru_maxrss


def remove(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)
    os.sync()


def main():
    dumps = sys.argv[1] if len(sys.argv) > 1 else "/tmp/qv-dumps"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    chosen = set(sys.argv[3:])
    readers = [r for r in READERS if not chosen or r[0] in chosen]
    out = tempfile.mkdtemp(prefix="qv-bench-")
    copy, synced, coord, dxf, dxf_copy = (os.path.join(out, n) for n in
                                          ("copy", "synced", "points.txt", "points.dxf", "dxf-copy"))
    # A DXF of each dump, as large as the command writes, for its floor.
    reference = {}
    for file, word, _ in readers:
        reference[file] = os.path.join(out, file + ".dxf")
        timed([CLI, "dxf", "--instrument", word, os.path.join(dumps, file), reference[file]])
    times = {file: {k: [] for k in ("cp", "synced", "coord", "dxf_floor", "dxf")} for file, _, _ in readers}
    memory = {file: 0 for file, _, _ in readers}
    load_before = os.getloadavg()[0]
    for _ in range(rounds):
        for file, word, _ in readers:
            dump = os.path.join(dumps, file)
            row = times[file]
            remove(copy)
            row["cp"].append(timed(["cp", dump, copy])[0])
            remove(copy, synced)
            row["synced"].append(timed(["dd", f"if={dump}", f"of={synced}", "bs=1M", "conv=fsync",
                                        "status=none"])[0])
            remove(synced, coord)
            seconds, peak = timed([CLI, "coord", "--instrument", word, dump, coord])
            row["coord"].append(seconds)
            memory[file] = max(memory[file], peak)
            remove(coord)
            row["dxf_floor"].append(timed(["sh", "-c", f"cat '{dump}' >/dev/null && dd if='{reference[file]}' "
                                           f"of='{dxf_copy}' bs=1M conv=fsync status=none"])[0])
            remove(dxf_copy, dxf)
            row["dxf"].append(timed([CLI, "dxf", "--instrument", word, dump, dxf])[0])
            remove(dxf)
    load_after = os.getloadavg()[0]

    def ms(values):
        return f"{statistics.median(values) * 1000:.0f} ms"

    def ratio(work, floor):
        return f"{statistics.median(work) / statistics.median(floor):.2f}"

    model = ""
    try:
        with open("/proc/cpuinfo") as info:
            model = next((l.split(":", 1)[1].strip() for l in info if l.startswith("model name")), "")
    except OSError:
        pass
    print(f"{os.cpu_count()} cores ({model}); {rounds} rounds; load average {load_before:.2f} before, "
          f"{load_after:.2f} after; medians\n")
    print("| Dump | Size | cp | Synced copy | coord | coord / synced | DXF size | DXF floor | dxf | dxf / floor "
          "| coord peak memory |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for file, _, what in readers:
        row = times[file]
        size = os.path.getsize(os.path.join(dumps, file)) / 1e6
        dxf_size = os.path.getsize(reference[file]) / 1e6
        print(f"| {what} (`{file}`) | {size:.0f} MB | {ms(row['cp'])} | {ms(row['synced'])} | "
              f"{ms(row['coord'])} | {ratio(row['coord'], row['synced'])} | {dxf_size:.0f} MB | "
              f"{ms(row['dxf_floor'])} | {ms(row['dxf'])} | {ratio(row['dxf'], row['dxf_floor'])} | "
              f"{memory[file] / 1024:.0f} MB |")
    for path in reference.values():
        os.remove(path)
    os.rmdir(out)


if __name__ == "__main__":
    main()
