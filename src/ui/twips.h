#pragma once
// Window and control sizes are given in twips, the unit the windows were first laid out in:
// 15 twips are one pixel at 96 dpi. A size converts to the nearest pixel, a half rounding down.
namespace brisca {

constexpr int twips(int t)
{
    return (t + 7) / 15;
}

} // namespace brisca
