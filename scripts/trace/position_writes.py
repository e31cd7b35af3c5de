#!/usr/bin/env python3
"""Position writes per 250 ms in the stand-in simulator's trace, the longest
gaps between two writes, and the seconds in which every airborne AI object
stood still (the same place in two snapshots a second apart): what a freeze
of the main loop looks like from the simulator.

    scripts/trace/position_writes.py build-run/sim-trace.jsonl
"""
import collections
import json
import sys


def main(path):
    buckets = collections.Counter()
    first = last = None
    gaps = []
    previous = {}
    airborne = []
    still = []
    with open(path) as trace:
        for line in trace:
            if '"SimConnect_SetDataOnSimObject"' in line and '"define_id":402' in line:
                t = json.loads(line)["t_ms"]
                first = t if first is None else first
                buckets[t // 250] += 1
                if last is not None:
                    gaps.append((t - last, last))
                last = t
            elif '"kind":"objects"' in line:
                record = json.loads(line)
                now = {o["id"]: (o["lat"], o["lon"], o["alt_ft"])
                       for o in record["objects"] if not o.get("user") and not o.get("on_ground")}
                common = [k for k in now if k in previous]
                if len(common) >= 5:
                    airborne.append(len(common))
                    if all(previous[k] == now[k] for k in common):
                        still.append((record["t_ms"] / 1000.0, len(common)))
                previous = now
    if first is None:
        print("no position writes")
        return
    counts = sorted(buckets.get(b, 0) for b in range(first // 250 + 1, last // 250))
    median = counts[len(counts) // 2]
    low = [(b * 0.25, buckets.get(b, 0)) for b in range(first // 250 + 1, last // 250)
           if b * 250 > first + 60000 and buckets.get(b, 0) < median / 4]
    print(f"position writes per 250 ms, {first / 1000:.1f}-{last / 1000:.1f} s: min {counts[0]}, "
          f"p1 {counts[len(counts) // 100]}, median {median}, max {counts[-1]}")
    print(f"250-ms windows under a quarter of the median, a minute after the first write: {len(low)} {low[:20]}")
    gaps.sort(reverse=True)
    print("longest gaps between two writes (ms at s):",
          ", ".join(f"{g} at {t / 1000:.1f}" for g, t in gaps[:5]))
    print(f"seconds with 5 or more airborne AI objects: {len(airborne)}; "
          f"in which every one stood still: {len(still)} {still[:10]}")


if __name__ == "__main__":
    main(sys.argv[1])
