#pragma once
// The window sizes of the main window's subsystem are given in twips: 15 twips are one pixel
// at 96 dpi.
namespace brisca {

constexpr int twips(int t)
{
    return (t + 7) / 15;
}

} // namespace brisca
