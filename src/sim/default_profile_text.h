// The built-in profile as text (the same format as a profile file).
#pragma once

namespace sim {

const char* defaultProfileText();

}  // namespace sim
