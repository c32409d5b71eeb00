// SPDX-License-Identifier: MIT
#include "reward/view/qz_scroll_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/template.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"

namespace catmerge {

// Shows a long list through a small set of reused cell objects. SetCellCount drives the setup: it
// builds the viewport and content once, sizes the content, adds missing cells, moves them into the
// visible window and redraws them. After that each scroll event runs Recycle, which moves cells
// that left the window and redraws only those. A cell's stored place is the source of truth: its
// column, row and data index are all worked out from it, then passed to the listeners.
void QZScrollGridCell::UpdatePos(int newX, int newY, int newIndex) {
    x = newX;
    y = newY;
    index = newIndex;
}

QZScrollGridVertical::ListenerId QZScrollGridVertical::AddCellListener(CellListener listener) {
    // Ids start at 1, so 0 never names a listener. The refresh below calls every listener, not
    // just the new one.
    if (!listener) return 0;
    ListenerId id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    RefreshAllCells();
    return id;
}

void QZScrollGridVertical::RemoveCellListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

int QZScrollGridVertical::allRow() const {
    if (col <= 0) return 0;
    // Rounds up so a part-filled last row counts: 10 cells in 4 columns give 13 / 4 = 3 rows.
    // Before Init has set col the result is 0.
    return (cellCount + col - 1) / col;
}

void QZScrollGridVertical::SetCellCount(int count) {
    cellCount = std::max(0, count);
    // Must come before the height is computed, since allRow needs col and the height needs
    // cellHeight. If Init fails the count is kept and the next call tries again.
    if (!inited) Init();
    if (!inited) return;
    m_contentHeight = static_cast<float>(allRow()) * cellHeight + bottom;
    if (engine::ugui::RectTransform* c = m_content.get())
        c->setSizeWithCurrentAnchors(engine::ugui::Axis::Vertical, m_contentHeight);
    // The order matters: new cells are made at the top of the content, Recycle brings them to the
    // scrolled window, and the refresh then shows or hides each by the new count.
    CreateCells();
    Recycle();
    RefreshAllCells();
}

void QZScrollGridVertical::Init() {
    engine::GameObject* templ = tempCell.get();
    // Both failure exits come before any object is created, so a repeated Init does not leave a
    // second viewport behind.
    if (!templ) {
        engine::Log::error("QZScrollGridVertical on '" + gameObject().name() +
                           "': the cell template must not be empty");
        return;
    }
    templ->SetActive(false);
    if (!scrollRect) scrollRect = engine::Ref<engine::ugui::ScrollRect>(GetComponent<engine::ugui::ScrollRect>());
    engine::ugui::ScrollRect* scroll = scrollRect.get();
    if (!scroll) {
        engine::Log::error("QZScrollGridVertical on '" + gameObject().name() + "' needs a ScrollRect on its object");
        return;
    }
    scroll->horizontal = false;
    scroll->vertical = true;

    engine::GameObject* viewport = engine::ugui::createUIObject("viewport", &gameObject());
    auto* viewRect = viewport->GetComponent<engine::ugui::RectTransform>();
    viewRect->setAnchorMin({0, 0});
    viewRect->setAnchorMax({1, 1});
    viewRect->setPivot({0.5f, 0.5f});
    viewRect->setSizeDelta({0, 0});
    viewRect->setAnchoredPosition({0, 0});
    // A mask takes its shape from a graphic on the same object; this one-pixel sprite, stretched
    // over the viewport, supplies it and is not drawn itself.
    auto* maskImage = viewport->AddComponent<engine::ugui::Image>();
    auto texture = std::make_shared<engine::ugui::Texture2D>(1, 1);
    maskImage->setSprite(engine::ugui::Sprite::Create(texture, engine::Rect{0, 0, 1, 1}));
    viewport->AddComponent<engine::ugui::Mask>()->showMaskGraphic = false;

    engine::GameObject* contentObject = engine::ugui::createUIObject("content", viewport);
    auto* contentRect = contentObject->GetComponent<engine::ugui::RectTransform>();
    contentRect->setAnchorMin({0, 1});
    contentRect->setAnchorMax({1, 1});
    contentRect->setPivot({0.5f, 1});
    contentRect->setSizeDelta({0, 0});
    contentRect->setAnchoredPosition({0, 0});
    m_content = engine::Ref<engine::ugui::RectTransform>(contentRect);
    scroll->setViewport(viewRect);
    scroll->setContent(contentRect);
    // The scroll view may outlive the grid, so the listener holds a reference it can test rather
    // than a bare this.
    engine::Ref<QZScrollGridVertical> self(this);
    scroll->onValueChanged.AddListener([self](engine::Vec2) {
        if (QZScrollGridVertical* grid = self.get()) grid->Recycle();
    });

    auto* cellRect = templ->GetComponent<engine::ugui::RectTransform>();
    engine::Vec2 cellSize = cellRect ? cellRect->size() : engine::Vec2{100, 100};
    cellWidth = std::max(1.0f, cellSize.x);
    // The minimum of 1 keeps the divisions here, in UpdateCell and in Recycle from dividing by
    // zero, even with a negative spacing.
    cellHeight = std::max(1.0f, cellSize.y + spacing);
    engine::Vec2 view = viewRect->size();
    // Columns round down so none is cut off; rows round up so the view is covered. A 450 x 1000
    // view with 200 x 150 cells gets 2 columns and 7 rows.
    col = std::max(1, static_cast<int>(std::floor(view.x / cellWidth)));
    row = std::max(1, static_cast<int>(std::ceil(view.y / cellHeight)));
    if (cellRect) {
        cellRect->setAnchorMin({0, 1});
        cellRect->setAnchorMax({0, 1});
        // With both anchors at one point the size delta is the size itself, so the size read
        // before the anchors moved is put back.
        cellRect->setSizeDelta(cellSize);
    }
    inited = true;
}

void QZScrollGridVertical::CreateCells() {
    engine::GameObject* templ = tempCell.get();
    engine::ugui::RectTransform* c = m_content.get();
    if (!templ || !c) return;
    // Runs to row inclusive for the spare row: 7 rows of 2 columns make up to 16 cells.
    for (int r = 0; r <= row; ++r) {
        for (int k = 0; k < col; ++k) {
            int objIndex = r * col + k;
            // Indexes only grow in this loop, so no later slot needs a cell either.
            if (objIndex >= cellCount) return;
            if (objIndex < static_cast<int>(cellList.size())) continue;
            engine::GameObject* cell = engine::Instantiate(*templ, &c->transform(), false);
            if (!cell) {
                engine::Log::error("QZScrollGridVertical: the cell template could not be copied");
                return;
            }
            cell->setName(templ->name() + "_" + std::to_string(objIndex));
            cell->SetActive(true);
            auto* gridCell = cell->GetComponent<QZScrollGridCell>();
            if (!gridCell) gridCell = cell->AddComponent<QZScrollGridCell>();
            gridCell->SetObjIndex(objIndex);
            if (auto* rect = cell->GetComponent<engine::ugui::RectTransform>()) {
                rect->setAnchorMin({0, 1});
                rect->setAnchorMax({0, 1});
                gridCell->m_rect = engine::Ref<engine::ugui::RectTransform>(rect);
            }
            Place(*gridCell, {cellWidth * 0.5f + cellWidth * static_cast<float>(k),
                              -cellHeight * static_cast<float>(r) - cellHeight * 0.5f});
            cellList.emplace_back(gridCell);
        }
    }
}

void QZScrollGridVertical::RefreshAllCells() {
    for (auto& ref : cellList)
        if (QZScrollGridCell* cell = ref.get()) UpdateCell(*cell);
}

void QZScrollGridVertical::Place(QZScrollGridCell& cell, engine::Vec2 at) {
    // Stored even when the cell has no rectangle, because UpdateCell and Recycle read only this
    // value.
    cell.m_place = at;
    if (engine::ugui::RectTransform* rect = cell.m_rect.get()) rect->setAnchoredPosition(at);
}

void QZScrollGridVertical::UpdateCell(QZScrollGridCell& cell) {
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const engine::Vec2 pos = cell.m_place;
    // Undoes the placing done in CreateCells. With 200 x 150 cells in 2 columns, a place of (300,
    // -375) gives x = 1, y = 2 and index 5. Rounding absorbs float error.
    int x = static_cast<int>(std::lround((pos.x - cellWidth * 0.5f) / cellWidth));
    int y = std::abs(static_cast<int>(std::lround((pos.y + cellHeight * 0.5f) / cellHeight)));
    int index = y * col + x;
    bool show = index < cellCount;
    if (cell.gameObject().activeSelf() != show) cell.gameObject().SetActive(show);
    if (!show) return;
    cell.UpdatePos(x, y, index);
    // A listener may add or remove listeners; the pass runs over those there when it began.
    auto pass = m_listeners;
    for (auto& [id, listener] : pass) listener(cell);
}

void QZScrollGridVertical::Recycle() {
    engine::ugui::RectTransform* c = m_content.get();
    if (!c || cellHeight <= 0) return;
    const float top = c->anchoredPosition().y;
    const float contentHeight = m_contentHeight;
    // Moves are whole windows of row + 1 rows, so cells of different starting rows never land on
    // the same row.
    const float window = static_cast<float>(row + 1) * cellHeight;
    const float half = cellHeight * 0.5f;
    for (auto& ref : cellList) {
        QZScrollGridCell* cell = ref.get();
        if (!cell) continue;
        engine::Vec2 pos = cell->m_place;
        // The cell centre's height relative to the viewport's top, positive above it. A cell stays
        // while this lies between half - window and half, a range exactly one window long.
        const float t = top + pos.y;
        int steps = 0;
        if (t > half) {
            // Down by as many windows as it left, staying inside the content.
            steps = static_cast<int>(std::ceil((t - half) / window));
            // Whole windows that fit between the centre and the content's bottom. With 150-high
            // rows, a window of 1200, content of 3000 and a scroll of 400, the top row at -75 has
            // t = 325, needs 1 step, has room for 2 and lands at -1275, the centre of row 8. The
            // small margin rejects a move that would end exactly on the edge.
            int room = static_cast<int>(std::floor((pos.y + contentHeight) / window - 1e-4f));
            steps = std::min(steps, std::max(0, room));
            if (steps == 0) continue;
            pos.y -= static_cast<float>(steps) * window;
        } else if (t < half - window) {
            steps = static_cast<int>(std::ceil((half - window - t) / window));
            int room = static_cast<int>(std::floor(-pos.y / window - 1e-4f));
            steps = std::min(steps, std::max(0, room));
            if (steps == 0) continue;
            pos.y += static_cast<float>(steps) * window;
        } else {
            continue;
        }
        // Place comes first because UpdateCell derives the new index from the stored place.
        Place(*cell, pos);
        UpdateCell(*cell);
    }
}

}  // namespace catmerge
