#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace zavro {

/// A number of the viewport's text forms: shortest round-trip digits, always with a fraction
/// ("1.0", "0.905", "-4.0").
std::string viewNumberText(double value);
/// One hash of several numbers; 0.0 and -0.0 hash alike, as they compare equal.
std::size_t hashViewNumbers(std::initializer_list<double> values);

} // namespace zavro
