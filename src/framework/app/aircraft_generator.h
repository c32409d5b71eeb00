// SPDX-License-Identifier: MIT
// A pool of scene objects keyed by the resource path of the object template they
// were made from. pop() hands back the oldest returned object of a path (made
// active) or instantiates a new one; recovery() detaches an object, makes it
// inactive, stops its tweens and files it under its path. Returned objects live
// inactive and parentless until popped; the pool does not check for duplicates.
//
// Every pooled object carries a GAircraft, which remembers its path. The pool
// holds weak handles: an object destroyed while pooled is skipped.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "engine/object.h"
#include "framework/node/gnode.h"

namespace catmerge {

class GAircraft : public GNode {
public:
    void setPath(const std::string& path) { m_path = path; }
    const std::string& getPath() const { return m_path; }
    // Stops every tween on the object and its transform, without completing them.
    virtual void onRecovery();

    std::string m_path;
};

class AircraftGenerator : public engine::Component {
public:
    // Null when the template is missing or broken, or carries no GAircraft.
    engine::GameObject* pop(const std::string& path);
    // An object without a GAircraft is refused with an error.
    void recovery(engine::GameObject* obj);

    // Pooled objects of `path` still alive (tests and the host).
    std::size_t pooled(const std::string& path) const;

    std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> m_pool;
};

}  // namespace catmerge
