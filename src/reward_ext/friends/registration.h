// SPDX-License-Identifier: MIT
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace catmerge {

// The invitation pages' view components (friend rebate, old invited, invite
// task, their rows and stepping guides).
void addInvitationPageComponents(engine::ComponentRegistry& registry);

}  // namespace catmerge
