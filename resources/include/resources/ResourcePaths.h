#pragma once
// Qt resource paths of the pictures embedded in lumivane_resources. The
// pictures are PNG files: the unit's two pictures, the welcome bitmap and the
// progress pictures are 24-bit RGB; the cursor and the icons carry alpha.

namespace resources {

// The unit with every button up; pixel (0, 0) holds the key colour that marks
// everything outside the unit's outline.
inline constexpr char kUnitPicture[] = ":/pictures/unit.png";
// The same picture with every button pressed; equal outside the buttons.
inline constexpr char kUnitPressedPicture[] = ":/pictures/unit-pressed.png";
inline constexpr char kWelcomePicture[] = ":/pictures/welcome.png";
inline constexpr char kProgressPicture[] = ":/pictures/progress.png";
inline constexpr char kProgressBackPicture[] = ":/pictures/progress-back.png";
// Hot spot: kHandHotSpotX, kHandHotSpotY (UnitLayout.h).
inline constexpr char kHandCursorPicture[] = ":/pictures/hand.png";
// ":/pictures/icon-<size>.png" for every size in kIconSizes (UnitLayout.h).
inline constexpr char kIconPicturePattern[] = ":/pictures/icon-%1.png";

} // namespace resources
