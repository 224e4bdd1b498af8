// The colours the window paints itself with, by high contrast and the system's colour scheme.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

#include "app/contrast_colours.h"

namespace regtweak {
namespace {

// The colours of a scheme that matter here; any other index reads as a colour no row expects.
struct Scheme {
    COLORREF window, windowText, highlight, highlightText, buttonFace;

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
            default:
                return RGB(1, 2, 3);
        }
    }
};

constexpr Scheme kStandard{RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 120, 215), RGB(255, 255, 255),
                           RGB(240, 240, 240)};
constexpr Scheme kHighContrastBlack{RGB(0, 0, 0), RGB(255, 255, 255), RGB(26, 235, 255), RGB(0, 0, 0),
                                    RGB(0, 0, 0)};
constexpr Scheme kHighContrastWhite{RGB(255, 255, 255), RGB(0, 0, 0), RGB(55, 0, 110), RGB(255, 255, 255),
                                    RGB(255, 255, 255)};

struct ColourCase {
    const char* name;
    bool highContrast;
    Scheme scheme;
    // pane background and text, item background and text, selected background and text, square
    std::array<COLORREF, 7> expected;
};

class ChosenColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ChosenColours, AreTheSchemesExceptThePaneWithHighContrastOff) {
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
    ::testing::Values(ColourCase{"StandardOff",
                                 false,
                                 kStandard,
                                 {kPane, kBlack, kWhite, kBlack, RGB(0, 120, 215), kWhite, kWhite}},
                      ColourCase{
                          "StandardSchemeWithHighContrastOn",
                          true,
                          kStandard,
                          {RGB(240, 240, 240), kBlack, kWhite, kBlack, RGB(0, 120, 215), kWhite, kWhite}},
                      ColourCase{"BlackSchemeOffKeepsThePaneColour",
                                 false,
                                 kHighContrastBlack,
                                 {kPane, kWhite, kBlack, kWhite, RGB(26, 235, 255), kBlack, kBlack}},
                      ColourCase{"BlackOn",
                                 true,
                                 kHighContrastBlack,
                                 {kBlack, kWhite, kBlack, kWhite, RGB(26, 235, 255), kBlack, kBlack}},
                      ColourCase{"WhiteOn",
                                 true,
                                 kHighContrastWhite,
                                 {kWhite, kBlack, kWhite, kBlack, RGB(55, 0, 110), kWhite, kWhite}}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
