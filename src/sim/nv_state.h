// The part of a drive's state that outlives a power cycle: the security passwords and whether
// the user password is set (with its level), and the maximum address a permanent SET MAX left.
// With `nv-state FILE` in its profile a drive keeps it in that file, so a drive locked or
// limited in one run of the virtual PC is still locked or limited in the next, as a real drive
// is after it was switched off.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

struct AddressState;
class SecurityState;

// The largest nv-state file read: the state is a few lines of about 200 bytes in all.
constexpr size_t kMaxNvStateBytes = 4096;

// The state as text, one setting a line.
std::string nvStateText(const SecurityState& security, const AddressState& address);
// Takes the state from text as a power on finds it (a set password: locked); false, with the
// state untouched, when the text is not such a state.
bool applyNvState(SecurityState& security, AddressState& address, const std::string& text);

}  // namespace sim
