// SPDX-License-Identifier: MIT
// The item vocabulary of the game: item type numbers, a reward item, one entry
// of a weighted pick and the number holder passed to dialogs.
//
// Tracked types are the ones with a saved balance in the state store: gold,
// money, the 74 card fragments and six more (3001 to 3006) that have no name.
// Cats, boxes and tools are item types too but have no balance; the Part that
// handles them credits them its own way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge {

struct ItemType {
    static constexpr int GOLD = 1;
    static constexpr int MONEY = 2;
    static constexpr int PUZZLE_CARD = 9;
    static constexpr int FLY_CHEST = 10;
    static constexpr int EXCHANGE_TOOLS_1 = 22;
    static constexpr int EXCHANGE_TOOLS_2 = 23;
    static constexpr int SCORE_POW_VAL = 99;
    static constexpr int CAT = 1000;
    static constexpr int PUZZLE_1 = 1001;
    static constexpr int PUZZLE_2 = 1002;
    static constexpr int PUZZLE_3 = 1003;
    static constexpr int PUZZLE_4 = 1004;
    static constexpr int PUZZLE_5 = 1005;
    static constexpr int PUZZLE_6 = 1006;
    static constexpr int PUZZLE_7 = 1007;
    static constexpr int PUZZLE_8 = 1008;
    static constexpr int PUZZLE_9 = 1009;
    static constexpr int PUZZLE_10 = 1010;
    static constexpr int PUZZLE_11 = 1011;
    static constexpr int PUZZLE_12 = 1012;
    static constexpr int PUZZLE_13 = 1013;
    static constexpr int PUZZLE_14 = 1014;
    static constexpr int PUZZLE_15 = 1015;
    static constexpr int PUZZLE_16 = 1016;
    static constexpr int PUZZLE_17 = 1017;
    static constexpr int PUZZLE_18 = 1018;
    static constexpr int PUZZLE_19 = 1019;
    static constexpr int PUZZLE_20 = 1020;
    static constexpr int PUZZLE_21 = 1021;
    static constexpr int PUZZLE_22 = 1022;
    static constexpr int PUZZLE_23 = 1023;
    static constexpr int PUZZLE_24 = 1024;
    static constexpr int PUZZLE_25 = 1025;
    static constexpr int PUZZLE_26 = 1026;
    static constexpr int PUZZLE_27 = 1027;
    static constexpr int PUZZLE_28 = 1028;
    static constexpr int PUZZLE_29 = 1029;
    static constexpr int PUZZLE_30 = 1030;
    static constexpr int PUZZLE_31 = 1031;
    static constexpr int PUZZLE_32 = 1032;
    static constexpr int PUZZLE_33 = 1033;
    static constexpr int PUZZLE_34 = 1034;
    static constexpr int PUZZLE_35 = 1035;
    static constexpr int PUZZLE_36 = 1036;
    static constexpr int PUZZLE_37 = 1037;
    static constexpr int PUZZLE_38 = 1038;
    static constexpr int PUZZLE_39 = 1039;
    static constexpr int PUZZLE_40 = 1040;
    static constexpr int PUZZLE_41 = 1041;
    static constexpr int PUZZLE_42 = 1042;
    static constexpr int PUZZLE_43 = 1043;
    static constexpr int PUZZLE_44 = 1044;
    static constexpr int PUZZLE_45 = 1045;
    static constexpr int PUZZLE_46 = 1046;
    static constexpr int PUZZLE_47 = 1047;
    static constexpr int PUZZLE_48 = 1048;
    static constexpr int PUZZLE_49 = 1049;
    static constexpr int PUZZLE_50 = 1050;
    static constexpr int PUZZLE_51 = 1051;
    static constexpr int PUZZLE_52 = 1052;
    static constexpr int PUZZLE_53 = 1053;
    static constexpr int PUZZLE_54 = 1054;
    static constexpr int PUZZLE_55 = 1055;
    static constexpr int PUZZLE_56 = 1056;
    static constexpr int PUZZLE_57 = 1057;
    static constexpr int PUZZLE_58 = 1058;
    static constexpr int PUZZLE_59 = 1059;
    static constexpr int PUZZLE_60 = 1060;
    static constexpr int PUZZLE_61 = 1061;
    static constexpr int PUZZLE_62 = 1062;
    static constexpr int PUZZLE_63 = 1063;
    static constexpr int PUZZLE_64 = 1064;
    static constexpr int PUZZLE_65 = 1065;
    static constexpr int PUZZLE_66 = 1066;
    static constexpr int PUZZLE_67 = 1067;
    static constexpr int PUZZLE_68 = 1068;
    static constexpr int PUZZLE_69 = 1069;
    static constexpr int PUZZLE_70 = 1070;
    static constexpr int PUZZLE_71 = 1071;
    static constexpr int PUZZLE_72 = 1072;
    static constexpr int PUZZLE_73 = 1073;
    static constexpr int PUZZLE_74 = 1074;
    // Same numbers as PUZZLE_19, PUZZLE_20 and PUZZLE_21.
    static constexpr int GAME_PUBG_MONEY = 1019;
    static constexpr int GAME_FREE_FIRE_MONEY = 1020;
    static constexpr int GAME_ROBUX_MONEY = 1021;
    static constexpr int BOX = 2000;
    static constexpr int LEVEL = 2001;
    static constexpr int NONE = 9999;
    static constexpr int REDEEM_MONEY = 90000;

    static constexpr int PUZZLE(int n) { return 1000 + n; }

    // A new list of the tracked types: 1, 2, 1001..1074, 3001..3006.
    static std::vector<int> GetAll();
    static constexpr bool isCard(int val) { return val >= 1001 && val <= 1074; }
    static constexpr bool isTracked(int val) {
        return val == GOLD || val == MONEY || isCard(val) || (val >= 3001 && val <= 3006);
    }
};

// A reward item. Empty texts stand for "none".
struct Item {
    int type = 0;
    // Id of the weight record it was drawn from.
    std::string wid;
    // Id of its item record.
    std::string iId;
    float amount = 0;

    bool operator==(const Item&) const = default;
};

void to_json(nlohmann::ordered_json& j, const Item& item);
// Missing members keep their defaults; a member of the wrong type throws.
void from_json(const nlohmann::ordered_json& j, Item& item);

// One entry of a weighted pick.
struct WeightItem {
    int w = 0;
    // Position of the candidate when the entry was made.
    int order = 0;
};

// A number holder passed to dialogs and back from them.
struct NumberParam {
    int _i = 0;
    float _f = 0;
    double _d = 0;
    std::int64_t _l = 0;
};

enum class ItemClass { NONE = 0, ITEM = 1, RANDOMITEM = 2, LOTTERY = 3 };

}  // namespace catmerge
