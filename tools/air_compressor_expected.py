# Independent computation of examples/air_compressor: air as an ideal gas with
# the ideal-gas heat capacity of Lemmon et al. (2000) below 2000 K for the
# enthalpy, the high-temperature entropy fit above 300 K, referenced to
# h(300 K) = 300.43 kJ/kg and s(300 K, 101.325 kPa) = 5.70160 kJ/kg-K.
from math import exp, log, sqrt
N1, N2, N3, N4, N5, N6, N7, N8, N9, N10, N11 = (3.490888032, 2.395525583E-6, 7.172111248E-9,
    -3.115413101E-13, 0.223806688, 0.791309509, 0.212236768, 0.197938904, 3364.011, 2242.45, 11580.4)
MW = 28.9669; Rm = 8.31434 / MW; h300 = 8702.525767 / MW; s300 = 165.157677 / MW
def L(T):
    u1, u2, u3 = N9/T, N10/T, N11/T
    return (N1*T + N2*T*T/2 + N3*T**3/3 + N4*T**4/4 - 2*N5*T**-0.5 + N6*N9/(exp(u1)-1)
            + N7*N10/(exp(u2)-1) - N8*N11/((2/3)*exp(-u3)+1))
def S(T):
    return (-1.8101E7/(3*T**3) + 853030/(2*T*T) - 118180/(1.5*T**1.5) + 6447.8/T
            - 300.72/sqrt(T) - 0.13861*log(T) + 6.9614E-5*T)
h = lambda T: h300 + Rm*(L(T) - L(300))
s = lambda T, P: s300 + S(T) - S(300) - Rm*log(P/101.325)
def solve(f, target, a, b):
    for _ in range(200):
        m = (a+b)/2
        if (f(m) - target) * (f(a) - target) <= 0: b = m
        else: a = m
    return (a+b)/2
T1, P1, P2, m_dot, eta = 300.0, 100.0, 800.0, 0.5, 0.82
h1 = h(T1); s1 = s(T1, P1)
T2s = solve(lambda T: s(T, P2), s1, 300, 2000); h2s = h(T2s)
h2 = h1 + (h2s - h1)/eta
T2 = solve(h, h2, 300, 2000)
W = m_dot*(h2 - h1)
for k, v in [("T1",T1),("P1",P1),("P2",P2),("h1",h1),("s1",s1),("T2s",T2s),("h2s",h2s),("h2",h2),("T2",T2),("W_dot",W)]:
    print(f"{k},{v!r}")
