#!/usr/bin/env python3
"""Makes the switch-on fixture once, without the program's own deck.

For each case volmira-calc verify reports its switch-on runs (at the voltage
peak, at the voltage zero with remanence, and the warm restart of a design
with a soft start). For each run this script writes a deck of its own from
the reported model, in the primary's own units: the mains source at the
run's mains voltage behind its resistance and its inductance (with the
damping resistor the model puts across it), the soft-start thermistor and
the primary winding's resistance; at the primary's node the flux, the
integral of its voltage from the remanence, and the magnetising current as
the law of the reported core figures gives it, turned to the primary; each
secondary half an ideal transformer of the turns ratio (an E source of the
node's voltage, an F source that draws the half's current from the node)
with the secondary's share of the winding resistance and the leakage under
its damping; then the diodes, the ESR, the capacitors and the loads. Plain
ngspice runs it for the run's reported length at a step of a
twenty-thousandth of the mains period and reltol 1e-6, and the figures are
measured on its samples.

Written beside this script: CASE.model.json (per run the model as the
program is asked to run it, its results left out, with the turns ratio and
the high corner's steady primary peak that sets how long the run lasts) and
CASE.figures.json (per run the measured figures and the run's stop time).

usage: make.py BUILD_DIR
"""
import json, math, os, subprocess, sys, tempfile

COMMON = ["--diode-drop", "0.7", "--jobs", "3", "--json"]
STANDARD = ["power", "--circuit", "4", "--rated-voltage", "230", "--output-voltage", "24", "--output-current", "3",
            "--capacitance", "10000", "--va", "100", "--secondary", "20"]
CASES = {
    "bridge": STANDARD,
    # At 120 V and 60 Hz, with the default mains inductance that 50 Hz has too.
    "centretap": ["power", "--circuit", "7", "--rated-voltage", "120", "--output-voltage", "12", "--output-current", "1",
                  "--capacitance", "4700", "--va", "40", "--secondary", "10", "--frequency", "60"],
    "plusminus": ["regulated", "--circuit", "2", "--rated-voltage", "230", "--lowest-voltage", "207",
                  "--regulator-drop", "2", "--output-voltage", "15", "--output-current", "0.5", "--capacitance", "2200",
                  "--va", "30", "--secondary", "18"],
    "halfwave_ei": ["power", "--circuit", "2", "--rated-voltage", "230", "--output-voltage", "12",
                    "--output-current", "0.5", "--capacitance", "6800", "--va", "20", "--secondary", "12",
                    "--transformer", "ei"],
    "small_lightload": ["power", "--circuit", "4", "--rated-voltage", "230", "--output-voltage", "12",
                        "--output-current", "0.02", "--capacitance", "470", "--va", "5", "--secondary", "12"],
    "large_1500va": ["power", "--circuit", "4", "--rated-voltage", "230", "--output-voltage", "48",
                     "--output-current", "20", "--capacitance", "47000", "--va", "1500", "--secondary", "40"],
    "softstart_10ohm": STANDARD + ["--soft-start", "fixed", "--ntc-r25", "10"],
}
RUNS = ["switchOn", "switchOnZero", "switchOnRestart"]
# What the program reports about its own run, not part of the model it is asked to run.
RESULT_KEYS = ["startState", "startNodes", "cycles", "window", "retries", "settling", "iterations", "imbalance"]
STEPS_PER_PERIOD = 20000


def g(x):
    return "%.17g" % x


def rated_mains(args):
    return float(args[args.index("--rated-voltage") + 1])


def primary_cards(m, n):
    """The mains, the soft start and the primary winding, in the primary's units,
    ending at node p, where the core draws its magnetising current."""
    c = m["core"]
    n2 = n * n
    f = m["frequency"]
    peak = math.sqrt(2.0) * m["emfRms"] / n
    cards = ["vmains mains 0 SIN(0 %s %s 0 0 %s)" % (g(peak), g(f), g(m["switchOnPhase"]))]
    # A chain of the path's parts, each only where the model has it.
    chain = [("rmains", "r", m["mainsResistance"] / n2), ("lmains", "l", m["mainsInductance"] / n2),
             ("rntc", "r", m["thermistorResistance"] / n2), ("rprimary", "r", c["primaryResistance"] / n2)]
    chain = [part for part in chain if part[2] > 0.0]
    node = "mains"
    for k, (name, kind, value) in enumerate(chain):
        to = "p" if k == len(chain) - 1 else "q%d" % k
        cards.append("%s %s %s %s" % (name, node, to, g(value)))
        if kind == "l":
            cards.append("rdmains %s %s %s" % (node, to, g(m["leakageDamping"] / n2)))
        node = to
    assert node == "p", "the primary has no resistance"
    # The flux linkage of the primary: phi' = v(p), from the remanence, in V s.
    cards += ["gphi 0 phi p 0 1", "cphi phi 0 1 ic=%s" % g(c["startFlux"] / n)]
    # The core's law turned to the primary: inductances by n^2, fluxes by n.
    knee, air = c["kneeInductance"] / n2, c["airInductance"] / n2
    sat, width = c["saturationFlux"] / n, c["kneeWidth"] / n

    def softplus(x):  # width * ln(1 + exp(x / width)), without overflow
        return "(max(%s,0)+%s*ln(1+exp(-abs(%s)/%s)))" % (x, g(width), x, g(width))

    cards.append("bcore p 0 i=v(phi)/%s+%s*(%s-%s)" % (g(knee), g(1.0 / air - 1.0 / knee),
                                                        softplus("v(phi)-%s" % g(sat)),
                                                        softplus("-v(phi)-%s" % g(sat))))
    return cards


def half_cards(m, n, tag, fixed, terminal, upper):
    """One secondary half of the ideal transformer: an EMF of n * v(p), rising
    from `fixed` for the upper half and up to `fixed` for the lower one; a
    zero-volt source senses the current that leaves the EMF's positive end,
    whose n-fold the primary node gives up; then the secondary's share of the
    winding resistance and the leakage with its damping, to `terminal`."""
    r2 = m["windingResistance"] - m["core"]["primaryResistance"]
    assert r2 > 0.0
    x, y, w = "x" + tag, "y" + tag, "w" + tag
    cards = ["e%s %s %s p 0 %s" % ((tag, x, fixed, g(n)) if upper else (tag, fixed, x, g(n))),
             "vs%s %s %s 0" % ((tag, x, y) if upper else (tag, y, x)),
             "f%s p 0 vs%s %s" % (tag, tag, g(n))]
    if m["leakageInductance"] > 0.0:
        cards += ["rw%s %s %s %s" % (tag, y, w, g(r2)),
                  "ll%s %s %s %s" % (tag, w, terminal, g(m["leakageInductance"])),
                  "rd%s %s %s %s" % (tag, w, terminal, g(m["leakageDamping"]))]
    else:
        cards.append("rw%s %s %s %s" % (tag, y, terminal, g(r2)))
    return cards


def rectifier_cards(m, n):
    """The windings, the diodes (anode, cathode), and the rails' outputs."""
    top = m["topology"]
    if top == "bridge":
        # One floating winding from b0 up to ta; a high resistance fixes its DC level.
        cards = half_cards(m, n, "a", "b0", "ta", True) + ["rfloat b0 0 1e9"]
        return cards, [("ta", "pos"), ("b0", "pos"), ("0", "ta"), ("0", "b0")], ["pos"]
    if top == "half-wave":
        return half_cards(m, n, "a", "0", "ta", True), [("ta", "pos")], ["pos"]
    # Two halves in series about the grounded tap: ta above it, tb below.
    cards = half_cards(m, n, "a", "0", "ta", True) + half_cards(m, n, "b", "0", "tb", False)
    if top == "centre-tap":
        return cards, [("ta", "pos"), ("tb", "pos")], ["pos"]
    if top == "bridge-centre-tap":
        return cards, [("ta", "pos"), ("tb", "pos"), ("neg", "ta"), ("neg", "tb")], ["pos", "neg"]
    raise RuntimeError("no deck for " + top)


def deck(m, n, stop):
    assert m["filter"] == "capacitor" and m["polarity"] == "positive" and not m.get("diodeIsFactors")
    windings, diodes, rails = rectifier_cards(m, n)
    lines = ["* switch-on reference, primary units"] + primary_cards(m, n) + windings
    for k, (anode, cathode) in enumerate(diodes):
        lines += ["vd%d %s a%d 0" % (k, anode, k), "d%d a%d %s dm" % (k, k, cathode)]
    for k, (rail, load) in enumerate(zip(rails, m["loads"])):
        lines += ["resr%d %s k%d %s" % (k, rail, k, g(m["esr"])), "c%d k%d 0 %s ic=0" % (k, k, g(m["capacitance"]))]
        if load["kind"] == "resistor":
            lines.append("rl%d %s 0 %s" % (k, rail, g(load["value"])))
        else:
            # A current drawn from a positive rail to ground, into a negative one from it.
            ends = (rail, "0") if rail == "pos" else ("0", rail)
            lines.append("il%d %s %s dc %s" % ((k,) + ends + (g(load["value"]),)))
    d = m["diode"]
    step = 1.0 / (m["frequency"] * STEPS_PER_PERIOD)
    lines += [".model dm d(is=%s n=%s rs=%s cjo=%s bv=%s tnom=%s)" % tuple(g(d[k]) for k in ["IS", "N", "RS", "CJO", "BV", "TNOM"]),
              ".options temp=%s reltol=1e-6 method=trap" % g(d["TNOM"]),
              ".tran %s %s 0 %s uic" % (g(step), g(stop), g(step)),
              ".control", "run", "set wr_singlescale", "set numdgt=17",
              "wrdata currents.txt i(vmains) " + " ".join("i(vd%d)" % k for k in range(len(diodes))),
              ".endc", ".end"]
    return "\n".join(lines) + "\n"


def square_integral(t, x, until):
    """The integral of x^2 over the samples up to `until`, by the trapezoid rule."""
    total = 0.0
    for k in range(1, len(t)):
        if t[k - 1] >= until:
            break
        t1 = min(t[k], until)
        x1 = x[k - 1] + (x[k] - x[k - 1]) * (t1 - t[k - 1]) / (t[k] - t[k - 1])
        total += 0.5 * (x[k - 1] ** 2 + x1 ** 2) * (t1 - t[k - 1])
    return total


def measure(m, n, stop):
    """Runs this script's deck in plain ngspice and measures the switch-on figures."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "deck.cir")
        with open(path, "w") as f:
            f.write(deck(m, n, stop))
        log = subprocess.run(["ngspice", "-b", path], cwd=folder, env={"PATH": os.environ["PATH"], "HOME": folder},
                             capture_output=True, text=True)
        try:
            with open(os.path.join(folder, "currents.txt")) as f:
                rows = [[float(x) for x in line.split()] for line in f if line.strip()]
        except FileNotFoundError:
            raise RuntimeError("ngspice wrote no samples:\n" + log.stdout[-2000:] + log.stderr[-2000:])
    t = [r[0] for r in rows]
    if abs(t[-1] - stop) > 1e-9 * stop:
        raise RuntimeError("the run ended at %g s, not %g s" % (t[-1], stop))
    primary = [r[1] for r in rows]
    diodes = [[r[k] for r in rows] for k in range(2, len(rows[0]))]
    half = 0.5 / m["frequency"]
    resistance = (m["mainsResistance"] + m["thermistorResistance"] + m["core"]["primaryResistance"]) / (n * n)
    return {"inrushPrimaryPeak": max(abs(x) for x in primary),
            "inrushPrimaryI2tHalf": square_integral(t, primary, half),
            "inrushPrimaryI2t": square_integral(t, primary, stop),
            # Full saturation and no inductance: the hand bound, from the deck's own resistances.
            "inrushPrimaryBound": math.sqrt(2.0) * m["emfRms"] / n / resistance,
            "inrushDiodePeak": max(max(abs(x) for x in i) for i in diodes),
            "inrushDiodeI2tHalf": max(square_integral(t, i, half) for i in diodes),
            "stopTime": stop}


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    for name, args in CASES.items():
        mains = [] if "--frequency" in args else ["--frequency", "50"]
        out = subprocess.run([os.path.join(build, "volmira-calc"), "verify"] + args + mains + COMMON,
                             check=True, capture_output=True, text=True).stdout
        document = json.loads(out)
        # The turns ratio at rated mains, and the steady peak the run's length is judged by.
        n = document["transformer"]["emfRms"] / rated_mains(args)
        high = next(c for c in document["corners"] if c["name"] == "high")
        models, figures = {}, {}
        for run in RUNS:
            if run not in document:
                continue
            reported = document[run]
            assert reported["status"] == "completed", reported["messages"]
            m = reported["model"]
            assert abs(m["emfRms"] / m["mainsScale"] / n - rated_mains(args)) < 1e-9 * rated_mains(args)
            models[run] = {"model": {k: v for k, v in m.items() if k not in RESULT_KEYS}, "turnsRatio": n,
                           "steadyPrimaryPeak": high["figures"]["primaryPeak"]}
            figures[run] = measure(m, n, m["window"][1])
            print(name, run, {k: "%+.3f %%" % (100 * (reported["figures"][k] / v - 1))
                              for k, v in figures[run].items() if k in reported["figures"]}, flush=True)
        for suffix, data in [("model", models), ("figures", figures)]:
            with open(os.path.join(here, "%s.%s.json" % (name, suffix)), "w") as f:
                json.dump(data, f, indent=1)
                f.write("\n")


main()
