// SPDX-License-Identifier: MIT
// Invitation service: the friends a player invited, and the three campaigns
// that pay for them.
//
// A new account's login may carry "bindCode", the invitation code of the
// player who invited it (the shell sends its setting device.bindCode, as the
// attribution link would). It binds once, at the account's creation, and
// never to the account itself: `invitations` holds one row per invited
// account (its primary key), naming the inviter. A friend's ads are its
// ad-rebate settles (rows of `ad_rebate_ledger`).
//
// Game service:
//   GET  /api/invitation_ad/coin_start      the server day's friend rebate:
//        friends' ads × adCoin and friends bound that day × inviteCoin, the
//        claims made, one page of friends (pageNum, pageSize), seconds left
//   POST /api/invitation_ad/take_coin       {"coinType": "friend_ad" |
//        "friend_invite"}: credits that amount to the points kind, once per
//        server day and kind (`invitation_coin_takes`), never a claim of 0
//   GET  /api/invitation_ad/rank            inviters by their friends' ads
//   GET  /api/invitation_ad/coin_record     the caller's claims, newest first
//   GET  /api/invitation_ad/withdraw_start  old invited: qualified friends
//        (needAdNum ads or more) × singleInviteAmount − what was applied for
//   POST /api/invitation                    invite task: target, friends
//        bound, awards taken, one page of friends with their game progress
// The withdraw rules: `old_invited` applies for exactly the balance, once it
// is above 0 and reaches minAmount; `invitation` ladder steps are
// withdrawable while friends bound / inviteTarget exceeds the awards taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/accounts.h"
#include "backend/api.h"
#include "backend/store.h"

namespace backend {

class WithdrawService;

class InvitationService {
public:
    explicit InvitationService(Store& store) : m_store(store) {}
    static void createSchema(Store::Session& session);
    void registerRoutes(Router& router);
    // Binds the login's "bindCode" to a newly made account (AccountService::onCreated).
    static void bindAtCreation(Store::Session& session, const Account& account, const ApiRequest& request);
    void registerWithdrawRules(WithdrawService& withdraw);

    // The friends bound to the account (all, or those bound from `sinceMs`
    // on). Other campaigns count invitations through these.
    static std::int64_t friendsBound(Store::Session& session, std::int64_t accountId);
    static std::int64_t friendsBoundBetween(Store::Session& session, std::int64_t accountId, std::int64_t fromMs,
                                            std::int64_t toMs);

    // For the host: records `ads` ad settles of `friendId` (a bound friend).
    static void addFriendAds(Store::Session& session, std::int64_t friendId, int ads, std::int64_t nowMs);
    // For the host: the account's friends, its claims and old-invited balance.
    nlohmann::ordered_json describe(Store::Session& session, const Account& account, const Settings& settings,
                                    std::int64_t nowMs) const;

private:
    ApiReply coinStart(const ApiRequest& request);
    ApiReply takeCoin(const ApiRequest& request);
    ApiReply rank(const ApiRequest& request);
    ApiReply coinRecord(const ApiRequest& request);
    ApiReply withdrawStart(const ApiRequest& request);
    ApiReply invitation(const ApiRequest& request);
    Store& m_store;
};

}  // namespace backend
