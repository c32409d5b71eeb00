// SPDX-License-Identifier: MIT
// Particle systems: state only, simulated once per frame.
//
// A system emits particles (rate over time and bursts) while it plays, up to
// its particle cap; each frame it ages its particles, moves them by their
// velocity (and gravity) and removes those whose remaining lifetime ran out.
// Callers read and write the live particles through GetParticles/SetParticles,
// as an attractor that steers them does. Nothing is drawn; a renderer reads the
// particles and the sorting layer and order.
//
// Emission is deterministic: each system draws from its own generator seeded
// with randomSeed. Particles live in the system's space (local: relative to the
// object; world: positions stay put when the object moves).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ugui {

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float startLifetime = 0;
    float remainingLifetime = 0;
    float startSize = 1;
    Color startColor{1, 1, 1, 1};
    std::uint32_t randomSeed = 0;

    float age() const { return startLifetime - remainingLifetime; }
};

// A value drawn uniformly between min and max (equal for a constant).
struct MinMax {
    float min = 0;
    float max = 0;
    MinMax() = default;
    MinMax(float constant) : min(constant), max(constant) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct Burst {
    float time = 0;
    int count = 0;
};

enum class ParticleShape { Point, Circle, Cone, Box };
enum class SimulationSpace { Local, World };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Component {
public:
    // ---- main ----
    float duration = 5;
    bool loop = true;
    float startDelay = 0;
    MinMax startLifetime{5};
    MinMax startSpeed{5};
    MinMax startSize{1};
    Color startColor{1, 1, 1, 1};
    float gravityModifier = 0;  // world units per second squared, downwards
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    int maxParticles() const { return m_maxParticles; }
    // Kept within 0..1000000; live particles beyond the new cap are removed.
    void setMaxParticles(int cap);

    // ---- emission ----
    bool emissionEnabled = true;
    float rateOverTime = 10;
    std::vector<Burst> bursts;

    // ---- shape: where particles start and which way they go (in the xy plane) ----
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;    // circle and cone
    float angle = 25;    // cone: spread around +y, degrees
    Vec2 boxSize{1, 1};  // box

    // ---- renderer ----
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    std::string material;

    std::uint32_t randomSeed = 1;

    // ---- control ----
    void Play();
    void Stop(StopBehavior behavior = StopBehavior::StopEmitting);
    void Pause();
    void Clear();
    // Emits `count` particles now (within the cap), even when not playing.
    void Emit(int count);
    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_paused; }
    bool isStopped() const { return !m_playing && !m_paused && m_particles.empty(); }
    bool isEmitting() const;
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Seconds since Play, within the current loop.
    float time() const { return m_time; }

    // Copies up to `size` live particles into `out`; returns how many.
    int GetParticles(Particle* out, int size) const;
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first `count` of `in` (within the cap).
    void SetParticles(const Particle* in, int count);
    void SetParticles(const std::vector<Particle>& in) { SetParticles(in.data(), static_cast<int>(in.size())); }

    // Advances the system by `dt` seconds (what each frame does).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void emitOne();
    float draw(MinMax range);

    int m_maxParticles = 1000;
    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_paused = false;
    bool m_emitting = false;
    bool m_playedOnAwake = false;
    float m_time = 0;
    float m_delayLeft = 0;
    float m_emitCarry = 0;
    std::size_t m_nextBurst = 0;
    std::mt19937 m_rng;
    bool m_seeded = false;
};

}  // namespace engine::ugui
