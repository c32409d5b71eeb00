// SPDX-License-Identifier: MIT
// 2D trigger colliders: boxes and circles that report when they start and stop overlapping.
//
// Enabled colliders of active objects are checked pair by pair once per fixed
// step (the first collider to run its FixedUpdate in a step checks them all).
// A pair counts when at least one of the two is a trigger; both objects' trigger
// handlers hear OnTriggerEnter2D when the pair starts to overlap, and
// OnTriggerExit2D when it stops (or one of them is disabled or destroyed).
// Shapes follow the object's world position and scale; rotation is ignored
// (boxes stay axis-aligned). No rigid bodies, no contact resolution.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ugui {

class Collider2D;

class ITriggerHandler2D {
public:
    virtual ~ITriggerHandler2D() = default;
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
};

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset{};

    // World-space centre (offset scaled by the object's scale).
    Vec2 worldCenter() const;
    virtual bool OverlapPoint(Vec2 world) const = 0;
    bool IsTouching(const Collider2D& other) const;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

protected:
    friend class Physics2D;
    Vec2 worldScale() const;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    Rect worldBounds() const;
    bool OverlapPoint(Vec2 world) const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    float worldRadius() const;
    bool OverlapPoint(Vec2 world) const override;
};

class Physics2D {
public:
    static bool overlaps(const Collider2D& a, const Collider2D& b);
    // The enabled colliders of `engine` that contain the world point.
    static std::vector<Collider2D*> OverlapPointAll(Engine& engine, Vec2 world);
    // Checks every pair now and sends enter and exit messages.
    static void step(Engine& engine);
};

}  // namespace engine::ugui
