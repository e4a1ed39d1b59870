#!/usr/bin/env python3
"""Makes the fine-step fixture once: for each case, volmira-calc verify gives
the rated corner's model and its plain-ngspice deck; the deck is run again by
plain ngspice at a maximum step of a twentieth-thousandth of the mains period
and reltol 1e-5, and its measurements are kept beside the model and the deck.

usage: make.py BUILD_DIR   (writes into the folder of this script)
"""
import json, os, re, subprocess, sys, tempfile

CASES = {
    "bridge": ["power", "--circuit", "4", "--output-voltage", "12", "--output-current", "1",
               "--capacitance", "4700", "--va", "30", "--secondary", "12"],
    "halfwave": ["power", "--circuit", "2", "--output-voltage", "12", "--output-current", "0.5",
                 "--capacitance", "6800", "--va", "20", "--secondary", "12"],
    "centretap": ["power", "--circuit", "7", "--output-voltage", "12", "--output-current", "1",
                  "--capacitance", "4700", "--va", "40", "--secondary", "10"],
    "plusminus": ["regulated", "--circuit", "2", "--lowest-voltage", "198", "--regulator-drop", "2",
                  "--output-voltage", "12", "--output-current", "0.5", "--capacitance", "2200",
                  "--va", "30", "--secondary", "15"],
}
COMMON = ["--rated-voltage", "220", "--frequency", "50", "--diode-drop", "0.7", "--jobs", "2", "--json"]


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    for name, args in CASES.items():
        # The netlist also stands in the JSON; its file is not kept.
        with tempfile.TemporaryDirectory() as scratch:
            netlist = ["--netlist", "rated:" + os.path.join(scratch, "rated.cir")]
            out = subprocess.run([os.path.join(build, "volmira-calc"), "verify"] + args + COMMON + netlist,
                                 check=True, capture_output=True, text=True).stdout
        rated = next(c for c in json.loads(out)["corners"] if c["name"] == "rated")
        model = rated["model"]
        fine = 1.0 / (model["frequency"] * 20000)
        deck = rated["netlist"]
        deck = re.sub(r"^\.tran \S+ (\S+) 0 \S+ uic$", lambda m: ".tran %.10g %s 0 %.10g uic" % (fine, m.group(1), fine),
                      deck, flags=re.M)
        deck = deck.replace("reltol=%g" % model["reltol"], "reltol=1e-05")
        deck = deck.replace("* volmira", "* fine-step reference: volmira", 1)
        with open(os.path.join(here, name + ".cir"), "w") as f:
            f.write(deck)
        with open(os.path.join(here, name + ".model.json"), "w") as f:
            json.dump(model, f, indent=1)
            f.write("\n")
        with tempfile.TemporaryDirectory() as folder:
            log = subprocess.run(["ngspice", "-b", os.path.join(here, name + ".cir")], cwd=folder,
                                 env={"PATH": os.environ["PATH"], "HOME": folder},
                                 capture_output=True, text=True).stdout
        # ngspice -b exits 1 after a .control run; the measurements tell.
        meas = {}
        for key in ["outputdc", "outputmax", "outputmin", "secondaryrms"]:
            m = re.search(r"^%s\s*=\s*(\S+)" % key, log, flags=re.M)
            meas[key] = float(m.group(1))
        figures = {"outputDc": meas["outputdc"], "rippleP2P": meas["outputmax"] - meas["outputmin"],
                   "secondaryRms": meas["secondaryrms"]}
        with open(os.path.join(here, name + ".figures.json"), "w") as f:
            json.dump(figures, f, indent=1)
            f.write("\n")
        print(name, figures, {k: rated["figures"][k] for k in figures})


main()
