#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run.h"

namespace segregation {

// A link to a run: its settings and seed as the part of the page's address after the '#',
// "agents=800&threshold=3&centres=ten&seed=123". A teacher sends one link and every student sees
// the same run, in the page or, pasted in place of a seed, in the window.

// Reads a run's link: a whole address (one without a '#' gives no part), its part from the '#'
// on, or the parts alone. Each part is name=value (escapes such as %20 as an address has them):
// agents as the count field reads it (a count below 0 an empty population, as the window makes of
// it), threshold in eighths from 0 to 8, centres ten or middle, seed a whole number from 0 to
// MaxSeed. A part left out takes the
// window's default (800 agents, 3/8, ten centres) and no seed, so that the run takes a fresh one.
// Throws, with the message the control of that setting shows: TConversionError for an agent count
// that is not an integer, TSettingsError for any other part that cannot be read, a part given
// twice and a part of another name.
TRunSettings ReadRunLink(std::string_view link, int cellCount = StandardCellCount);

// Whether a text a person pasted where a seed goes is a run's link rather than a seed: it holds a
// '#' or a '='.
bool IsRunLink(std::string_view text);

// The link of a run set up with these settings and this seed, as ReadRunLink reads it back:
// "agents=800&threshold=3&centres=ten&seed=123".
std::string RunLinkText(const TRunSettings& settings, std::uint64_t seed);

}  // namespace segregation
