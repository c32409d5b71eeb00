// SPDX-License-Identifier: MIT
// World values are composed through the parent chain on demand: the trees are
// shallow and world values are read rarely, so nothing is cached.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core_internal.h"

namespace engine {

namespace {

// Converts positions, Euler angles and scales between a Transform's local space and world space by
// walking the owner's parents, and forwards hierarchy requests to the owning GameObject. Points go
// up the chain as scale, then rotation, then translation, and come back through the same steps
// reversed. Angles in degrees become matrices in fromEuler, are multiplied along the chain, and
// return through toEuler. Setters store only local values, so moving an ancestor later moves the
// world value too.
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

struct Mat3 {
    float m[3][3]{};

    static Mat3 identity() {
        Mat3 r;
        r.m[0][0] = r.m[1][1] = r.m[2][2] = 1;
        return r;
    }
    Mat3 operator*(const Mat3& o) const {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    Vec3 operator*(Vec3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat3 transposed() const {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
        return r;
    }
};

// Z first, then X, then Y: R = Ry * Rx * Rz.
Mat3 fromEuler(Vec3 e) {
    const float cx = std::cos(e.x * kDegToRad), sx = std::sin(e.x * kDegToRad);
    const float cy = std::cos(e.y * kDegToRad), sy = std::sin(e.y * kDegToRad);
    const float cz = std::cos(e.z * kDegToRad), sz = std::sin(e.z * kDegToRad);
    Mat3 r;
    r.m[0][0] = cy * cz + sy * sx * sz;
    r.m[0][1] = -cy * sz + sy * sx * cz;
    r.m[0][2] = sy * cx;
    r.m[1][0] = cx * sz;
    r.m[1][1] = cx * cz;
    r.m[1][2] = -sx;
    r.m[2][0] = -sy * cz + cy * sx * sz;
    r.m[2][1] = sy * sz + cy * sx * cz;
    r.m[2][2] = cy * cx;
    return r;
}

// Brings an angle into [0, 360): -90 becomes 270 and 725 becomes 5. Results within 1e-4 of a full
// turn become 0, so a tiny negative rounding error does not read as almost 360.
float normalizeDegrees(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    if (a >= 360.f - 1e-4f) a = 0;
    return a;
}

Vec3 toEuler(const Mat3& r) {
    // Rounding in the matrix products can push this entry just past 1, where asin would return
    // NaN.
    const float sx = std::clamp(-r.m[1][2], -1.f, 1.f);
    const float x = std::asin(sx);
    float y, z;
    // The four entries read below are scaled by cos(x), which near 90 degrees is too small to give
    // reliable angles.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    } else {  // gimbal lock: put the whole turn on Y
        y = std::atan2(-r.m[2][0], r.m[0][0]);
        z = 0;
    }
    return {normalizeDegrees(x / kDegToRad), normalizeDegrees(y / kDegToRad), normalizeDegrees(z / kDegToRad)};
}

bool isZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// A null start counts as unrotated, so root objects pass. The test is exact: a local angle of 360
// counts as rotated.
bool chainUnrotated(const GameObject* g) {
    for (; g; g = g->parent())
        if (!isZero(g->transform().localEulerAngles())) return false;
    return true;
}

Mat3 worldRotation(const GameObject* g) {
    Mat3 r = Mat3::identity();
    // Going upwards, each ancestor's matrix goes on the left, so the object's own rotation applies
    // first.
    for (; g; g = g->parent()) r = fromEuler(g->transform().localEulerAngles()) * r;
    return r;
}

Vec3 mulScale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// An axis scaled to 0 has lost its coordinate; 0 is returned there instead of infinity or NaN.
Vec3 divScale(Vec3 a, Vec3 b) {
    auto d = [](float x, float y) { return y == 0 ? 0.f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

}  // namespace

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const GameObject* g = &m_owner; g; g = g->parent()) {
        const Transform& t = g->transform();
        Vec3 scaled = mulScale(p, t.m_localScale);
        p = t.m_localPosition + (isZero(t.m_localEuler) ? scaled : fromEuler(t.m_localEuler) * scaled);
    }
    return p;
}

// The recursion reaches the root first, so the levels are undone from the outermost inwards. With
// a plain parent at x = 10 and this object at local x = 2 with scale 2, world x = 16 becomes 6,
// then (6 - 2) / 2 = 2.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = m_owner.parent() ? m_owner.parent()->transform().inverseTransformPoint(world) : world;
    Vec3 d = p - m_localPosition;
    // The transpose of a pure rotation is its inverse; this holds because scale is kept out of the
    // matrix.
    if (!isZero(m_localEuler)) d = fromEuler(m_localEuler).transposed() * d;
    return divScale(d, m_localScale);
}

Vec3 Transform::position() const {
    const GameObject* parent = m_owner.parent();
    return parent ? parent->transform().transformPoint(m_localPosition) : m_localPosition;
}

void Transform::setPosition(Vec3 world) {
    const GameObject* parent = m_owner.parent();
    m_localPosition = parent ? parent->transform().inverseTransformPoint(world) : world;
}

// With unrotated ancestors the stored angles come back as they were set, even outside [0, 360);
// otherwise they pass through a matrix and are normalized.
Vec3 Transform::eulerAngles() const {
    // Exact when nothing above is rotated (the common case of flat UI trees).
    if (chainUnrotated(m_owner.parent())) return m_localEuler;
    return toEuler(worldRotation(&m_owner));
}

void Transform::setEulerAngles(Vec3 world) {
    const GameObject* parent = m_owner.parent();
    if (chainUnrotated(parent)) {
        m_localEuler = world;
        return;
    }
    m_localEuler = toEuler(worldRotation(parent).transposed() * fromEuler(world));
}

// Multiplies per axis and ignores rotation, so under a rotated, unevenly scaled parent the result
// is only approximate.
Vec3 Transform::lossyScale() const {
    Vec3 s = m_localScale;
    for (const GameObject* g = m_owner.parent(); g; g = g->parent()) s = mulScale(s, g->transform().m_localScale);
    return s;
}

Transform* Transform::parent() const {
    GameObject* p = m_owner.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    m_owner.setParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return static_cast<int>(m_owner.children().size()); }

Transform* Transform::getChild(int index) const {
    const auto& ch = m_owner.children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return &ch[static_cast<std::size_t>(index)]->transform();
}

Transform* Transform::find(std::string_view path) const { return detail::Core::findPath(m_owner, path); }

int Transform::siblingIndex() const {
    auto* sib = detail::Core::siblings(m_owner);
    if (!sib) return 0;
    for (std::size_t i = 0; i < sib->size(); ++i)
        if ((*sib)[i].get() == &m_owner) return static_cast<int>(i);
    return 0;
}

void Transform::setSiblingIndex(int index) {
    auto* sib = detail::Core::siblings(m_owner);
    if (!sib || sib->empty()) return;
    const int last = static_cast<int>(sib->size()) - 1;
    index = std::clamp(index, 0, last);
    const int from = siblingIndex();
    if (from == index) return;
    auto first = sib->begin();
    // Rotating just the span between both places moves one entry and keeps the others in order:
    // moving A from 0 to 2 in A B C D gives B C A D.
    if (from < index)
        std::rotate(first + from, first + from + 1, first + index + 1);
    else
        std::rotate(first + index, first + from, first + from + 1);
    if (GameObject* parent = m_owner.parent()) detail::Core::childrenChanged(parent);
}

void Transform::setAsFirstSibling() { setSiblingIndex(0); }

void Transform::setAsLastSibling() { setSiblingIndex(std::numeric_limits<int>::max()); }

}  // namespace engine
