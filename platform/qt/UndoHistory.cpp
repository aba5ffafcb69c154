#include "platform/qt/UndoHistory.h"

#include <algorithm>

namespace platform {

void UndoHistory::reserve() {
    if (m_undo.size() == m_undo.capacity()) m_undo.reserve(m_undo.size() * 2 + 8);
    if (m_redo.size() == m_redo.capacity()) m_redo.reserve(m_redo.size() * 2 + 8);
}

void UndoHistory::record(UndoStep step) noexcept {
    m_undo.push_back(std::move(step));
    m_redo.clear();
}

void UndoHistory::undone(UndoStep opposite) noexcept {
    m_undo.pop_back();
    m_redo.push_back(std::move(opposite));
}

void UndoHistory::redone(UndoStep opposite) noexcept {
    m_redo.pop_back();
    m_undo.push_back(std::move(opposite));
}

void UndoHistory::endTyping() noexcept {
    if (!m_undo.empty()) m_undo.back().typing = false;
}

void UndoHistory::trim(qint64 textSize, qint64 budget) noexcept {
    qint64 held = 0;
    for (const UndoStep& step : m_undo) held += step.other.size();
    const qint64 allowed = std::max(budget, textSize);
    std::size_t drop = 0;
    while (held > allowed && drop + 1 < m_undo.size()) held -= m_undo[drop++].other.size();
    m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace platform
