#!/usr/bin/env python3
"""Makes the light-load fixture once, without the program's own simulation.

For each row (a 30 VA 12 V bridge with 4700 uF to 100 mF at 0.1 mA to 0.3 A),
volmira-calc verify reports the three steady corners' model parameters. For
each corner this script writes a deck of its own from those parameters, finds
the capacitor's periodic voltage by its own shooting (a bracketed secant on
the second of two periods of plain ngspice, to a charge imbalance of
1e-7 * Io * T; the first period lets the junctions settle), then
runs that deck from the solution for DRIFT_PERIODS periods, checks that the
last period still changes the capacitor's charge by less than 1e-5 * Io * T,
and keeps the figures of that last period: the secondary current's rms, the
peak diode current and the rms of the capacitor's ripple current.

Written beside this script: ROW.model.json (the corners' models as the
program is asked to run them, their results left out) and ROW.figures.json.

usage: make.py BUILD_DIR
"""
import json, os, re, subprocess, sys, tempfile

ROWS = {  # name: (capacitance uF, output current A)
    "c4700u_300mA": (4700, 0.3),
    "c4700u_3mA": (4700, 0.003),
    "c4700u_1mA": (4700, 0.001),
    "c4700u_100uA": (4700, 0.0001),
    "c22m_30mA": (22000, 0.03),
    "c22m_1mA": (22000, 0.001),
    "c22m_100uA": (22000, 0.0001),
    "c100m_300mA": (100000, 0.3),
    "c100m_3mA": (100000, 0.003),
    "c100m_1mA": (100000, 0.001),
}
DRIFT_PERIODS = 20
# What the program reports about its own run, not part of the model it is asked to run.
RESULT_KEYS = ["startState", "startNodes", "cycles", "window", "retries", "settling", "iterations", "imbalance"]


def deck(m, v0, periods, measures):
    """The bridge with its capacitor at v0 at t = 0, run for `periods` mains periods."""
    T = 1.0 / m["frequency"]
    d = m["diode"]
    load = m["loads"][0]
    assert m["topology"] == "bridge" and m["filter"] == "capacitor" and load["kind"] == "resistor"
    assert m["leakageInductance"] == 0.0 and m["switchOnPhase"] == 0.0
    g = lambda x: "%.17g" % x
    lines = [
        "* light-load reference: bridge, capacitor input",
        "vsec wp wm SIN(0 %s %s 0 0 0)" % (g(m["emfRms"] * 2 ** 0.5), g(m["frequency"])),
        "rwind wp p %s" % g(max(m["windingResistance"], 1e-6)),
        "rground wm 0 1e9",
        # Each diode behind a zero-volt source that measures its current.
        "vda p xa 0", "da xa top dm",
        "vdb wm xb 0", "db xb top dm",
        "vdc 0 xc 0", "dc xc p dm",
        "vdd 0 xd 0", "dd xd wm dm",
        "vcap top ctop 0",
        "resr ctop cplate %s" % g(m["esr"]),
        "cfilter cplate 0 %s ic=%s" % (g(m["capacitance"]), g(v0)),
        "rload top 0 %s" % g(load["value"]),
        ".model dm d(is=%s n=%s rs=%s cjo=%s bv=%s tnom=%s)" % tuple(g(d[k]) for k in ["IS", "N", "RS", "CJO", "BV", "TNOM"]),
        ".options temp=%s reltol=%s method=trap" % (g(d["TNOM"]), g(m["reltol"])),
        ".tran %s %s 0 %s uic" % (g(m["maxStep"]), g(periods * T), g(m["maxStep"])),
        ".control", "run",
    ] + measures + ["set numdgt=17", "wrdata capacitor.txt v(cplate)", ".endc", ".end"]
    return "\n".join(lines) + "\n"


def ngspice(text, names):
    """The named measurements, and the capacitor's voltage as (time, value)
    pairs to the last digit (meas rounds its results to seven)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "deck.cir")
        with open(path, "w") as f:
            f.write(text)
        log = subprocess.run(["ngspice", "-b", path], cwd=folder, env={"PATH": os.environ["PATH"], "HOME": folder},
                             capture_output=True, text=True).stdout
        with open(os.path.join(folder, "capacitor.txt")) as f:
            samples = [tuple(float(x) for x in line.split()) for line in f if line.strip()]
    values = {"capacitor": samples}
    for name in names:
        found = re.search(r"^%s\s*=\s*(\S+)" % name, log, flags=re.M)
        if not found:
            raise RuntimeError("no %s in ngspice's output:\n%s" % (name, log[-2000:]))
        values[name] = float(found.group(1))
    return values


def capacitor_at(samples, t):
    for (t0, v0), (t1, v1) in zip(samples, samples[1:]):
        if t0 <= t <= t1:
            return v0 + (t - t0) / (t1 - t0) * (v1 - v0) if t1 > t0 else v1
    raise RuntimeError("no sample at %g s" % t)


def second_period_change(m, v0):
    """How much the capacitor moves over the second of two periods from v0:
    the first lets the diodes' junctions, which start uncharged, settle."""
    T = 1.0 / m["frequency"]
    samples = ngspice(deck(m, v0, 2, []), [])["capacitor"]
    assert abs(samples[-1][0] / T - 2) < 1e-9
    return samples[-1][1] - capacitor_at(samples, T)


def shoot(m, io):
    """The start voltage after which the second period leaves the capacitor
    where it found it: the change falls as the voltage rises, so a bracket is
    kept and narrowed by secant steps (bisection where a secant step would
    leave it)."""
    T = 1.0 / m["frequency"]
    tol = 1e-7 * io * T / m["capacitance"]
    residual = lambda v: second_period_change(m, v)
    v = m["precharge"]
    r = residual(v)
    # Widen until the residual changes sign.
    step = 0.01 * v
    lo, rlo, hi, rhi = None, None, None, None
    while lo is None or hi is None:
        if r > 0:
            lo, rlo = v, r
            v += step
        else:
            hi, rhi = v, r
            v -= step
        if lo is None or hi is None:
            r = residual(v)
            step *= 2
    for _ in range(200):
        v = hi - rhi * (hi - lo) / (rhi - rlo)
        if not lo < v < hi:
            v = 0.5 * (lo + hi)
        r = residual(v)
        if abs(r) <= tol:
            return v
        if r > 0:
            lo, rlo = v, r
            rhi *= 0.5  # Illinois: the end that stays is weighed down
        else:
            hi, rhi = v, r
            rlo *= 0.5
    raise RuntimeError("no periodic state")


def reference(m, io):
    T = 1.0 / m["frequency"]
    v = shoot(m, io)
    n = DRIFT_PERIODS
    span = "from=%.17g to=%.17g" % ((n - 1) * T, n * T)
    measures = [
        "meas tran i2 rms i(vsec) " + span,
        "meas tran icavg avg i(vcap) " + span,
        "meas tran icrms rms i(vcap) " + span,
    ] + ["meas tran peak%s max i(vd%s) %s" % (k, k, span) for k in "abcd"]
    names = ["i2", "icavg", "icrms"] + ["peak" + k for k in "abcd"]
    got = ngspice(deck(m, v, n, measures), names)
    samples = got["capacitor"]
    drift = abs(samples[-1][1] - capacitor_at(samples, (n - 1) * T)) * m["capacitance"] / (io * T)
    assert drift <= 1e-5, "the last of %d periods still moves %.3g Io T" % (n, drift)
    return {"startVoltage": v, "driftShare": drift, "secondaryRms": got["i2"],
            "diodePeak": max(got["peak" + k] for k in "abcd"),
            "capacitorRippleRms": max(got["icrms"] ** 2 - got["icavg"] ** 2, 0.0) ** 0.5}


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (microfarad, io) in ROWS.items():
        out = subprocess.run([os.path.join(build, "volmira-calc"), "verify", "power", "--circuit", "4",
                              "--output-voltage", "12", "--output-current", str(io), "--capacitance", str(microfarad),
                              "--va", "30", "--secondary", "12", "--rated-voltage", "220", "--frequency", "50",
                              "--diode-drop", "0.7", "--jobs", "3", "--json"],
                             check=False, capture_output=True, text=True).stdout
        models, figures = {}, {}
        for corner in json.loads(out)["corners"]:
            m = {k: v for k, v in corner["model"].items() if k not in RESULT_KEYS}
            models[corner["name"]] = m
            # The load current the tolerances are measured in: the capacitor's start voltage over the load.
            figures[corner["name"]] = reference(m, m["precharge"] / m["loads"][0]["value"])
            print(name, corner["name"], figures[corner["name"]], flush=True)
        for suffix, data in [("model", models), ("figures", figures)]:
            with open(os.path.join(here, "%s.%s.json" % (name, suffix)), "w") as f:
                json.dump(data, f, indent=1)
                f.write("\n")


main()
