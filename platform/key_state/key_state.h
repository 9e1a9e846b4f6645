#pragma once

#include <optional>

/// The held state of the Space key as this process's input sees it, for code that asks "is Space down right
/// now?" in the middle of handling another event (a wheel step, a mouse move). Linux has no per-process key
/// state to query, so an application-wide event filter follows the key events instead. Qt only; GUI thread.
namespace key_state {

/// Installs the filter on the running QCoreApplication; later calls, and calls without an application, do
/// nothing. The filter is the application's child and goes with it; a new application gets a new filter.
void install();

/// True while Space is held: a KeyPress of Space reached any object of the application and no release
/// (other than an auto-repeat one) has followed since, nor has the application become inactive. The test
/// override, when set, answers instead.
bool space_down();

/// Test seam: forces the answer of `space_down` (true or false) until cleared with std::nullopt. The tracked
/// state goes on being followed underneath.
void override_space_down(std::optional<bool> state);

} // namespace key_state
