/*
 * Keeps two stacks of steps, newest at the back, and a running byte total for the undo side alone:
 * push stores each step's cost as it joins, and undone and trim subtract that same stored figure.
 */
#include "platform/qt/UndoHistory.h"

#include <algorithm>

namespace platform {

void UndoHistory::reserve() {
    if (m_undo.size() == m_undo.capacity()) m_undo.reserve(m_undo.size() * 2 + 8);
    if (m_redo.size() == m_redo.capacity()) m_redo.reserve(m_redo.size() * 2 + 8);
}

void UndoHistory::push(std::vector<UndoStep>& side, UndoStep step) noexcept {
    step.cost = step.held();
    if (&side == &m_undo) m_held += step.cost;
    side.push_back(std::move(step));
}

void UndoHistory::record(UndoStep step) noexcept {
    push(m_undo, std::move(step));
    m_redo.clear();
}

void UndoHistory::undone(UndoStep opposite) noexcept {
    m_held -= m_undo.back().cost;
    m_undo.pop_back();
    push(m_redo, std::move(opposite));
}

void UndoHistory::redone(UndoStep opposite) noexcept {
    // Nothing is subtracted here, because steps on the redo side are not counted in m_held.
    m_redo.pop_back();
    push(m_undo, std::move(opposite));
}

void UndoHistory::endTyping() noexcept {
    if (!m_undo.empty()) m_undo.back().typing = false;
}

void UndoHistory::trim(qint64 textSize, qint64 budget) noexcept {
    const qint64 allowed = std::max(budget, textSize);
    if (m_held <= allowed) return;
    // With 1000 bytes allowed and 1200 held, the oldest steps go until at most 750 remain or one
    // step is left.
    std::size_t drop = 0;
    while (m_held > allowed / 4 * 3 && drop + 1 < m_undo.size()) m_held -= m_undo[drop++].cost;
    m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace platform
