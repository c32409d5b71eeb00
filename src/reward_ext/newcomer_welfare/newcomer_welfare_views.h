// SPDX-License-Identifier: MIT
// The newcomer welfare's two pages, with the rows and tabs of the task page.
//
//   QZNewcomerWelfareView      the welcome popup: showing it starts the
//                              campaign (guide state 1); its one button shows
//                              the icon and closes the popup.
//   QZNewcomerWelfareTaskView  the task page: seven day tabs (open, next day,
//                              later), the selected day's task rows, a red
//                              point on each day with something to claim, the
//                              balance and its bar toward the cash-out, the
//                              deadline, the one cash-out and its own toast.
//   NewcomerWelfareTaskItemBtn one day tab (plain class, per pooled object).
//   NewcomerWelfareTaskItem    one task row (plain class, per pooled object):
//                              GO leads to where the task is done, the claim
//                              button claims it on the server.
//
// Tab and row objects are pooled by index and reused between days; nothing
// is destroyed while the page is open. The campaign data is the task model's,
// shared and changed in place. A claim that the server took adds its reward
// to the balance and the bar at once, so a cash-out is never judged on a
// balance without it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/newcomer_welfare/newcomer_records.h"

namespace engine::ugui {
class Button;
class Image;
class ScrollRect;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZNewcomerWelfareView : public QZExtendsView {
public:
    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::ugui::Text> moneyTxt;
    engine::Ref<engine::ugui::Button> withDrawBtn;
    engine::Ref<engine::GameObject> icon;
    std::string moneyStr = "<size=70>{0}</size>{1}";

    void Init();
    void CloseView();

    void Start() override;
};

class QZNewcomerWelfareTaskView;

class NewcomerWelfareTaskItemBtn {
public:
    int index = 0;
    // 0 open, 1 the next day, 2 later.
    int state = 0;
    bool isClick = false;
    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::GameObject> lockGo;
    engine::Ref<engine::GameObject> selectGo;
    engine::Ref<engine::GameObject> redPoint;

    void Init(int tabIndex, engine::GameObject& object, std::function<void(int)> clickEvent,
              QZNewcomerWelfareTaskView& page);
    void SetState(int tabState);
    void ShowClick(bool selected);
    void SetRedPoint(bool shown) { RedPoint(shown); }
    void RedPoint(bool shown);

private:
    std::function<void(int)> m_click;
};

class NewcomerWelfareTaskItem {
public:
    static constexpr const char* countStr = "({0}/{1})";

    int index = 0;   // the tab
    int _index = 0;  // the row
    bool unlock = false;
    engine::Ref<engine::GameObject> go;
    engine::Ref<engine::ugui::Text> desTxt;
    engine::Ref<engine::ugui::Text> countTxt;
    engine::Ref<engine::ugui::Text> rewardTxt;
    engine::Ref<engine::ugui::Image> bar;
    engine::Ref<engine::ugui::Button> goBtn;
    engine::Ref<engine::ugui::Button> getBtn;
    engine::Ref<engine::GameObject> received;
    QZNewcomerTaskItem* data = nullptr;

    void Init(int tabIndex, int rowIndex, engine::GameObject& row, QZNewcomerTaskItem& task, bool isUnlocked,
              QZNewcomerWelfareTaskView& page);
    void InitTask();
    void GoBtnClick();
    void GetBtnClick();
    void SetState(int) {}

private:
    engine::Ref<QZNewcomerWelfareTaskView> m_page;
};

class QZNewcomerWelfareTaskView : public QZExtendsView {
public:
    static constexpr float kToastSeconds = 2;
    static constexpr int kTabs = 7;

    // The page started last; null when none lives.
    static QZNewcomerWelfareTaskView* Instance();

    engine::Ref<engine::ugui::Image> bar;
    engine::Ref<engine::ugui::Text> moneyTxt;
    engine::Ref<engine::ugui::Text> TitileMoneyTxt;
    engine::Ref<engine::ugui::Text> timeTxt;
    engine::Ref<engine::ugui::Text> tipsTxt;
    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<engine::ugui::Button> withDrawBtn;
    engine::Ref<engine::GameObject> itemBtn;
    engine::Ref<engine::GameObject> itemBtnsContent;
    engine::Ref<engine::GameObject> item;
    engine::Ref<engine::GameObject> itemContent;
    engine::Ref<engine::GameObject> toast;
    engine::Ref<engine::ugui::Text> toastTxt;
    engine::Ref<engine::ugui::ScrollRect> itemBtnSR;
    engine::Ref<engine::ugui::ScrollRect> itemSR;
    std::string moneyStr = "<size=50>{0}</size>{1}";

    NewcomerTaskData data;
    std::map<int, std::vector<QZNewcomerTaskItem*>> taskList;
    int nowIndex = -1;
    int dayCount = 0;
    float updateTime = 0;

    void Init();
    void InitData();
    void InitItemBtns();
    void TaskBtnClick(int index);
    void ClickOneItemBtn(int index);
    void CheckDay(int days);
    void CheckRedPoint();
    void TimingEvent(int time);
    static std::string TimeText(int time, bool flag);
    void WithdrawClick();
    void ShowToast(const std::string& text);
    void RefreshData(bool netRequest);
    void CloseView();

    // For the driver and tests: the tabs and the rows shown, in order.
    const std::vector<std::unique_ptr<NewcomerWelfareTaskItemBtn>>& Tabs() const { return m_tabs; }
    std::vector<const NewcomerWelfareTaskItem*> ShownRows() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine hideToastLater();
    void setBalance();

    std::vector<std::unique_ptr<NewcomerWelfareTaskItemBtn>> m_tabs;
    std::vector<std::unique_ptr<NewcomerWelfareTaskItem>> m_rows;
    std::vector<NewcomerWelfareTaskItem*> m_shownRows;
    float m_time = 0;
    engine::RoutineHandle m_toastRoutine;
};

}  // namespace catmerge
