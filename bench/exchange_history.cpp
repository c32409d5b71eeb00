// SPDX-License-Identifier: MIT
// Opening the local exchange history with 1,000 stored records: the dialog's
// whole opening (the stored text parsed into records, the package component
// built, the list filled with the rows in view) over a live app root with its
// dialog queue and the shipped resources. Budget: under 20 ms. Build in Release
// for numbers that mean anything.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "framework/app/app_root.h"
#include "framework/app/player.h"
#include "framework/state/data_presenter.h"
#include "framework/state/withdraw_record.h"
#include "framework/ui/ui_layer.h"
#include "game/dialogs/record_list_dialog.h"

namespace {

std::string thousandRecords() {
    std::vector<catmerge::WithdrawRecord> records;
    for (int i = 0; i < 1000; ++i)
        records.push_back({i % 2 ? 22 : 1034, i % 2 ? 100.0f : 0.0f, "2026-01-01 10:00:00", i % 2 ? 22 : 1034,
                           i % 2 ? "ui://withdrawash/money_sky" : "ui://Common/item_isle_1",
                           "Record " + std::to_string(i)});
    return catmerge::withdrawRecordsToJson(records);
}

void OpenHistoryOf1000(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::Resources resources(engine::Resources::defaultRoot());
    engine::Resources::setCurrent(&resources);
    auto prefs = engine::Prefs::inMemory();
    engine::Prefs::setCurrent(prefs.get());
    auto eng = std::make_unique<engine::Engine>();
    auto stage = std::make_unique<engine::gui::Stage>(*eng);
    if (catmerge::Player* root = catmerge::buildAppRoot(); root == nullptr) {
        state.SkipWithError("the app root did not come up");
    } else {
        root->gameObject().AddComponent<catmerge::UILayer>();
        eng->tick(0.02f);
        root->DataPstr->SetWithdrawRecord(thousandRecords());
        std::size_t rows = 0;
        for (auto _ : state) {
            catmerge::GNode::openDialog<catmerge::RecordListDialog>(std::any{}, false, true, "default");
            state.PauseTiming();
            catmerge::RecordListDialog* shown = nullptr;
            for (catmerge::GDialog* d : catmerge::UILayer::instance()->openDialogs())
                if (auto* h = dynamic_cast<catmerge::RecordListDialog*>(d)) shown = h;
            if (shown == nullptr || shown->mRecordList.size() != 1000) {
                state.SkipWithError("the history did not open with its 1,000 records");
                break;
            }
            rows = static_cast<std::size_t>(shown->list->numChildren());
            shown->closeDialog();
            eng->tick(0.02f);
            state.ResumeTiming();
        }
        state.counters["rowsInView"] = static_cast<double>(rows);
    }
    stage.reset();
    engine::gui::UIPackage::RemoveAllPackages();
    eng.reset();
    catmerge::Player::resetForTests();
    engine::Prefs::setCurrent(nullptr);
    engine::Resources::setCurrent(nullptr);
}
BENCHMARK(OpenHistoryOf1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
