// SPDX-License-Identifier: MIT
// A vertical grid of rows that recycles a fixed set of cell objects.
//
// A list of thousands of records keeps only the cells that can be seen: the
// grid fills its scroll view's viewport with `row` rows of `col` cells and
// keeps one row more, (row + 1) x col cell objects in all, whatever the count.
// As the content scrolls, a cell that leaves the top (or the bottom) by more
// than half a row moves to the other end of the window, takes the data index
// of its new place and is redrawn through the cell listeners; a cell whose
// place lies past the last record hides.
//
// The grid builds its own "viewport" (a mask over the scroll view) and
// "content" (anchored to the top, as tall as all rows plus `bottom`) the first
// time a count is set. Each cell is a copy of the template `tempCell` (hidden
// itself) anchored to the top left of the content, its centre at the middle
// of its slot: column c, row r at (cellWidth (c + 0.5), -cellHeight (r + 0.5)).
// A scroll of more than one window in a frame moves a cell as many windows as
// it takes, so no frame leaves cells out of place.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ugui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ugui

namespace catmerge {

class QZScrollGridCell : public engine::Component {
public:
    // Column and row of the slot, and the data index shown.
    int x = 0;
    int y = 0;
    int index = 0;
    // Which of the grid's cell objects this is.
    int objIndex = 0;

    void UpdatePos(int newX, int newY, int newIndex);
    void SetObjIndex(int newObjIndex) { objIndex = newObjIndex; }

private:
    friend class QZScrollGridVertical;
    // Where the grid put the cell (its anchored position), and its rectangle:
    // the grid moves cells every frame of a scroll and keeps both at hand
    // rather than asking the rectangle, whose every read brings its ancestors
    // in line first.
    engine::Vec2 m_place{};
    engine::Ref<engine::ugui::RectTransform> m_rect;
};

class QZScrollGridVertical : public engine::Component {
public:
    using CellListener = std::function<void(QZScrollGridCell&)>;
    using ListenerId = std::uint64_t;

    engine::Ref<engine::GameObject> tempCell;
    float bottom = 0;
    float spacing = 0;
    int cellCount = 0;
    float cellWidth = 0;
    float cellHeight = 0;
    engine::Ref<engine::ugui::ScrollRect> scrollRect;
    int row = 0;
    int col = 0;
    std::vector<engine::Ref<QZScrollGridCell>> cellList;
    bool inited = false;

    // Adds the listener and redraws every cell with it; the id removes it.
    ListenerId AddCellListener(CellListener listener);
    void RemoveCellListener(ListenerId id);
    // Negative counts are 0. The first call builds the grid.
    void SetCellCount(int count);
    void RefreshAllCells();
    int allRow() const;
    engine::ugui::RectTransform* content() const { return m_content.get(); }

private:
    void Init();
    void CreateCells();
    void UpdateCell(QZScrollGridCell& cell);
    void Place(QZScrollGridCell& cell, engine::Vec2 at);
    // Moves every cell that left the window to its place at the other end.
    void Recycle();

    engine::Ref<engine::ugui::RectTransform> m_content;
    float m_contentHeight = 0;  // as SetCellCount sized the content
    std::vector<std::pair<ListenerId, CellListener>> m_listeners;
    ListenerId m_nextId = 1;
};

}  // namespace catmerge
