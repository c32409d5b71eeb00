// SPDX-License-Identifier: MIT
#include "engine/ugui/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace engine::ugui {

namespace {
// Simulates particles on the CPU: Update passes the frame time to Simulate, which ages, moves and
// removes what is alive and then, while playing, advances the clock and emits new particles.
// Bursts and the steady rate both go through Emit and emitOne, which take their random values from
// the one seeded generator in draw. Play, Stop and Pause only set the state that Simulate reads.
// Bursts must be in order of time, since m_nextBurst walks through them once per cycle; Awake
// sorts them.
constexpr float kPi = 3.14159265358979f;
// A cap on what one frame may emit, so a huge rate or a long frame cannot stall it.
constexpr int kMaxEmitPerStep = 100000;
// No system holds more than this many particles, whatever its data asks.
constexpr int kParticleCapLimit = 1000000;
}  // namespace

void ParticleSystem::setMaxParticles(int cap) {
    // Lowering the cap below the current count drops particles from the end of the list at once,
    // where emitOne appends the newest.
    m_maxParticles = std::clamp(cap, 0, kParticleCapLimit);
    if (static_cast<int>(m_particles.size()) > m_maxParticles)
        m_particles.resize(static_cast<std::size_t>(m_maxParticles));
}

float ParticleSystem::draw(MinMax range) {
    // Seeding waits for the first draw, so a randomSeed set before then takes effect and a later
    // change does not. The same seed and the same calls give the same values.
    if (!m_seeded) {
        m_rng.seed(randomSeed);
        m_seeded = true;
    }
    // A fixed value uses up no random number. Otherwise the bounds are put in order, as the
    // distribution requires the lower one first.
    if (range.min == range.max) return range.min;
    std::uniform_real_distribution<float> d(std::min(range.min, range.max), std::max(range.min, range.max));
    return d(m_rng);
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(m_particles.size()) >= m_maxParticles) return;
    Particle p;
    // The order of the draws here and below is part of the result: swapping two of them changes
    // what a given seed produces.
    float speed = draw(startSpeed);
    Vec2 dir{0, 1};
    Vec2 start{};
    switch (shape) {
    case ParticleShape::Point: {
        float a = draw({0, 2 * kPi});
        dir = {std::cos(a), std::sin(a)};
        break;
    }
    case ParticleShape::Circle: {
        float a = draw({0, 2 * kPi});
        // The square root spreads the points evenly over the area. A draw of 0.25 gives half the
        // radius, so a quarter of the particles land in the inner half, which has a quarter of the
        // area.
        float r = radius * std::sqrt(draw({0, 1}));
        dir = {std::cos(a), std::sin(a)};
        start = dir * r;
        break;
    }
    case ParticleShape::Cone: {
        // The angle is measured to either side of straight up: 30 degrees gives directions between
        // 60 and 120 degrees.
        float half = std::clamp(angle, 0.0f, 90.0f) * kPi / 180;
        float a = kPi / 2 + draw({-half, half});
        dir = {std::cos(a), std::sin(a)};
        start = {draw({-radius, radius}), 0};
        break;
    }
    case ParticleShape::Box:
        start = {draw({-boxSize.x / 2, boxSize.x / 2}), draw({-boxSize.y / 2, boxSize.y / 2})};
        break;
    }
    p.position = {start.x, start.y, 0};
    if (simulationSpace == SimulationSpace::World && hasGameObject())
        p.position = transform().transformPoint(p.position);
    p.velocity = {dir.x * speed, dir.y * speed, 0};
    // A negative lifetime becomes 0, and such a particle disappears in the next step.
    p.startLifetime = std::max(0.0f, draw(startLifetime));
    p.remainingLifetime = p.startLifetime;
    p.startSize = draw(startSize);
    p.startColor = startColor;
    p.randomSeed = static_cast<std::uint32_t>(m_rng());
    m_particles.push_back(p);
}

void ParticleSystem::Play() {
    // Resuming from a pause keeps the clock, the remaining delay and the next burst. A fresh start
    // below resets them but leaves particles that are still alive.
    if (m_paused) {
        m_paused = false;
        m_playing = true;
        return;
    }
    if (m_playing) return;
    m_playing = true;
    m_emitting = true;
    m_time = 0;
    m_delayLeft = std::max(0.0f, startDelay);
    m_emitCarry = 0;
    m_nextBurst = 0;
}

void ParticleSystem::Stop(StopBehavior behavior) {
    m_playing = false;
    // Clearing the pause lets the remaining particles live out their time, as Simulate does
    // nothing while paused.
    m_paused = false;
    m_emitting = false;
    if (behavior == StopBehavior::StopEmittingAndClear) m_particles.clear();
}

void ParticleSystem::Pause() {
    // A stopped system can still be paused while it has particles, which freezes them.
    if (!m_playing && m_particles.empty()) return;
    m_paused = true;
    m_playing = false;
}

void ParticleSystem::Clear() { m_particles.clear(); }

void ParticleSystem::Emit(int count) {
    // Works whether or not the system is playing; the particle cap ends the loop early.
    count = std::clamp(count, 0, kMaxEmitPerStep);
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < m_maxParticles; ++i) emitOne();
}

// Reads the state only, so it is also true during the start delay.
bool ParticleSystem::isEmitting() const { return m_playing && m_emitting && emissionEnabled; }

int ParticleSystem::GetParticles(Particle* out, int size) const {
    if (!out || size <= 0) return 0;
    int n = std::min(size, static_cast<int>(m_particles.size()));
    std::copy_n(m_particles.begin(), n, out);
    return n;
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = m_particles;
    return static_cast<int>(out.size());
}

void ParticleSystem::SetParticles(const Particle* in, int count) {
    count = std::clamp(count, 0, m_maxParticles);
    // A null array counts as empty, so the call removes all particles.
    if (!in) count = 0;
    m_particles.assign(in, in + count);
    // A particle whose remaining lifetime was set to zero or less is gone.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return !(p.remainingLifetime > 0); }),
                      m_particles.end());
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (m_paused || !(dt > 0) || !std::isfinite(dt)) return;
    // Age and move what is alive.
    Vec3 gravity{0, -9.81f * gravityModifier * dt, 0};
    for (auto& p : m_particles) {
        p.remainingLifetime -= dt;
        // Velocity changes before position, so gravity already acts on this step's movement: with
        // dt 0.1 and modifier 1, a resting particle gains -0.981 and moves by -0.0981.
        p.velocity = p.velocity + gravity;
        p.position = p.position + p.velocity * dt;
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.remainingLifetime <= 0; }),
                      m_particles.end());
    if (!m_playing) return;

    float step = dt;
    if (m_delayLeft > 0) {
        // Only what is left after the delay reaches the clock: 0.05 of delay in a step of 0.08
        // leaves 0.03.
        float used = std::min(m_delayLeft, step);
        m_delayLeft -= used;
        step -= used;
        if (step <= 0) return;
    }
    float before = m_time;
    m_time += step;
    if (m_emitting && emissionEnabled) {
        int budget = kMaxEmitPerStep;
        // Bursts due within this step (of this loop cycle).
        while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= m_time && budget > 0) {
            int n = std::clamp(bursts[m_nextBurst].count, 0, budget);
            Emit(n);
            budget -= n;
            ++m_nextBurst;
        }
        float emitEnd = std::min(m_time, duration);
        // Counts only the time before the end of the cycle. With duration 5, a step from 4.9 to
        // 5.1 emits for 0.1.
        float span = std::max(0.0f, emitEnd - std::min(before, duration));
        if (rateOverTime > 0 && std::isfinite(rateOverTime)) {
            // Fractions are carried over, or low rates would never emit. At rate 10 and steps of
            // 0.016 each step adds 0.16; the seventh reaches 1.12, emits one and keeps 0.12. What
            // the budget holds back also stays in the carry.
            m_emitCarry += span * rateOverTime;
            int n = static_cast<int>(std::min<float>(std::floor(m_emitCarry), static_cast<float>(budget)));
            m_emitCarry -= static_cast<float>(n);
            Emit(n);
        }
    }
    if (m_time >= duration) {
        // A duration of 0 cannot loop, since fmod by zero gives NaN. Otherwise the excess moves
        // into the new cycle: 5.1 of 5 becomes 0.1.
        if (loop && duration > 0) {
            m_time = std::fmod(m_time, duration);
            m_nextBurst = 0;
            // Bursts early in the new cycle come now.
            while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= m_time) {
                Emit(bursts[m_nextBurst].count);
                ++m_nextBurst;
            }
        } else {
            // Without a loop, emission ends here, but the system keeps playing until its last
            // particle is gone.
            m_emitting = false;
            if (m_particles.empty()) m_playing = false;
        }
    }
    // Also ends a system that was stopped, paused and resumed: it plays without emitting, whatever
    // its clock says.
    if (!m_emitting && m_particles.empty()) m_playing = false;
}

void ParticleSystem::Awake() {
    std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
}

void ParticleSystem::OnEnable() {
    // Starts by itself once only, so disabling and enabling the component again does not restart
    // it.
    if (playOnAwake && !m_playedOnAwake) {
        m_playedOnAwake = true;
        Play();
    }
}

void ParticleSystem::Update() {
    const Time& t = engine().time();
    Simulate(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace engine::ugui
