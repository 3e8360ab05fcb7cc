// The screens the built-in player acts through that the game does not show yet. The player reaches
// the game only through what a person can tap; a step whose screen is missing here is skipped, and
// the player carries on without it (it never calls past the missing screen into the rules). Each
// flag is turned on in the commit that wires the player to the screen once it exists.
#pragma once

namespace cb::AutoPlayerScreens {

// The first battle's weapon guide (the three gifts under "Shop/RewardList/BuyWeapon").
inline constexpr bool kWeaponGuide = true;
// The fight-style choice ("StyleList/Content/Style_<id>/Btn/Btn_Medium").
inline constexpr bool kStyleChoice = true;
// The crystal box button "CrystalBoxBtn" and its dialog ("ADBtn/Btn_Standard_Icon_Blue").
inline constexpr bool kCrystalBox = true;
// The home page's stage select carousel ("StageSelect/Btn_StageSelect", "Btn/Btn_Standard").
inline constexpr bool kStageSelect = true;
// The home page's progress rewards ("TreasureBox/Btn", "Panel/Btn/Btn_Standard").
inline constexpr bool kProgressReward = true;
// The support page (tiles "Btn", "InfoWindow/Normal/Btn_Upgrade/Btn_Medium").
inline constexpr bool kSupportPage = true;

}  // namespace cb::AutoPlayerScreens
