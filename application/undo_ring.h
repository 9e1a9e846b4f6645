#pragma once

#include "ov/json.h"

#include <deque>

/// The history of whole looks (preset documents), oldest first, with the entry the current look corresponds
/// to. A state equal to the last one recorded or applied is not recorded again. GUI thread only.
class undo_ring {
public:
    static constexpr int limit = 1000;

    /// Records `state` unless it equals the last state recorded or applied: drops the entries after the
    /// current one, appends, drops the oldest above `limit`. True when recorded.
    bool push(const ov::json::value& state);
    /// Steps back (or forward) one entry and returns the state to apply; null when there is none to step to.
    /// The applied state counts as the last recorded one, so an unchanged look is not recorded over it.
    const ov::json::value* undo();
    const ov::json::value* redo();

    bool can_undo() const { return index > 0; }
    bool can_redo() const { return !entries.empty() && index != int(entries.size()) - 1; }
    int current() const { return index; }
    int size() const { return int(entries.size()); }
    const ov::json::value& at(int i) const { return entries[size_t(i)]; }

private:
    const ov::json::value* step_to(int new_index);

    std::deque<ov::json::value> entries;
    int index = -1;
    ov::json::value last;
};
