#!/usr/bin/env python3
"""Check values for the group-3 fluid tests (src/properties/fluids/
group3_test.cpp), computed from the published reference equations of state
in the fluid-coefficient collection with the evaluator of
group2_check_values.py.

Usage: group3_check_values.py COEFFICIENT_DIR

Prints one C++ row per fluid: substance number, normal boiling point of the
reference equation, and three states (T K, rho kg/m^3, p kPa, cp kJ/(kg K),
w m/s): a compressed liquid at 0.7 Tc and 10 MPa, a gas at 1.1 Tc and 0.1
rhoc, a dense supercritical state at 1.3 Tc and 1.5 rhoc.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from group2_check_values import Eos  # noqa: E402

# Substance number, reference file (#k: equation k of the file), and whether
# the class uses that very equation (kSame) or another one of the fluid.
GROUP3 = [
    (52, "n-Propane", False), (54, "n-Butane", False), (53, "IsoButane", False),
    (105, "MM#1", True), (106, "D4#1", True), (149, "D5#1", True), (127, "MDM#1", True),
    (148, "MD4M#1", True), (131, "o-Xylene", True), (133, "p-Xylene", True),
    (132, "EthylBenzene", True), (134, "m-Xylene", True),
    (129, "R1234yf#1", True), (109, "R1234ze(E)", False), (130, "HFE143m", True),
    (136, "R161", True), (126, "DimethylEther", True), (135, "DimethylCarbonate", True),
]


def main(folder):
    for no, name, same in GROUP3:
        e = Eos(os.path.join(folder, name))
        nbp = e.sat_T(101325.0, 0.7 * e.Tc)
        rows = []
        Tl = 0.7 * e.Tc
        rl = e.rho_at(Tl, 10e6, e.rhoc * 3.0)
        for T, r in ((Tl, rl), (1.1 * e.Tc, 0.1 * e.rhoc), (1.3 * e.Tc, 1.5 * e.rhoc)):
            p, cp, w = e.props(T, r)
            rows.append("{%.6g, %.8g, %.8g, %.8g, %.8g}" % (T, r * e.M, p / 1000, cp, w))
        print("    {%d, %.5f, {%s}, %s},  // %s" % (no, nbp, ", ".join(rows),
                                                   "kSame" if same else "kOther", name))


if __name__ == "__main__":
    main(sys.argv[1])
