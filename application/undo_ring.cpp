/*
 * Keeps a deque of states with a cursor; push cuts off the redo branch, and undo and redo share
 * one bounded step.
 */
#include "undo_ring.h"

#include <algorithm>

bool undo_ring::push(const ov::json::value& state)
{
    if (state == last)
        return false;
    if (index < size() - 1)
        entries.erase(entries.begin() + (index + 1), entries.end());
    entries.push_back(state);
    ++index;
    while (size() > limit) {
        // Positions shift down with the front gone: index 1000 of 1001 entries becomes 999.
        entries.pop_front();
        --index;
    }
    index = std::clamp(index, 0, size() - 1);
    last = state;
    return true;
}

const ov::json::value* undo_ring::undo() { return step_to(index - 1); }

const ov::json::value* undo_ring::redo() { return step_to(index + 1); }

const ov::json::value* undo_ring::step_to(int new_index)
{
    if (entries.empty())
        return nullptr;
    new_index = std::max(0, std::min(new_index, size() - 1));
    if (new_index == index)
        return nullptr;
    index = new_index;
    last = entries[size_t(index)];
    // Points into the deque, so a push that drops this entry invalidates it.
    return &entries[size_t(index)];
}
