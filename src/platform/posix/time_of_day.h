#pragma once
// The desktop's clocks: the local time of day and a steady clock that does not wrap.

#include "numeric/numeric_conventions.h"

TimeOfDay localTimeOfDay();
double monotonicSeconds();
