#pragma once

// Prints how long the calendar takes for every day of 1901-2100 and for month views.
int runBenchmarks();
