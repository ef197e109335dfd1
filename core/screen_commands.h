// The screen-manager commands that the shared steps send. Each program's
// own commands stand in its profile.
#pragma once
#include "platform/screen_manager.h"

namespace quillory::screens {

inline constexpr ScreenCommand LoadLibrary = ScreenCommand::loadLibrary("QLRY");
inline constexpr ScreenCommand SaveScreen = ScreenCommand::saveScreen();
inline constexpr ScreenCommand RestoreScreen = ScreenCommand::restoreScreen();
inline constexpr ScreenCommand LeavingBox =
    ScreenCommand::part("350A", {14, 49}, {17, 80}, {10, 25});  // with a line end
inline constexpr ScreenCommand StockConfirmation =
    ScreenCommand::part("MISC", {9, 1}, {16, 40}, {3, 20});
inline constexpr ScreenCommand HelpPage = ScreenCommand::whole("HELP1");
inline constexpr ScreenCommand PrintScreen =
    ScreenCommand::part("PRTMEN", {15, 1}, {24, 80}, {15, 1});
inline constexpr ScreenCommand PrintingPanel = ScreenCommand::part("PRTMEN", {11, 1}, {14, 80});
inline constexpr ScreenCommand PauseBox = ScreenCommand::part("PRTMEN", {1, 1}, {4, 20}, {7, 30});
inline constexpr ScreenCommand TimeoutNotice =
    ScreenCommand::part("003", {1, 1}, {8, 51}, {10, 15});
inline constexpr ScreenCommand FaultNotice = ScreenCommand::part("004", {1, 1}, {8, 51}, {10, 15});

inline constexpr ScreenCommand Shared[] = {
    LoadLibrary, SaveScreen,    RestoreScreen, LeavingBox,    StockConfirmation, HelpPage,
    PrintScreen, PrintingPanel, PauseBox,      TimeoutNotice, FaultNotice};

}  // namespace quillory::screens
