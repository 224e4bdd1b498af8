// The colours the window paints itself with, by high contrast and the system's colour scheme.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

#include "app/access/contrast_colours.h"

namespace regtweak {
namespace {

// The colours of a scheme that matter here; any other index reads as a colour no row expects.
struct Scheme {
    COLORREF window, windowText, highlight, highlightText, buttonFace, buttonText, grayText;

    COLORREF operator()(int index) const {
        switch (index) {
            case COLOR_WINDOW:
                return window;
            case COLOR_WINDOWTEXT:
                return windowText;
            case COLOR_HIGHLIGHT:
                return highlight;
            case COLOR_HIGHLIGHTTEXT:
                return highlightText;
            case COLOR_BTNFACE:
                return buttonFace;
            case COLOR_BTNTEXT:
                return buttonText;
            case COLOR_GRAYTEXT:
                return grayText;
            default:
                return RGB(99, 99, 99);
        }
    }
};

// window, window text, highlight, highlight text, button face, button text, grey text
constexpr Scheme kStandard{RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 120, 215),  RGB(255, 255, 255),
                           RGB(240, 240, 240), RGB(0, 0, 0), RGB(109, 109, 109)};
constexpr Scheme kHighContrastBlack{RGB(0, 0, 0), RGB(255, 255, 255), RGB(26, 235, 255), RGB(0, 0, 0),
                                    RGB(0, 0, 0), RGB(255, 255, 255), RGB(63, 242, 63)};
constexpr Scheme kHighContrastWhite{RGB(255, 255, 255), RGB(0, 0, 0), RGB(55, 0, 110), RGB(255, 255, 255),
                                    RGB(255, 255, 255), RGB(0, 0, 0), RGB(96, 0, 0)};
// A scheme of the user's own in which no two of these colours are alike, so that a colour taken from
// the wrong index shows.
constexpr Scheme kAllDifferent{RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4),
                               RGB(5, 5, 5), RGB(6, 6, 6), RGB(7, 7, 7)};

struct ColourCase {
    const char* name;
    bool highContrast;
    Scheme scheme;
    // pane background and text, item background and text, selected background and text, square
    std::array<COLORREF, 7> expected;
};

class ChosenColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ChosenColours, AreTheSchemesExceptThePaneFaceWithHighContrastOff) {
    const ColourCase& c = GetParam();
    const WindowColours colours = ChooseColours(c.highContrast);
    const std::array<COLORREF, 7> resolved{
        Resolve(colours.paneBackground, c.scheme),       Resolve(colours.paneText, c.scheme),
        Resolve(colours.itemBackground, c.scheme),       Resolve(colours.itemText, c.scheme),
        Resolve(colours.selectedBackground, c.scheme),   Resolve(colours.selectedText, c.scheme),
        Resolve(colours.checkSquareBackground, c.scheme)};
    EXPECT_EQ(resolved, c.expected);
    // With high contrast on, nothing is the program's own.
    if (c.highContrast) {
        for (const ColourSource* source :
             {&colours.paneBackground, &colours.paneText, &colours.itemBackground, &colours.itemText,
              &colours.selectedBackground, &colours.selectedText, &colours.checkSquareBackground}) {
            EXPECT_NE(source->systemColour, ColourSource::kOwn);
        }
    }
}

constexpr COLORREF kPane = RGB(236, 234, 230);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Schemes, ChosenColours,
    ::testing::Values(
        ColourCase{"StandardOff",
                   false,
                   kStandard,
                   {kPane, RGB(109, 109, 109), kWhite, kBlack, RGB(0, 120, 215), kWhite, kWhite}},
        ColourCase{"StandardSchemeWithHighContrastOn",
                   true,
                   kStandard,
                   {RGB(240, 240, 240), kBlack, kWhite, kBlack, RGB(0, 120, 215), kWhite, kWhite}},
        ColourCase{"BlackSchemeOffKeepsThePaneColour",
                   false,
                   kHighContrastBlack,
                   {kPane, RGB(63, 242, 63), kBlack, kWhite, RGB(26, 235, 255), kBlack, kBlack}},
        ColourCase{"BlackOn",
                   true,
                   kHighContrastBlack,
                   {kBlack, kWhite, kBlack, kWhite, RGB(26, 235, 255), kBlack, kBlack}},
        ColourCase{"WhiteOn",
                   true,
                   kHighContrastWhite,
                   {kWhite, kBlack, kWhite, kBlack, RGB(55, 0, 110), kWhite, kWhite}},
        ColourCase{"AllDifferentOnPairsButtonTextWithButtonFace",
                   true,
                   kAllDifferent,
                   {RGB(5, 5, 5), RGB(6, 6, 6), RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4),
                    RGB(1, 1, 1)}},
        ColourCase{
            "AllDifferentOffHasGreyTextOnItsOwnFace",
            false,
            kAllDifferent,
            {kPane, RGB(7, 7, 7), RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(1, 1, 1)}}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
