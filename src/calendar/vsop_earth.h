#pragma once

// Truncated VSOP87 series of the earth (heliocentric longitude and radius).
namespace calendar::astro {

struct VsopTerm
{
    double a;
    double b;
    double c;
};

struct VsopSeries
{
    const VsopTerm *terms;
    int count;
};

// Longitude series L0..L5 and radius series R0..R4, amplitudes in 1e-8 rad or AU.
extern const VsopSeries kEarthL[6];
extern const VsopSeries kEarthR[5];

} // namespace calendar::astro
