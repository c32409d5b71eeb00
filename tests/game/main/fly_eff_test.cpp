// SPDX-License-Identifier: MIT
#include "game/main/fly_eff.h"

#include "engine/ugui/particles.h"
#include "main_fixture.h"

namespace maintest {
namespace {

namespace gui = engine::gui;
using catmerge::ItemFlyEffLayer;
using catmerge::ItemFlyEffLayerParam;
using catmerge::ItemType;

// Opens reward flights and checks that the reward reaches the store once, then tests the particle
// attractor and the icon flight on their own. For a direct flight, gold builds a parameter aimed
// at a mark on the UI root, openFlight shows the layer as a dialog and finds it again among the
// open dialogs, and stepping the engine plays it to the end. Other tests push an event instead and
// call startMain first, because the main screen is what turns the event into a flight. Results are
// mostly read as balances in the store, so a missing or a doubled credit shows in the amount.
class FlyTest : public MainTest {
protected:
    // A target on the UI root, far from the layer's centre.
    engine::GameObject* target() {
        auto* mark = gui::make<gui::GGraph>();
        gui::GRoot::inst()->addChild(mark);
        mark->setPosition(900, 100);
        // The flight parameter takes an engine object, so the mark's display object is handed out
        // rather than the mark. Every call adds another mark to the root.
        return mark->displayObject();
    }

    ItemFlyEffLayer* openFlight(const ItemFlyEffLayerParam& p) {
        catmerge::GNode::openDialog<ItemFlyEffLayer>(p, false, true, "default");
        ItemFlyEffLayer* layer = nullptr;
        // The loop does not stop at the first match: if an earlier flight is still open, the last
        // one in the list is returned. The result is null when no flight is open.
        for (catmerge::GDialog* d : catmerge::UILayer::instance()->openDialogs())
            if (auto* f = dynamic_cast<ItemFlyEffLayer*>(d)) layer = f;
        return layer;
    }

    // Leaves flyEndEv unset, so landing credits the amount to the store. Tests that want another
    // outcome change the returned copy.
    ItemFlyEffLayerParam gold(float amount) {
        ItemFlyEffLayerParam p;
        p.amount = amount;
        p.type = ItemType::GOLD;
        p.tranform = engine::Ref<engine::GameObject>(target());
        return p;
    }
};

// However the frames fall, the flight lands and credits once.
struct StepCase {
    // Becomes part of the generated test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    // Frame lengths in seconds, played before the ordinary stepping that every case shares.
    std::vector<float> ticks;
};

class FlightStepTest : public FlyTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FlightStepTest, CreditsTheRewardOnceWhateverTheFrameSteps) {
    ItemFlyEffLayer* layer = openFlight(gold(50));
    ASSERT_NE(layer, nullptr);
    // Turns false once the layer is destroyed, which the test checks after the flight. The raw
    // pointer must not be used after that point.
    const engine::Ref<ItemFlyEffLayer> ref(layer);
    for (float dt : GetParam().ticks) eng->tick(dt);
    // Gives cases with only one or two long ticks some ordinary frames in which to finish.
    step(3.0);
    EXPECT_FLOAT_EQ(store().GetGold(), 50);
    EXPECT_FALSE(ref);
    // A second credit during this extra time would raise the balance to 100.
    step(5.0);
    EXPECT_FLOAT_EQ(store().GetGold(), 50);
}

// The smooth case covers 300 / 60 = 5 s and the half-second case 12 * 0.5 = 6 s. The others jump
// 1000 s in one tick: after a short frame, at the very start, or part way through.
INSTANTIATE_TEST_SUITE_P(Cases, FlightStepTest,
                         ::testing::Values(StepCase{"SmoothFrames", std::vector<float>(300, 1.0f / 60)},
                                           StepCase{"OneHugeStep", {0.2f, 1000.0f}},
                                           StepCase{"HalfSecondSteps", std::vector<float>(12, 0.5f)},
                                           StepCase{"HugeStepAtOnce", {1000.0f, 1000.0f}},
                                           StepCase{"HugeStepMidFlight",
                                                    [] {
                                                        // 72 frames make 1.2 s of normal play, so the huge
                                                        // tick that follows arrives while the flight is
                                                        // under way.
                                                        std::vector<float> t(72, 1.0f / 60);
                                                        t.push_back(1000.0f);
                                                        return t;
                                                    }()}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(FlyTest, EndActionReplacesTheCredit) {
    int calls = 0;
    ItemFlyEffLayerParam p = gold(50);
    p.flyEndEv = [&calls](const std::any&) { ++calls; };
    openFlight(p);
    step(5.0);
    EXPECT_EQ(calls, 1);
    // With an end action set, the layer leaves the store alone and the caller has to do the
    // crediting.
    EXPECT_FLOAT_EQ(store().GetGold(), 0);
}

TEST_F(FlyTest, ParticleCapAndStartPoint) {
    ItemFlyEffLayerParam capped = gold(1);
    capped.number = 5;
    // One non-zero coordinate is enough for the point to count as given. The second flight keeps
    // the default and starts at the centre of the layer.
    capped.startPosition = {0.5f, 0, 0};
    ItemFlyEffLayer* a = openFlight(capped);
    ASSERT_TRUE(a->m_effect);
    EXPECT_EQ(a->m_effect->GetComponent<engine::ugui::ParticleSystem>()->maxParticles(), 5);
    EXPECT_FLOAT_EQ(a->m_holder->x(), 0.5f);
    EXPECT_FLOAT_EQ(a->m_holder->y(), 0);

    ItemFlyEffLayer* b = openFlight(gold(1));
    ASSERT_TRUE(b->m_effect);
    // Without a number in the parameter the cap is 15.
    EXPECT_EQ(b->m_effect->GetComponent<engine::ugui::ParticleSystem>()->maxParticles(), 15);
    EXPECT_FLOAT_EQ(b->m_holder->x(), b->m_dialogUI->width() / 2);
    EXPECT_FLOAT_EQ(b->m_holder->y(), b->m_dialogUI->height() / 2);
}

TEST_F(FlyTest, LayerLetsTouchesThrough) {
    ItemFlyEffLayer* layer = openFlight(gold(1));
    ASSERT_TRUE(layer->m_dialogUI);
    EXPECT_FALSE(layer->m_dialogUI->touchable());
    // Both the content and its window have to let touches pass, as either one could catch them.
    EXPECT_FALSE(layer->m_window->touchable());
}

TEST_F(FlyTest, TemplateWithoutAttractorStillCredits) {
    // Replaces the money effect with one that has a particle system but no attractor. It has to be
    // written before the flight opens and loads it.
    writeResource("main/effect/MoneyFlyEff_3.json",
                  R"({"name": "x", "components": [{"type": "ParticleSystem", "playOnAwake": false}]})");
    ItemFlyEffLayerParam p = gold(3);
    p.type = ItemType::MONEY;
    openFlight(p);
    step(1.0);
    EXPECT_FLOAT_EQ(store().GetMoney(), 3);
}

TEST_F(FlyTest, BadParameterIsRefused) {
    EXPECT_THROW(catmerge::GNode::openDialog<ItemFlyEffLayer>(std::string("x"), false, true, "default"),
                 std::exception);
    step(0.5);
    // The refused dialog must not stay behind in the open list after the exception.
    EXPECT_TRUE(catmerge::UILayer::instance()->openDialogs().empty());
}

// The main screen's flight handler credits cat coins; other payloads do nothing.
TEST_F(FlyTest, RewardFlightEventCreditsCatCoins) {
    startMain();
    // The wrong payload goes first, so the total of 120 below also shows that it added nothing and
    // did not stop the handler from working.
    catmerge::GNode::pushEv(catmerge::EventType::EV_BATTLE_DO_REWARD_FLYEFF, std::string("not a flight"));
    catmerge::GNode::pushEv(catmerge::EventType::EV_BATTLE_DO_REWARD_FLYEFF, std::any(gold(120)));
    step(5.0);
    EXPECT_EQ(catmerge::DataPresenter_ConbineCat::GetCatCoin(store()), 120);
    // The parameter says GOLD, yet this event pays in cat coins and leaves the gold balance
    // untouched.
    EXPECT_FLOAT_EQ(store().GetGold(), 0);
}

TEST_F(FlyTest, GiftEggFliesIconsAndCreditsTheItem) {
    startMain();
    catmerge::GiftData gift;
    gift.item = catmerge::Item{ItemType::GOLD, "", "", 30};
    gift.tag = -1;
    catmerge::GNode::pushEv(catmerge::EventType::EV_REWARD_GIFT_EGG, std::any(gift));
    // The icons are still flying after 1 s, so the credit must not be there yet. By 3 s it must
    // be.
    step(1.0);
    EXPECT_FLOAT_EQ(store().GetGold(), 0);
    step(2.0);
    EXPECT_FLOAT_EQ(store().GetGold(), 30);
}

TEST_F(FlyTest, RewardEventFliesToTheMoneyButtonAndCredits) {
    startMain();
    catmerge::RewardWayData way;
    way.item = catmerge::Item{ItemType::MONEY, "", "", 4};
    catmerge::GNode::pushEv(catmerge::EventType::EV_REWARD, std::any(way));
    // Searched without a step in between, so the handler has to open the layer while the event is
    // being pushed.
    ItemFlyEffLayer* layer = nullptr;
    for (catmerge::GDialog* d : catmerge::UILayer::instance()->openDialogs())
        if (auto* f = dynamic_cast<ItemFlyEffLayer*>(d)) layer = f;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->m_param.number, 5);
    EXPECT_TRUE(layer->m_param.tranform);
    step(4.0);
    EXPECT_FLOAT_EQ(store().GetMoney(), 4);
}

// ---- the attractor alone ----

TEST_F(FlyTest, AttractorLandsAParticleThatWouldOvershoot) {
    auto* go = engine::GameObject::create("fx");
    auto* sys = go->AddComponent<engine::ugui::ParticleSystem>();
    // With automatic play and emission off, the particle set by hand below is the only one in the
    // system.
    sys->playOnAwake = false;
    sys->emissionEnabled = false;
    auto* attractor = go->AddComponent<catmerge::ParticleTarget>();
    attractor->speed = 2;
    auto* mark = engine::GameObject::create("target");
    mark->transform().setPosition({100, 0, 0});
    int landed = 0;
    attractor->play(
        mark, [&landed](const std::any&) { ++landed; }, "");
    engine::ugui::Particle p;
    p.startLifetime = 10;
    p.remainingLifetime = 8;  // 2 s old: steered
    sys->SetParticles(&p, 1);
    attractor->steer(0.1f);  // 200 units/s * 0.1 s = 20: not there yet
    std::vector<engine::ugui::Particle> out;
    sys->GetParticles(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].velocity.x, 200);
    attractor->steer(5.0f);  // this step would carry it 1000 units, far past the target
    // The vector holds copies, so the particles have to be fetched again after each steer. On
    // landing the particle is put exactly on the target and stopped.
    sys->GetParticles(out);
    EXPECT_FLOAT_EQ(out[0].position.x, 100);
    EXPECT_FLOAT_EQ(out[0].velocity.x, 0);
    EXPECT_EQ(attractor->_counter, 1);
    // The end action may come a little after the particle lands, so the test waits before counting
    // it.
    step(0.6);
    EXPECT_EQ(landed, 1);
    // Closing after the landing must not run the end action a second time.
    attractor->CloseEffect();
    EXPECT_EQ(landed, 1);
}

// ---- icon flight ----

TEST_F(FlyTest, IconFlightEndsOnceAfterTheLastIconAndTheTransition) {
    // Common holds the icon named by the URL below and Main holds the node, so both packages are
    // needed before starFly.
    engine::gui::UIPackage::AddPackage("common/img/Common");
    engine::gui::UIPackage::AddPackage("main/img/Main");
    auto* node = engine::gui::UIPackage::CreateObject("Main", "gainEffNode")->as<gui::GComponent>();
    gui::GRoot::inst()->addChild(node);
    node->setPosition(500, 900);
    auto* model = node->displayObject()->AddComponent<catmerge::GainEffModel>();
    ASSERT_EQ(model->m_tagList.size(), 10u);
    int calls = 0;
    const engine::Ref<gui::GComponent> ref(node);
    model->starFly(
        1, 1, {100, 100, 0}, "ui://Common/icon_jinbi", 3, [&calls](const std::any&) { ++calls; }, nullptr);
    // The last icon: created a frame later, waits 0.2 s, spreads 0.6 s, flies 1 s.
    step(1.7);
    EXPECT_EQ(calls, 0);
    step(0.3);
    EXPECT_EQ(calls, 1);
    // The node removes itself when the flight ends, so neither it nor the model on it may be used
    // from here on.
    EXPECT_FALSE(ref);
    step(2.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(FlyTest, IconFlightOfAnExistingObject) {
    engine::gui::UIPackage::AddPackage("main/img/Main");
    auto* node = engine::gui::UIPackage::CreateObject("Main", "gainEffNode")->as<gui::GComponent>();
    gui::GRoot::inst()->addChild(node);
    auto* model = node->displayObject()->AddComponent<catmerge::GainEffModel>();
    auto* icon = gui::make<gui::GGraph>();
    icon->setSize(50, 50);
    int calls = 0;
    model->starFly(
        1, 1, {10, 10, 0}, "", 1, [&calls](const std::any&) { ++calls; }, icon);
    // The given object is moved under the node at once, before any frame runs.
    EXPECT_EQ(icon->parent(), node);
    // The icon is done after 0.3 + 0.3 = 0.6 s, but the transition runs to 1.2 s. Two seconds
    // cover both, and the action must still have run just once.
    step(2.0);  // shrink 0.3 s, fly 0.3 s; the node's transition lasts 1.2 s
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace maintest
