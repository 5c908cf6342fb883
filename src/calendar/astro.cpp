/*
 * Computes the sun's apparent longitude from the Earth series in vsop_earth.h with nutation and
 * two fixed-coefficient corrections, and finds by repeated steps the moment it reaches a given
 * longitude. True new moons come from a mean lunation plus periodic and planetary terms, and
 * deltaTSeconds with jdeToJd turns dynamical time into universal time. The functions keep no
 * shared state except the AVX flag that clearVectorUpperState reads once. lunationAtOrBefore calls
 * newMoonJde repeatedly, and solarLongitudeMoment calls apparentSolarLongitude up to twenty times.
 */
#include "astro.h"

#include "vsop_earth.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace calendar::astro {

namespace {

// Julian day of the J2000.0 epoch, from which every time argument here is counted.
constexpr double kJ2000 = 2451545.0;
constexpr double kDeg = std::numbers::pi / 180.0;

// Reduces an angle to [0, 360). fmod keeps the sign of d, so a negative result is shifted up, e.g.
// -30 becomes 330.
double normDeg(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Sums the series as a polynomial in tau: series i adds terms a·cos(b + c·tau) and is multiplied
// by tau^i. The total is scaled by 1e-8; the caller divides the longitude by kDeg, so it comes out
// in radians.
double sumSeries(const VsopSeries *s, int n, double tau)
{
    double total = 0;
    double power = 1;
    for (int i = 0; i < n; ++i) {
        double part = 0;
        for (int j = 0; j < s[i].count; ++j) {
            const VsopTerm &t = s[i].terms[j];
            part += t.a * std::cos(t.b + t.c * tau);
        }
        total += part * power;
        power *= tau;
    }
    return total * 1e-8;
}

// Nutation in longitude (arc seconds), the larger terms of the IAU 1980 theory.
struct NutationTerm
{
    // Multiples of the five arguments computed in nutationInLongitude, in the same order (d, m,
    // mp, f, om).
    signed char d, m, mp, f, om;
    // Coefficient and its change per Julian century, in units of 0.0001 arc second, as the sum is
    // scaled by 1e-4.
    double psi;
    double psiT;
};

const NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2},
    {-2, 0, 0, 2, 2, -13187, -1.6},
    {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},
    {0, 1, 0, 0, 0, 1426, -3.4},
    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},
    {0, 0, 0, 2, 1, -386, -0.4},
    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},
    {-2, 0, 1, 0, 0, -158, 0},
    {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},
    {2, 0, 0, 0, 0, 63, 0},
    {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},
    {0, 0, -1, 0, 1, -58, -0.1},
    {0, 0, 1, 2, 1, -51, 0},
    {-2, 0, 2, 0, 0, 48, 0},
    {0, 0, -2, 2, 1, 46, 0},
    {2, 0, 0, 2, 2, -38, 0},
    {0, 0, 2, 2, 2, -31, 0},
    {0, 0, 2, 0, 0, 29, 0},
    {-2, 0, 1, 2, 2, 29, 0},
    {0, 0, 0, 2, 0, 26, 0},
    {-2, 0, 0, 2, 0, -22, 0},
    {0, 0, -1, 2, 1, 21, 0},
    {0, 2, 0, 0, 0, 17, -0.1},
    {2, 0, -1, 0, 1, 16, 0},
    {-2, 2, 0, 2, 2, -16, 0.1},
    {0, 1, 0, 0, 1, -15, 0},
    {-2, 0, 1, 0, 1, -13, 0},
    {0, -1, 0, 0, 1, -12, 0},
    {0, 0, 2, -2, 0, 11, 0},
    {2, 0, -1, 2, 1, -10, 0},
    {2, 0, 1, 2, 2, -8, 0},
    {0, 1, 0, 2, 2, 7, 0},
    {-2, 1, 1, 0, 0, -7, 0},
    {0, -1, 0, 2, 2, -7, 0},
    {2, 0, 0, 2, 1, -7, 0},
    {2, 0, 1, 0, 0, 6, 0},
    {-2, 0, 2, 2, 2, 6, 0},
    {-2, 0, 1, 2, 1, 6, 0},
    {2, 0, -2, 0, 1, -6, 0},
    {2, 0, 0, 0, 1, -6, 0},
    {0, -1, 1, 0, 0, 5, 0},
    {-2, -1, 0, 2, 1, -5, 0},
    {-2, 0, 0, 0, 1, -5, 0},
    {0, 0, 2, 2, 1, -5, 0},
};

// t is Julian centuries from J2000. The five arguments are cubic polynomials in degrees, and each
// term adds (psi + psiT·t)·sin of its combination of them.
double nutationInLongitude(double t)
{
    const double d
        = normDeg(297.85036 + 445267.111480 * t - 0.0019142 * t * t + t * t * t / 189474.0);
    const double m
        = normDeg(357.52772 + 35999.050340 * t - 0.0001603 * t * t - t * t * t / 300000.0);
    const double mp
        = normDeg(134.96298 + 477198.867398 * t + 0.0086972 * t * t + t * t * t / 56250.0);
    const double f
        = normDeg(93.27191 + 483202.017538 * t - 0.0036825 * t * t + t * t * t / 327270.0);
    const double om
        = normDeg(125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000.0);
    double psi = 0;
    for (const NutationTerm &n : kNutation) {
        const double arg = (n.d * d + n.m * m + n.mp * mp + n.f * f + n.om * om) * kDeg;
        psi += (n.psi + n.psiT * t) * std::sin(arg);
    }
    return psi * 1e-4;
}

// Horner evaluation with coefficients from the constant term up: poly(2, {1, 3, 5}) = (5·2 + 3)·2
// + 1 = 27, i.e. 1 + 3x + 5x².
double poly(double x, std::initializer_list<double> c)
{
    double r = 0;
    for (auto it = std::rbegin(c); it != std::rend(c); ++it)
        r = r * x + *it;
    return r;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Only this function is compiled for AVX, so the rest of the unit runs on any x86-64; it is called
// only after the run-time check.
__attribute__((target("avx"))) void zeroUpper()
{
    __builtin_ia32_vzeroupper();
}
#endif

} // namespace

void clearVectorUpperState()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The processor is queried once, on the first call, and the answer is kept in the static.
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpper();
#endif
}

// y is a fractional year, and each branch evaluates the fit for its span. For example, y = 2024
// falls in the 2005–2050 branch: u = 24, so 62.92 + 0.32217·24 + 0.005589·576 ≈ 73.9 seconds.
double deltaTSeconds(double y)
{
    // Polynomial fits by Espenak and Meeus; a parabola outside them.
    if (y < -500 || y >= 2150) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y < 500) {
        return poly(
            y / 100,
            {10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521});
    }
    if (y < 1600) {
        return poly((y - 1000) / 100,
                    {1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073});
    }
    if (y < 1700)
        return poly(y - 1600, {120, -0.9808, -0.01532, 1.0 / 7129});
    if (y < 1800)
        return poly(y - 1700, {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000});
    if (y < 1860) {
        return poly(y - 1800,
                    {13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272,
                     -0.0000001699, 0.000000000875});
    }
    if (y < 1900) {
        return poly(y - 1860, {7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174});
    }
    if (y < 1920)
        return poly(y - 1900, {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197});
    if (y < 1941)
        return poly(y - 1920, {21.20, 0.84493, -0.076100, 0.0020936});
    if (y < 1961)
        return poly(y - 1950, {29.07, 0.407, -1.0 / 233, 1.0 / 2547});
    if (y < 1986)
        return poly(y - 1975, {45.45, 1.067, -1.0 / 260, -1.0 / 718});
    if (y < 2005) {
        return poly(y - 2000, {63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599});
    }
    if (y < 2050)
        return poly(y - 2000, {62.92, 0.32217, 0.005589});
    // From 2050 to 2150: the long-term parabola minus a term that falls to zero at 2150, where it
    // meets the outer branch.
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

double jdeToJd(double jde)
{
    // The year for ΔT is only approximate, one year counted as 365.2425 days from J2000.
    const double year = 2000.0 + (jde - kJ2000) / 365.2425;
    return jde - deltaTSeconds(year) / 86400.0;
}

double apparentSolarLongitude(double jde)
{
    // tau is in Julian millennia for the series, t in centuries for nutation.
    const double tau = (jde - kJ2000) / 365250.0;
    const double t = tau * 10;
    const double l = sumSeries(kEarthL, 6, tau);
    const double r = sumSeries(kEarthR, 5, tau);
    // The series give the Earth's heliocentric longitude in radians; adding 180° turns it into the
    // sun's geocentric longitude in degrees.
    double lon = l / kDeg + 180.0;
    // The corrections are in arc seconds, hence the division by 3600.
    lon += (-0.09033 + nutationInLongitude(t) - 20.4898 / r) / 3600.0;
    return normDeg(lon);
}

// Each step moves by the longitude still missing at the sun's mean rate of 360° per 365.2422 days.
// remainder keeps the gap in [-180, 180], so a guess just past the target steps back rather than a
// year ahead. The loop stops once a step is under 1e-7 day, or after 20 steps.
double solarLongitudeMoment(double degrees, double guessJde)
{
    double jde = guessJde;
    for (int i = 0; i < 20; ++i) {
        double diff = degrees - apparentSolarLongitude(jde);
        diff = std::remainder(diff, 360.0);
        const double step = diff * 365.2422 / 360.0;
        jde += step;
        if (std::fabs(step) < 1e-7)
            break;
    }
    return jde;
}

// Mean new moon of lunation k plus periodic terms in m, mp, f and om, then planetary terms. t
// counts centuries of 1236.85 lunations, and e multiplies the terms that contain m.
double newMoonJde(int k)
{
    const double kk = k;
    const double t = kk / 1236.85;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    double jde = 2451550.09766 + 29.530588861 * kk + 0.00015437 * t2 - 0.000000150 * t3
        + 0.00000000073 * t4;
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;
    const double m = (2.5534 + 29.10535670 * kk - 0.0000014 * t2 - 0.00000011 * t3) * kDeg;
    const double mp
        = (201.5643 + 385.81693528 * kk + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4)
        * kDeg;
    const double f
        = (160.7108 + 390.67050284 * kk - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4)
        * kDeg;
    const double om = (124.7746 - 1.56375588 * kk + 0.0020672 * t2 + 0.00000215 * t3) * kDeg;

    using std::sin;
    jde += -0.40720 * sin(mp) + 0.17241 * e * sin(m) + 0.01608 * sin(2 * mp) + 0.01039 * sin(2 * f)
        + 0.00739 * e * sin(mp - m) - 0.00514 * e * sin(mp + m) + 0.00208 * e * e * sin(2 * m)
        - 0.00111 * sin(mp - 2 * f) - 0.00057 * sin(mp + 2 * f) + 0.00056 * e * sin(2 * mp + m)
        - 0.00042 * sin(3 * mp) + 0.00042 * e * sin(m + 2 * f) + 0.00038 * e * sin(m - 2 * f)
        - 0.00024 * e * sin(2 * mp - m) - 0.00017 * sin(om) - 0.00007 * sin(mp + 2 * m)
        + 0.00004 * sin(2 * mp - 2 * f) + 0.00004 * sin(3 * m) + 0.00003 * sin(mp + m - 2 * f)
        + 0.00003 * sin(2 * mp + 2 * f) - 0.00003 * sin(mp + m + 2 * f)
        + 0.00003 * sin(mp - m + 2 * f) - 0.00002 * sin(mp - m - 2 * f) - 0.00002 * sin(3 * mp + m)
        + 0.00002 * sin(4 * mp);

    // Planetary arguments.
    struct Arg
    {
        double c0, ck, amp;
    };
    static const Arg args[] = {
        {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164}, {349.42, 36.412478, 0.000126},
        {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062}, {207.14, 2.453732, 0.000060},
        {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},  {207.19, 0.121824, 0.000042},
        {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037}, {239.56, 25.513099, 0.000035},
        {331.55, 3.592518, 0.000023},
    };
    jde += 0.000325 * sin((299.77 + 0.107408 * kk - 0.009173 * t2) * kDeg);
    // Each planetary argument adds amp·sin(c0 + ck·k), taken in degrees.
    for (const Arg &a : args)
        jde += a.amp * sin((a.c0 + a.ck * kk) * kDeg);
    return jde;
}

int lunationAtOrBefore(double jde)
{
    // Estimate from the mean lunation; floor makes k negative for dates before the new moon of
    // lunation 0.
    int k = static_cast<int>(std::floor((jde - 2451550.09766) / 29.530588861));
    // The two walks end with newMoonJde(k) <= jde < newMoonJde(k + 1), whichever side of the true
    // moon the estimate fell on.
    while (newMoonJde(k) > jde)
        --k;
    while (newMoonJde(k + 1) <= jde)
        ++k;
    return k;
}

} // namespace calendar::astro
