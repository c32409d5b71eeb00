// SPDX-License-Identifier: MIT
// AStar<T>: a small best-first path search over caller-supplied nodes.
//
// The caller gives three callbacks: the neighbours of a node (in discovery
// order), the weight of a candidate (smaller is better, at most 999999), and
// the target test. The search keeps an open list in order of discovery and a
// closed list in order of choice; each step weighs every open entry, moves the
// lightest to the closed list (the last one among equals), and the search ends
// when the chosen node passes the target test. It adds up no path costs: the
// ordering must come out of the weight callback. An entry keeps the
// predecessor it was discovered from. When every open entry weighs more than
// 999999, no node can be chosen and the search ends without a path.
//
// Node identity in the lists is T's operator==; T must be default
// constructible (the value of "no node") and copyable, e.g. a pointer or a
// small value such as a grid cell.
//
// Cost: every membership test is a linear scan and every step weighs the whole
// open list, so n nodes cost on the order of n^2. There is no step limit: on a
// graph with endless new neighbours the search does not end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace catmerge {

template <class T>
class AStar {
public:
    struct AStarItem {
        T pre{};
        T obj{};
    };
    using AstarGetAroundCallBack = std::function<std::vector<T>(const T& src)>;
    using AStarGetWeightCallBack = std::function<int(const T& src, const T& orgin, const T& target)>;
    using IsEqual = std::function<bool(const T& src, const T& dst)>;

    static constexpr int kMaxWeight = 999999;

    AStar(T src, T target) : m_orgin(std::move(src)), m_Target(std::move(target)) {}

    AstarGetAroundCallBack astarGetAroundCallBack;
    AStarGetWeightCallBack aStarGetWeightCallBack;
    IsEqual isEqual;

    // The path from the target back to the start, both included; nullopt when
    // no route exists or a callback is missing. A second call continues from
    // the lists of the first.
    std::optional<std::vector<T>> Start() {
        if (!astarGetAroundCallBack || !aStarGetWeightCallBack || !isEqual) return std::nullopt;
        T current = m_orgin;
        do {
            extendAdvList(current);
            if (m_advList.empty()) return std::nullopt;
            // Every open entry above the weight limit: no node can be chosen,
            // so there is no route (rather than walking on from "no node").
            std::optional<std::size_t> best = lightest();
            if (!best) return std::nullopt;
            current = closeEntry(best);
        } while (!isEqual(current, m_Target));

        std::vector<T> path;
        for (;;) {
            path.push_back(current);
            const AStarItem* item = getItem(m_srcList, current);
            // The start is never closed, so the read-back ends there; a path
            // is never longer than the closed list plus the start.
            if (!item || path.size() > m_srcList.size() + 1) return path;
            current = item->pre;
        }
    }

    void extendAdvList(const T& src) {
        for (const T& n : astarGetAroundCallBack(src)) {
            if (getItem(m_advList, n) || getItem(m_srcList, n) || n == m_orgin) continue;
            m_advList.push_back(AStarItem{src, n});
        }
    }

    // Moves the lightest open entry (the last among equals) to the closed list
    // and returns its node. When every entry weighs more than the limit, an
    // empty entry is closed and T{} returned.
    T generateNextStep() { return closeEntry(lightest()); }

    static const AStarItem* getItem(const std::vector<AStarItem>& list, const T& t) {
        auto it = std::find_if(list.begin(), list.end(), [&](const AStarItem& e) { return e.obj == t; });
        return it == list.end() ? nullptr : &*it;
    }

    std::vector<AStarItem> m_srcList;
    std::vector<AStarItem> m_advList;
    T m_orgin;
    T m_Target;

    const std::vector<AStarItem>& closedList() const { return m_srcList; }
    const std::vector<AStarItem>& openList() const { return m_advList; }

private:
    T closeEntry(std::optional<std::size_t> best) {
        if (!best) {
            m_srcList.push_back(AStarItem{});
            return T{};
        }
        AStarItem chosen = m_advList[*best];
        m_srcList.push_back(chosen);
        m_advList.erase(m_advList.begin() + static_cast<std::ptrdiff_t>(*best));
        return chosen.obj;
    }

    std::optional<std::size_t> lightest() {
        std::optional<std::size_t> best;
        int least = kMaxWeight;
        for (std::size_t i = 0; i < m_advList.size(); ++i) {
            int w = aStarGetWeightCallBack(m_advList[i].obj, m_orgin, m_Target);
            if (w <= least) {
                best = i;
                least = w;
            }
        }
        return best;
    }
};

}  // namespace catmerge
