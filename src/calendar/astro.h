#pragma once

// Astronomy behind the Chinese calendar: the apparent longitude of the sun,
// true new moons and the difference between dynamical and universal time.
// Times are Julian days; "JDE" is dynamical time (TT), "JD" universal time.
namespace calendar::astro {

// TT - UT in seconds for a (fractional) Gregorian year.
double deltaTSeconds(double year);

// Apparent geocentric longitude of the sun in degrees [0, 360) at JDE.
double apparentSolarLongitude(double jde);

// JDE at which the apparent solar longitude reaches `degrees`, searched near `guessJde`.
double solarLongitudeMoment(double degrees, double guessJde);

// JDE of the true new moon of lunation k (k = 0 is the one of 6 January 2000).
double newMoonJde(int k);

// Lunation number of the last new moon at or before `jde`.
int lunationAtOrBefore(double jde);

// Clears the upper halves of the AVX registers where the processor has them. Code run
// earlier in the process (parts of Qt's start-up) may leave them dirty, and then every
// SSE instruction of the series pays a transition penalty, about ten times the work.
void clearVectorUpperState();

// Universal time from dynamical time.
double jdeToJd(double jde);

} // namespace calendar::astro
