// SPDX-License-Identifier: MIT
#include "reward_ext/wall/integral_wall_view.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/browser.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/outline.h"
#include "platform/bridge/platform_util.h"
#include "platform/bridge/sdk_gaming.h"
#include "platform/net/load_utils.h"
#include "platform/net/sdk_tool.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/ad_model.h"
#include "reward/core/config_manager.h"
#include "reward/core/double_extensions.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/player_info.h"
#include "reward/core/sdk_config.h"
#include "reward/core/server_reply.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/withdraw/qz_withdraw_view.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/wall/integral_wall_model.h"
#include "reward_ext/wall/qz_guide_view_integral_wall.h"

namespace catmerge {

namespace {

using Json = nlohmann::ordered_json;
using E = SDKExtendsReportEvent;
using engine::ugui::Button;
using engine::ugui::Image;
using engine::ugui::Text;

// Runs the offer wall page with its rows, the home popup and the rule page. The wall takes the
// merged list from QZIntegralWallModel, builds or reuses a row per entry and passes offers to
// ShowContent, which makes the task lines and their buttons. A claim runs from a line's button
// through Claim, a video where the task asks for one, and OnClaim to the points or the cash
// request; success updates the line, failure reloads the wall. Request, ad and tween callbacks
// hold engine::Ref handles, because the page or a row may be gone when they run.
constexpr const char* kTakePath = "/api/coin_wall/take";
constexpr const char* kTakeCashPath = "/api/coin_wall/take_withdraw_coin";
constexpr const char* kTakeFailLabel = "领取积分墙奖励失败";
constexpr const char* kAdPlacement = "OfferWall";
// UpdateGames gives these names to the rows it makes and later searches for them to tell an offer
// row from a tile row, so neither may contain the other.
constexpr const char* kOfferRowName = "IntegralWallItem";
constexpr const char* kTileRowName = "OKSpin";

engine::Color hexColor(const char* hex) {
    unsigned r = 0, g = 0, b = 0;
    // "#069A17" reads as 6, 154 and 23, giving about 0.02, 0.60 and 0.09. Parts that do not parse
    // stay 0, so a bad text ends as opaque black.
    std::sscanf(hex, "#%02x%02x%02x", &r, &g, &b);
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

std::string text(std::string_view key) { return LanguagesTool::Ins().GetTextByKey(key); }

std::string symbol() {
    const auto& login = FrameConst::loginInfo;
    // Before a login there is no account, and amounts are shown without a symbol.
    return login ? login->accountDto.symbol : std::string();
}

std::string money(double amount) { return DoubleExtensions::ToCurrencyString(amount, true); }

template <class T>
T* childComponent(engine::GameObject& parent, std::string_view path) {
    engine::Transform* child = parent.transform().find(path);
    // A missing child and a missing component both give null, which callers test in one step.
    return child ? child->gameObject().GetComponent<T>() : nullptr;
}

// A picture on a tile or banner slide: an address ending in "gif" goes to the
// animated view, any other to the plain image.
void showPicture(engine::GameObject& slide, const std::string& url) {
    engine::Transform* plain = slide.transform().find("banner");
    engine::Transform* gif = slide.transform().find("banner_gif");
    // The size test keeps size() - 3 from wrapping on short texts. The comparison is
    // case-sensitive, so a name ending in "GIF" goes to the plain image.
    const bool animated = url.size() >= 3 && url.compare(url.size() - 3, 3, "gif") == 0;
    if (plain) plain->gameObject().SetActive(!animated);
    if (gif) gif->gameObject().SetActive(animated);
    if (animated) {
        if (auto* view = gif ? gif->gameObject().GetComponent<QZGifImage>() : nullptr) view->Load(url);
        return;
    }
    if (auto* image = plain ? plain->gameObject().GetComponent<Image>() : nullptr) {
        engine::Color c = image->color();
        // The image stays transparent until its sprite has arrived, so a reused slide does not
        // show its former picture. If no sprite comes, it remains hidden.
        image->setColor({c.r, c.g, c.b, 0});
        engine::Ref<Image> ref(image);
        LoadUtils::SetImage(url, image, "", [ref] {
            if (Image* i = ref.get(); i && i->sprite()) i->setColor({1, 1, 1, 1});
        });
    }
}

}  // namespace

void setOutlineColor(engine::GameObject& label, engine::Color color) {
    // A label may carry several outline components, and all of them have to change together.
    for (auto* outline : label.GetComponents<engine::ugui::Outline>()) outline->effectColor = color;
}

void showPartnerPicture(engine::GameObject& slide, const std::string& url) { showPicture(slide, url); }

// ---- the animated-picture view ----

void QZGifImage::Awake() {
    // An image that is already set is kept; the component on the same object is just the fallback.
    if (!image) image = engine::Ref<Image>(gameObject().GetComponent<Image>());
}

void QZGifImage::Load(const std::string& address) {
    // The address is recorded before the image is checked, so url holds the last request even when
    // there is nothing to draw on.
    url = address;
    Image* target = image.get();
    if (!target) return;
    target->setColor({1, 1, 1, 0});
    engine::Ref<Image> ref(target);
    LoadUtils::SetImage(address, target, "", [ref] {
        if (Image* i = ref.get(); i && i->sprite()) i->setColor({1, 1, 1, 1});
    });
}

// ---- an offer row ----

void QZIntegralWallItem::ShowContent(QZIntegralWallView* wallView, std::shared_ptr<QZIntegralItem> item) {
    _wallView = engine::Ref<QZIntegralWallView>(wallView);
    integralItem = std::move(item);
    // A reused row comes through here again, so the count starts over and the old lines are
    // removed before new ones are made.
    takedNumber = 0;
    engine::Transform* content = task_content ? &task_content->transform() : &transform();
    // Removes from the end and stops at kFixedChildren, so the content's own leading children
    // survive a reload.
    for (int i = content->childCount() - 1; i >= kFixedChildren; --i)
        engine::Destroy(&content->getChild(i)->gameObject());
    if (auto* banner = childComponent<Image>(gameObject(), "banner")) {
        LoadUtils::SetImage(integralItem->image, banner, "", nullptr);
    }
    const auto& config = QZIntegralWallModel::Instance().integralWallConfig;
    // The payment mode is fixed when the row is filled; OnClaim later picks the request by this
    // flag.
    isWithdraw = config && config->cashMode();

    engine::GameObject* templ = taskItem.get();
    for (const auto& task : integralItem->tasks) {
        const bool install = task.gameCode == "install";
        // An install task on an installed offer gets no line, but it counts as taken so that the
        // row can still reach its full count and hide.
        if (install && integralItem->invitedType == 2) {
            ++takedNumber;
            continue;
        }
        if (!templ) continue;
        engine::GameObject* line = engine::Instantiate(*templ, content, false);
        // LineOf finds the line by this name, so both places must build it the same way.
        line->setName("task_" + std::to_string(task.id));
        line->SetActive(true);
        if (auto* t = childComponent<Text>(*line, "Text")) t->setText("+" + money(task.amount));
        if (auto* d = childComponent<Text>(*line, "des")) d->setText(task.title);
        if (isWithdraw) {
            if (auto* icon = childComponent<Image>(*line, "icon")) {
                icon->setSprite(moneyIcon);
                if (engine::Transform* label = line->transform().find("Text"))
                    icon->transform().setLocalEulerAngles(label->localEulerAngles());
            }
        }
        Button* btn = childComponent<Button>(*line, "btn");
        // The id and code are copied because the listeners run long after this loop's reference to
        // the task has ended.
        const int id = task.id;
        const std::string code = task.gameCode;
        // Clears the button before one action is added, so a tap cannot run an inherited listener
        // as well.
        if (btn) btn->onClick.RemoveAllListeners();
        auto go = [this, code, id] { OpenGame(code, id); };
        // The order of the cases matters: a taken task shows "Received" whatever its level, and an
        // install task on a missing app shows "Install" before levels are compared. With levels 5,
        // a currentLevel of 3 shows "3/5" and "GO".
        if (task.taked == 1) {
            setLineState(*line, std::to_string(task.levels) + "/" + std::to_string(task.levels), receivedColor,
                         receivedBg, receivedColor, "Received");
            ++takedNumber;
        } else if (install && integralItem->invitedType == 0) {
            setLineState(*line, "0/" + std::to_string(task.levels), receivedColor, installBg, installColor, "Install");
            if (btn) btn->onClick.AddListener(go);
        } else if (task.currentLevel < task.levels) {
            setLineState(*line, std::to_string(task.currentLevel) + "/" + std::to_string(task.levels), goColor, goBg,
                         goColor, "GO");
            if (btn) btn->onClick.AddListener(go);
        } else {
            // The full count is written on both sides, so a currentLevel of 7 out of 5 reads "5/5"
            // and not "7/5".
            setLineState(*line, std::to_string(task.levels) + "/" + std::to_string(task.levels), claimColor, claimBg,
                         claimColor, "Claim");
            if (btn) btn->onClick.AddListener([this, id] { Claim(id); });
        }
    }
    countTaken();
}

// Shared by the four states of a line. A missing progress text or button skips just its own part,
// and labelKey is translated here, so callers pass the key.
void QZIntegralWallItem::setLineState(engine::GameObject& line, const std::string& progress,
                                      engine::Color progressColor, const std::shared_ptr<engine::ugui::Sprite>& sprite,
                                      engine::Color outline, const char* labelKey) {
    if (auto* p = childComponent<Text>(line, "progress")) {
        p->setText(progress);
        p->setColor(progressColor);
    }
    engine::Transform* btn = line.transform().find("btn");
    if (!btn) return;
    if (auto* image = btn->gameObject().GetComponent<Image>()) image->setSprite(sprite);
    if (engine::Transform* label = btn->find("Text")) {
        setOutlineColor(label->gameObject(), outline);
        if (auto* t = label->gameObject().GetComponent<Text>()) t->setText(text(labelKey));
    }
}

void QZIntegralWallItem::countTaken() {
    // An offer without tasks is hidden too, since 0 >= 0. UpdateGames switches the row on before
    // ShowContent, which is why the hiding done here lasts.
    if (integralItem && takedNumber >= static_cast<int>(integralItem->tasks.size())) gameObject().SetActive(false);
}

engine::GameObject* QZIntegralWallItem::LineOf(int taskId) const {
    engine::Transform* content = task_content ? &task_content->transform() : &transform();
    const std::string name = "task_" + std::to_string(taskId);
    // A reload's old lines go at the end of the frame: skip them.
    for (int i = kFixedChildren; i < content->childCount(); ++i) {
        engine::GameObject& line = content->getChild(i)->gameObject();
        if (!line.isDestroying() && line.name() == name) return &line;
    }
    return nullptr;
}

void QZIntegralWallItem::OpenGame(const std::string& entrance, int id) {
    // Builds the attribution link with the player's invite code, empty without a login, and lets
    // the platform open the app or the link. The click is reported from the platform's answer
    // because the report carries that status.
    if (!integralItem) return;
    const auto& login = FrameConst::loginInfo;
    const std::string link = offerLink(integralItem->oneLinkUrl, login ? login->accountDto.inviteCode : "",
                                       integralItem->mediaSource, SDKConfig::Instance().loginConfig.prdid);
    engine::Log::info("oneLinkUrl = " + link);
    // The report callback takes copies and no handle to the row, so it works even if the row has
    // been rebuilt by then.
    const std::string prdId = integralItem->prdId;
    PlatformUtil::GetInstance().OpenGame(
        integralItem->pkgName, integralItem->clsName, link, [prdId, entrance, id](const std::string& status) {
            SDKExtendsReport::Report(E::Integral_Wall_item_click, TrackValues{{"gamePrdId", prdId},
                                                                              {"isOpenGame", status},
                                                                              {"gameCode", entrance},
                                                                              {"taskId", std::to_string(id)}});
        });
}

void QZIntegralWallItem::Claim(int taskId) {
    QZIntegralWallView* wall = _wallView.get();
    engine::GameObject* line = LineOf(taskId);
    // Wall, line and offer must all still exist; otherwise the tap is ignored and no ad or request
    // starts.
    if (!wall || !line || !integralItem) return;
    const QZIntegralItemTask* task = nullptr;
    for (const auto& t : integralItem->tasks)
        if (t.id == taskId) task = &t;
    if (!task) return;
    Button* btn = childComponent<Button>(*line, "btn");
    Text* progress = childComponent<Text>(*line, "progress");
    if (Text* take = wall->takeText.get()) {
        // The gain text is emptied and moved onto the tapped button, so that its later flight in
        // UpdateWithdrawText starts there.
        take->setText("");
        if (btn) take->transform().setPosition(btn->transform().position());
    }
    // These values are copied before an ad can run, because a reload may replace integralItem in
    // the meantime.
    const std::string prdId = integralItem->prdId;
    const int count = static_cast<int>(integralItem->tasks.size());
    engine::Ref<QZIntegralWallItem> self(this);
    engine::Ref<Button> btnRef(btn);
    engine::Ref<Text> progressRef(progress);
    // Only a video value of exactly 1 asks for an ad; other tasks send their claim directly.
    if (task->video != 1) {
        OnClaim(prdId, taskId, btn, progress, count);
        return;
    }
    // Set before the ad starts: the ad can take the focus, and OnApplicationFocus would reload the
    // rows under the pending claim when it returns.
    wall->watchAd = true;
    // The flag is shared because the ad callbacks run after this method has returned and must see
    // the same value.
    auto watched = std::make_shared<bool>(false);
    engine::Ref<QZIntegralWallView> wallRef(wall);
    auto unwatched = [wallRef] {
        if (auto* w = wallRef.get()) w->watchAd = false;
    };
    auto callbacks = std::make_shared<AdCallbacks>();
    (*callbacks)[adCallbackType::loadFail] = unwatched;
    (*callbacks)[adCallbackType::willShowFail] = unwatched;
    (*callbacks)[adCallbackType::playFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::rewardFinish] = [watched] { *watched = true; };
    (*callbacks)[adCallbackType::close] = [watched, unwatched, self, prdId, taskId, btnRef, progressRef, count] {
        if (!*watched) {
            // Closed before the end: no claim, and the next return reloads.
            unwatched();
            return;
        }
        // The claim is sent when the ad closes, not when it finishes playing. watchAd stays set
        // until the claim is answered.
        if (auto* row = self.get()) row->OnClaim(prdId, taskId, btnRef.get(), progressRef.get(), count);
    };
    AdModel::Play(kAdPlacement, AdType::reward, BannerType::size_smart, callbacks, true);
}

void QZIntegralWallItem::OnClaim(const std::string& prdid, int taskId, Button* btn, Text* /*progress*/, int taskCount) {
    ZOZIVExtends::ShowLoading();
    engine::Ref<QZIntegralWallItem> self(this);
    engine::Ref<Button> btnRef(btn);
    auto accepted = [self, btnRef, prdid, taskId, taskCount] {
        QZIntegralWallItem* row = self.get();
        if (!row) return;
        // The claim is settled, so the next return to the app may reload the wall again.
        if (auto* wall = row->_wallView.get()) wall->watchAd = false;
        ZOZIVExtends::HideLoading();
        // The line is looked up again by its id, since a reload may have rebuilt the lines while
        // the request ran.
        if (engine::GameObject* line = row->LineOf(taskId)) {
            // Drops the claim listener, so a received task cannot be claimed by a second tap.
            if (Button* b = btnRef.get()) b->onClick.RemoveAllListeners();
            if (auto* p = childComponent<Text>(*line, "progress")) p->setColor(row->receivedColor);
            if (engine::Transform* b = line->transform().find("btn")) {
                if (auto* image = b->gameObject().GetComponent<Image>()) image->setSprite(row->receivedBg);
                if (engine::Transform* label = b->find("Text")) {
                    setOutlineColor(label->gameObject(), row->receivedColor);
                    if (auto* t = label->gameObject().GetComponent<Text>()) t->setText(text("Received"));
                }
            }
        }
        ++row->takedNumber;
        // taskCount is the number taken when the claim began. With three tasks of which two were
        // taken, this claim makes it 3 >= 3 and the row disappears.
        if (row->takedNumber >= taskCount) row->gameObject().SetActive(false);
        SDKExtendsReport::Report(E::Integral_Wall_item_claim,
                                 TrackValues{{"gamePrdId", prdid}, {"taskId", std::to_string(taskId)}});
    };
    auto failed = [self] {
        QZIntegralWallItem* row = self.get();
        if (!row) return;
        ZOZIVExtends::HideLoading();
        if (auto* wall = row->_wallView.get()) {
            wall->watchAd = false;
            // After a refusal the reload brings the lines back to what the server holds.
            wall->Reload();
        }
    };
    if (isWithdraw)
        OnCoinTake(prdid, taskId, accepted, failed);
    else
        OnPointTake(prdid, taskId, accepted, failed);
}

namespace {

// A claim request: the reply's two amounts, read as numbers or numeric texts.
// A reply whose amounts do not parse is a failed claim.
void sendTake(const char* path, const std::string& prdid, int taskId, const char* first, const char* second,
              std::function<void(double, double)> read, std::function<void()> success, std::function<void()> fail) {
    auto failed = [fail](const std::string& message) {
        // Each failure path comes through here, so it is logged once and then passed to the
        // caller.
        logRefusal(kTakeFailLabel, message);
        if (fail) fail();
    };
    SDKGaming* host = SDKGaming::instance;
    if (!host || !host->gameObject().activeInHierarchy()) return failed("no host object for the request");
    Json body = {{"data", {{"prdId", prdid}, {"taskId", taskId}}}};
    auto onReply = [first, second, read = std::move(read), success, failed](const std::string& reply) {
        auto parsed = parseServerReply(reply);
        if (!parsed) return failed(parsed.error());
        // A refusal without a message logs the whole reply instead, so the log line is not empty.
        if (!parsed->ok()) return failed(parsed->msg.empty() ? reply : parsed->msg);
        // Accepts a JSON number or a text that is a finite number to its last character: "12.5"
        // passes, while "12abc" stops after 2 of 5 characters and is refused. Empty texts make
        // stod throw, which also ends as no value.
        auto number = [&](const char* name) -> std::optional<double> {
            if (!parsed->data.is_object()) return std::nullopt;
            auto it = parsed->data.find(name);
            if (it == parsed->data.end()) return std::nullopt;
            if (it->is_number()) return it->get<double>();
            if (!it->is_string()) return std::nullopt;
            const std::string t = it->get<std::string>();
            try {
                std::size_t used = 0;
                double v = std::stod(t, &used);
                if (used == t.size() && std::isfinite(v)) return v;
            } catch (const std::exception&) {}
            return std::nullopt;
        };
        auto a = number(first);
        auto b = number(second);
        // Both amounts are checked before success is called, so a half-readable reply leaves the
        // line unclaimed.
        if (!a || !b) return failed(std::string("the reply's ") + first + " and " + second + " are not numbers");
        // success goes first: it closes the loading cover and marks the line before read shows the
        // reward or starts the flying text.
        if (success) success();
        read(*a, *b);
    };
    host->StartCoroutine(
        SDKTool::SendPostRequest(FrameConst::ServerHost() + path, body.dump(), std::move(onReply), failed));
}

}  // namespace

void QZIntegralWallItem::OnPointTake(const std::string& prdid, int taskId, std::function<void()> success,
                                     std::function<void()> fail) {
    sendTake(
        kTakePath, prdid, taskId, "addCoin", "coin",
        [](double addCoin, double coin) {
            // The score is replaced by the reply's coin, not increased by addCoin, and stays as it
            // is when nothing was added. The reward view opens in both cases.
            if (addCoin > 0) PlayerInfo::UpdateScore(coin);
            QZRewardView::ShowView(addCoin);
        },
        std::move(success), std::move(fail));
}

void QZIntegralWallItem::OnCoinTake(const std::string& prdid, int taskId, std::function<void()> success,
                                    std::function<void()> fail) {
    engine::Ref<QZIntegralWallItem> self(this);
    sendTake(
        kTakeCashPath, prdid, taskId, "takeAmount", "amount",
        [self](double takeAmount, double amount) {
            QZIntegralWallItem* row = self.get();
            // success may already have hidden the row, but a hidden row still exists, so the wall
            // can be reached through it.
            if (auto* wall = row ? row->_wallView.get() : nullptr) wall->UpdateWithdrawText(takeAmount, amount);
        },
        std::move(success), std::move(fail));
}

// ---- the wall ----

QZIntegralWallView* QZIntegralWallView::Instance() {
    engine::GameObject* page = SDKUIManager::Instance().GetExtendsView(ExtendsSceneType::IntegralWall);
    // Gives null while the UI manager has no wall page.
    return page ? page->GetComponent<QZIntegralWallView>() : nullptr;
}

void QZIntegralWallView::Awake() {
    color1 = hexColor(kColor1);
    color2 = hexColor(kColor2);
    // UpdateGames invokes the refresh by this text, so the two spellings must stay equal.
    exposeMethod("RefreshTaskItemContent", [this] { RefreshTaskItemContent(); });
}

void QZIntegralWallView::Start() {
    if (auto* b = closeBtn.get()) b->onClick.AddListener([this] { CloseView(); });
    if (auto* b = helpBtn.get()) b->onClick.AddListener([this] { OnHelpClick(); });
    if (auto* b = withdrawBtn.get()) b->onClick.AddListener([this] { OnWithdraw(); });
    // The model shows the page after its request succeeded, so the list can be built here without
    // asking again.
    UpdateGames(false);
}

// A null aId leaves "a_id" out of the report, while a pointer to an empty text sends it empty.
void QZIntegralWallView::reportTile(const char* event, const QZOtherItem& tile, const std::string* aId) {
    TrackValues values{{"bannerType", tile.type}, {"showPos", "offerwall"}};
    if (aId) values["a_id"] = *aId;
    SDKExtendsReport::Report(event, values);
}

void QZIntegralWallView::showTile(engine::GameObject& row, const std::shared_ptr<QZOtherItem>& tile) {
    std::string picture = tile->image;
    const bool okSpin = tile->type == toString(QZOtherItemType::OkSpin);
    if (okSpin) {
        // For OkSpin tiles the configured picture takes precedence over the tile's own, which
        // stays in use when no address is configured.
        if (std::string url = ConfigManager::Instance().GetOkSpinOfferWallUrl(); !url.empty()) picture = url;
    }
    showPicture(row, picture);
    Button* button = row.GetComponent<Button>();
    if (!button) return;
    // Reused rows pass through here at each reload; without this, one tap would open the tile once
    // per reload.
    button->onClick.RemoveAllListeners();
    // The closure shares ownership of the tile, so the tap still has its link and type after the
    // model has replaced the list.
    button->onClick.AddListener([tile, okSpin] {
        std::optional<std::string> aId;
        if (okSpin) {
            // The placement is read at the tap, not when the row is built, so a changed
            // configuration takes effect.
            const auto& placement = ConfigManager::Instance().offerWallItem;
            if (placement) PlatformUtil::GetInstance().OpenOKSpin(placement->Placement);
        } else {
            aId = linkAId(tile->url);
            if (isWebLink(tile->url))
                engine::Browser::open(tile->url);
            else
                engine::Log::warning("a partner tile's link is not a web address; not opened");
        }
        // The click is reported even when the link was not opened.
        reportTile(E::Integral_Wall_Other_click, *tile, aId ? &*aId : nullptr);
    });
}

// Brings the children of the content in line with the merged list. With isUpdate, rows of the
// right kind are refilled in place; without it, all rows are made new. The end of the method
// starts the delayed scroll step and redraws the cash box.
void QZIntegralWallView::UpdateGames(bool isUpdate) {
    engine::ugui::RectTransform* content = GameItemContent.get();
    if (!content) return;
    engine::Transform& parent = content->transform();
    const IntegralWallList& list = QZIntegralWallModel::Instance().List();
    const std::string& target = QZIntegralWallModel::Instance().targetPrdid;
    // Turns true at the first row of the wrong kind, and from then on childAt finds nothing to
    // reuse. If offer, tile, offer becomes offer, offer, row 1 is refilled, rows 2 and 3 are
    // dropped and a new row 2 is made.
    bool rebuild = !isUpdate;
    auto childAt = [&](int position) -> engine::GameObject* {
        if (rebuild || position >= parent.childCount()) return nullptr;
        engine::GameObject& child = parent.getChild(position)->gameObject();
        return child.isDestroying() ? nullptr : &child;
    };
    auto dropFrom = [&](int position) {
        // Destroyed rows remain children until the end of the frame. New rows are therefore given
        // an explicit sibling index, which puts them in front of those leaving.
        for (int i = parent.childCount() - 1; i >= position; --i) engine::Destroy(&parent.getChild(i)->gameObject());
        rebuild = true;
    };
    // Child 0 is not a list row; counting starts behind it here, in RefreshTaskItemContent and in
    // RowOf.
    int position = 1;
    for (const auto& entry : list) {
        if (entry->kind() == QZIntegralItemInt::Kind::Tile) {
            auto tile = std::static_pointer_cast<QZOtherItem>(entry);
            // The show event goes out for each tile at each update, including reloads that reuse
            // the row.
            reportTile(E::Integral_Wall_Other_show, *tile, nullptr);
            engine::GameObject* row = childAt(position);
            if (row && row->name().find(kTileRowName) != std::string::npos) {
                showTile(*row, tile);
                ++position;
                continue;
            }
            if (row) dropFrom(position);
            if (engine::GameObject* templ = OKSpinItem.get()) {
                engine::GameObject* made = engine::Instantiate(*templ, &parent, false);
                // All partner tiles get this name, whatever their type, because the reuse test
                // above distinguishes just tiles from offers.
                made->setName(std::string(kTileRowName) + "Item");
                made->transform().setSiblingIndex(position);
                made->SetActive(true);
                showTile(*made, tile);
            }
        } else {
            auto offer = std::static_pointer_cast<QZIntegralItem>(entry);
            engine::GameObject* row = childAt(position);
            if (row && row->name().find(kOfferRowName) == std::string::npos) {
                dropFrom(position);
                row = nullptr;
            }
            if (!row) {
                engine::GameObject* templ = GameItem.get();
                if (!templ) {
                    ++position;
                    continue;
                }
                row = engine::Instantiate(*templ, &parent, false);
                row->setName(std::string(kOfferRowName) + "_" + offer->prdId);
                row->transform().setSiblingIndex(position);
            }
            // Has to come before ShowContent, which may hide the row again when all its tasks are
            // taken.
            row->SetActive(true);
            if (auto* item = row->GetComponent<QZIntegralWallItem>()) item->ShowContent(this, offer);
            if (!target.empty() && offer->prdId == target)
                targetItem = engine::Ref<engine::ugui::RectTransform>(row->GetComponent<engine::ugui::RectTransform>());
        }
        ++position;
    }
    // A shorter list leaves no stale rows behind.
    if (!rebuild && position < parent.childCount()) dropFrom(position);
    // The delay lets dropped rows leave and new ones settle before heights are measured.
    Invoke("RefreshTaskItemContent", kRefreshDelay);
    UpdateWithdrawInfo();
}

void QZIntegralWallView::RefreshTaskItemContent() {
    engine::ugui::RectTransform* content = GameItemContent.get();
    if (!content) return;
    // The saved position is a share of the rebuilt list's height.
    engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    if (auto* scroll = ScrollRect.get()) scroll->setNormalizedPosition(normalizedPosition);
    engine::Transform& parent = content->transform();
    // Looks for a visible row, so the guide does not open on a wall whose offers are all taken and
    // hidden.
    bool anyShown = false;
    for (int i = 1; i < parent.childCount(); ++i) {
        engine::GameObject& child = parent.getChild(i)->gameObject();
        anyShown = anyShown || (!child.isDestroying() && child.activeSelf());
    }
    if (anyShown) QZGuideView_IntegralWall::ShowView(this);
    if (engine::ugui::RectTransform* target = targetItem.get()) {
        SnapTo(*target);
        // Clearing both the row and the model's target makes the jump happen once; otherwise each
        // later reload would scroll back to it.
        targetItem.reset();
        QZIntegralWallModel::Instance().targetPrdid.clear();
    }
}

void QZIntegralWallView::SnapTo(engine::ugui::RectTransform& target) {
    engine::ugui::RectTransform* content = GameItemContent.get();
    if (!content) return;
    // A row at y -600 with height 200 gives 600 - 100 = 500, which brings the row's top edge to
    // the content's origin if its pivot is in the middle. The value is not limited to the end of
    // the list.
    const float y = -target.anchoredPosition().y - target.rect().height * 0.5f;
    engine::Ref<engine::ugui::RectTransform> ref(content);
    // The tween reads and writes through a Ref, so a page closed during the scroll is left alone.
    engine::tween::to([ref] { return ref ? ref->anchoredPosition() : engine::Vec2{}; },
                      [ref](engine::Vec2 v) {
                          if (auto* c = ref.get()) c->setAnchoredPosition(v);
                      },
                      engine::Vec2{content->anchoredPosition().x, y}, kSnapSeconds)
        .setTarget(*content);
}

void QZIntegralWallView::UpdateWithdrawInfo() {
    const auto& config = QZIntegralWallModel::Instance().integralWallConfig;
    const bool cash = config && config->cashMode();
    // Runs before the null test, so the cash box is also hidden while there is no configuration.
    if (auto* box = WithdrawObj.get()) box->SetActive(cash);
    if (!config) return;
    if (auto* t = CanWithdrawTxt.get())
        t->setText(text("GET") + ":<color=#069A17>" + symbol() + money(config->amount) + "</color>");
    if (auto* t = TotalWithdrawTxt.get())
        t->setText(text("Total revenue") + "<color=#069A17>" + symbol() + money(config->totalAmount) + "</color>");
    CheckWithdrawBtn();
}

void QZIntegralWallView::CheckWithdrawBtn() {
    const auto& config = QZIntegralWallModel::Instance().integralWallConfig;
    Button* btn = withdrawBtn.get();
    if (!config || !btn) return;
    // Reaching the minimum is enough: 5 of 5 enables the button, 3 of 5 does not. The outline
    // colour follows the same test.
    const bool enabled = config->amount >= config->minAmount;
    btn->setInteractable(enabled);
    if (engine::Transform* label = btn->transform().find("Text"))
        setOutlineColor(label->gameObject(), enabled ? color1 : color2);
    // Sent at each check that finds the button enabled, so reloads and arriving claims repeat it.
    if (enabled) SDKExtendsReport::Report(E::Integral_Wall_withdraw_show);
}

// addCoin is the amount written on the flying text, and allCoin is the new balance that replaces
// the old one when it lands.
void QZIntegralWallView::UpdateWithdrawText(double addCoin, double allCoin) {
    Text* take = takeText.get();
    Text* can = CanWithdrawTxt.get();
    auto arrive = [self = engine::Ref<QZIntegralWallView>(this), allCoin] {
        QZIntegralWallView* view = self.get();
        if (!view) return;
        auto& config = QZIntegralWallModel::Instance().integralWallConfig;
        // The held balance changes on arrival along with the text, so the number on the page and
        // the one OnWithdraw uses stay equal.
        if (config) config->amount = allCoin;
        if (Text* t = view->takeText.get()) t->setText("");
        if (Text* t = view->CanWithdrawTxt.get())
            t->setText(text("GET") + ":<color=#069A17>" + symbol() + money(allCoin) + "</color>");
        view->CheckWithdrawBtn();
    };
    // Without one of the two texts there is nothing to fly, and the new balance is applied at
    // once.
    if (!take || !can) return arrive();
    take->setText("+" + symbol() + money(addCoin));
    engine::tween::move(take->transform(), can->transform().position(), kFlySeconds).onComplete(arrive);
}

void QZIntegralWallView::OnWithdraw() {
    auto& config = QZIntegralWallModel::Instance().integralWallConfig;
    // Button state alone is not relied on: a zero or negative balance sends no request.
    if (!config || config->amount <= 0) return;
    SDKExtendsReport::Report(E::Integral_Wall_withdraw_click);
    auto request = std::make_shared<QZWithdrawInfo>();
    request->amount = config->amount;
    request->type = QZWithdrawType::coin_wall;
    request->id = 1;
    QZWithdrawView::ShowView(request, [self = engine::Ref<QZIntegralWallView>(this)] {
        auto& c = QZIntegralWallModel::Instance().integralWallConfig;
        if (c) {
            // The balance is added to the total before it is cleared: 3 with a total of 10 becomes
            // 0 and 13. The model is updated even when the page has been closed meanwhile; just
            // the texts need the view.
            c->totalAmount += c->amount;
            c->amount = 0;
        }
        if (auto* view = self.get()) view->UpdateWithdrawInfo();
    });
}

void QZIntegralWallView::OnHelpClick() { QZIntegralWallRuleModel::Instance().Show(ViewListener{}); }

void QZIntegralWallView::CloseView() {
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

void QZIntegralWallView::Reload() {
    engine::Ref<QZIntegralWallView> self(this);
    // Without a fail callback the present rows simply stay when the request fails.
    // UpdateGames(true) keeps matching rows, so a successful reload does not rebuild the entire
    // list.
    QZIntegralWallModel::Instance().ReqStar(
        [self] {
            if (auto* view = self.get()) view->UpdateGames(true);
        },
        {});
}

void QZIntegralWallView::OnApplicationFocus(bool focus) {
    if (!focus) {
        // The scroll position is saved when leaving, because the reload on return changes the
        // rows; RefreshTaskItemContent puts it back.
        if (auto* scroll = ScrollRect.get()) normalizedPosition = scroll->normalizedPosition();
        isLeave = true;
        return;
    }
    // isLeave limits the reload to a real return, not a first focus event, and watchAd blocks it
    // while an ad or its claim is pending.
    if (isLeave && !watchAd) Reload();
    isLeave = false;
}

QZIntegralWallItem* QZIntegralWallView::RowOf(const std::string& prdId) const {
    engine::ugui::RectTransform* content = GameItemContent.get();
    if (!content) return nullptr;
    for (int i = 1; i < content->transform().childCount(); ++i) {
        engine::GameObject& child = content->transform().getChild(i)->gameObject();
        // Rows dropped in this frame are skipped, or the search could return an old row for the
        // same offer.
        if (child.isDestroying()) continue;
        auto* item = child.GetComponent<QZIntegralWallItem>();
        // Rows without the offer component or without an offer yet are passed over.
        if (item && item->integralItem && item->integralItem->prdId == prdId) return item;
    }
    return nullptr;
}

// ---- the home popup ----

void QZIntegralWallHomeView::Start() {
    if (auto* b = close.get()) b->onClick.AddListener([this] { OnClose(); });
    if (auto* b = open.get()) b->onClick.AddListener([this] { OnOpen(); });
    const auto& item = QZIntegralWallHomeModel::Instance().integralItem;
    // Without an offer the popup still starts, but loads no picture and sends no show event.
    if (item) {
        if (auto* i = img.get()) LoadUtils::SetImage(item->homeImage, i, "", nullptr);
        SDKExtendsReport::Report(E::Integral_Wall_home_show, TrackValues{{"prdId", item->prdId}});
    }
    if (auto* title = title_text.get()) {
        switch (LanguagesTool::Ins().GetCountryCode()) {
        case ECountryCode::RU: title->setSprite(title_ru); break;
        case ECountryCode::BR: title->setSprite(title_br); break;
        case ECountryCode::ID: title->setSprite(title_id); break;
        // Countries without their own title picture use the English one.
        default: title->setSprite(title_en); break;
        }
        // Has to follow the sprite change, since the size is taken from the current sprite.
        title->SetNativeSize();
    }
}

void QZIntegralWallHomeView::OnClose() {
    if (isLockView) return;
    Destroy();
}

void QZIntegralWallHomeView::OnOpen() {
    if (isLockView) return;
    Destroy();
    // The shared_ptr is copied, so the offer stays valid for the rest of the method even if the
    // model's item is replaced.
    const auto item = QZIntegralWallHomeModel::Instance().integralItem;
    const std::string prdId = item ? item->prdId : std::string();
    SDKExtendsReport::Report(E::Integral_Wall_home_click, TrackValues{{"prdId", prdId}});
    // The offer's prdId becomes the wall's scroll target. Without an offer it is empty, and the
    // wall opens at its normal position.
    QZIntegralWallModel::Instance().Show(prdId);
}

// ---- the rule page ----

void QZIntegralWallRuleView::Start() {
    if (auto* t = des0.get()) t->setText("1." + text("IntegralWallRule0"));
    if (auto* t = des1.get()) t->setText("2." + text("IntegralWallRule1"));
    if (auto* b = close.get())
        b->onClick.AddListener([this] {
            // The lock is tested at the tap, so a page that is locked ignores the close button but
            // can be closed later.
            if (!isLockView) Destroy();
        });
}

}  // namespace catmerge
