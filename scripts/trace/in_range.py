#!/usr/bin/env python3
"""At given moments of a run, the service's aircraft in range of the user
(at the moment the program shows them, the buffering delay after their data
time; not those whose reports end within 20 s), those the simulator shows,
and for each one not shown what the log says of it.

    scripts/trace/in_range.py TRACE POSITIONS LOG SECONDS[,SECONDS...] [--list]

SECONDS are trace seconds; an aircraft in the service's feed for less than
90 s is counted as young (the 30-s delay and its creation still to come).
"""
import collections
import json
import math
import re
import sys

DELAY_S = 30.0


def distance_m(a, b):
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * 6371008.8 * math.asin(math.sqrt(h))


def main(trace_path, positions_path, log_path, moments, listing):
    epoch = None
    radii = []
    snapshots = {}
    with open(trace_path) as trace:
        for line in trace:
            if '"kind":"clock"' in line:
                epoch = json.loads(line)["epoch_ms"] / 1000.0
            elif "RequestDataOnSimObjectType" in line and '"radius_m"' in line:
                record = json.loads(line)
                radii.append((record["t_ms"] / 1000.0, record["args"]["radius_m"]))
            elif '"kind":"objects"' in line:
                record = json.loads(line)
                t = record["t_ms"] / 1000.0
                if any(abs(t - m) < 0.6 for m in moments):
                    snapshots[t] = record["objects"]
    feed = collections.defaultdict(list)
    with open(positions_path) as positions:
        for line in positions:
            p = json.loads(line)
            feed[p["key"]].append(p)
    log = open(log_path, errors="replace").read().splitlines()

    def said(p):
        names = [n for n in (p["callsign"], p["registration"]) if n]
        return [l.strip() for l in log
                if any(re.search(r"\b" + re.escape(n) + r"\b", l) for n in names)
                and re.search(r"not created|removed|No match", l)]

    for t in sorted(snapshots):
        objects = snapshots[t]
        user = next(o for o in objects if o.get("user"))
        here = (user["lat"], user["lon"])
        radius = max([r for (at, r) in radii if at <= t] or [0])
        shown = {o.get("atc_id", "") for o in objects if not o.get("user")}
        utc = epoch + t - DELAY_S
        in_range, missing = [], []
        for points in feed.values():
            near = [p for p in points if abs(p["data_time"] - utc) <= 10]
            if not near or max(q["data_time"] for q in points) < utc + 20:
                continue
            p = min(near, key=lambda q: abs(q["data_time"] - utc))
            if distance_m(here, (p["lat"], p["lon"])) > radius:
                continue
            in_range.append(p)
            if not {p["callsign"][:12], (p["registration"] or "")[:12]} & shown:
                missing.append((p, utc - min(q["data_time"] for q in points)))
        air = sum(1 for p in in_range if not p["on_ground"])
        missing_air = sum(1 for p, _ in missing if not p["on_ground"])
        print(f"{t:.0f} s, range {radius / 1852:.1f} NM: in range {len(in_range)} ({air} airborne), "
              f"shown {len(in_range) - len(missing)} ({air - missing_air} airborne)")
        reasons = collections.Counter()
        for p, age in sorted(missing, key=lambda m: m[1]):
            lines = said(p)
            if age < 90:
                reason = "young (in the feed less than 90 s)"
            elif lines:
                reason = "the log: " + re.sub(r"^.*?(not created: |removed)", r"\1", lines[-1])[:90]
            else:
                reason = "the log says nothing"
            where = "on the ground" if p["on_ground"] else "airborne"
            reasons[f"{reason}, {where}"] += 1
            if listing and not lines and age >= 90:
                print(f"    {p['callsign']} {p['registration']} {p['key']} {where} {age:.0f} s in the feed")
        for reason, count in reasons.most_common():
            print(f"  {count:4} {reason}")


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], [float(x) for x in sys.argv[4].split(",")], "--list" in sys.argv)
